#pragma once
// Font strings of the data views: name, size in points, then bold, italic, strikethrough and underline as
// "1" or "0", joined by commas ("Lucida Console,10,0,0,0,0").
#include <QFont>
#include <QString>

class QWidget;

namespace qm {

inline const QString kDefaultDataViewerFont = QStringLiteral("Lucida Console,10,0,0,0,0");

// The font a string describes. A missing or unreadable field takes the field of the built-in default, so a
// damaged setting never keeps a window from opening.
QFont fontFromString(const QString& fontString);

// The string of a font, with a full stop as decimal separator.
QString fontToString(const QFont& font);

// Applies the font of the string to the control; nothing for a missing control or an empty string.
void SetFont(QWidget* control, const QString& fontString);

}  // namespace qm
