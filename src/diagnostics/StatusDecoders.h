#pragma once
// The live status of the navigation computer, the engine control and the radio: one I/O status request (0B) each
// and the decoding of its reply into the readout's text, plus the identity part of the readout. The decoding is
// pure (reply bytes in, text out); only the get... functions talk to the bus.
#include "bus/BusRequester.h"
#include "bus/Identity.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace qm {

// The text of one self-test result of the navigation computer.
QString NavIOTestStatus(quint8 status);
// Degrees Celsius to Fahrenheit in single precision.
float convCtoF(float degC);

// The whole status text of one I/O status reply of `device` (0x7F, 0x12 or 0x68): the text for no reply, a
// short reply, busy, not acknowledged (and the engine control's parameter error), the status name for any other
// error status, or the decoded data of an acknowledged reply, each line ending with CR LF. A reply whose data end
// before a decoded field raises 5; a list entry beyond its list raises 9.
QString decodeNavStatus(const QByteArray& reply);
QString decodeDMEStatus(const QByteArray& reply);
QString decodeRadioStatus(const QByteArray& reply);

// One status request and its decoded text. The navigation computer is asked again after a busy reply (a pause of
// 100 ms, five requests at most) while `keepAsking` says so. Errors are passed on with the function's name.
QString getNavStatus(BusRequester& link, const std::function<bool()>& keepAsking = {});
QString getDMEStatus(BusRequester& link);
QString getRadioStatus(BusRequester& link);

// The canned identity reply of a readout's device (a blank: none), and its canned status reply (the navigation
// computer answers busy to its first request).
QString cannedReadoutIdentity(quint8 address);
QString cannedReadoutStatus(quint8 address, int attempt = 1);

// The identity part of the readout: supplier, part number and versions, or text 20 when no identity came; the
// radio's serial number (text 20 when empty) and the engine control's extra fields follow for those devices.
QString readoutIdentityText(const DeviceIdentity& identity, quint8 address, const QString& radioSerial = {});

}  // namespace qm
