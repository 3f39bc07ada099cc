/*
 * Answers the pager's questions straight from the grid without keeping a copy, so each answer
 * reflects the grid at that moment.
 */
#include "viewer/GridRows.h"

#include "viewer/FlexGrid.h"

namespace qm {

int FlexGridRows::rows() const { return grid_->Rows(); }
int FlexGridRows::cols() const { return grid_->Cols(); }
bool FlexGridRows::rowShown(int row) const { return grid_->RowHeight(row) > 0; }
int FlexGridRows::currentRow() const { return grid_->Row(); }
int FlexGridRows::currentCol() const { return grid_->Col(); }
int FlexGridRows::topRow() const { return grid_->TopRow(); }

}  // namespace qm
