#pragma once
// Whether the texts of a window's labels, check boxes, option buttons, push buttons and read-only text boxes fit
// their controls: each text is measured with its control's font metrics against the room the style gives it (a
// word-wrapped label against its height), within what its parents leave visible. Every page of a tab widget is
// looked at.
#include <QString>
#include <QStringList>

class QWidget;

namespace qmtest {

// One line per text that does not fit: "window/control: "text" needs W x H, has w x h". Empty when all fit.
QStringList cutTexts(QWidget* window);

}  // namespace qmtest
