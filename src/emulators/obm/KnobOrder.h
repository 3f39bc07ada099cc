#pragma once
// The knob's step over the menu labels 0..U, laid out as a left column 0..M and a right column M+1..U
// (M = U / 2): ">" walks M, M-1, ..., 0, M+1, ..., U, M, ...; "<" walks 0, ..., M, U, U-1, ..., M+1, 0, ....
#include <QStringList>

namespace qm::obm {

// The next label with a caption (blanks at either end do not count) from `selected` in the knob's direction.
// When no label has a caption the walk ends after one full round and `selected` comes back unchanged.
int nextKnobLabel(const QStringList& captions, int selected, bool forward);

}  // namespace qm::obm
