#pragma once
// A bar of text panels (a status bar) whose texts change many times a second. A label's new text asks its bar to
// be laid out again, and the bar's layout then asks the same of the window around it, whose parts are placed and
// drawn again, whether or not any panel's size changed. Installed on such a bar, that request goes on only when a
// panel's wanted size, size limits or visibility changed; a panel whose text changed draws itself either way.
class QWidget;

namespace qm {

void layOutPanelsOnlyWhenSizesChange(QWidget* bar);

}  // namespace qm
