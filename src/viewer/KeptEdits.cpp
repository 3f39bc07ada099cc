#include "viewer/KeptEdits.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <map>
#include <memory>

#include <unistd.h>

namespace qm {

namespace {
constexpr int kKeptEditsText = 1131;
constexpr int kOpenKeptCopyText = 1132;
constexpr int kCopyNotWrittenText = 3111;
constexpr int kMaxKeptCopies = 999;
const QString kKeptEditsSuffix = QStringLiteral(".unsaved");

// The failure of the copy's writing, after the system's reason: the copy has not been written.
[[noreturn]] void raiseCopyNotWritten(const QFile& copy) {
    const QmError error = fileWriteError(copy);
    throw QmError(error.number(),
                  error.description() + kCrLf + kCrLf +
                      LoadResString(kCopyNotWrittenText).replace(QStringLiteral("%%"),
                                                                 QDir::toNativeSeparators(copy.fileName())),
                  error.source());
}

// Writes the bytes to a new file of the first free copy name and returns its name. The name is taken as the file is
// made (never an existing file's), and a copy that could not be written whole is removed again.
QString writeNewCopy(const QString& file, const QByteArray& bytes) {
    std::unique_ptr<QFile> copy;
    for (int number = 1; number <= kMaxKeptCopies; ++number) {
        copy = newWriteFile(keptEditsName(file, number));
        if (copy->open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
        if (!copy->exists()) break;  // failed for another reason than the name being taken
    }
    if (!copy->isOpen()) raiseCopyNotWritten(*copy);
    // The bytes are on the disk before the log says they were kept: the machine may be shutting down.
    bool whole = copy->write(bytes) == bytes.size() && copy->flush() && ::fsync(copy->handle()) == 0;
    if (whole) {
        copy->close();
        whole = copy->error() == QFileDevice::NoError;
    }
    if (!whole) {
        const auto removeCopy = qScopeGuard([&] {
            copy->close();
            copy->remove();
        });
        raiseCopyNotWritten(*copy);
    }
    return copy->fileName();
}
}  // namespace

QString keptEditsName(const QString& file, int number) {
    return number <= 1 ? file + kKeptEditsSuffix : file + QStringLiteral("_%1").arg(number) + kKeptEditsSuffix;
}

void keepEditsBesideFile(const QString& file, const QString& text) {
    const QString named = QDir::toNativeSeparators(file);
    try {
        const QString copy = writeNewCopy(file, toCp1252(text));
        WriteLogFile(QStringLiteral("! Unsaved edits of %1 kept in %2").arg(named, QDir::toNativeSeparators(copy)));
    } catch (const QmError& e) {
        QStringList reason = textLines(e.description());
        reason.removeAll(QString());
        WriteLogFile(QStringLiteral("! Unsaved edits of %1 could not be kept: %2").arg(named, reason.join(u"; ")));
    }
}

bool isKeptEditsCopy(const QString& path) { return path.endsWith(kKeptEditsSuffix, Qt::CaseInsensitive); }

QStringList keptEditsBeside(const QString& file) {
    const QFileInfo info(file);
    const QString name = info.fileName();
    if (name.isEmpty()) return {};
    const QRegularExpression numbered(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(name) + QStringLiteral("_([1-9][0-9]*)") +
        QRegularExpression::escape(kKeptEditsSuffix)));
    std::map<int, QString> copies;
    const QDir folder = info.absoluteDir();
    for (const QString& entry : folder.entryList({QLatin1Char('*') + kKeptEditsSuffix}, QDir::Files | QDir::Hidden)) {
        int number = 0;
        if (entry == name + kKeptEditsSuffix) {
            number = 1;
        } else if (const QRegularExpressionMatch match = numbered.match(entry); match.hasMatch()) {
            number = match.captured(1).toInt();
            if (number < 2) continue;  // not a name this program gives
        } else {
            continue;
        }
        copies.emplace(number, folder.filePath(entry));
    }
    QStringList out;
    for (const auto& [number, path] : copies) out.append(path);
    return out;
}

void tellKeptEdits(QWidget* owner, const QString& file) {
    const QStringList copies = keptEditsBeside(file);
    if (copies.isEmpty()) return;
    QStringList where;
    for (const QString& copy : copies) where.append(QDir::toNativeSeparators(copy));
    const QString text = LoadResString(kKeptEditsText).replace(QStringLiteral("%%"), QDir::toNativeSeparators(file)) +
                         kCrLf + kCrLf + where.join(kCrLf) + kCrLf + kCrLf + LoadResString(kOpenKeptCopyText);
    // One notice for each file; opening it again shows it anew.
    ShowInfoNotice(owner, QStringLiteral("keptEdits:") + QFileInfo(file).absoluteFilePath(), text, app::AppTitle);
}

}  // namespace qm
