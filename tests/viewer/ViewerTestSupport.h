#pragma once
// Fixtures of the viewer tests: a main window that records what the viewer asks of it, and a fixture with
// clean settings, the English texts and recorded boxes and log lines.
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/SettingsSandbox.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace qmtest {

// Records every call as one line ("setMenuEnabled mnuVStyle(1) 1"); a call named in `failOn` raises 5.
class RecordingHost : public qm::ViewerHost {
public:
    QStringList calls;
    QString failOn;
    int viewerStyle = 0;
    bool paused = false;
    QString scriptFileName;
    QString listing;
    qm::FrameSource* frames = nullptr;  // the link's frames a live viewer takes

    int ViewerStyle() const override { return viewerStyle; }
    void setViewerStyle(int style) override { record(QStringLiteral("setViewerStyle %1").arg(style)); }
    bool isMenuChecked(const QString& name, int) const override {
        return name == QLatin1String("mnuVLPause") && paused;
    }
    void setMenuEnabled(const QString& name, int index, bool on) override {
        record(QStringLiteral("setMenuEnabled %1 %2").arg(item(name, index)).arg(on));
    }
    void setMenuChecked(const QString& name, int index, bool on) override {
        record(QStringLiteral("setMenuChecked %1 %2").arg(item(name, index)).arg(on));
    }
    void setMenuVisible(const QString& name, int index, bool on) override {
        record(QStringLiteral("setMenuVisible %1 %2").arg(item(name, index)).arg(on));
    }
    void showPopupMenu(const QString& name, QWidget*, QPoint at) override {
        record(QStringLiteral("showPopupMenu %1 %2,%3").arg(name).arg(at.x()).arg(at.y()));
    }
    void setButtonEnabled(const QString& key, bool on) override {
        record(QStringLiteral("setButtonEnabled %1 %2").arg(key).arg(on));
    }
    void setButtonPressed(const QString& key, bool on) override {
        record(QStringLiteral("setButtonPressed %1 %2").arg(key).arg(on));
    }
    void KeyDown(int keyCode, int shift) override { record(QStringLiteral("KeyDown %1 %2").arg(keyCode).arg(shift)); }
    void EnableEditingControls() override { record(QStringLiteral("EnableEditingControls")); }
    void EnableCtrlNavigationControls(QWidget* control, bool unloading) override {
        record(QStringLiteral("EnableCtrlNavigationControls %1 %2")
                   .arg(control ? control->objectName() : QStringLiteral("-"))
                   .arg(unloading));
    }
    void ShowItemDetails(qm::FlexGrid* grid, int row) override {
        record(QStringLiteral("ShowItemDetails %1 %2").arg(grid ? grid->objectName() : QStringLiteral("-")).arg(row));
    }
    void EnableAutoFilter(bool on) override { record(QStringLiteral("EnableAutoFilter %1").arg(on)); }
    void showAutoFilterState(bool on) override { record(QStringLiteral("showAutoFilterState %1").arg(on)); }
    QString menuCaption(const QString& name, int) const override {
        return name == QLatin1String("mnuVFAutoFilter") ? QStringLiteral("&AutoFilter") : QString();
    }
    // Stands in for the main window, which shows the rows again.
    void MSFlexGridFilterAllClear(qm::FlexGrid* grid) override {
        record(QStringLiteral("MSFlexGridFilterAllClear"));
        grid->showAllRows();
    }
    qm::FrameSource* liveFrames() override { return frames; }
    void EnableParentNavigationControls(bool active, qm::FileViewer* form) override {
        record(QStringLiteral("EnableParentNavigationControls %1 %2").arg(active).arg(form ? 1 : 0));
    }
    void showStatusNote(const QString& text) override { record(QStringLiteral("showStatusNote ") + text); }
    QString ScriptFileName() const override { return scriptFileName; }
    QString buildScriptListing() override { return listing; }
    void buildScriptListingRich(QPlainTextEdit* box) override {
        record(QStringLiteral("buildScriptListingRich"));
        box->setPlainText(listing);
    }

    // The calls whose line starts with `prefix`.
    QStringList callsStartingWith(const QString& prefix) const {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(prefix)) out.append(c);
        return out;
    }

private:
    static QString item(const QString& name, int index) {
        return index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
    }
    void record(const QString& call) {
        calls.append(call);
        if (!failOn.isEmpty() && call.startsWith(failOn))
            throw qm::QmError(qm::err::InvalidCall, QStringLiteral("Host failure"), QStringLiteral("Quillmar"));
    }
};

// Clean settings, the program's own English texts, recorded boxes and log lines.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override { qm::app::CurrentLanguage = QStringLiteral("EN"); }

    // A loaded viewer of the kind, standalone (no MDI frame); deleted with the test.
    qm::FileViewer* makeViewer(qint16 mode = qm::qmLiveData, const QString& fileName = {}) {
        auto* v = new qm::FileViewer(&host);
        owned_.emplace_back(v);
        v->viewerMode = mode;
        v->CurrentFileName = fileName;
        v->Form_Load();
        return v;
    }

    // A loaded and shown live viewer with the size of its design.
    qm::FileViewer* shownLiveViewer() {
        qm::FileViewer* v = makeViewer(qm::qmLiveData);
        v->show();
        QApplication::processEvents();
        return v;
    }

    // A loaded log viewer on the file, shown at a size that pages it.
    qm::FileViewer* shownLogViewer(const QString& path) {
        qm::FileViewer* v = makeViewer(qm::qmLogFile, path);
        v->resize(900, 400);
        v->show();
        QApplication::processEvents();
        return v;
    }

    SettingsSandbox settings;
    ProgramStateGuard state;
    RecordingLogSink log;
    RecordingDialogs dialogs;
    RecordingHost host;

private:
    std::vector<std::unique_ptr<qm::FileViewer>> owned_;
};

}  // namespace qmtest
