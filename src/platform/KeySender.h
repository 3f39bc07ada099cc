#pragma once
// Sending keys to the window that has the focus, and activating a window by its title, through xdotool when it
// is installed (always with an argument list, never a shell). Without xdotool both raise a clear error.
#include <QString>
#include <QStringList>

namespace qm {

// The key notation of scripts as xdotool key names, one entry per key stroke: "a" and "{ENTER}" alike, "~" for
// Enter, "+", "^" and "%" hold Shift, Ctrl and Alt for the next key or the group in parentheses after them,
// "{LEFT 3}" repeats, "{{}" and the other braced characters stand for themselves. "^(ac)" gives "ctrl+a",
// "ctrl+c". An unknown {NAME}, an unclosed brace or parenthesis raises 5.
QStringList translateKeys(const QString& notation);

class KeySender {
public:
    // The xdotool found on the path; `program` empty means none (tests name any program or none).
    KeySender();
    explicit KeySender(QString program) : program_(std::move(program)) {}

    bool available() const { return !program_.isEmpty(); }
    // Types the keys into the focused window. Without xdotool, or when it fails, raises 5 saying so.
    void sendKeys(const QString& notation) const;
    // Activates the first window whose title holds `title` as literal text. Raises 5 when none does or xdotool is
    // missing.
    void activateWindow(const QString& title) const;

private:
    void runXdotool(const QStringList& arguments, const QString& failure, const QString& source) const;

    QString program_;
};

}  // namespace qm
