/*
 * Turns a comma-separated font string into a QFont and back, and sets such a font on a widget.
 * Reading splits the string once, then fetches fields by position; each unusable field is replaced
 * on its own, so the others keep their values. "Arial,12" thus gives Arial at 12 points with all
 * four styles off.
 */
#include "viewer/FontString.h"


#include <QStringList>
#include <QWidget>

namespace qm {

namespace {
// Positions in the split string, so the order must match what fontToString writes.
enum Field { Name, Size, Bold, Italic, Strikethrough, Underline, FieldCount };

QString field(const QStringList& fields, int index) {
    static const QStringList defaults = kDefaultDataViewerFont.split(QLatin1Char(','));
    // value() gives an empty string past the end, so short strings work; defaults[index] relies on
    // the default holding all six fields.
    const QString value = fields.value(index).trimmed();
    return value.isEmpty() ? defaults[index] : value;
}

double pointSize(const QStringList& fields) {
    bool ok = false;
    const double size = field(fields, Size).toDouble(&ok);
    // 0, -3, 501 and "abc" all give 10; 500 is still accepted.
    return ok && size > 0 && size <= 500 ? size : kDefaultDataViewerFont.section(QLatin1Char(','), 1, 1).toDouble();
}

// On when its number is not 0; a field that is no number takes the default's.
bool flag(const QStringList& fields, int index) {
    bool ok = false;
    const int value = field(fields, index).toInt(&ok);
    return ok ? value != 0 : kDefaultDataViewerFont.section(QLatin1Char(','), index, index) != QLatin1String("0");
}
}  // namespace

QFont fontFromString(const QString& fontString) {
    const QStringList fields = fontString.split(QLatin1Char(','));
    QFont font(field(fields, Name));
    // A missing face falls back to a fixed-pitch one: the views line up hex bytes in columns.
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(pointSize(fields));
    font.setBold(flag(fields, Bold));
    font.setItalic(flag(fields, Italic));
    font.setStrikeOut(flag(fields, Strikethrough));
    font.setUnderline(flag(fields, Underline));
    return font;
}

QString fontToString(const QFont& font) {
    const auto bit = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // A font sized in pixels reports -1 points, which pointSize reads back as the default size.
    return QStringList{font.family(), QString::number(font.pointSizeF(), 'g', 6), bit(font.bold()),
                       bit(font.italic()), bit(font.strikeOut()), bit(font.underline())}
        .join(QLatin1Char(','));
}

void SetFont(QWidget* control, const QString& fontString) {
    if (!control || fontString.isEmpty()) return;
    control->setFont(fontFromString(fontString));
}

}  // namespace qm
