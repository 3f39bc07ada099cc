/*
 * Looks up a numbered text by reading the language file anew on each call, so nothing is cached. A
 * file that cannot be opened ends in the same "not found" text as a missing number.
 */
#include "frame/Language.h"

#include "frame/Cp1252.h"
#include "frame/Paths.h"
#include "frame/ProgramState.h"

#include <QFile>
#include <QStringList>

namespace qm {

namespace {
QString readLine(const QString& path, int id) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray raw = f.readAll();
    // The bytes FF FE mark UTF-16; they are skipped and the rest is taken as two-byte units.
    const QString text = raw.startsWith("\xFF\xFE")
                             ? QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2),
                                                  (raw.size() - 2) / 2)
                             : fromCp1252(raw);
    int current = 0;
    bool seenEntry = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView t = line.trimmed();
        if (!t.isEmpty() && (t[0] == QLatin1Char('!') || t[0] == QLatin1Char(';') || t[0] == QLatin1Char('\'')))
            continue;
        // A blank line ends the current number. A line without a number of its own keeps the
        // current one, but the first line that matches is returned.
        if (t.isEmpty()) {
            current = 0;
        } else {
            bool ok = false;
            const int n = t.split(QLatin1Char(';')).first().toShort(&ok);
            if (ok) current = n;
            else if (!seenEntry) current = 0;
        }
        seenEntry = true;
        if (current == id) return t.toString();
    }
    return {};
}
}  // namespace

QString LoadResString(const QString& languageCode, int id, int part) {
    if (part == 0) part = 1;
    const QString path = programPath(QStringLiteral("lng/Quillmar%1.lng").arg(languageCode.toUpper()));
    // Part 0 of the split line is the number itself: from "12;Open;Close", part 2 is "Close".
    const QString text = readLine(path, id).split(QLatin1Char(';')).value(part);
    if (text.isEmpty()) return QStringLiteral("Lng Text %1.%2 not found").arg(id).arg(part);
    return text;
}

QString LoadResString(int id, int part) { return LoadResString(app::CurrentLanguage, id, part); }

}  // namespace qm
