#pragma once
// A window host that records what the windows asked of the main window and answers as the test says. It
// installs itself while it lives.
#include "frame/WindowHost.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qmtest {

class FakeWindowHost final : public qm::WindowHost {
public:
    FakeWindowHost() { previous_ = qm::setWindowHost(this); }
    ~FakeWindowHost() override { qm::setWindowHost(previous_); }
    FakeWindowHost(const FakeWindowHost&) = delete;
    FakeWindowHost& operator=(const FakeWindowHost&) = delete;

    struct Shown {
        QString title;
        QString text;    // the text shown, or the file's path
        bool isFile;
    };

    // Answers.
    QString deviceAnswer;    // what getDevice returns
    QString savePathAnswer;  // what SaveFileDialog returns
    QString panel4Text;      // what status-bar panel 4 shows
    bool logOpen = false;
    bool logChecked = false;

    // Records.
    QList<int> deviceRequests;  // the options of each getDevice
    QList<Shown> shown;
    QStringList saveDialogTitles;
    struct SaveDialog {
        QString seed, filter;
        int filterIndex;
        QString title;
        bool askOverwrite;
    };
    QList<SaveDialog> saveDialogs;
    QStringList panel4Texts;
    QList<bool> loggingSwitches;
    int editingControlUpdates = 0;
    int viewerClears = 0;

    QString getDevice(int devSelectOptions) override {
        deviceRequests.append(devSelectOptions);
        return deviceAnswer;
    }
    void ViewAsciiText(const QString& title, const QString& asciiText) override {
        shown.append({title, asciiText, false});
    }
    void ViewTextFile(const QString& title, const QString& txtFile) override { shown.append({title, txtFile, true}); }
    QString SaveFileDialog(const QString& seed, const QString& filter, int filterIndex, const QString& dialogTitle,
                           bool askOverwrite = true) override {
        saveDialogTitles.append(dialogTitle);
        saveDialogs.append({seed, filter, filterIndex, dialogTitle, askOverwrite});
        return savePathAnswer;
    }
    void showStatusPanel4Text(const QString& text, bool) override {
        panel4Texts.append(text);
        panel4Text = text;
    }
    QString statusPanel4Text() const override { return panel4Text; }
    void setBusLogging(bool on) override {
        loggingSwitches.append(on);
        logChecked = logOpen = on;
    }
    bool isBusLogOpen() const override { return logOpen; }
    bool isLogMenuChecked() const override { return logChecked; }
    void setLogMenuChecked(bool on) override { logChecked = on; }
    void EnableEditingControls() override { ++editingControlUpdates; }
    void mnuEClear_Click() override { ++viewerClears; }

private:
    qm::WindowHost* previous_ = nullptr;
};

}  // namespace qmtest
