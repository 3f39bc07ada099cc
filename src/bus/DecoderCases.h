#pragma once
// The command cases of the message decoder: one small function per command byte, collected from the group
// tables below into one lookup table.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <span>

namespace qm {
class TextBuffer;
}

namespace qm::decoder {

struct CaseInput {
    quint8 sender;
    quint8 receiver;
    quint8 command;
    const QByteArray& data;
    bool k1200Open = false;  // the K1200 emulator's window is open
};

// A case appends its text to `out`, which may already hold the start of the line; a case reads nothing of `out`
// before its own text.
using CaseFn = void (*)(TextBuffer& out, const CaseInput&);

struct Case {
    quint8 command;
    CaseFn decode;
    bool untrimmed = false;  // the case's text is returned without trimming
};

// The case of a command, or nullptr when the command has none.
const Case* findCase(quint8 command);

// Every group table; each command appears in one of them at most.
std::span<const std::span<const Case>> allGroups();

// One group table per file.
std::span<const Case> statusCases();     // status, cluster and clock (DecodeStatus.cpp)
std::span<const Case> displayCases();    // display texts (DecodeDisplay.cpp)
std::span<const Case> telButtonCases();  // telephone and buttons (DecodeTelButtons.cpp)
std::span<const Case> audioCases();      // audio and CD changer (DecodeAudio.cpp)
std::span<const Case> obcCases();        // on-board computer, cluster and check control (DecodeObc.cpp)
std::span<const Case> panelCases();      // radio panel, cassette, monitor and screen texts (DecodePanel.cpp)
std::span<const Case> bodyCases();       // lights, doors, locking and climate (DecodeBody.cpp)
std::span<const Case> navCases();        // navigation, position and telephone (DecodeNav.cpp)
std::span<const Case> rdsCases();        // RDS and TMC data (DecodeRds.cpp)

// Helpers of single cases.
// The byte as a two's-complement value, -128 to 127.
qint16 toSignedByte(quint8 value);
// Date and time of a time-and-date message (command 0x1F): the BCD form below 15 data bytes, the text form from
// 15 on. Other commands give a null value. Digits that form no valid date and time raise 13.
QDateTime decodeTimeDate(const QByteArray& data, quint8 command);
// Text of a current-position message (command 0xA2): latitude and longitude, with a GPS fix also altitude and
// time. Data too short raise 9, passed on with the data's hex text.
QString CPosition(const QByteArray& data);
// Text of a clock-time radio data group of five bytes; never raises: a block cut short reads "Error: " and the
// error's description.
QString decodeRdsClockTime(const QByteArray& block);
// Text of a traffic-message radio data group of five bytes; a byte it needs that is missing raises 9.
QString decodeTmcMessage(const QByteArray& block);
// The screen layout names that the menu, display and screen texts share ("Menu", "TMC", "RadioDisplay"); any other
// layout as its hex value and a colon.
void appendSharedLayout(TextBuffer& t, quint8 layout);

}  // namespace qm::decoder
