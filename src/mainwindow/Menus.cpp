// The main window's menus: the table of every item, the builder that makes the menu bar and the pop-up menus from
// it, the menu arrays that grow at run time, and the dispatch of a chosen item to its command.
#include "mainwindow/MainWindow.h"
#include "mainwindow/Launchers.h"
#include "mainwindow/MenuTable.h"
#include "mainwindow/ViewerBridge.h"

#include "diagnostics/DeviceDataRead.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"

#include <QKeySequence>
#include <algorithm>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QActionGroup>

namespace qm {

namespace menus {

namespace {
using enum Flags;

// Row order matters twice: items appear in their parent in this order, and a submenu's row has to
// come before its children, since buildMenus looks up each parent among the menus made so far.
// mnuEGoto therefore precedes mnuEGPos(0). Names are lookup keys and have to be unique. A row with
// an index also founds a menu array: mnuFMRUOpen(1) is the element after which later recent files
// are inserted.
constexpr MenuRow kRows[] = {
    // File
    {"mnuFNew", "MenuBar(0)", "&New Live Data Session", 110, None, "Ctrl+N"},
    {"mnuFOpen", "MenuBar(0)", "Open", 111, Ellipsis, "Ctrl+O"},
    {"mnuFClose", "MenuBar(0)", "Close", 112, None, ""},
    {"sf1", "MenuBar(0)", "-", 0, None, ""},
    {"mnuFSave(0)", "MenuBar(0)", "Save", 113, None, "Ctrl+S"},
    {"mnuFSave(1)", "MenuBar(0)", "Save &As", 114, Ellipsis, ""},
    {"sf2", "MenuBar(0)", "-", 0, None, ""},
    {"menuFileReParse", "MenuBar(0)", "Reparse", 115, Ellipsis, ""},
    {"menuFileExportLog", "MenuBar(0)", "Export", 116, Ellipsis | Hidden, ""},
    {"sepMRU", "MenuBar(0)", "-", 0, Hidden, ""},
    {"mnuFMRUOpen(1)", "MenuBar(0)", "MRU", 0, Hidden, ""},
    {"sf3", "MenuBar(0)", "-", 0, None, ""},
    {"menuFileClose", "MenuBar(0)", "Exit", 117, None, ""},
    // Edit
    {"mnuECut", "MenuBar(1)", "Cut", 120, None, "Ctrl+X"},
    {"mnuECopy", "MenuBar(1)", "&Copy", 121, Disabled, "Ctrl+C"},
    {"mnuEPaste", "MenuBar(1)", "Paste", 122, None, "Ctrl+V"},
    {"mnuEDelete", "MenuBar(1)", "&Delete", 123, None, "Del"},
    {"menuEditSel1", "MenuBar(1)", "-", 0, None, ""},
    {"mnuEClear", "MenuBar(1)", "&Clear All", 124, Disabled, "F11"},
    {"menuEditSel2", "MenuBar(1)", "-", 0, None, ""},
    {"mnuEFind(0)", "MenuBar(1)", "&Find", 125, Ellipsis | Disabled, "Ctrl+F"},
    {"mnuEFind(1)", "MenuBar(1)", "Find &Next", 126, Disabled, "F3"},
    {"mnuEGoto", "MenuBar(1)", "&Go To", 127, Submenu | Ellipsis, ""},
    {"mnuEGPos(0)", "mnuEGoto", "&First", 240, Disabled, ""},
    {"mnuEGPos(1)", "mnuEGoto", "&Prev", 241, Disabled, ""},
    {"mnuEGPos(2)", "mnuEGoto", "&Next", 242, Disabled, ""},
    {"mnuEGPos(3)", "mnuEGoto", "&Last", 243, Disabled, ""},
    {"menuEditSel3", "MenuBar(1)", "-", 0, None, ""},
    {"mnuESelectAll", "MenuBar(1)", "Select &All", 128, Disabled, "Ctrl+A"},
    // View
    {"mnuVStyle(0)", "MenuBar(2)", "&Normal", 130, Checkable, ""},
    {"mnuVStyle(1)", "MenuBar(2)", "&Text Box", 131, Checkable, ""},
    {"SepView1", "MenuBar(2)", "-", 0, None, ""},
    {"mnuVFont", "MenuBar(2)", "Font", 132, Ellipsis, ""},
    {"menuViewLiveMsgs", "MenuBar(2)", "&Live Date Pane", 133, Submenu, ""},
    {"mnuVLPause", "menuViewLiveMsgs", "&Pause message scrolling", 260, Checkable, ""},
    {"mnuVFilter", "MenuBar(2)", "Filter", 134, Submenu, ""},
    {"mnuVFAutoFilter", "mnuVFilter", "AutoFilter", 270, Checkable, ""},
    {"mnuVFShowAll", "mnuVFilter", "Show All", 271, None, ""},
    {"SepView2", "MenuBar(2)", "-", 0, None, ""},
    {"menuViewToolbars", "MenuBar(2)", "&Toolbars", 135, Submenu, ""},
    {"mnuVTToolbar(0)", "menuViewToolbars", "Standard", 230, Checkable, ""},
    {"mnuVTToolbar(1)", "menuViewToolbars", "Buffer", 231, Checkable, ""},
    {"menuViewStatusBar", "MenuBar(2)", "&Status Bar", 136, Checkable, ""},
    // Scan: Vehicle ID takes 145 and Service Information 144, the reverse of their order.
    {"menuScan(0)", "MenuBar(3)", "&Single Module", 140, Ellipsis, ""},
    {"menuScan(1)", "MenuBar(3)", "&Audio / Nav System", 141, Ellipsis, ""},
    {"menuScan(2)", "MenuBar(3)", "All &Modules", 142, Ellipsis, ""},
    {"SepScan1", "MenuBar(3)", "-", 0, None, ""},
    {"menuScanClearDTC", "MenuBar(3)", "Clear Fault Codes", 143, Ellipsis, ""},
    {"sepScan2", "MenuBar(3)", "-", 0, None, ""},
    {"menuScanInfo(3)", "MenuBar(3)", "&Vehicle ID", 145, Ellipsis, ""},
    {"menuScanInfo(4)", "MenuBar(3)", "Service &Information", 144, Ellipsis, ""},
    {"menuScanFaultMemory", "MenuBar(3)", "&Fault Memory", 0, Hidden, ""},
    // Code
    {"menuCodeLCM", "MenuBar(4)", "&Light Control Module", 150, Ellipsis, ""},
    {"menuCodeRAD", "MenuBar(4)", "&Radio", 157, Ellipsis, ""},
    {"menuCodeNav", "MenuBar(4)", "&Navigation", 151, Ellipsis, ""},
    {"menuCodeTV", "MenuBar(4)", "&TV", 152, Ellipsis, ""},
    {"menuCodeDSP", "MenuBar(4)", "&DSP", 156, Ellipsis, ""},
    {"menuCodeTEL", "MenuBar(4)", "Tele&phone", 153, Ellipsis, ""},
    {"menuCodeClock", "MenuBar(4)", "&Clock", 154, Ellipsis, ""},
    {"menuCodeExperimental", "MenuBar(4)", "&Experimental", 0, Hidden | Disabled, ""},
    {"sepCode1", "MenuBar(4)", "-", 0, None, ""},
    {"menuCodeSaveRawData", "MenuBar(4)", "Save raw coding data", 155, Ellipsis, ""},
    // Status (the menu and its radio item are shown in a beta build)
    {"mnuSNav", "MenuBar(5)", "&Navigation", 160, Ellipsis, ""},
    {"mnuSRadio", "MenuBar(5)", "&Radio", 161, Ellipsis | Hidden, ""},
    {"mnuSPDC", "MenuBar(5)", "&PDC", 162, Ellipsis, ""},
    {"mnuSDME", "MenuBar(5)", "&DME", 163, Ellipsis, ""},
    // Tools
    {"menuToolsSimulationMode", "MenuBar(6)", "&Simulation Mode", 180, Checkable, "F9"},
    {"menuToolsReadDeviceData", "MenuBar(6)", "Read Device Data", 181, Ellipsis | Hidden, ""},
    {"SepTools1", "MenuBar(6)", "-", 0, None, ""},
    {"menuToolsLog", "MenuBar(6)", "&Log I-Bus Messages", 182, Checkable, "F8"},
    {"menuToolsViewLog", "MenuBar(6)", "&View Log File", 183, Ellipsis | Hidden, ""},
    {"menuToolsAddComment", "MenuBar(6)", "&Add comment to Log File", 184, Ellipsis, ""},
    {"SepTools2", "MenuBar(6)", "-", 0, None, ""},
    {"mnuTEmulate", "MenuBar(6)", "Emulate", 186, Submenu, ""},
    {"menuMFL", "mnuTEmulate", "&MFL", 173, Ellipsis, ""},
    {"menuCheckControl", "mnuTEmulate", "Check Control Display", 171, Ellipsis, ""},
    {"menuBMBT", "mnuTEmulate", "On-Board Monitor", 172, Ellipsis | Hidden, ""},
    {"menuK1200radioController", "mnuTEmulate", "K1200 Radio Controller", 170, Ellipsis, ""},
    {"menuMID", "mnuTEmulate", "MID", 0, Submenu, ""},
    {"menuMIDfront", "menuMID", "Front MID (MID)", 0, None, ""},
    {"menuMIDrear", "menuMID", "Rear MID (FID)", 0, None, ""},
    {"mnuMsgEditor", "MenuBar(6)", "Message &Editor", 187, Ellipsis, "F2"},
    {"SepTools4", "MenuBar(6)", "-", 0, None, ""},
    {"mnuTScripting", "MenuBar(6)", "&Scripting", 188, Submenu, ""},
    {"mnuTSEnableScript", "mnuTScripting", "&Enable Scripting", 280, Checkable, ""},
    {"mnuTSLoadScript(0)", "mnuTScripting", "&View loaded script file", 281, None, ""},
    {"mnuTSLoadScript(1)", "mnuTScripting", "-", 0, None, ""},
    {"mnuTSLoadScript(2)", "mnuTScripting", "&Load Script File", 282, Ellipsis, "Ctrl+F8"},
    {"mnuTSLoadScript(3)", "mnuTScripting", "&Edit Script File", 283, Ellipsis, "Ctrl+F11"},
    {"menuToolsOptions", "MenuBar(6)", "&Options", 189, Ellipsis, ""},
    // Window (the open child windows are listed below its items)
    {"mnuWTile(1)", "MenuBar(7)", "Tile &Horizontally", 190, None, ""},
    {"mnuWTile(2)", "MenuBar(7)", "Tile &Vertically", 191, None, ""},
    {"mnuWCascade", "MenuBar(7)", "&Cascade", 192, None, ""},
    {"mnuWArrange", "MenuBar(7)", "&Arrange Icons", 193, Hidden, ""},
    {"sW2", "MenuBar(7)", "-", 0, Hidden, ""},
    // Help (no design captions; the Interfaces list is filled from texts 208 on)
    {"menuHelpViewReadme", "MenuBar(8)", "", 200, Ellipsis, "Ctrl+F1"},
    {"menuHelpViewChangeHistory", "MenuBar(8)", "", 201, Ellipsis, ""},
    {"SepHelp1", "MenuBar(8)", "-", 0, None, ""},
    {"menuHelpGotoQuillmarWebsite", "MenuBar(8)", "", 207, None, ""},
    {"menuHelpInterfaces", "MenuBar(8)", "", 202, Submenu, ""},
    {"menuHelpGotoWebsite(1)", "menuHelpInterfaces", "", 0, None, ""},
    {"SepHelp2", "MenuBar(8)", "-", 0, None, ""},
    {"menuHelpContactAuthor", "MenuBar(8)", "", 203, None, ""},
    {"menuHelpCheckUpdates", "MenuBar(8)", "", 204, None, ""},
    {"SepHelp3", "MenuBar(8)", "-", 0, None, ""},
    {"menuHelpAbout", "MenuBar(8)", "", 206, None, ""},
    // Edit pop-up, opened by the viewers over their grid
    {"mnuPCut", "mnuPopup", "Cu&t", 220, None, ""},
    {"mnuPCopy", "mnuPopup", "&Copy", 221, None, ""},
    {"mnuPPaste", "mnuPopup", "&Paste", 222, None, ""},
    {"mnuPsep1", "mnuPopup", "-", 0, None, ""},
    {"mnuPInsert", "mnuPopup", "&Insert", 223, None, ""},
    {"mnuPDelete", "mnuPopup", "&Delete", 224, None, ""},
    {"mnuPsep2", "mnuPopup", "-", 0, None, ""},
    {"mnuPSelectAll", "mnuPopup", "Select All", 226, None, ""},
    {"mnuPsep3", "mnuPopup", "-", 0, None, ""},
    {"mnuPDetails", "mnuPopup", "&Details", 225, None, ""},
    // Toolbar pop-up: its entries are the toolbars, filled before each opening
    {"mnuTPopup(0)", "mnuToolbarPopup", "Toolbar", 0, Checkable, ""},
    // Pop-up of the empty MDI background: its captions are copied from the menus at the language load
    {"mnuMpopup(0)", "mnuMdiPopup", "New", 0, None, ""},
    {"mnuMpopup(1)", "mnuMdiPopup", "Open", 0, None, ""},
    {"mnuMpopup(2)", "mnuMdiPopup", "-", 0, None, ""},
    {"mnuMpopup(3)", "mnuMdiPopup", "Options", 0, None, ""},
    {"mnuMpopup(4)", "mnuMdiPopup", "Toolbars", 0, Submenu, ""},
    {"mnuMPToolbars(0)", "mnuMpopup(4)", "Standard", 0, Checkable, ""},
};
}  // namespace

// The span views static storage, so rows and the text they point to stay valid for the whole run.
std::span<const MenuRow> rows() { return kRows; }

}  // namespace menus

namespace {
// "mnuFSave(0)" -> "mnuFSave" and 0; a name without an index gives -1.
std::pair<QString, int> splitIndex(const QString& name) {
    // The pattern is anchored at both ends and the first group is greedy, so only the last
    // bracketed number is split off. A sign is not matched, which leaves -1 free to mean "no
    // index".
    static const QRegularExpression re(QStringLiteral("^(.*)\\((\\d+)\\)$"));
    const auto m = re.match(name);
    if (!m.hasMatch()) return {name, -1};
    // toInt gives 0 when the digits do not fit an int, so an index has to stay within int range.
    return {m.captured(1), m.captured(2).toInt()};
}

// The separator flag is set both ways, so an item can turn into a separator and back. A separator
// keeps its former text, because "-" is never stored as a caption.
void setCaption(QAction* action, const QString& caption) {
    const bool separator = caption == QLatin1String("-");
    action->setSeparator(separator);
    if (!separator) action->setText(caption);
}
}  // namespace

// Builds in three passes: bar titles, pop-up menus, then the table rows, which need the first two
// as parents. Commands need not be registered yet, since each plain item starts out held disabled
// by its guard.
void QuillmarMainForm::buildMenus() {
    using namespace menus;
    for (int i = 0; i < kMenuBarCount; ++i) {
        QMenu* m = menuBar()->addMenu(QString::fromLatin1(kMenuBarCaptions[i]));
        const QString name = QStringLiteral("MenuBar(%1)").arg(i);
        m->setObjectName(name);
        // The menu and its title action share a name but live in different maps: menus_ gives the
        // QMenu to fill, menuItems_ gives the action whose caption, visibility and enabling affect
        // the title on the bar.
        m->menuAction()->setObjectName(name);
        menus_.insert(name, m);
        menuItems_.insert(name, m->menuAction());
        // aboutToShow comes before the menu is drawn, so MenuBar_Click can still bring item states
        // up to date. The index is captured by value because i changes with the loop.
        connect(m, &QMenu::aboutToShow, this, [this, i] { MenuBar_Click(i); });
    }
    for (const char* popupName : kPopupMenus) {
        const QString name = QString::fromLatin1(popupName);
        // The form owns the pop-up. It goes into menus_ alone, so menu("mnuPopup") finds it while
        // menuItem("mnuPopup") gives null.
        auto* m = new QMenu(this);
        m->setObjectName(name);
        menus_.insert(name, m);
    }
    connect(menus_.value(QStringLiteral("mnuPopup")), &QMenu::aboutToShow, this, [this] { mnuPopup_Click(); });

    for (const MenuRow& row : rows()) {
        const QString name = QString::fromLatin1(row.name);
        // The parent is a bar title, a pop-up or a submenu from an earlier row. The assertion
        // vanishes in builds with QT_NO_DEBUG, so the table itself has to keep this rule.
        QMenu* parentMenu = menus_.value(QString::fromLatin1(row.parent));
        Q_ASSERT(parentMenu);
        QAction* action = nullptr;
        // A submenu's item is the action that belongs to its QMenu. It gets no triggered
        // connection and no guard, because it only opens the menu; its children carry the
        // commands.
        if (row.flags & Submenu) {
            QMenu* sub = parentMenu->addMenu(QString::fromUtf8(row.caption));
            sub->setObjectName(name);
            menus_.insert(name, sub);
            action = sub->menuAction();
        } else {
            // Created without text so that setCaption decides what it becomes: "-" gives a real
            // separator instead of an item labelled with a dash.
            action = parentMenu->addAction(QString());
            setCaption(action, QString::fromUtf8(row.caption));
            // Only the action is captured; its name is read from objectName when it is chosen, and
            // that name leads to the command.
            connect(action, &QAction::triggered, this, [this, action] { onMenuTriggered(action); });
        }
        action->setObjectName(name);
        action->setCheckable(row.flags & Checkable);
        action->setVisible(!(row.flags & Hidden));
        // This is the item's own state, separate from the guard set below. mnuECopy, marked
        // Disabled, stays grey even after its guard finds a command, until other code enables it.
        action->setEnabled(!(row.flags & Disabled));
        if (*row.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        menuItems_.insert(name, action);
        // Separators are left out even inside an array: mnuTSLoadScript(1) is a dash between two
        // commands and needs none of its own.
        if (!(row.flags & Submenu) && !action->isSeparator()) guardByCommand(action, name);
        const auto [base, index] = splitIndex(name);
        // The first element met fixes the menu in which the array grows; ensureMenuArrayItem can
        // add nothing to an array that has no entry here.
        if (index >= 0 && !arrayParents_.contains(base)) arrayParents_.insert(base, parentMenu);
    }
    // Shown in a beta build (initAllFormControls).
    menuItems_.value(QStringLiteral("MenuBar(5)"))->setVisible(false);
}

// Gives null for an unknown name, so callers have to test the result unless the name is known to
// be in the menu.
QAction* QuillmarMainForm::menuItem(const QString& name) const { return menuItems_.value(name); }

QMenu* QuillmarMainForm::menu(const QString& name) const { return menus_.value(name); }

// Returns the element if it exists, otherwise creates it. The result is null when no table row
// founded the array. A new element has no caption yet; the caller supplies it.
QAction* QuillmarMainForm::ensureMenuArrayItem(const QString& arrayName, int index) {
    const QString name = QStringLiteral("%1(%2)").arg(arrayName).arg(index);
    if (QAction* existing = menuItems_.value(name)) return existing;
    QMenu* parentMenu = arrayParents_.value(arrayName);
    if (!parentMenu) return nullptr;
    // Insert after the nearest element below, so the array keeps its order in the menu.
    QAction* below = nullptr;
    // Indexes may have gaps. With elements 1 and 3 present, a request for 2 finds 1 and lands
    // between them; with only 1 present, a request for 3 passes over the absent 2 and also finds
    // 1.
    for (int i = index - 1; i >= 0 && !below; --i) below = menuItems_.value(QStringLiteral("%1(%2)").arg(arrayName).arg(i));
    const QList<QAction*> actions = parentMenu->actions();
    const qsizetype pos = below ? actions.indexOf(below) : -1;
    // Qt inserts before an action, so the one following the lower neighbour is needed. For
    // mnuFMRUOpen(2) that is sf3, which keeps the recent files above that separator. A null here,
    // from no lower element or a neighbour in last place, makes insertAction append at the menu's
    // end.
    QAction* before = pos >= 0 && pos + 1 < actions.size() ? actions.at(pos + 1) : nullptr;
    auto* action = new QAction(parentMenu);
    action->setObjectName(name);
    // Only the checkable property is inherited. Visibility is not: an element added after the
    // hidden mnuFMRUOpen(1) starts out visible.
    if (below) action->setCheckable(below->isCheckable());
    parentMenu->insertAction(before, action);
    connect(action, &QAction::triggered, this, [this, action] { onMenuTriggered(action); });
    menuItems_.insert(name, action);
    // The name already carries its index, so a command registered for the whole array covers this
    // element. When guards are live it is enabled right here, if its command is available.
    guardByCommand(action, name);
    return action;
}

void QuillmarMainForm::removeMenuArrayItem(const QString& arrayName, int index) {
    // take drops the map entry before the action dies, so no lookup can return a dangling pointer.
    // An unknown element yields null, which delete ignores. Qt removes a destroyed action from its
    // menu, and arrayParents_ keeps the array's menu, so the element can be created again.
    delete menuItems_.take(QStringLiteral("%1(%2)").arg(arrayName).arg(index));
}

// Returns the highest index in use, not a count: elements 1 and 3 give 3, and an array without
// elements gives -1. Hidden elements count too.
int QuillmarMainForm::menuArrayUpperBound(const QString& arrayName) const {
    int upper = -1;
    for (auto it = menuItems_.cbegin(); it != menuItems_.cend(); ++it) {
        const auto [base, index] = splitIndex(it.key());
        if (base == arrayName) upper = std::max(upper, index);
    }
    return upper;
}

void QuillmarMainForm::setCommand(const QString& name, std::function<void()> command) {
    // A command under a name the menu table does not hold would never run: a misspelt launcher fails here.
    const auto rows = menus::rows();
    // The check runs against the table and not menuItems_, so it does not depend on buildMenus
    // having run. Names compare whole, index included: "mnuFSave(0)" is accepted, "mnuFSave" is
    // not. Elements created at run time are not in the table and are served through
    // setArrayCommand.
    const bool known = std::any_of(rows.begin(), rows.end(),
                                   [&](const menus::MenuRow& row) { return name == QLatin1StringView(row.name); });
    if (!known) raiseError(err::InvalidCall, QStringLiteral("No menu item is named ") + name, QStringLiteral("setCommand"));
    // A second registration under the same name replaces the first.
    commands_.insert(name, std::move(command));
    // Until guards are live, registering only stores the command, which spares a pass over all
    // guards for each one. Afterwards a new command takes effect on its item at once.
    if (guardsLive_) refreshCommandGuards();
}

// One function serves the whole array and receives the index of the chosen element, including
// elements added later. The array name is given without brackets and is not checked against the
// table.
void QuillmarMainForm::setArrayCommand(const QString& arrayName, std::function<void(int)> command) {
    arrayCommands_.insert(arrayName, std::move(command));
    if (guardsLive_) refreshCommandGuards();
}

// For a launcher item the row alone decides: a registered command is not enough while isAvailable
// says no. Other items count as available when commandFor finds a non-empty function.
bool QuillmarMainForm::hasCommand(const QString& name) const {
    if (const launch::LauncherRow* row = launch::rowFor(name)) return launch::isAvailable(*row);
    return bool(commandFor(name));
}

// Ties an action's usability to the existence of its command through the action's group, leaving
// the action's own enabled state to other code. The command name is passed separately because it
// may differ from the action's object name.
void QuillmarMainForm::guardByCommand(QAction* action, const QString& commandName) {
    // A disabled action group holds its actions disabled while keeping the state each was last set to, which
    // they take again when the group is enabled. Grouped toolbar buttons share their group.
    QActionGroup* group = action->actionGroup();
    if (!group) {
        group = new QActionGroup(action);
        // A new group is exclusive by default, which would allow one checked member at most. None
        // keeps grouping from changing how an action is checked. As a child of the action, the
        // group is destroyed along with it.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
        group->addAction(action);
    }
    guards_.append({action, group, commandName});
    // The group stays off until a refresh proves the command available. In a shared group this
    // switches off the other members as well; with live guards the refresh below settles the
    // group's state immediately.
    group->setEnabled(false);
    if (guardsLive_) refreshCommandGuards();
}

// Gives an empty string for an action that was never guarded, such as a separator or a submenu
// item.
QString QuillmarMainForm::commandNameOf(const QAction* action) const {
    for (const CommandGuard& guard : guards_)
        if (guard.action == action) return guard.command;
    return {};
}

void QuillmarMainForm::refreshCommandGuards() {
    // A shared group is usable only when every command of its buttons exists.
    QHash<QActionGroup*, bool> usable;
    // The first guard of a group sets its value and later ones are combined by "and". Two buttons
    // sharing a group, one available and one not, give true && false, so both stay disabled.
    for (const CommandGuard& guard : std::as_const(guards_)) {
        if (!guard.action || !guard.group) continue;
        const auto it = usable.find(guard.group);
        const bool available = hasCommand(guard.command);
        if (it == usable.end()) usable.insert(guard.group, available);
        else *it = *it && available;
    }
    // Applied in a second pass, once each group's verdict is complete; groups already in the right
    // state are left alone, which avoids needless change signals.
    for (auto it = usable.cbegin(); it != usable.cend(); ++it)
        if (it.key()->isEnabled() != it.value()) it.key()->setEnabled(it.value());
}

// Puts the index after the suffix: "mnuFSave(1)" gives "mnuFSave_Click(1)" and "mnuFNew" gives
// "mnuFNew_Click". The text is only handed to runHandler; nothing is looked up by it.
QString QuillmarMainForm::handlerName(const QString& itemName) const {
    const auto [base, index] = splitIndex(itemName);
    return index < 0 ? base + QStringLiteral("_Click") : QStringLiteral("%1_Click(%2)").arg(base).arg(index);
}

// An exact name wins over the array's function, so a single element can have a command of its own.
// The result is empty when neither exists, which callers test before running it.
std::function<void()> QuillmarMainForm::commandFor(const QString& name) const {
    if (const auto it = commands_.constFind(name); it != commands_.cend()) return it.value();
    const auto [base, index] = splitIndex(name);
    // Without an index the array function is not used: "mnuVTToolbar(1)" calls it with 1, plain
    // "mnuVTToolbar" finds nothing.
    if (const auto it = arrayCommands_.constFind(base); index >= 0 && it != arrayCommands_.cend()) {
        // The function is copied into the returned closure, which therefore stays valid if
        // arrayCommands_ changes while the command runs.
        const auto command = it.value();
        return [command, i = index] { command(i); };
    }
    return {};
}

// An item without a command does nothing. Availability is not checked here: a launcher whose guard
// is off would still run if called by name, so callers outside the menu have to ask hasCommand
// first.
void QuillmarMainForm::runCommand(const QString& name) {
    if (const auto command = commandFor(name)) runHandler(this, handlerName(name), app::AppTitle, command);
}

// Calls the command directly instead of through runHandler, so an exception from it reaches the
// caller.
void QuillmarMainForm::runCommandRaising(const QString& name) {
    if (const auto command = commandFor(name)) command();
}

// Stores the commands without running them. The lambdas reach members such as busLog_ through this
// when the item is chosen, so those have to exist by then, not at registration.
void QuillmarMainForm::registerOwnCommands() {
    setCommand(QStringLiteral("mnuFNew"), [this] { mnuFNew_Click(); });
    registerFileCommands();
    registerEditCommands();
    setCommand(QStringLiteral("menuToolsLog"), [this] { busLog_->menuToolsLog_Click(); });
    setCommand(QStringLiteral("menuToolsReadDeviceData"), [this] {
        // The caption is read at the click, so it is the one current at that moment, after any
        // language load.
        dump::menuToolsReadDeviceData_Click(this, menuItem(QStringLiteral("menuToolsReadDeviceData"))->text());
    });
    registerLaunchers();
    registerScriptCommands();
    registerHelpCommands();
    setCommand(QStringLiteral("menuViewStatusBar"), [this] { menuViewStatusBar_Click(); });
    setCommand(QStringLiteral("mnuVLPause"), [this] { mnuVLPause_Click(); });
    setCommand(QStringLiteral("mnuPDetails"), [this] { mnuPDetails_Click(*this); });
    setArrayCommand(QStringLiteral("mnuVTToolbar"), [this](int i) { mnuVTToolbar_Click(i); });
    setArrayCommand(QStringLiteral("mnuTPopup"), [this](int i) { mnuTPopup_Click(i); });
    // Choosing from this pop-up yields 0, 1 or 3: element 2 is a separator and 4 is a submenu,
    // whose own entries go to mnuMPToolbars.
    setArrayCommand(QStringLiteral("mnuMpopup"), [this](int i) { mnuMpopup_Click(i); });
    setArrayCommand(QStringLiteral("mnuMPToolbars"), [this](int i) { mnuMPToolbars_Click(i); });
}

void QuillmarMainForm::registerLaunchers() {
    // Every launcher item has its command; the row decides whether it can run yet (hasCommand).
    for (const launch::LauncherRow& row : launch::rows())
        setCommand(QString::fromLatin1(row.item), [this, &row] { launch::run(*this, row); });
}

void QuillmarMainForm::onMenuTriggered(QAction* action) {
    // Choosing an item has already flipped its check; the commands flip it themselves, from the state as it was.
    if (action->isCheckable()) {
        // Blocked so that undoing the check does not emit toggled or changed. The blocker ends
        // with this scope, before the command runs, so the command's own change of the check is
        // signalled normally. With the status bar item checked, a click clears it, this restores
        // it, and menuViewStatusBar_Click sees it checked.
        const QSignalBlocker block(action);
        action->setChecked(!action->isChecked());
    }
    runCommand(action->objectName());
}

// Works for bar titles too, since their actions are in menuItems_. An unknown name is ignored, and
// a caption of "-" turns the item into a separator.
void QuillmarMainForm::setMenuCaption(const QString& name, const QString& caption) {
    if (QAction* a = menuItem(name)) setCaption(a, caption);
}

}  // namespace qm
