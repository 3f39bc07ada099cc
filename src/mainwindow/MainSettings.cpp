// The settings the main window reads once at its load and writes once at its unload.
#include "mainwindow/MainWindow.h"
#include "mainwindow/LinkShell.h"
#include "mainwindow/MenuTable.h"

#include "mainwindow/Services.h"
#include "frame/widgets/Twips.h"

#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"

#include <QAction>
#include <QComboBox>

#include <algorithm>

namespace qm {

namespace {
enum Timer : int { TmrGaugeHold = 2, TmrGaugeShrink = 3, TmrReplyTimeout = 5 };
}  // namespace

void QuillmarMainForm::loadMainSettings(const QString& Section) {
    Q_UNUSED(Section);  // the settings store has the one section "Settings"
    // 1. Reply time-out: a stored 0, no number or a value no timer can take gives the default, which the key
    // holds from then on.
    const keys::NumberSetting& timeout = keys::ComTimeout;
    const qint64 interval = timeout.read();
    setTimerInterval(TmrReplyTimeout, int(interval));
    const QString defaultText = QString::number(timeout.defaultValue);
    if (interval == timeout.defaultValue && GetSetting(timeout.key(), defaultText) != defaultText)
        SaveSetting(timeout.key(), defaultText);
    // 2. View style: 0 grid or 1 text box.
    app::ViewerStyle = int(keys::AppViewStyle.read());
    // 3. The checks only; the bars, simulation and logging follow them later in the load.
    const std::pair<const char*, const keys::NumberSetting&> checks[] = {
        {"mnuVTToolbar(0)", keys::AppViewToolbarStandard}, {"mnuVTToolbar(1)", keys::AppViewToolbarBuffer},
        {"menuViewStatusBar", keys::AppViewStatusBar},     {"menuToolsSimulationMode", keys::AppTestMode},
        {"menuToolsLog", keys::AppLogIbusMsgs},
    };
    for (const auto& [item, setting] : checks) menuItem(QString::fromLatin1(item))->setChecked(setting.isOn());
    // 4. Buffer gauge times.
    setTimerInterval(TmrGaugeHold, int(keys::ComBufferDisplayHoldTime.read()));
    setTimerInterval(TmrGaugeShrink, int(keys::ComBufferDisplayDelayBeforeSizeReduction.read()));
    // 5. The E31 dialect until the load takes it from the command line.
    app::E31Mode = keys::busTypeE31.isOn();
    // 6. Recent files, at most nine; an empty key leaves its number out.
    const int count = int(std::min<qint64>(keys::AppMRUmaxEntries.read(), menus::kMaxRecentFiles));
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
    SaveSetting(keys::ComPort.key(), QString::number(std::max(0, linkShell_->selectedComValue())));
    SaveSetting(keys::AppLogIbusMsgs.key(), QString::number(logChecked() ? 1 : 0));
    SaveSetting(QStringLiteral("AppLanguage"), app::CurrentLanguage);
    SaveSetting(keys::ComBusProtocol.key(), QString::number(std::max(0, cboBusProtocol_->currentIndex())));
    if (app::ExpertMode) SaveSetting(keys::ComSettings.key(), serialSettingsText());
    const QRect g = geometry();
    SaveSetting(QStringLiteral("AppStartUpMainWindowBounds"),
                QStringLiteral("%1,%2,%3,%4")
                    .arg(pixelsToTwipsY(pos().y()))
                    .arg(pixelsToTwipsX(pos().x()))
                    .arg(pixelsToTwipsY(g.height()))
                    .arg(pixelsToTwipsX(g.width())));
}

}  // namespace qm
