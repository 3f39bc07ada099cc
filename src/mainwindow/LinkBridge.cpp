// What the main window asks of the bus link (port scan, initial port, closing, the serial settings text), the
// timer array `Tmr`, and the controls through which the link shows its state (COM and protocol lists, lamp,
// gauge, logging switch). The link engine takes over the port work and the timers' ticks once it is wired here.
#include "mainwindow/MainWindow.h"

#include "mainwindow/Services.h"

#include "frame/Language.h"
#include "frame/ProgramState.h"
#include "frame/Settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>

namespace qm {

namespace {
enum Timer : int { TmrMousePoll = 10 };
constexpr int kDefaultPortNumber = 1;
const QString kDefaultComSettings = QStringLiteral("9600,E,8,1");
}  // namespace

void QuillmarMainForm::createTimers() {
    for (int i = 0; i < TimerCount; ++i) {
        timers_[i] = std::make_unique<TimerSlot>();
        connect(&timers_[i]->timer, &QTimer::timeout, this, [this, i] { Tmr_Timer(i); });
    }
}

int QuillmarMainForm::timerInterval(int index) const { return timers_.at(index)->interval; }

void QuillmarMainForm::setTimerInterval(int index, int milliseconds) {
    TimerSlot& t = *timers_.at(index);
    t.interval = milliseconds;
    t.apply();
}

bool QuillmarMainForm::timerEnabled(int index) const { return timers_.at(index)->enabled; }

void QuillmarMainForm::setTimerEnabled(int index, bool on) {
    TimerSlot& t = *timers_.at(index);
    if (t.enabled == on) return;
    t.enabled = on;
    t.apply();
}

bool QuillmarMainForm::timerTicking(int index) const { return timers_.at(index)->timer.isActive(); }

void QuillmarMainForm::Tmr_Timer(int index) {
    if (index == TmrMousePoll) MDIForm_MouseRightButtonState(QGuiApplication::mouseButtons() & Qt::RightButton);
}

// ---- Port work of the load and unload ----

void QuillmarMainForm::scanComPorts() {
    // Without the link there are no ports: only the scan entry stays.
    for (int i = comCount() - 1; i >= 0; --i)
        if (comItemValue(i) != 0) comRemove(i);
    if (comCount() == 0) comInsert(0, LoadResString(1022), 0);
    setComSelectedIndex(0);
}

void QuillmarMainForm::setIntialComPort() {
    const qint64 saved = GetSettingInt(QStringLiteral("ComPort"), 0);
    int index = 0;
    for (int i = 0; saved != 0 && i < comCount(); ++i)
        if (comItemValue(i) == saved) index = i;
    setComSelectedIndex(index);
}

void QuillmarMainForm::closeComPort() {}

int QuillmarMainForm::comPortNumber() const { return kDefaultPortNumber; }

QString QuillmarMainForm::serialSettingsText() const {
    return GetSetting(QStringLiteral("ComSettings"), kDefaultComSettings);
}

void QuillmarMainForm::clearLinkQueues() {}

void QuillmarMainForm::clearReceiveMsgStack() {}

// ---- The controls the link writes ----

int QuillmarMainForm::comCount() const { return cboCom_->count(); }
QString QuillmarMainForm::comCaption(int index) const { return cboCom_->itemText(index); }

int QuillmarMainForm::comItemValue(int index) const {
    return index >= 0 && index < cboCom_->count() ? cboCom_->itemData(index).toInt() : 0;
}

void QuillmarMainForm::comInsert(int index, const QString& caption, int itemValue) {
    const QSignalBlocker block(cboCom_);
    cboCom_->insertItem(index, caption, itemValue);
}

void QuillmarMainForm::comRemove(int index) {
    const QSignalBlocker block(cboCom_);
    cboCom_->removeItem(index);
}

void QuillmarMainForm::comClear() {
    const QSignalBlocker block(cboCom_);
    cboCom_->clear();
}

int QuillmarMainForm::comSelectedIndex() const { return cboCom_->currentIndex(); }

void QuillmarMainForm::setComSelectedIndex(int index) {
    const QSignalBlocker block(cboCom_);
    cboCom_->setCurrentIndex(index);
}

QString QuillmarMainForm::comSettingsText() const { return txtComSettings_->text(); }
void QuillmarMainForm::setComSettingsText(const QString& text) { txtComSettings_->setText(text); }
void QuillmarMainForm::setComPortText(const QString& text) { txtPBarComPort_->setText(text); }
int QuillmarMainForm::busProtocolIndex() const { return cboBusProtocol_->currentIndex(); }

QString QuillmarMainForm::busProtocolEntry(int index) const {
    return index >= 0 && index < cboBusProtocol_->count() ? cboBusProtocol_->itemText(index) : QString();
}

void QuillmarMainForm::setRxLed(bool lit) {
    rxLed_->setProperty("lit", lit);
    rxLed_->update();
}

void QuillmarMainForm::setBufferGauge(int value, int maximum) {
    pBarBuffer_->setRange(0, maximum);
    pBarBuffer_->setValue(std::clamp(value, 0, maximum));
    setBufferSizeText(QStringLiteral("%1/%2 ").arg(value).arg(maximum));
}

void QuillmarMainForm::setBufferSizeText(const QString& text) { txtPBarBufSize_->setText(text); }

void QuillmarMainForm::setWaitCursor(bool waiting) {
    if (waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void QuillmarMainForm::setSimulationMenuChecked(bool checked) {
    menuItem(QStringLiteral("menuToolsSimulationMode"))->setChecked(checked);
}

void QuillmarMainForm::setDBusMenusHidden(bool hidden) {
    for (const char* name : {"menuScanInfo(4)", "MenuBar(6)", "menuCodeClock"})
        menuItem(QString::fromLatin1(name))->setVisible(!hidden);
}

void QuillmarMainForm::enableClearAll() { menuItem(QStringLiteral("mnuEClear"))->setEnabled(true); }

void QuillmarMainForm::EnableEditingControls() {
    if (const auto& follow = mainServices().enableEditingControls) follow(*this);
}

// ---- The logging switch's controls ----

bool QuillmarMainForm::logChecked() const { return menuItem(QStringLiteral("menuToolsLog"))->isChecked(); }
void QuillmarMainForm::setLogChecked(bool on) { menuItem(QStringLiteral("menuToolsLog"))->setChecked(on); }

void QuillmarMainForm::setRecordPressed(bool pressed) {
    if (QAction* record = toolbarButton(0, QStringLiteral("record"))) record->setChecked(pressed);
}

void QuillmarMainForm::setLoggingPanelText(const QString& text) { setPanelText(3, text); }
bool QuillmarMainForm::protocolListVisible() const { return hostedVisible(cboBusProtocol_); }

}  // namespace qm
