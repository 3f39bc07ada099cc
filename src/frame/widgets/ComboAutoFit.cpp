/*
 * Measures the entries of a combo box and fixes its width to fit the widest, within a cap. The
 * width is not adjusted when entries change later, so the function must be called again then.
 */
#include "frame/widgets/ComboAutoFit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace qm {

namespace {
constexpr int kArrowRoom = 22;
constexpr int kExtra = 5;
}  // namespace

void ComboAutoFitWidth(QComboBox* combo, int maxWidth) {
    if (!combo) return;
    const QFontMetrics metrics(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)));

    // The style may want more room for its frame and arrow than the classic allowance.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QSize styled = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                          QSize(widest, metrics.height()), combo);
    // The larger estimate wins: a widest text of 100 needs 127 here, but a style asking for 130
    // gets 130.
    int width = qMax(widest + kArrowRoom + kExtra, styled.width());

    if (maxWidth <= 0) {
        const QScreen* screen = combo->screen();
        // Without a screen the cap equals the width, so nothing is cut.
        maxWidth = screen ? screen->availableGeometry().width() : width;
    }
    width = qMin(width, maxWidth);
    combo->view()->setMinimumWidth(width);
    combo->setFixedWidth(width);
}

}  // namespace qm
