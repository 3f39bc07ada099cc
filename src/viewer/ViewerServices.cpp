/*
 * Has the grid's item details load its current row, ignoring the row argument; a null grid does
 * nothing.
 */
#include "viewer/ViewerServices.h"

#include "frame/core/QmError.h"
#include "viewer/FlexGrid.h"
#include "viewer/ItemDetails.h"

namespace qm {

void ViewerHost::ShowItemDetails(FlexGrid* grid, int) {
    chain(u"ShowItemDetails", [&] {
        if (grid) ItemDetails::instance(grid)->loadDataFromCurrentRow();
    });
}

}  // namespace qm
