#pragma once
// Fixtures of the viewer tests: a main window that records what the viewer asks of it, a dialog presenter
// that records boxes and answers from a queue, and a fixture with clean settings and the English texts.
#include "frame/DialogPresenter.h"
#include "frame/ProgramState.h"
#include "frame/QmError.h"
#include "frame/Settings.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingLogSink.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

#include <deque>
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
    void EnableAutoFilter(bool on) override { record(QStringLiteral("EnableAutoFilter %1").arg(on)); }
    void showAutoFilterState(bool on) override { record(QStringLiteral("showAutoFilterState %1").arg(on)); }
    void EnableParentNavigationControls(bool active, qm::FileViewer* form) override {
        record(QStringLiteral("EnableParentNavigationControls %1 %2").arg(active).arg(form ? 1 : 0));
    }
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

struct ShownBox {
    QString text;
    int style;
    QString title;
};

// Records every message box and answers with the queued results (OK, or Cancel for a box with one, when
// the queue is empty).
class RecordingDialogs : public qm::DialogPresenter {
public:
    RecordingDialogs() { previous_ = qm::setDialogPresenter(this); }
    ~RecordingDialogs() override { qm::setDialogPresenter(previous_); }
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    std::vector<ShownBox> boxes;
    std::deque<qm::BoxResult> answers;

    qm::BoxResult message(QWidget*, const QString& text, int style, const QString& title) override {
        boxes.push_back({text, style, title});
        if (!answers.empty()) {
            const qm::BoxResult r = answers.front();
            answers.pop_front();
            return r;
        }
        return qm::ResultOk;
    }
    QString openFileName(QWidget*, const qm::FileDialogRequest&) override { return {}; }
    QString saveFileName(QWidget*, const qm::FileDialogRequest&) override { return {}; }
    bool chooseFont(QWidget*, QFont&, const QString&) override { return false; }

private:
    qm::DialogPresenter* previous_ = nullptr;
};

// Clean settings, the program's own English texts, recorded boxes and log lines.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(qm::settingsFilePath());
        previousProgramDir_ = qgetenv("QUILLMAR_PROGRAM_DIR");
        qputenv("QUILLMAR_PROGRAM_DIR", QUILLMAR_SOURCE_DIR);
        qm::app::CurrentLanguage = QStringLiteral("EN");
    }
    void TearDown() override {
        if (previousProgramDir_.isEmpty()) qunsetenv("QUILLMAR_PROGRAM_DIR");
        else qputenv("QUILLMAR_PROGRAM_DIR", previousProgramDir_);
        QFile::remove(qm::settingsFilePath());
    }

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

    ProgramStateGuard state;
    RecordingLogSink log;
    RecordingDialogs dialogs;
    RecordingHost host;

private:
    QByteArray previousProgramDir_;
    std::vector<std::unique_ptr<qm::FileViewer>> owned_;
};

}  // namespace qmtest
