// Expert mode, the menus that the E31 car line cannot use, and the measuring helpers that fit controls to texts.
#include "mainwindow/MainWindow.h"
#include "mainwindow/Launchers.h"

#include "frame/widgets/Twips.h"

#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>

namespace qm {

void QuillmarMainForm::setExpertMode(bool bExpertModeSetting) {
    app::ExpertMode = bExpertModeSetting;
    updateMainCaption(QString());
    menuItem(QStringLiteral("menuToolsReadDeviceData"))->setVisible(false);
    showSimulationSwitch();
    // The toolbar lays the protocol list out right after the last shown control, so it takes the settings box's
    // place when that is hidden.
    setHostedVisible(txtComSettings_, bExpertModeSetting);
    if (bExpertModeSetting) ToolbarResizeControl(txtComSettings_);
}

// Switching simulation on is for experts; switching it off is for everyone: while it is on, the item (and F9,
// which only a shown item takes) stays in the Tools menu in every mode.
void QuillmarMainForm::showSimulationSwitch() {
    QAction* item = menuItem(QStringLiteral("menuToolsSimulationMode"));
    const bool shown = app::ExpertMode || item->isChecked();
    item->setVisible(shown);
    menuItem(QStringLiteral("SepTools1"))->setVisible(shown);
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

void QuillmarMainForm::ComboSetListWidth(QComboBox* cmbWidth, int lWidth) {
    cmbWidth->view()->setMinimumWidth(lWidth);
}

int QuillmarMainForm::ComboGetListWidth(QComboBox* cmbWidth) const {
    return std::max(cmbWidth->view()->minimumWidth(), cmbWidth->width());
}

}  // namespace qm
