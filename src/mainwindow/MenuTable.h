#pragma once
// The main window's menu tree as data: control names, design captions, language text ids, ellipsis marks and
// shortcuts, in menu order. The language load and the menu builder both walk this one table.
#include <span>

namespace qm::menus {

enum Flags : unsigned {
    None = 0,
    Submenu = 1u << 0,
    Hidden = 1u << 1,
    Disabled = 1u << 2,
    Checkable = 1u << 3,
    Ellipsis = 1u << 4,  // the caption gets "…" after its text
};

struct MenuRow {
    const char* name;      // control name, with its index where it has one: "mnuFSave(0)"
    const char* parent;    // "MenuBar(i)", a pop-up menu's name or a submenu item's name
    const char* caption;   // design caption; "-" is a separator
    int textId;            // 0: the design caption stays
    unsigned flags;
    const char* shortcut;  // portable key text, empty for none
};

// Menu bar titles "MenuBar(0)" to "MenuBar(8)" take the texts 100 to 108.
constexpr int kMenuBarCount = 9;
inline constexpr const char* kMenuBarCaptions[kMenuBarCount] = {"File",  "Edit",  "View",   "Scan", "Code",
                                                                 "Status", "Tools", "Window", "Help"};
constexpr int kMenuBarFirstText = 100;

// The pop-up menus, kept off the menu bar.
inline constexpr const char* kPopupMenus[] = {"mnuPopup", "mnuToolbarPopup", "mnuMdiPopup"};

std::span<const MenuRow> rows();

// Menu arrays grown at run time: recent files, the Interfaces web list, the toolbar lists.
constexpr int kMaxRecentFiles = 9;
constexpr int kMaxInterfaceLinks = 16;

}  // namespace qm::menus
