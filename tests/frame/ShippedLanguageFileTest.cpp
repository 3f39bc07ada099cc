// The English language file that ships with the program holds every text the code asks for, so no window
// shows "Lng Text ... not found".
#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace qm;

namespace {
const QString kSourceDir = QStringLiteral(QUILLMAR_SOURCE_DIR);

QByteArray shippedFile() {
    QFile f(kSourceDir + QStringLiteral("/lng/QuillmarEN.lng"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TextRequest {
    int id;
    int part;  // 0: not a literal, any part will do
    QString where;
};

// The arguments of a call, split at the commas outside parentheses and quotes; empty when unbalanced.
QStringList callArguments(const QString& text, qsizetype open) {
    QStringList args;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('\\')) current += text[i++];
            else if (c == QLatin1Char('"')) quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth-- == 0) {
                args.append(current.trimmed());
                return args;
            }
        } else if (c == QLatin1Char(',') && depth == 0) {
            args.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    return {};
}

bool isLiteral(const QString& arg) {
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    return number.match(arg).hasMatch();
}

// The first argument names a language when it reads like one ("languageCode", "lang", app::CurrentLanguage).
bool namesLanguage(const QString& arg) {
    return arg.contains(QStringLiteral("lang"), Qt::CaseInsensitive) ||
           arg.contains(QStringLiteral("code"), Qt::CaseInsensitive);
}

// Every LoadResString call in the sources whose id is a literal number.
QList<TextRequest> requestedTexts() {
    QList<TextRequest> requests;
    QDirIterator it(kSourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        static const QRegularExpression call(QStringLiteral("\\bLoadResString\\s*\\("));
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const QStringList args = callArguments(text, match.capturedEnd() - 1);
            const QString where = path.mid(kSourceDir.size() + 1) + QLatin1Char(':') +
                                  QString::number(text.left(match.capturedStart()).count(QLatin1Char('\n')) + 1);
            int idAt = -1;
            if (!args.isEmpty() && isLiteral(args[0])) idAt = 0;
            else if (args.size() >= 2 && isLiteral(args[1]) && (args.size() == 3 || namesLanguage(args[0]))) idAt = 1;
            if (idAt < 0) continue;
            const QString part = args.value(idAt + 1);
            requests.append({args[idAt].toInt(), isLiteral(part) ? part.toInt() : 0, where});
        }
    }
    return requests;
}
}  // namespace

TEST(ShippedLanguageFile, FormatAndFirstTexts) {
    const QByteArray bytes = shippedFile();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "every line ends with CR LF";
    EXPECT_TRUE(bytes.startsWith("!")) << "the header comment comes first";
    EXPECT_EQ(LoadResString(QStringLiteral("EN"), 0), QStringLiteral("Quillmar"));
    EXPECT_EQ(LoadResString(QStringLiteral("EN"), 1), QStringLiteral("English"));
    EXPECT_TRUE(IsValidLanguage(QStringLiteral("EN"), QStringLiteral("Quillmar")));
    EXPECT_EQ(FindAvailableLanguages(), QStringList{"EN"});
}

TEST(ShippedLanguageFile, IdsAreUniqueAndInOrderWithinEachBlock) {
    QList<int> ids;
    int previous = -1;
    for (const QString& line : fromCp1252(shippedFile()).split(QStringLiteral("\r\n"))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('!'))) {
            previous = -1;
            continue;
        }
        bool ok = false;
        const int id = line.section(QLatin1Char(';'), 0, 0).toInt(&ok);
        ASSERT_TRUE(ok) << line;
        EXPECT_FALSE(ids.contains(id)) << "id " << id << " twice";
        EXPECT_GT(id, previous) << line;
        previous = id;
        ids.append(id);
    }
}

TEST(ShippedLanguageFile, HoldsEveryTextTheCodeAsksFor) {
    const QList<TextRequest> requests = requestedTexts();
    QSet<int> found;
    for (const TextRequest& r : requests) found.insert(r.id);
    for (int known : {0, 50, 51, 9900, 9901, 10001, 10004})  // calls the frame makes: the scan must see them
        EXPECT_TRUE(found.contains(known)) << known;
    for (const TextRequest& r : requests) {
        const QString text = LoadResString(QStringLiteral("EN"), r.id, r.part == 0 ? 1 : r.part);
        EXPECT_FALSE(text.endsWith(QStringLiteral(" not found"))) << r.where << ": text " << r.id << "." << r.part;
    }
}

TEST(ShippedLanguageFile, HoldsTheFrameTexts) {
    QList<int> ids{0, 1, 30, 31, 32, 33, 50, 51, 184, 1001, 1002, 1003, 1016, 1019, 1020, 1022, 1201, 9900, 9901};
    for (int id = 800; id <= 807; ++id) ids.append(id);
    for (int id = 1010; id <= 1014; ++id) ids.append(id);
    for (int id = 2000; id <= 2016; ++id) ids.append(id);
    for (int id = 3030; id <= 3033; ++id) ids.append(id);
    for (int id = 3050; id <= 3053; ++id) ids.append(id);
    for (int id = 10001; id <= 10018; ++id) ids.append(id);
    for (int id : ids) EXPECT_FALSE(LoadResString(QStringLiteral("EN"), id).endsWith(QStringLiteral(" not found"))) << id;
    EXPECT_EQ(LoadResString(QStringLiteral("EN"), 1019).split(QLatin1Char('!')).size(), 3);
    EXPECT_FALSE(LoadResString(QStringLiteral("EN"), 10001, 2).endsWith(QStringLiteral(" not found")));
}

namespace {
bool endsSentence(const QString& part) {
    const QString t = part.trimmed();
    return t.endsWith(u'.') || t.endsWith(u'?') || t.endsWith(u'!');
}
// A part that starts in lower case and runs on for three words or more is the rest of a sentence, not a list
// entry ("unknown maker") nor an address.
bool continuesSentence(const QString& part) {
    const QString t = part.trimmed();
    return !t.isEmpty() && t.front().isLower() && t.split(u' ', Qt::SkipEmptyParts).size() >= 3;
}
}  // namespace

// The reader splits a text into its parts at every ";", so a message with a ";" inside a sentence would reach its
// box cut short. A message followed by its own help text ("No response from the device.;Check that ...") is
// split only after whole sentences.
TEST(ShippedLanguageFile, MessageTextsReachTheirBoxWhole) {
    int messages = 0;
    for (const QString& line : fromCp1252(shippedFile()).split(QStringLiteral("\r\n"))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('!'))) continue;
        const int id = line.section(QLatin1Char(';'), 0, 0).toInt();
        const QString text = line.section(QLatin1Char(';'), 1).trimmed();  // the reader trims the line
        const QStringList parts = text.split(QLatin1Char(';'));
        const bool message =
            endsSentence(parts.last()) || std::any_of(parts.begin() + 1, parts.end(), continuesSentence);
        if (!message) continue;
        ++messages;
        const bool sentencesWithHelp =
            std::all_of(parts.begin(), parts.end() - 1, endsSentence) &&
            std::none_of(parts.begin() + 1, parts.end(), [](const QString& p) { return p.trimmed().front().isLower(); });
        if (parts.size() > 1 && sentencesWithHelp) continue;
        if (text.contains(QStringLiteral("%%vb")) || text.contains(QStringLiteral("%%app"))) {
            EXPECT_EQ(parts.size(), 1) << "text " << id << " is cut at a \";\": " << text.toStdString();
            continue;
        }
        EXPECT_EQ(LoadResString(QStringLiteral("EN"), id), text) << "text " << id;
    }
    EXPECT_GT(messages, 100) << "the messages are found";
}
