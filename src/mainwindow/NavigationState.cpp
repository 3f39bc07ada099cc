// Which File, Edit, View and Window items and which standard-toolbar buttons can be used, by the viewer window
// that was just activated, minimised or is closing.
#include "mainwindow/MainWindow.h"

#include "mainwindow/EditTargets.h"

#include "frame/core/QmError.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"

#include <QAction>

#include <array>

namespace qm {

namespace {
// Items that are usable exactly while a usable viewer is active.
constexpr const char* kChildItems[] = {
    "mnuECut", "mnuECopy", "mnuEPaste", "mnuEDelete", "mnuEClear", "mnuEFind(0)", "mnuEFind(1)", "mnuESelectAll",
};
// EnableParentNavigationControls switches these by the same rule as kChildItems. mnuVFShowAll is
// left out because an active viewer alone is not enough to enable it.
constexpr const char* kChildViewItems[] = {"mnuVLPause", "mnuVFAutoFilter", "mnuVFont"};

// The standard toolbar's buttons and the item each one follows.
struct ButtonFollows {
    const char* key;
    const char* item;
};
// Three buttons share mnuVLPause, so play, pause and record can only be enabled or disabled
// together. A button copies the state its item has at that moment, so the items have to be set
// before this table is walked.
constexpr ButtonFollows kButtonFollows[] = {
    {"new", "mnuFNew"},   {"open", "mnuFOpen"},       {"save", "mnuFSave(0)"},         {"cut", "mnuECut"},
    {"copy", "mnuECopy"}, {"paste", "mnuEPaste"},     {"find", "mnuEFind(0)"},         {"grid", "mnuVStyle(0)"},
    {"text", "mnuVStyle(1)"}, {"filter", "mnuVFAutoFilter"}, {"play", "mnuVLPause"},   {"pause", "mnuVLPause"},
    {"record", "mnuVLPause"},
};

// One viewer mode and what it permits. `save` and `saveAs` are permissions only: they take effect
// when the viewer also counts as active. `status` is the text added to an error raised while the
// rule is being applied.
struct SaveRule {
    qint16 mode;
    const char* status;
    bool save;
    bool saveAs;
};
constexpr SaveRule kSaveRules[] = {
    {qmTextEditor, "oForm.viewerMode is qmTextEditor", true, true},
    {qmLogFile, "oForm.viewerMode is qmLogFile", false, true},
    {qmLoadedScript, "oForm.viewerMode is qmLoadedScript", false, false},
};
// Kept outside kSaveRules so that the search never compares its mode; it applies when no row of
// the table matches.
constexpr SaveRule kOtherViewerRule{-1, "oForm.viewerMode is other", false, false};
}  // namespace

// Works out from the focused control which of First, Prev, Next and Last lead anywhere, then sets
// the four items and copies each result to its button. A null or hidden control returns early and
// leaves all of them as they were.
void QuillmarMainForm::EnableCtrlNavigationControls(QWidget* control, bool isUnloading) {
    chain(u"EnableCtrlNavigationControls", [&] {
        if (!control || !control->isVisible()) return;
        std::array<bool, 4> go{};  // First, Prev, Next, Last
        // An unloading viewer's control is not examined: `go` keeps its initial false values, so
        // all four items are disabled below, while mnuEGoto and the filter item are not touched
        // here.
        if (!isUnloading) {
            bool empty = false, atFirst = false, atLast = false;
            // A shown grid can be filtered, a shown text box cannot.
            if (const auto* grid = qobject_cast<FlexGrid*>(control)) {
                // The viewer knows the cells Go To reaches: a log's lie beyond the rows loaded.
                if (const auto* viewer = qobject_cast<const FileViewer*>(grid->parentWidget())) {
                    // A grid whose parent is not a FileViewer skips this, so both flags stay false
                    // and all four directions are enabled.
                    atFirst = viewer->gridAtFirstCell();
                    atLast = viewer->gridAtLastCell();
                }
                EnableAutoFilter(true);
            } else if (const TextControl box = TextControl::of(control)) {
                // For a text of 10 characters, a selection start of 0 sets atFirst, 10 sets atLast
                // and 4 sets neither. A length of 0 sets only `empty`, which keeps an empty box
                // from counting as both first and last.
                const int length = box.length();
                empty = length == 0;
                atFirst = !empty && box.selStart() <= 0;
                atLast = !empty && box.selStart() == length;
                EnableAutoFilter(false);
            }
            menuItem(QStringLiteral("mnuEGoto"))->setEnabled(true);
            // At the first position only Next and Last remain, at the last only First and Prev; an
            // empty box offers none of the four.
            if (empty) go = {false, false, false, false};
            else if (atFirst) go = {false, false, true, true};
            else if (atLast) go = {true, true, false, false};
            else go = {true, true, true, true};
        }
        static constexpr const char* kButtons[] = {"first", "prev", "next", "last"};
        for (int i = 0; i < 4; ++i) {
            QAction* item = menuItem(QStringLiteral("mnuEGPos(%1)").arg(i));
            // A Go To item that does not exist is raised as an error, whereas a toolbar without
            // the matching button is accepted.
            if (!item) raiseError(err::SubscriptOutOfRange);
            item->setEnabled(go[i]);
            if (QAction* button = toolbarButton(0, QString::fromLatin1(kButtons[i]))) button->setEnabled(item->isEnabled());
        }
    });
}

// Sets the menu items first and the toolbar buttons last, since the buttons copy the items. A null
// viewer counts as no active child, whatever the caller passed, and turns both save items off; New
// and Open stay enabled in every case.
void QuillmarMainForm::EnableParentNavigationControls(bool ChildIsActive, FileViewer* oForm) {
    QString status;
    // Records the step about to run, so that the catch block can name it in the error's
    // description.
    const auto step = [&](const char* text) { status = QString::fromLatin1(text); };
    const auto enable = [this](const char* name, bool on) { menuItem(QString::fromLatin1(name))->setEnabled(on); };
    try {
        if (!oForm) {
            ChildIsActive = false;
            enable("mnuFSave(0)", false);
            enable("mnuFSave(1)", false);
        } else {
            // A viewer on its way out counts as inactive even if the caller said otherwise, so the
            // items that depend on a viewer go off before it is gone.
            if (oForm->IsUnloading) ChildIsActive = false;
            step("calling EnableCtrlNavigationControls");
            EnableCtrlNavigationControls(oForm->focusWidget(), oForm->IsUnloading);
            step("calling EnableCtrlNavigationControls done");
            step("oForm is FileViewer");
            const auto rule = std::find_if(std::begin(kSaveRules), std::end(kSaveRules),
                                           [&](const SaveRule& r) { return r.mode == oForm->viewerMode; });
            const SaveRule& applied = rule == std::end(kSaveRules) ? kOtherViewerRule : *rule;
            step(applied.status);
            // An active log viewer gets Save off and Save As on; the same viewer while unloading
            // gets both off, because ChildIsActive is false by then.
            enable("mnuFSave(0)", applied.save && ChildIsActive);
            enable("mnuFSave(1)", applied.saveAs && ChildIsActive);
        }
        step("enabling file menu items");
        enable("mnuFNew", true);
        enable("mnuFOpen", true);
        enable("mnuFClose", ChildIsActive);
        step("enabling edit menu items");
        for (const char* name : kChildItems) enable(name, ChildIsActive);
        for (const char* name : kChildViewItems) enable(name, ChildIsActive);
        // Show All needs a viewer with a filtered column; showAutoFilterState enables it for one.
        if (!ChildIsActive) enable("mnuVFShowAll", false);
        step("enabling window menu items");
        // The upper bound is itself a valid index, hence `<=`. Gaps in the array are skipped.
        for (int i = 0; i <= menuArrayUpperBound(QStringLiteral("mnuWTile")); ++i)
            if (QAction* tile = menuItem(QStringLiteral("mnuWTile(%1)").arg(i))) tile->setEnabled(ChildIsActive);
        enable("mnuWCascade", ChildIsActive);
        enable("mnuWArrange", ChildIsActive);
        step("enabling toolbar items");
        for (const auto& [key, item] : kButtonFollows)
            if (QAction* button = toolbarButton(0, QString::fromLatin1(key)))
                button->setEnabled(menuItem(QString::fromLatin1(item))->isEnabled());
    } catch (const QmError& e) {
        // The number and help reference pass through unchanged; the last recorded step is added to
        // the description and this method's name is put in front of the source.
        throw QmError(e.number(), e.description() + QStringLiteral("\r\nstatus: ") + status,
                      QStringLiteral("EnableParentNavigationControls.") + e.source(), e.helpRef());
    }
}

}  // namespace qm
