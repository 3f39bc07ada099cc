#pragma once
// The captions of the monitor's keys by button code, the symbols that replace some of them where a symbol font
// is installed, and the texts of the main menu by item.
#include <QString>

#include <array>

namespace qm::obm {

struct KeyCaption {
    quint8 code;
    const char16_t* caption;
};

// "\u00A6" is the broken bar beside the arrows of 0x00 and 0x10.
inline constexpr std::array<KeyCaption, 26> kKeyCaptions{{
    {0x00, u"\u00A6>"}, {0x01, u"2"}, {0x02, u"4"}, {0x03, u"6"}, {0x04, u"TONE"}, {0x05, u"BM"}, {0x06, u"ON"},
    {0x07, u"CLOCK"}, {0x08, u"TELEPHONE"}, {0x0F, u"SELECT"}, {0x10, u"<\u00A6"}, {0x11, u"1"}, {0x12, u"3"},
    {0x13, u"5"}, {0x14, u"< >"}, {0x20, u"SELECT"}, {0x21, u"AM"}, {0x22, u"RDS"}, {0x23, u"MODE"},
    {0x24, u"/\\"}, {0x30, u"RADIO-BM"}, {0x31, u"FM"}, {0x32, u"TP"}, {0x33, u"[)(]"}, {0x34, u"MENU"},
    {0x38, u"INFO"},
}};

struct SymbolCaption {
    const char16_t* font;
    quint8 code;
    const char16_t* characters;
    int pointSize;
};

// Tried font by font in this order; a font that is not installed leaves its keys with their text captions.
inline constexpr std::array<SymbolCaption, 7> kSymbolCaptions{{
    {u"Wingdings", 0x07, u"\u00B9", 12},
    {u"Wingdings", 0x30, u";", 16},
    {u"Wingdings 2", 0x08, u"(", 10},
    {u"Wingdings 3", 0x14, u"vw", 10},
    {u"Wingdings 3", 0x24, u"p", 10},
    {u"Wingdings 3", 0x00, u"w", 10},
    {u"Wingdings 3", 0x10, u"v", 10},
}};

// The main menu: the emulator-language entry (section 1) of each item; 0 for an empty item.
inline constexpr std::array<int, 12> kMainMenuEntries{11, 13, 15, 19, 0, 29, 12, 14, 17, 0, 0, 30};

// Main-menu items with an action of their own; every other captioned item shows the not-implemented notice.
constexpr int kMainMenuNavPosition = 1;
constexpr int kMainMenuSettings = 5;
constexpr int kMainMenuMonitorOff = 11;

}  // namespace qm::obm
