#pragma once
// The texts of a scan report: one device's identity, the fault-code summary and details, the devices that gave no
// answer, the fault line of one device and the service information. Pure: texts in, text out, nothing sent.
// Lines end with CR LF.
#include "bus/DiagRequests.h"
#include "frame/core/ByteText.h"
#include "bus/Identity.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm {


// A device's short and long name as the report shows them.
QString deviceShortName(quint8 address);
QString deviceLongName(quint8 address);

// The identity of one device, one to four lines without a line break at the end.
QString formatScanIdentity(const DeviceIdentity& identity);

// `FoundFaultCodes`: entry 0 is empty and stands for no device; each further entry is "address,count,codes..."
// with the address and count in decimal and one field per code ("0x1F04") or a single "-1" to "-4".
QString AddFaultCodeSummaryInfo(const QStringList& FoundFaultCodes);
QString AddFaultCodeDetailledInfo(const QStringList& FoundFaultCodes);
// The devices whose flag is set, with the hints; empty when no flag is set.
QString AddNoContactInfo(const QList<quint8>& device, const QList<bool>& NoContact);

// The fault line of one device: the count (or the no-answer text when negative) and, for a count above 0, the
// codes in brackets. No line break.
QString faultLine(qint16 count, const QStringList& codes);
// The service-information lines of a reply; `today` is the day the days since the service count back from.
QString serviceInfoText(const ServiceInfo& info, QDate today);

}  // namespace qm
