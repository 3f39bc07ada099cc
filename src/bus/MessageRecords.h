#pragma once
// A frame split into its fields.
#include <QByteArray>
#include <QString>

namespace qm {

// A frame in I/K form: source, length, destination, command, data, checksum.
struct BusMessage {
    quint8 Src = 0;
    quint8 LL = 0;
    quint8 Dst = 0;
    quint8 Cmd = 0;
    QByteArray Data;
    quint8 Checksum = 0;

    bool operator==(const BusMessage&) const = default;
};

// Frame forms.
enum FrameFormValue : qint16 { FormIK = 1, FormDBus = 2 };

// A frame of either form with both of its text forms. For the D-Bus form the tester 0x3F stands in as the
// receiver of a request and the sender of a reply.
struct ParsedMessage {
    QByteArray Msg;
    QString MsgHex;
    qint16 FrameForm = FormIK;
    quint8 Src = 0;
    quint8 LL = 0;
    quint8 Dst = 0;
    quint8 Cmd = 0;
    QByteArray Data;
    quint8 Checksum = 0;
};

}  // namespace qm
