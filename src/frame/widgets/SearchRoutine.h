#pragma once
// The text search behind the Find command of the viewer windows.
#include <QString>

class QWidget;

namespace qm {

// A grid whose heading row and first column are its headers, not cells of its model (the viewer's grid): its row
// and column numbers count them all the same, so its cell (r, c) is the model's (r - 1, c - 1).
class HeadingsOutsideModelGrid {
public:
    virtual ~HeadingsOutsideModelGrid() = default;
};

// Searches `oCtrlToSearch` for `FindWhat` and selects and focuses the hit.
//
// - Plain text box (QLineEdit, QPlainTextEdit): from the 1-based character position StartRow; reverse finds the
//   last hit lying within the first StartRow characters. Returns the hit's 1-based position.
// - Rich-text box (QTextEdit): always forward from StartRow; returns the hit's 0-based position (0 is a hit).
// - Grid (QTableWidget): row 0 and column 0 are headings and never searched; the search starts with the cell
//   after (StartRow, StartCol) in search order and wraps from row end to row start. Returns the 1-based position
//   of FindWhat within the hit cell's text.
// Without CaseSensitive both sides compare in upper case. No hit gives -1; any other control gives 0.
// A start of 0 is set to 1 in the caller's variable. Errors are passed on with "SearchRoutine." in front of the
// source and the search parameters after a TAB in the description.
int SearchRoutine(QWidget* oCtrlToSearch, const QString& FindWhat, int& StartRow, int& StartCol, bool CaseSensitive,
                  bool SearchDirectionReverse);

}  // namespace qm
