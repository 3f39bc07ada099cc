#pragma once
// What the monitor takes from the frames the dispatch hands it, read without widgets: each decoder turns one frame
// (I/K form, checksum last) into its results, or into nothing when the frame cannot be read. Every byte position
// and index is checked before it is read; the frames come from the bus.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace qm::obm {

// Radio texts 0x23 and 0xA5 to the GT.
struct FieldText {  // one text field of the radio display
    int field = 0;
    QString text;
    friend bool operator==(const FieldText&, const FieldText&) = default;
};
struct MenuLabelTexts {  // menu items onto their labels, from label `first` on
    int first = 0;
    QStringList items;
    friend bool operator==(const MenuLabelTexts&, const MenuLabelTexts&) = default;
};
struct ChooseItem {  // a menu item chosen from the bus
    int index = 0;
    friend bool operator==(const ChooseItem&, const ChooseItem&) = default;
};
// A part of a radio menu (0x21): its items from entry `first` on; the last part draws the menu.
struct MenuPart {
    int first = 0;
    QStringList items;
    bool last = false;
    friend bool operator==(const MenuPart&, const MenuPart&) = default;
};

// A frame too short for what its layout and kind say, or naming a field beyond the display's.
struct Unreadable {
    friend bool operator==(const Unreadable&, const Unreadable&) = default;
};

// Nothing (std::monostate) for frames the monitor does not show: other commands, layouts and kinds.
using GtResult = std::variant<std::monostate, Unreadable, FieldText, MenuLabelTexts, ChooseItem, MenuPart>;

// The highest field of the radio display; a field number above it cannot be shown.
constexpr int kLastField = 8;
// The instrument cluster's text fields 0..32.
constexpr int kLastClusterField = 32;

// A frame to the GT 0x3B: menu text 0x21, radio text 0x23 or 0xA5.
GtResult decodeGt(const QByteArray& frame);

// The instrument cluster's text field (0x24).
struct ClusterText {
    int field = 0;
    QString text;
    friend bool operator==(const ClusterText&, const ClusterText&) = default;
};
std::optional<ClusterText> decodeClusterText(const QByteArray& frame);

// The indicator-LED state byte (0x2B).
std::optional<quint8> decodeLedState(const QByteArray& frame);

// The navigation computer's position (0xA2): latitude, longitude and altitude lines, the words from `word`
// (an emulator-language entry of section 1 by number).
struct NavPosition {
    QString latitude, longitude, altitude;
    friend bool operator==(const NavPosition&, const NavPosition&) = default;
};
std::optional<NavPosition> decodeNavPosition(const QByteArray& frame, const std::function<QString(int)>& word);

// Its location (0xA4): the town, or the street.
struct NavLocation {
    enum Kind { Town, Street } kind = Town;
    QString text;
    friend bool operator==(const NavLocation&, const NavLocation&) = default;
};
std::optional<NavLocation> decodeNavLocation(const QByteArray& frame);

}  // namespace qm::obm
