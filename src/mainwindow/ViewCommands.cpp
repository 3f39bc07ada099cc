// The View menu's Filter commands: the AutoFilter switch (also the toolbar's "filter" button) and Show All, both
// acting on the active viewer, and the state they show in the menu and on the toolbar.
#include "mainwindow/MainWindow.h"

#include "frame/QmError.h"
#include "viewer/FileViewer.h"

#include <QAction>
#include <QToolButton>

namespace qm {

namespace {
FileViewer& requireActiveViewer(const QuillmarMainForm& form) {
    FileViewer* viewer = form.activeViewer();
    if (!viewer) raiseError(err::InvalidCall);
    return *viewer;
}

bool anyColumnFiltered(const FileViewer& viewer) {
    for (const QToolButton* button : viewer.cmd_AutoFilter)
        if (!controlTag(button).isEmpty()) return true;
    return false;
}
}  // namespace

void QuillmarMainForm::registerViewCommands() {
    setCommand(QStringLiteral("mnuVFAutoFilter"), [this] { mnuVFAutoFilter_Click(); });
    setCommand(QStringLiteral("mnuVFShowAll"), [this] { mnuVFShowAll_Click(); });
}

void QuillmarMainForm::SetAutoFilterState(bool Enabled) {
    chain(u"SetAutoFilterState", [&] {
        requireActiveViewer(*this).AutoFilter(Enabled);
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
    QAction* item = menuItem(QStringLiteral("mnuVFAutoFilter"));
    item->setChecked(!item->isChecked());
    SetAutoFilterState(item->isChecked());
}

void QuillmarMainForm::mnuVFShowAll_Click() {
    FileViewer& viewer = requireActiveViewer(*this);
    viewer.MSFlexGridFilter(1, QString());
    showAutoFilterState(viewer.AutoFilterOn);
}

}  // namespace qm
