#pragma once
// The viewer's grid as the log pager sees it: its rows, the rows the filters hide (height 0) and its current cell.
#include "viewer/LogPager.h"

#include <functional>

namespace qm {

class FlexGrid;

class FlexGridRows final : public LogPagerRows {
public:
    using Load = std::function<int(const LogGridWindow&)>;
    // `load` puts a window of records into the grid; without one the rows are only looked at.
    explicit FlexGridRows(const FlexGrid* grid, Load load = {}) : grid_(grid), load_(std::move(load)) {}

    int load(const LogGridWindow& window) override { return load_(window); }
    int rows() const override;
    int cols() const override;
    bool rowShown(int row) const override;
    int currentRow() const override;
    int currentCol() const override;
    int topRow() const override;

private:
    const FlexGrid* grid_;
    Load load_;
};

}  // namespace qm
