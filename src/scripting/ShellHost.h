#pragma once
// What a script's shell commands do outside the program: start a program, type keys, activate a window, show a
// pop-up box, beep. The engine asks this interface; the program gives it QtShellHost, tests a recorder.
#include <QString>

class QWidget;

namespace qm {

class ShellHost {
public:
    virtual ~ShellHost() = default;
    // Starts the program of the command line (split as a command line, never through a shell); the script does
    // not wait for it. A program that cannot start raises an error naming it.
    virtual void run(const QString& commandLine) = 0;
    // Types the keys (script key notation) into the window that has the focus.
    virtual void sendKeys(const QString& keys) = 0;
    // Brings the window with that title to the front: the program's own windows first, then the desktop's.
    virtual void appActivate(const QString& title) = 0;
    // A modal box that closes itself after `seconds` (0: stays until closed).
    virtual void popup(const QString& text, int seconds, const QString& title, int style) = 0;
    virtual void beep() = 0;
};

class QtShellHost : public ShellHost {
public:
    // `owner` owns the pop-up boxes.
    explicit QtShellHost(QWidget* owner = nullptr) : owner_(owner) {}
    void run(const QString& commandLine) override;
    void sendKeys(const QString& keys) override;
    void appActivate(const QString& title) override;
    void popup(const QString& text, int seconds, const QString& title, int style) override;
    void beep() override;

private:
    QWidget* owner_;
};

// The program's own top-level window with that title: an exact match first, then one whose title begins with it,
// then one whose title ends with it, letter case ignored; nullptr when none.
QWidget* findOwnWindow(const QString& title);

}  // namespace qm
