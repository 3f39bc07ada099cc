#pragma once
// What the diagnostic requests need of the link: one request with its reply, and whether a device has been heard.
// The link implements it; bus/ stays free of the link.
#include <QByteArray>
#include <QString>

namespace qm {

class BusRequester {
public:
    virtual ~BusRequester() = default;

    // Sends `Data` (command byte first) from TxAdr to RxAdr and waits for the reply from RxAdr, optionally also
    // sent to RxFilterAdr and carrying CmdFilterByte as its command. `testRxMsg` is the canned reply (hex text,
    // I/K form) used in simulation mode. Returns the reply in I/K form, or an empty byte string.
    virtual QByteArray comSendTxGetRx(quint8 TxAdr, quint8 RxAdr, const QByteArray& Data, bool RxFilter,
                                      quint8 RxFilterAdr, bool CmdFilter, int CmdFilterByte,
                                      const QString& testRxMsg) = 0;

    // True when the device has sent on the bus since the bus last fell asleep.
    virtual bool deviceSeen(quint8 address) const = 0;

    // True in simulation mode: requests are answered by their canned replies.
    virtual bool simulationMode() const = 0;
};

}  // namespace qm
