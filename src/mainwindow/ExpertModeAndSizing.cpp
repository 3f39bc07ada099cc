// Expert mode, the menus that the E31 car line cannot use, and the measuring helpers that fit controls to texts.
#include "mainwindow/MainWindow.h"
#include "mainwindow/Launchers.h"

#include "frame/Twips.h"

#include "frame/ProgramState.h"
#include "frame/QmError.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>

namespace qm {

namespace {
// Room for the drop-down button and the margins of a combo box, and the extra of the fitted width, in pixels.
constexpr int kComboButtonPixels = 22;
constexpr int kComboExtraPixels = 5;
}  // namespace

void QuillmarMainForm::setExpertMode(bool bExpertModeSetting) {
    app::ExpertMode = bExpertModeSetting;
    updateMainCaption(QString());
    menuItem(QStringLiteral("menuToolsReadDeviceData"))->setVisible(false);
    menuItem(QStringLiteral("menuToolsSimulationMode"))->setVisible(bExpertModeSetting);
    menuItem(QStringLiteral("SepTools1"))->setVisible(bExpertModeSetting);
    // The toolbar lays the protocol list out right after the last shown control, so it takes the settings box's
    // place when that is hidden.
    setHostedVisible(txtComSettings_, bExpertModeSetting);
    if (bExpertModeSetting) ToolbarResizeControl(txtComSettings_);
}

void QuillmarMainForm::disableMenusIfE31() {
    // The launchers of the functions the E31 car line does not have.
    for (const launch::LauncherRow& row : launch::rows())
        if (row.e31) menuItem(QString::fromLatin1(row.item))->setEnabled(false);
}

int QuillmarMainForm::myTextWidth(const QString& Text, const QWidget* Ctrl) {
    return chain(u"myTextWidth", [&] {
        // Only the control's font name and size; the label keeps its own weight and slant.
        if (Ctrl) {
            QFont f = lblHiddenLabel_->font();
            const QFont& source = Ctrl->font();
            f.setFamilies(source.families());
            if (source.pointSizeF() > 0) f.setPointSizeF(source.pointSizeF());
            else f.setPixelSize(source.pixelSize());
            lblHiddenLabel_->setFont(f);
        }
        lblHiddenLabel_->setText(Text);
        // Measured in 32 bits: a long path is wider than a 16-bit count of twips.
        return pixelsToTwipsX(QFontMetrics(lblHiddenLabel_->font()).horizontalAdvance(Text));
    });
}

double QuillmarMainForm::longestTextWidth(const QStringList& textSamples) {
    double widest = 0;
    for (const QString& sample : textSamples) widest = std::max<double>(widest, myTextWidth(sample, statusBar()));
    return widest;
}

void QuillmarMainForm::ComboAutoFitWidth(QComboBox* cmbWidth, int lMaxWidth) {
    try {
        if (!cmbWidth) return;
        if (lMaxWidth <= 0) {
            const QScreen* screen = cmbWidth->screen() ? cmbWidth->screen() : QGuiApplication::primaryScreen();
            lMaxWidth = screen ? screen->geometry().width() : 0;
        }
        const QFontMetrics metrics(cmbWidth->font());
        int widest = 0;
        for (int i = 0; i < cmbWidth->count(); ++i)
            widest = std::max(widest, metrics.boundingRect(QRect(), 0, cmbWidth->itemText(i)).width() +
                                          kComboButtonPixels);
        int width = widest + kComboExtraPixels;
        if (width > lMaxWidth) width = lMaxWidth;
        ComboSetListWidth(cmbWidth, width);
        cmbWidth->setFixedWidth(width);
    } catch (const QmError&) {
        // Fitting is cosmetic: the combo box keeps the width it has.
    }
}

void QuillmarMainForm::ComboSetListWidth(QComboBox* cmbWidth, int lWidth) {
    cmbWidth->view()->setMinimumWidth(lWidth);
}

int QuillmarMainForm::ComboGetListWidth(QComboBox* cmbWidth) const {
    return std::max(cmbWidth->view()->minimumWidth(), cmbWidth->width());
}

}  // namespace qm
