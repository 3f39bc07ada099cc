#pragma once
// The one car that simulation mode plays. Each of its devices has one identity, one coding memory and one VIN,
// whoever asks: the scan, the status readouts, the raw coding data and the coding windows all meet the same
// devices, and what a simulated Code writes into a device's memory is what the next read of it returns. A request
// the car has nothing for is answered by the request's own canned reply.
#include "bus/BusRequester.h"

#include <QByteArray>
#include <QString>

#include <map>

namespace qm {

class SimulatedCar {
public:
    struct Answer {
        enum Kind {
            Unknown,  // the car has nothing for the request: its canned reply answers
            Silent,   // the device is not on this line: nothing answers
            Reply,    // `frame` (I/K or D-Bus form, as the device gives it) answers
        };
        Kind kind = Unknown;
        QByteArray frame;
    };

    SimulatedCar();

    // The car's answer to `request` on a bus of `busProtocol`.
    Answer answer(const BusRequest& request, int busProtocol);

private:
    std::map<quint8, std::map<quint32, quint8>> memory_;  // by device: each held byte at its place
};

// The car's VIN (its last seven characters), which every reply of the car that carries a VIN carries.
QString simulatedVin();
// True for the devices of the car.
bool inSimulatedCar(quint8 address);
// True for a device of the car that answers on the D-Bus only (its replies have no I/K frame).
bool simulatedOnDBusOnly(quint8 address);
// The identity reply of a device of the car as hex text in the form the device gives it; " " for an address
// outside the car.
QString simulatedIdentityReply(quint8 address);

}  // namespace qm
