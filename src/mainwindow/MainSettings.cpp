// The settings the main window reads once at its load and writes once at its unload.
#include "mainwindow/MainWindow.h"
#include "mainwindow/MenuTable.h"

#include "mainwindow/Services.h"
#include "frame/Twips.h"

#include "frame/ByteText.h"
#include "frame/ProgramState.h"
#include "frame/Settings.h"
#include "frame/SettingsKeys.h"

#include <QAction>
#include <QComboBox>

#include <limits>

namespace qm {

namespace {
enum Timer : int { TmrGaugeHold = 2, TmrGaugeShrink = 3, TmrReplyTimeout = 5 };

constexpr int kLongestTimerInterval = 65535;

// An on/off key is on only when its number is exactly 1 ("1.0" is, "2" is not).
bool settingIsOn(const QString& key, int defaultValue) {
    return ValLeadingNumber(GetSetting(key, QString::number(defaultValue))) == 1.0;
}

// A timer interval from a key; a value a timer cannot take gives the default instead of stopping the start.
int intervalSetting(const QString& key, int defaultValue) {
    const qint64 value = GetSettingInt(key, defaultValue);
    return value < 0 || value > kLongestTimerInterval ? defaultValue : int(value);
}

// A whole number that must fit 16 bits; anything beyond gives the default.
int shortSetting(const QString& key, int defaultValue) {
    const qint64 value = GetSettingInt(key, defaultValue);
    return value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max()
               ? defaultValue
               : int(value);
}
}  // namespace

void QuillmarMainForm::loadMainSettings(const QString& Section) {
    Q_UNUSED(Section);  // the settings store has the one section "Settings"
    // 1. Reply time-out: a value that gives no usable interval becomes 300 ms and is written back.
    const qint64 timeout = keys::loadComTimeout();
    const int interval = timeout > 0 && timeout <= kLongestTimerInterval ? int(timeout) : 0;
    setTimerInterval(TmrReplyTimeout, interval);
    if (interval == 0) {
        setTimerInterval(TmrReplyTimeout, int(keys::ComTimeout.defaultValue));
        SaveSetting(keys::ComTimeout.key(), keys::ComTimeout.defaultValue);
    }
    // 2. View style: 0 grid or 1 text box.
    const int style = shortSetting(QStringLiteral("AppViewStyle"), 0);
    app::ViewerStyle = style == 0 || style == 1 ? style : 0;
    // 3. The checks only; the bars, simulation and logging follow them later in the load.
    const std::pair<const char*, std::pair<const char*, int>> checks[] = {
        {"mnuVTToolbar(0)", {"AppViewToolbarStandard", 1}},
        {"mnuVTToolbar(1)", {"AppViewToolbarBuffer", 1}},
        {"menuViewStatusBar", {"AppViewStatusBar", 1}},
        {"menuToolsSimulationMode", {"AppTestMode", 0}},
        {"menuToolsLog", {"AppLogIbusMsgs", 1}},
    };
    for (const auto& [item, setting] : checks)
        menuItem(QString::fromLatin1(item))->setChecked(settingIsOn(QString::fromLatin1(setting.first), setting.second));
    // 4. Buffer gauge times.
    setTimerInterval(TmrGaugeHold, intervalSetting(keys::ComBufferDisplayHoldTime.key(),
                                                   int(keys::ComBufferDisplayHoldTime.defaultValue)));
    setTimerInterval(TmrGaugeShrink, intervalSetting(keys::ComBufferDisplayDelayBeforeSizeReduction.key(),
                                                     int(keys::ComBufferDisplayDelayBeforeSizeReduction.defaultValue)));
    // 5. The E31 dialect until the load takes it from the command line.
    app::E31Mode = settingIsOn(QStringLiteral("busTypeE31"), 0);
    // 6. Recent files, at most nine; an empty key leaves its number out.
    const int count = std::min(shortSetting(keys::AppMRUmaxEntries.key(), int(keys::AppMRUmaxEntries.defaultValue)),
                               menus::kMaxRecentFiles);
    for (int i = 1; i <= count; ++i) {
        const QString path = GetSetting(QStringLiteral("AppMRU%1").arg(i), QString());
        if (path.isEmpty()) continue;
        menuItem(QStringLiteral("sepMRU"))->setVisible(true);
        QAction* entry = ensureMenuArrayItem(QStringLiteral("mnuFMRUOpen"), i);
        entry->setData(path);
        entry->setText(recentFileCaption(i, path));
        entry->setVisible(true);
    }
}

void QuillmarMainForm::saveMainSettings(const QString& Section) {
    Q_UNUSED(Section);
    SaveSetting(QStringLiteral("ComPort"), QString::number(std::max(0, comItemValue(comSelectedIndex()))));
    SaveSetting(QStringLiteral("AppLogIbusMsgs"), QString::number(logChecked() ? 1 : 0));
    SaveSetting(QStringLiteral("AppLanguage"), app::CurrentLanguage);
    SaveSetting(QStringLiteral("ComBusProtocol"), QString::number(std::max(0, cboBusProtocol_->currentIndex())));
    if (app::ExpertMode) SaveSetting(QStringLiteral("ComSettings"), serialSettingsText());
    const QRect g = geometry();
    SaveSetting(QStringLiteral("AppStartUpMainWindowBounds"),
                QStringLiteral("%1,%2,%3,%4")
                    .arg(pixelsToTwipsY(pos().y()))
                    .arg(pixelsToTwipsX(pos().x()))
                    .arg(pixelsToTwipsY(g.height()))
                    .arg(pixelsToTwipsX(g.width())));
}

}  // namespace qm
