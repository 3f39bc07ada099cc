#pragma once
// What the K1200 radio controller shows of a display text the radio sends (68 .. 80|FF 23 ...): the 8-character
// display and its three small fields. Pure; a frame of any length gives a result: what is missing stays blank.
#include <QByteArray>
#include <QString>

namespace qm {

struct K1200DisplayFields {
    QString display;  // the 8 characters, with "." before the last one in mode "2"
    QString as;       // "I" or "II", a line break, "AS" when the flag is set
    QString mem;      // the memory character
    QString tp;       // "TP" or "T", a line break, "D-B" or "D-C"
};

// `frame` is the received frame in I/K form (sender, length, receiver, command, ..., checksum).
K1200DisplayFields k1200DisplayFields(const QByteArray& frame);

}  // namespace qm

namespace qm {

// The speed box (km/h) to the byte v of the speed frame, always within 0..255; a text that does not begin with a
// number counts as 0. The 10 s tick halves the number (halves to even); Enter rounds it first, then halves it.
int k1200TickSpeed(const QString& speedText);
int k1200EnterSpeed(const QString& speedText);
// The box's text after validation: "510" when half the number exceeds 255, else unchanged.
QString k1200ValidatedSpeed(const QString& speedText);

}  // namespace qm
