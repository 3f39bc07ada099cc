// The main window's language texts: menus, pop-ups, toolbars and their controls, the status bar's texts and
// widths, and the title.
#include "mainwindow/MainWindow.h"
#include "mainwindow/LinkShell.h"
#include "mainwindow/MenuTable.h"

#include "mainwindow/Services.h"
#include "frame/widgets/Twips.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

namespace qm {

namespace {
constexpr int kPanelMargin = 150;  // twips beside a panel's text
constexpr int kComboMargin = 400;  // twips beside a combo box's widest entry

bool isMissing(const QString& text) { return text.startsWith(QLatin1String("Lng Text")); }

// Runs a step of the language load; from the Interfaces list on a failing step is skipped.
template <class Body>
void skippable(Body&& body) {
    try {
        body();
    } catch (const QmError&) {
    }
}
}  // namespace

void QuillmarMainForm::loadLngResource(const QString& Lng) {
    using namespace menus;
    // 1. Menu bar titles.
    for (int i = 0; i < kMenuBarCount; ++i)
        menuItem(QStringLiteral("MenuBar(%1)").arg(i))->setText(LoadResString(Lng, kMenuBarFirstText + i));
    // 2. and 4. The items of the menus and of the edit pop-up, from the table.
    for (const MenuRow& row : rows()) {
        if (!row.textId) continue;
        QString caption = LoadResString(Lng, row.textId);
        if (row.flags & Ellipsis) caption += kEllipsis;
        menuItem(QString::fromLatin1(row.name))->setText(caption);
    }
    // 3. The Help menu's Interfaces list: the consecutive texts from 208 on. Items are never removed.
    skippable([&] {
        menuItem(QStringLiteral("menuHelpGotoWebsite(1)"))->setText(LoadResString(Lng, 208));
        for (int i = 1; i <= kMaxInterfaceLinks; ++i) {
            const QString text = LoadResString(Lng, 207 + i);
            if (isMissing(text)) break;
            if (QAction* item = ensureMenuArrayItem(QStringLiteral("menuHelpGotoWebsite"), i)) item->setText(text);
        }
    });
    skippable([&] {
        // 5. The MDI pop-up copies the captions of the commands it offers.
        const std::pair<int, const char*> copies[] = {
            {0, "mnuFNew"}, {1, "mnuFOpen"}, {3, "menuToolsOptions"}, {4, "menuViewToolbars"}};
        for (const auto& [index, source] : copies)
            setMenuCaption(QStringLiteral("mnuMpopup(%1)").arg(index), menuItem(QString::fromLatin1(source))->text());
        setMenuCaption(QStringLiteral("mnuMpopup(2)"), QStringLiteral("-"));
    });
    skippable([&] {
        // 6. Toolbar names: the View > Toolbars items, the MDI pop-up's list and the toolbars' tags.
        for (int i = 0; i < 2; ++i) {
            const QString name = LoadResString(Lng, 230 + i);
            menuItem(QStringLiteral("mnuVTToolbar(%1)").arg(i))->setText(name);
            if (QAction* entry = menuItem(QStringLiteral("mnuMPToolbars(%1)").arg(i))) entry->setText(name);
            Toolbar1(i)->setProperty("Tag", name);
            Toolbar1(i)->setWindowTitle(RemoveMenuControlChars(name));
        }
    });
    // 7. and 8. Button tool-tips, then their padded form, which is also the button's description.
    skippable([&] { loadToolbarTips(Lng); });
    skippable([&] {
        for (QToolBar* bar : {Toolbar1(0), Toolbar1(1)}) {
            for (QAction* b : bar->actions()) {
                switch (buttonStyle(b)) {
                case ButtonStyle::Separator: setButtonDescription(b, QStringLiteral("Separator")); break;
                case ButtonStyle::Placeholder: setButtonDescription(b, QStringLiteral("Placeholder")); break;
                default:
                    b->setToolTip(PadToolTipText(b->toolTip()));
                    setButtonDescription(b, b->toolTip());
                    break;
                }
            }
        }
    });
    // 9. The COM list's scan entry.
    skippable([&] {
        const QString scanText = LoadResString(Lng, 1022);
        if (linkShell_->comCount() == 0) {
            linkShell_->comInsert(0, scanText, 0);
            return;
        }
        for (int i = 0; i < linkShell_->comCount(); ++i) {
            if (linkShell_->comItemValue(i) == 0) {
                cboCom_->setItemText(i, scanText);
                break;
            }
        }
    });
    // 10. The protocol list: Auto, I/K-bus and D-Bus from text 1019, the selection kept.
    skippable([&] {
        const QSignalBlocker block(cboBusProtocol_);
        const int selected = cboBusProtocol_->currentIndex();
        cboBusProtocol_->clear();
        const QStringList names = LoadResString(Lng, 1019).split(QLatin1Char('!'));
        for (int i = 0; i < std::min<qsizetype>(3, names.size()); ++i) cboBusProtocol_->addItem(names[i].trimmed());
        if (selected >= 0) cboBusProtocol_->setCurrentIndex(selected);
    });
    // 11. Widths: one running maximum over both lists, so the protocol list is never narrower than the COM list.
    skippable([&] {
        int widest = 0;
        for (int i = 0; i < cboCom_->count(); ++i)
            widest = std::max(widest, myTextWidth(cboCom_->itemText(i), cboBusProtocol_));
        cboCom_->setFixedWidth(twipsToPixelsX(widest + kComboMargin));
        for (int i = 0; i < cboBusProtocol_->count(); ++i)
            widest = std::max(widest, myTextWidth(cboBusProtocol_->itemText(i), cboBusProtocol_));
        cboBusProtocol_->setFixedWidth(twipsToPixelsX(widest + kComboMargin));
        setPanelMinWidth(6, widest + kPanelMargin);
    });
    // 12. The visible hosted controls onto their placeholders again.
    for (QWidget* control : {static_cast<QWidget*>(cboCom_), static_cast<QWidget*>(txtComSettings_),
                             static_cast<QWidget*>(cboBusProtocol_)})
        skippable([&] {
            if (hostedVisible(control)) ToolbarResizeControl(control);
        });
    // 13. Their tool-tips (the protocol list's from part 1).
    skippable([&] {
        cboCom_->setToolTip(LoadResString(Lng, 1001, 2));
        txtComSettings_->setToolTip(LoadResString(Lng, 1002, 2));
        cboBusProtocol_->setToolTip(LoadResString(Lng, 1003, 1));
    });
    // 14. Title.
    skippable([&] { updateMainCaption(Lng); });
    // 15. Status texts.
    skippable([&] {
        txtBusStatus = LoadResString(Lng, 1010);
        txtBusBusy = LoadResString(Lng, 1011);
        txtBusIdle = LoadResString(Lng, 1012);
        txtBusSleep = LoadResString(Lng, 1013);
        txtBusSec = LoadResString(Lng, 1014);
        txtReady = LoadResString(Lng, 33);
        txtClosing = LoadResString(Lng, 35) + kEllipsis;
        txtClosingFinishingCoding = LoadResString(Lng, 36);
        txtClosingWaitingForReply = LoadResString(Lng, 37);
        txtSendingMessage = LoadResString(Lng, 30) + kEllipsis;
        txtWaitingForReply = LoadResString(Lng, 31) + kEllipsis;
        txtReceivingMessage = LoadResString(Lng, 32) + kEllipsis;
    });
    // 16. to 19. Panel widths from sample texts.
    skippable([&] { setPanelMinWidth(4, int(longestTextWidth({QStringLiteral("WW88888")})) + kPanelMargin); });
    skippable([&] {
        setPanelMinWidth(3, myTextWidth(LoadResString(Lng, 34), statusBar()) + kPanelMargin);
        busLog_->showLoggingState(Lng);
    });
    skippable([&] {
        txtBattery = LoadResString(Lng, 1018);
        setPanelMinWidth(5, myTextWidth(txtBattery + QStringLiteral(":  12.88") + QStringLiteral(" V"), statusBar()) +
                                kPanelMargin);
    });
    skippable([&] {
        const QString head = txtBusStatus + QStringLiteral(": ");
        setPanelMinWidth(7, int(longestTextWidth({head + txtBusBusy,
                                                  head + txtBusIdle + QStringLiteral(", 60 ") + txtBusSec,
                                                  head + txtBusSleep})) +
                                kPanelMargin);
    });
    // 20. Refreshes in the new language.
    skippable([&] { showBatteryVoltage(Lng, app::measuredVolts); });
    skippable([&] { Tmr_Timer(6); });
    skippable([&] { PadToolTips(this); });
}

void QuillmarMainForm::updateMainCaption(const QString& Lng) {
    const QString lng = Lng.isEmpty() ? app::CurrentLanguage : Lng;
    QString title = app::AppTitle + QStringLiteral(" v") + app::AppVersionText;
    if (app::ExpertMode) title += QStringLiteral(" - ") + LoadResString(lng, 1016);
    if (app::SimulationMode)
        title += QStringLiteral(" [") +
                 RemoveMenuControlChars(menuItem(QStringLiteral("menuToolsSimulationMode"))->text()) +
                 QStringLiteral("]");
    if (app::VerboseDebugMode) title += QStringLiteral(" [Verbose Debug Mode]");
    else if (app::DebugMode) title += QStringLiteral(" [Debug Mode]");
    if (app::E31Mode) title += QStringLiteral(" [E31]");
    setWindowTitle(title);
}

void QuillmarMainForm::showStatusPanel4Text(const QString& text, bool workbench) {
    setPanelText(4, workbench ? LoadResString(app::CurrentLanguage, 1020) : text);
    setPanelWidth(4, myTextWidth(panelText(4), statusBar()) + kPanelMargin);
}

}  // namespace qm
