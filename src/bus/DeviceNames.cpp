/*
 * Turns 8-bit bus codes into readable names, and a short device name back into its address. The
 * names start as compile-time rows, which become lookup tables when first asked for; from then on
 * the same strings are handed out by reference for the rest of the run. A lookup that takes the
 * E31 flag tests it first and leaves the answer to the E31 tables when it is set. Message lookup
 * chooses between two tables by the two ends of the message. The reverse lookup is built from the
 * forward one, so it also knows the generated names.
 */
#include "bus/DeviceNames.h"

#include "bus/DeviceAddresses.h"
#include "bus/E31.h"
#include "bus/Frame.h"
#include "bus/NameTable.h"
#include "bus/Reply.h"
#include "frame/core/QmError.h"

#include <QHash>

namespace qm {

namespace {

// Names for messages with the tester on neither side. The diagnostic table gives some of the same
// codes another meaning: 0x53 is "Vehicle data request" here and "Read manufacturer data" there. A
// code without a row, such as 0x08, still gets a name, made by unnamedCommand.
constexpr NameRow kMessages[] = {
    {0x01, "Device status request"},
    {0x02, "Device status ready"},
    {0x03, "Bus status request"},
    {0x04, "Bus status"},
    {0x05, "Backlight Control"},
    {0x06, "Identification"},
    {0x07, "Gong status"},
    {0x0C, "Vehicle control"},
    {0x10, "Ignition status request"},
    {0x11, "Ignition status"},
    {0x12, "IKE sensor status request"},
    {0x13, "IKE sensor status"},
    {0x14, "Country coding status request"},
    {0x15, "Country coding status"},
    {0x16, "Odometer request"},
    {0x17, "Odometer"},
    {0x18, "Speed/RPM"},
    {0x19, "Temperature"},
    {0x1A, "IKE Text/Gong"},
    {0x1B, "IKE text status"},
    {0x1C, "Gong"},
    {0x1D, "Temperature request"},
    {0x1F, "Time & date"},
    {0x20, "Display status"},
    {0x21, "Menu Text"},
    {0x22, "Text display confirmation"},
    {0x23, "Display Text"},
    {0x24, "Update Text"},
    {0x27, "MID display request"},
    {0x28, "MID denied access"},
    {0x29, "Report MID display"},
    {0x2A, "On-board computer special indicators"},
    {0x2B, "Telephone indicators"},
    {0x2C, "Telephone status"},
    {0x2D, "Telephone number"},
    {0x31, "Button"},
    {0x32, "Volume Control"},
    {0x33, "Part number status"},
    {0x34, "DSP equaliser button"},
    {0x35, "Car memory response"},
    {0x36, "Audio_control"},
    {0x37, "Select Menu"},
    {0x38, "CD_control"},
    {0x39, "CD_status"},
    {0x3A, "Recirculating air control"},
    {0x3B, "Radio/Telephone control"},
    {0x3C, "DSP preset sound patterns"},
    {0x40, "On-board computer set data"},
    {0x41, "On-board computer data request"},
    {0x42, "On-board computer scroll"},
    {0x43, "Mono display"},
    {0x44, "E46 IKE text"},
    {0x45, "Radio status request"},
    {0x46, "LCD clear"},
    {0x47, "BM Status"},
    {0x48, "BM Button"},
    {0x49, "BM_Knob"},
    {0x4A, "Cassette control"},
    {0x4B, "Cassette status"},
    {0x4E, "Audio source selection"},
    {0x4F, "RGB control"},
    {0x50, "Checkcontrol sensor request"},
    {0x51, "Checkcontrol sensors"},
    {0x52, "Text Display Update"},
    {0x53, "Vehicle data request"},
    {0x54, "Vehicle data status"},
    {0x55, "Service Interval Display"},
    {0x56, "Light control status request"},
    {0x57, "Check Control button"},
    {0x58, "Headlight wipe interval"},
    {0x59, "Light control status"},
    {0x5A, "Lamp status request"},
    {0x5B, "Lamp status"},
    {0x5C, "Light dimmer"},
    {0x5D, "Light dimmer status request"},
    {0x5E, "LAM sensor"},
    {0x5F, "Info swap"},
    {0x60, "Suspension control status request"},
    {0x61, "Suspension control"},
    {0x62, "RDC status"},
    {0x6D, "Mirror control"},
    {0x70, "Remote control central locking status"},
    {0x71, "Rain sensor status"},
    {0x72, "ChkCtrl Remote Central Locking"},
    {0x73, "Immobiliser status request"},
    {0x74, "Immobiliser status"},
    {0x75, "Wiper status request"},
    {0x76, "Crash Alarm"},
    {0x77, "Wiper status"},
    {0x78, "Seat Memory"},
    {0x79, "Doors/flaps status request"},
    {0x7A, "Doors/flaps status"},
    {0x7C, "Sunroof status"},
    {0x7D, "Sunroof control"},
    {0x83, "Air conditioning compressor status"},
    {0x86, "Aux Heating/Vent status "},
    {0x87, "Aux Heating/Vent status request"},
    {0x92, "Heater status"},
    {0x93, "Heater status request"},
    {0x9F, "Headphone status"},
    {0xA1, "Current position request"},
    {0xA2, "Current position"},
    {0xA3, "Current location request"},
    {0xA4, "Current location"},
    {0xA5, "Screen Text"},
    {0xA6, "Special indicators"},
    {0xA7, "TMC status request"},
    {0xA8, "TMC data"},
    {0xA9, "Telephone data"},
    {0xAA, "Nav Control"},
    {0xAB, "Remote control status"},
    {0xD4, "NG Radio Station list"},
};

// Diagnostic request commands (below 0xA0) and reply status bytes.
constexpr NameRow kDiagnostics[] = {
    {0x00, "Read identity"},
    {0x01, "Write identity"},
    {0x02, "Read AIS"},
    {0x03, "Write AIS"},
    {0x04, "Read fault memory"},
    {0x05, "Clear fault memory"},
    {0x06, "Read memory"},
    {0x07, "Write memory"},
    {0x08, "Read coding data"},
    {0x09, "Write coding data"},
    {0x0A, "Request coding data checksum"},
    {0x0B, "Read IO status"},
    {0x0C, "Set IO status"},
    {0x0D, "Read system address"},
    {0x0E, "Read test stamp"},
    {0x0F, "Set test stamp"},
    {0x10, "Clear memory"},
    {0x11, "Read OS boot mode"},
    {0x12, "Reset control unit"},
    {0x14, "Read fault shadow memory"},
    {0x1B, "Read config data"},
    {0x1C, "Set config data"},
    {0x30, "Selftest"},
    {0x31, "Download test program"},
    {0x32, "Start test program"},
    {0x33, "Stop test program"},
    {0x34, "HW manufacturer selftest"},
    {0x40, "Read adjustment value"},
    {0x41, "Set adjustment value"},
    {0x42, "Program adjustment value"},
    {0x43, "Delete adaptive value"},
    {0x50, "Program stepmotor address"},
    {0x51, "Program stepmotor address"},
    {0x52, "Delete stepmotor address"},
    {0x53, "Read manufacturer data"},
    {0x54, "Write manufacturer data"},
    {0x69, "Read ZCS/FA"},
    {0x80, "Read crash telegram"},
    {0x81, "Delete crash telegram"},
    {0x90, "Login"},
    {0x9D, "Power down"},
    {0x9F, "Terminate diagnostic mode"},
    {diag::kAcknowledged, "Diagnostic command acknowledged"},
    {diag::kBusy, "Diagnostic is busy"},
    {diag::kRejected, "Diagnostic command rejected"},
    {diag::kParameterError, "Diagnostic parameter error"},
    {diag::kFunctionError, "Diagnostic function error"},
    {diag::kCodingError, "Diagnostic coding error: incorrect coding data"},
    {diag::kNotAcknowledged, "Diagnostic command not acknowledged"},
};

// Built on the first call and kept until the program ends, which is what allows callers to hold on
// to the references they get. The flag selects the short names.
const NameTable& deviceShortNames() {
    static const NameTable table(kDeviceTable, true);
    return table;
}

// A second table over the same rows rather than a choice at each lookup, because a lookup returns
// a reference to a string that must already exist.
const NameTable& deviceLongNames() {
    static const NameTable table(kDeviceTable, false);
    return table;
}

// The second argument supplies the names of codes that have no row, so a lookup by any 8-bit value
// finds a string.
const NameTable& messageNames() {
    static const NameTable table(kMessages, unnamedCommand);
    return table;
}

// Requests and reply status bytes share this one table, so a lookup needs no direction. That works
// only as long as no request code equals a status code.
const NameTable& diagNames() {
    static const NameTable table(kDiagnostics, unnamedCommand);
    return table;
}

}  // namespace

// The span points at the constant array itself and stays valid for the whole run. Callers are
// promised ascending order, so a new row has to go in at its numeric place.
std::span<const NameRow> diagnosticNameRows() {
    return kDiagnostics;
}

// With the E31 flag set the main device table is not consulted at all, not even for an address the
// E31 tables do not know.
const QString& getDeviceName(quint8 address, bool shortName, bool e31) {
    if (e31) return getE31DeviceName(address, shortName);
    return shortName ? deviceShortNames()[address] : deviceLongNames()[address];
}

// Inverts the short-name table once, on the first call, and answers from the hash afterwards. All
// 256 addresses go in, the unlisted ones under their generated names: "GT" gives 0x3B and "0x5A"
// gives 0x5A.
quint8 getDeviceAddress(const QString& shortName) {
    static const QHash<QString, quint8> addresses = [] {
        QHash<QString, quint8> h;
        // Inserting an existing key replaces its value, so counting down leaves the smallest
        // address for a name that occurs twice. Counting up would leave the largest.
        for (int a = 255; a >= 0; --a) h.insert(deviceShortNames()[quint8(a)], quint8(a));  // lowest address wins
        return h;
    }();
    // The lookup compares exactly, so "gt" does not find "GT". The end check has to come before
    // the value is read, and raiseError must not return, because the iterator then points at no
    // entry.
    const auto it = addresses.constFind(shortName);
    if (it == addresses.constEnd()) raiseError(err::InvalidPropertyValue);
    return it.value();
}

// The order of the tests matters: the E31 flag outranks the tester rule, and the tester rule
// outranks the general table. Command 0x53 from 0x3F to 0x80 reads "Read manufacturer data", while
// from 0x80 to 0xD0 it reads "Vehicle data request".
const QString& getMessageName(quint8 sender, quint8 receiver, quint8 command, bool e31) {
    if (e31) return getE31MessageName(sender, receiver, command);
    // Either side is enough, since the tester is the sender of a request and the receiver of its
    // reply.
    if (sender == kTesterAddress || receiver == kTesterAddress) return getDiagCommandName(command);
    return messageNames()[command];
}

// Takes no E31 flag: the main diagnostic names apply whatever dialect is in use.
const QString& getDiagCommandName(quint8 code) {
    return diagNames()[code];
}

}  // namespace qm
