#pragma once
// A window host that records what the windows asked of the main window and answers as the test says. It
// installs itself while it lives.
#include "frame/widgets/WindowHost.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qmtest {

class FakeWindowHost final : public qm::WindowHost {
public:
    FakeWindowHost();
    ~FakeWindowHost() override;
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
    // When set, what panel 4 shows instead: the link's shell's panel, as the main window is both.
    std::function<QString()> panel4Source;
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

    QString getDevice(int devSelectOptions) override;
    void ViewAsciiText(const QString& title, const QString& asciiText) override;
    void ViewTextFile(const QString& title, const QString& txtFile) override;
    QString SaveFileDialog(const QString& seed, const QString& filter, int filterIndex, const QString& dialogTitle,
                           bool askOverwrite = true) override;
    void showStatusPanel4Text(const QString& text, bool) override;
    QString statusPanel4Text() const override;
    void setBusLogging(bool on) override;
    bool isBusLogOpen() const override;
    bool isLogMenuChecked() const override;
    void setLogMenuChecked(bool on) override;
    void EnableEditingControls() override;
    void mnuEClear_Click() override;

private:
    qm::WindowHost* previous_ = nullptr;
};

}  // namespace qmtest
