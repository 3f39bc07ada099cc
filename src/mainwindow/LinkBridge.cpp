// The bus link's engine as the main window holds it: the engine's timers are the window's `Tmr`, the hosted
// controls pass the user's choices to it, and the link shows its lists and panels through the window's LinkShell
// (COM and protocol lists, the vehicle and protocol panels); the bus-status view draws the rest. The logging
// switch's controls are here too.
#include "mainwindow/MainWindow.h"

#include "mainwindow/BusStatusView.h"
#include "mainwindow/LinkShell.h"

#include "frame/core/MessageBoxes.h"
#include "frame/widgets/OneInstanceWindow.h"
#include "frame/widgets/SingleInstance.h"
#include "frame/core/ProgramState.h"
#include "link/LinkEngine.h"
#include "viewer/FileViewer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>

namespace qm {

namespace {
// The closing starts of this program, found beside the one-instance socket (SingleInstance::stopAnswering).
class ClosingStarts final : public ClosingInstances {
public:
    std::optional<Holder> holderOf(const QString& devicePath, std::function<void()> gone) override {
        std::unique_ptr<ClosingInstanceWatch> watch =
            ClosingInstanceWatch::find(SingleInstance::defaultServerName(), devicePath);
        if (!watch) return std::nullopt;
        QObject::connect(watch.get(), &ClosingInstanceWatch::gone, watch.get(), std::move(gone));
        return Holder{watch->finishingCoding(), std::move(watch)};
    }
};
}  // namespace

void QuillmarMainForm::createLink() {
    busStatus_ = std::make_unique<BusStatusView>(*this);
    linkShell_ = std::make_unique<LinkShell>(*this);
    link_ = std::make_unique<LinkEngine>(*linkShell_);
    link_->setBusStatus(busStatus_.get());
    static ClosingStarts closingStarts;  // holds nothing of its own
    link_->setClosingInstances(&closingStarts);
    setWindowRequester(link_.get());
}

// The user's own choices in the hosted controls go to the link; selections made in code do not.
void QuillmarMainForm::connectLinkControls() {
    connect(cboCom_, &QComboBox::activated, this, [this] {
        runHandler(this, u"Cbo_COM_Click", app::AppTitle, [&] { link_->Cbo_COM_Click(true); });
    });
    connect(cboBusProtocol_, &QComboBox::activated, this, [this](int index) {
        runHandler(this, u"Cbo_BusProtocol_Change", app::AppTitle, [&] { link_->Cbo_BusProtocol_Change(index); });
    });
    connect(txtComSettings_, &QLineEdit::returnPressed, this, [this] {
        runHandler(this, u"Txt_ComSettings_KeyPress", app::AppTitle, [&] { link_->Txt_ComSettings_Enter(); });
    });
    connect(txtComSettings_, &QLineEdit::textChanged, this, [this] { EnableEditingControls(); });
    setCommand(QStringLiteral("menuToolsSimulationMode"), [this] { link_->menuToolsSimulationMode_Click(); });
}

int QuillmarMainForm::timerInterval(int index) const { return link_->Tmr(index).interval(); }
void QuillmarMainForm::setTimerInterval(int index, int milliseconds) { link_->Tmr(index).setInterval(milliseconds); }
bool QuillmarMainForm::timerEnabled(int index) const { return link_->Tmr(index).enabled(); }
void QuillmarMainForm::setTimerEnabled(int index, bool on) { link_->Tmr(index).setEnabled(on); }
bool QuillmarMainForm::timerTicking(int index) const { return link_->Tmr(index).isTicking(); }
void QuillmarMainForm::Tmr_Timer(int index) { link_->Tmr_Timer(index); }

QString QuillmarMainForm::serialSettingsText() const { return link_->MSComm1().settings(); }

void QuillmarMainForm::enableClearAll() {
    // Frames shown give the live view something to clear; a text opened to be read stays as its file holds it.
    const FileViewer* viewer = activeViewer();
    menuItem(QStringLiteral("mnuEClear"))->setEnabled(!viewer || !viewer->isReadOnlyText());
}

// ---- The logging switch's controls ----

bool QuillmarMainForm::logChecked() const { return menuItem(QStringLiteral("menuToolsLog"))->isChecked(); }
void QuillmarMainForm::setLogChecked(bool on) { menuItem(QStringLiteral("menuToolsLog"))->setChecked(on); }

void QuillmarMainForm::setRecordPressed(bool pressed) {
    if (QAction* record = toolbarButton(0, QStringLiteral("record"))) record->setChecked(pressed);
}

void QuillmarMainForm::setLoggingPanelText(const QString& text) { setPanelText(3, text); }
bool QuillmarMainForm::protocolListVisible() const { return hostedVisible(cboBusProtocol_); }

// A full disk is a condition of the machine, not a fault of the program: a plain box, without the report offer.
// The line that failed may have been written anywhere (a receive event, a timer): the box waits for the event loop.
void QuillmarMainForm::logWriteFailed(const QmError& error) {
    QTimer::singleShot(0, this, [this, error] { ShowErrorMsg(this, error, app::AppTitle, {}, {}, true); });
}

}  // namespace qm
