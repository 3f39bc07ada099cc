#pragma once
class QComboBox;

namespace qm {

// Makes the combo box and its drop-down list as wide as the widest entry in the combo's font (plus room for
// the arrow), capped at `maxWidth` pixels; 0 or less caps at the screen's width. Never fails.
void ComboAutoFitWidth(QComboBox* combo, int maxWidth);

}  // namespace qm
