/*
 * Writes file-dialog filter text, in which descriptions and patterns take turns between "|" signs,
 * and reads it back as a list for the dialog or as the position of a file name's extension. Both
 * builders add their pairs through appendPair and both readers take them apart through
 * dialogPairs, so a position means the same pair in either reader.
 */
#include "mainwindow/FileFilters.h"

#include "frame/core/ByteText.h"

#include <QRegularExpression>

namespace qm {

namespace {
struct DialogPair {
    QString description;
    QString pattern;
};

QList<DialogPair> dialogPairs(const QString& filterText) {
    const QStringList parts = filterText.split(QLatin1Char('|'));
    // The closing "|" leaves an empty part at the end: "Logs (*.log)|*.log|" splits into three
    // parts, and the loop below drops the odd one.
    QList<DialogPair> pairs;
    // Every pair counts, an empty description too: filter indexes are positions in this list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) pairs.append({parts[i], parts[i + 1]});
    return pairs;
}

// Only the first extension gets its "*." here, so further ones must bring their own: "bin;*.hex"
// gives "(*.bin;*.hex)|*.bin;*.hex|".
void appendPair(QString& filter, const QString& description, const QString& extension) {
    filter += description + QStringLiteral(" (*.") + extension + QStringLiteral(")|*.") + extension + QLatin1Char('|');
}

QString qtPatterns(const QString& pattern) {
    QStringList out;
    for (const QString& one : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = one.trimmed();
        if (p == QLatin1String("*.*") || p == QLatin1String("*")) {
            out << QStringLiteral("*");
            continue;
        }
        out << p;
        // "*.log" becomes "*.log *.LOG"; a pattern already in capitals is listed once.
        if (p.toUpper() != p) out << p.toUpper();
    }
    return out.join(QLatin1Char(' '));
}
}  // namespace

QString buildFileFilter(std::span<const FilterPair> pairs) {
    QString filter;
    for (const auto& [description, extension] : pairs) {
        if (description.isEmpty()) break;
        appendPair(filter, description, extension);
    }
    return filter;
}

QString openDialogFilter(const QString& languageText) {
    QString filter;
    for (const QString& piece : languageText.split(QLatin1Char('!'))) {
        if (piece.isEmpty()) break;
        const qsizetype comma = piece.indexOf(QLatin1Char(','));
        if (comma < 0) {
            appendPair(filter, trimBlanks(piece), QStringLiteral("*"));
            continue;
        }
        // A language text cannot hold ";" (it parts the text's pieces), so further extensions follow a ",".
        const QString extensions = piece.mid(comma + 1).split(QLatin1Char(',')).join(QStringLiteral(";*."));
        appendPair(filter, trimBlanks(piece.left(comma)), extensions);
    }
    return filter;
}

QStringList dialogFilters(const QString& filterText) {
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList filters;
    for (const DialogPair& pair : dialogPairs(filterText)) {
        QString description = pair.description;
        // appendPair has already put "(*.log)" into the description; without this step the
        // patterns would show twice.
        description.remove(trailingPatterns);
        if (description.isEmpty()) description = pair.pattern;
        filters << description + QStringLiteral(" (") + qtPatterns(pair.pattern) + QLatin1Char(')');
    }
    return filters;
}

int filterIndexForName(const QString& filterText, const QString& fileName) {
    // "trace.log" gives "log", which is compared, letter case included, with "*.log" less its
    // first two characters.
    const QString lastThree = fileName.right(3);
    const QList<DialogPair> pairs = dialogPairs(filterText);
    for (qsizetype i = 0; i < pairs.size(); ++i)
        if (pairs[i].pattern.startsWith(QLatin1String("*.")) && pairs[i].pattern.mid(2) == lastThree) return int(i + 1);
    return 0;
}

}  // namespace qm
