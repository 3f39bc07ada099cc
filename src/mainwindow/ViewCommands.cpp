// The View menu's commands on the active viewer: the font of its focused control, the view style, the AutoFilter
// switch (also the toolbar's "filter" button) and Show All, with the state they show in the menu and on the
// toolbar; and the Window menu: tiling, cascading, the icons and the list of open viewers. With no viewer open the
// viewer commands do nothing.
#include "mainwindow/EditTargets.h"
#include "mainwindow/MainWindow.h"

#include "frame/core/ByteText.h"
#include "frame/core/DialogPresenter.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"
#include "viewer/FontString.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

namespace qm {

namespace {
bool anyColumnFiltered(const FileViewer& viewer) {
    for (const QToolButton* button : viewer.cmd_AutoFilter)
        if (!controlTag(button).isEmpty()) return true;
    return false;
}

// The settings key of a viewer control's font; empty where none is kept (a filter button of the live or log view).
QString fontKeyFor(const FileViewer& viewer, ControlKind kind) {
    if (viewer.viewerMode == qmTextEditor || viewer.viewerMode == qmLoadedScript) return viewer.textBoxFontKey();
    if (kind == ControlKind::Grid) return viewer.gridFontKey();
    if (kind == ControlKind::TextBox) return viewer.textBoxFontKey();
    return {};
}

QList<FileViewer*> openViewers(const QMdiArea& area) {
    QList<FileViewer*> viewers;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder))
        if (auto* viewer = qobject_cast<FileViewer*>(sub->widget())) viewers << viewer;
    return viewers;
}
}  // namespace

void QuillmarMainForm::registerViewCommands() {
    setCommand(QStringLiteral("mnuVFont"), [this] { mnuVFont_Click(); });
    setArrayCommand(QStringLiteral("mnuVStyle"), [this](int i) { mnuVStyle_Click(i); });
    setCommand(QStringLiteral("mnuVFAutoFilter"), [this] { mnuVFAutoFilter_Click(); });
    setCommand(QStringLiteral("mnuVFShowAll"), [this] { mnuVFShowAll_Click(); });
    setArrayCommand(QStringLiteral("mnuWTile"), [this](int i) { mnuWTile_Click(i); });
    setCommand(QStringLiteral("mnuWCascade"), [this] { mnuWCascade_Click(); });
    setCommand(QStringLiteral("mnuWArrange"), [this] { mnuWArrange_Click(); });
}

// ---- Font ----

void QuillmarMainForm::mnuVFont_Click() {
    FileViewer* viewer = activeViewer();
    if (!viewer) return;
    QWidget* control = viewer->focusWidget();
    const ControlKind kind = controlKind(control);
    const bool fontControl =
        kind == ControlKind::TextBox || kind == ControlKind::RichTextBox || kind == ControlKind::Grid;
    // Preset from the control; for any other the dialog shows what it showed last.
    if (fontControl) fontDialogFont_ = control->font();
    QFont chosen = fontDialogFont_;
    if (!dialogs().chooseFont(this, chosen, RemoveMenuControlChars(menuItem(QStringLiteral("mnuVFont"))->text())))
        return;
    // The dialog offers no effects: strikethrough and underline stay as preset.
    chosen.setStrikeOut(fontDialogFont_.strikeOut());
    chosen.setUnderline(fontDialogFont_.underline());
    fontDialogFont_ = chosen;
    const QString fontString = fontToString(chosen);
    if (fontControl) SetFont(control, fontString);
    if (kind == ControlKind::RichTextBox) {
        // Every open script listing is drawn again in the new font.
        for (FileViewer* other : openViewers(*mdiArea_)) {
            if (other->viewerMode != qmLoadedScript) continue;
            SetFont(other->RichTextBox1, fontString);
            other->loadScriptDetails(other->RichTextBox1);
        }
    }
    if (const QString key = fontKeyFor(*viewer, kind); !key.isEmpty()) SaveSetting(key, fontString);
}

// ---- View style ----

void QuillmarMainForm::mnuVStyle_Click(int Index) { setViewerStyle(Index); }

void QuillmarMainForm::setViewerStyle(int Value) {
    chain(QStringLiteral("setViewerStyle(%1)").arg(Value), [&] {
        for (int i = 0; i <= menuArrayUpperBound(QStringLiteral("mnuVStyle")); ++i)
            if (QAction* item = menuItem(QStringLiteral("mnuVStyle(%1)").arg(i))) item->setChecked(i == Value);
        QAction* grid = toolbarButton(0, QStringLiteral("grid"));
        QAction* text = toolbarButton(0, QStringLiteral("text"));
        if (grid && text && (Value == 0 || Value == 1)) {
            grid->setChecked(Value == 0);
            text->setChecked(Value == 1);
        }
        app::ViewerStyle = Value;
        SaveSetting(QStringLiteral("AppViewStyle"), QString::number(Value));
        if (FileViewer* viewer = activeViewer()) {
            viewer->DataViewStyle = qint16(Value);
            viewer->setDataViewerStyle(Value);
        }
    });
}

// ---- Filter ----

void QuillmarMainForm::SetAutoFilterState(bool Enabled) {
    chain(u"SetAutoFilterState", [&] {
        FileViewer* viewer = activeViewer();
        if (!viewer) return;
        viewer->AutoFilter(Enabled);
        showAutoFilterState(Enabled);
    });
}

void QuillmarMainForm::showAutoFilterState(bool state) {
    chain(u"showAutoFilterState", [&] {
        if (QAction* item = menuItem(QStringLiteral("mnuVFAutoFilter"))) {
            item->setChecked(state);
            item->setEnabled(true);
        }
        const FileViewer* viewer = activeViewer();
        if (QAction* showAll = menuItem(QStringLiteral("mnuVFShowAll")))
            showAll->setEnabled(viewer && viewer->AutoFilterOn && anyColumnFiltered(*viewer));
        if (QAction* button = toolbarButton(0, QStringLiteral("filter"))) {
            button->setEnabled(true);
            button->setChecked(state);
        }
    });
}

void QuillmarMainForm::EnableAutoFilter(bool AutoFilterEnabled) {
    chain(u"EnableAutoFilter", [&] {
        QAction* item = menuItem(QStringLiteral("mnuVFAutoFilter"));
        item->setEnabled(AutoFilterEnabled);
        if (QAction* button = toolbarButton(0, QStringLiteral("filter"))) button->setEnabled(item->isEnabled());
    });
}

void QuillmarMainForm::mnuVFAutoFilter_Click() {
    if (!activeViewer()) return;
    QAction* item = menuItem(QStringLiteral("mnuVFAutoFilter"));
    item->setChecked(!item->isChecked());
    SetAutoFilterState(item->isChecked());
}

void QuillmarMainForm::mnuVFShowAll_Click() {
    FileViewer* viewer = activeViewer();
    if (!viewer) return;
    // Every row comes back and every column's filter goes, so no column keeps a mark that no longer applies.
    viewer->MSFlexGridFilter(1, QString());
    showAutoFilterState(viewer->AutoFilterOn);
}

// ---- Window ----

void QuillmarMainForm::mnuWTile_Click(int Index) { arrangeViewers(Index); }
void QuillmarMainForm::mnuWCascade_Click() { arrangeViewers(0); }
void QuillmarMainForm::mnuWArrange_Click() { arrangeViewers(3); }

void QuillmarMainForm::arrangeViewers(int arrangement) {
    const QList<QMdiSubWindow*> all = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    QList<QMdiSubWindow*> shown, minimised;
    for (QMdiSubWindow* sub : all) {
        if (sub->isHidden()) continue;
        (sub->isMinimized() ? minimised : shown) << sub;
    }
    const QRect area = mdiArea_->viewport()->rect();
    switch (arrangement) {
    case 0:
        mdiArea_->cascadeSubWindows();
        break;
    case 1:
    case 2: {
        // Horizontally: one above the other, each as wide as the area; vertically: side by side, full height.
        const int n = int(shown.size());
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow* sub = shown[i];
            if (sub->isMaximized()) sub->showNormal();
            if (arrangement == 1) {
                const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
                sub->setGeometry(0, top, area.width(), bottom - top);
            } else {
                const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
                sub->setGeometry(left, 0, right - left, area.height());
            }
        }
        break;
    }
    case 3: {
        // The icons of minimised viewers in rows along the bottom edge, from the left.
        int x = 0, row = 1;
        for (QMdiSubWindow* sub : minimised) {
            const QSize size = sub->size();
            if (x > 0 && x + size.width() > area.width()) {
                x = 0;
                ++row;
            }
            sub->move(x, area.height() - row * size.height());
            x += size.width();
        }
        break;
    }
    default:
        break;
    }
}

void QuillmarMainForm::fillWindowList() {
    QMenu* windowMenu = menu(QStringLiteral("MenuBar(7)"));
    qDeleteAll(windowListItems_);
    windowListItems_.clear();
    const QList<QMdiSubWindow*> subs = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    int number = 0;
    for (QMdiSubWindow* sub : subs) {
        if (sub->isHidden()) continue;
        ++number;
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(number).arg(sub->windowTitle()), windowMenu);
        entry->setCheckable(true);
        entry->setChecked(sub == mdiArea_->activeSubWindow());
        connect(entry, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub) mdiArea_->setActiveSubWindow(sub);
        });
        windowMenu->addAction(entry);
        windowListItems_ << entry;
    }
    if (QAction* separator = menuItem(QStringLiteral("sW2"))) separator->setVisible(number > 0);
}

}  // namespace qm
