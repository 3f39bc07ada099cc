#pragma once
// The GT's screen mode: the seven-character text it answers request 11 with (maker, model, mode), the text
// written for an output mode, and the explanation of a text read. Pure: no window, no bus.
#include <QByteArray>
#include <QString>

namespace qm::nav {

inline constexpr int kScreenModeLength = 7;
inline constexpr int kScreenModeBytes = 9;  // the seven characters and two zero bytes
inline constexpr quint8 kReadScreenMode = 0x11;
inline constexpr int kScreenModeReplyLength = kScreenModeBytes + 5;  // 3B, LL, 3F, A0, the text, checksum
// The GT takes long over a screen-mode write: it waits longer than any other request.
inline constexpr int kScreenModeTimeoutMs = 10000;

// "BMW", the mode letter in upper case ("M" mono, "C" colour), "01", "S" and two zero bytes.
QByteArray screenModeText(QChar modeLetter);
// The text up to its first zero byte, as the warning names it (BMWM01S).
QString screenModeName(const QByteArray& text);
// The screen-mode write: 10 00 and the nine bytes of the text.
QByteArray screenModeWriteCommand();
// The read-back: request 11, whose reply must carry the seven characters written before any zero byte.
QByteArray screenModeReadCommand();
bool screenModeReadBackMatches(const QByteArray& reply, const QByteArray& written);

// The items of the language texts that name the three fields (texts 1529, 1530, 1531; item 1 names the field).
struct ScreenModeItems {
    int maker = 0;
    int model = 0;
    int mode = 0;
};
ScreenModeItems screenModeItems(const QString& text);

// The explanation of a screen-mode text, one line per field; an unknown value shows its "any other" item with
// the characters in angle brackets.
QString explainScreenMode(const QString& text);

}  // namespace qm::nav
