// The radio's block on the shared coding map: what a block shows for a coding index, the bytes one changed
// setting writes, and for every coding index a Read followed by a Code with no change writing the block back.
#include "coding/MapChecks.h"
#include "coding/radio/RadBlock.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace qm;
using qmtest::hexBytes;

namespace {

// The window's controls as freshly built: the lists with their items, the check boxes.
ControlPanel radioPanel() {
    ControlPanel panel;
    for (const RadFieldRow& row : radFieldRows()) {
        QStringList texts;
        QList<int> data;
        for (const RadListItem& item : row.items) {
            texts.append(item.text);
            data.append(item.value);
        }
        panel[radControl(row.field)] = row.items.isEmpty() ? qmtest::checkControl() : qmtest::listControl(texts, data);
    }
    return panel;
}

// A field as shown: its list's item or its box (1 ticked, 0 not), -1 with nothing; closed: not open to the user.
constexpr int kClosed = -2;
using Shown = std::array<int, kRadFieldCount>;

Shown shownBy(int ci, const char* block) {
    ControlPanel panel = radioPanel();
    coding::showCodingMap(radioMap(), ci, {hexBytes(block)}, panel);
    Shown out{};
    for (const RadFieldRow& row : radFieldRows()) {
        const ControlValue& v = panel.at(radControl(row.field));
        out[size_t(row.field)] = !v.enabled ? kClosed : row.items.isEmpty() ? v.check : v.comboIndex;
    }
    return out;
}

// Bytes no list can show (area 5, TP volume 10, GAL 0, REG 0x50), every bit no control names set.
constexpr const char* kUnshown = "FD AA EA F0 DB FF FE FF";

}  // namespace

TEST(RadMap, ABlockShowsEachSettingForItsCodingIndex) {
    struct Row {
        const char* what;
        int ci;
        const char* block;
        Shown shown;  // Area, TPvol, GAL, REG, PTY, RDS/AF, key memory, CD changer line
    };
    const Row rows[] = {
        {"the simulated radio", 2, "03 00 14 04 42 00 00 00", {3, 13, 3, 4, 0, 2, 0, kClosed}},
        {"coding index 1 shows the CD changer line", 1, "03 00 14 04 42 01 01 00", {3, 13, 3, 4, 0, 2, 1, 1}},
        {"values no item has", 1, kUnshown, {-1, -1, -1, -1, 1, 3, 1, 0}},
        {"the last items", 1, "07 55 19 06 48 00 00 11 22 33", {5, 18, 5, 4, 1, 0, 0, 0}},
        {"a short block shows what it holds", 1, "04 00 09",
         {4, 0, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed}},
        {"coding index 0 shows nothing", 0, "03 00 14 04 42 01 01 00",
         {kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed}},
    };
    for (const Row& row : rows) EXPECT_EQ(shownBy(row.ci, row.block), row.shown) << row.what;
}

TEST(RadMap, OneChangedSettingWritesItsBitsAndEveryOtherSettingAsShown) {
    const auto pick = [](RadField f, int item) {
        return [f, item](ControlPanel& p) { qmtest::pick(p, radControl(f), item); };
    };
    const auto tick = [](RadField f, bool on) {
        return [f, on](ControlPanel& p) { qmtest::tick(p, radControl(f), on); };
    };
    struct Row {
        const char* what;
        int ci;
        std::function<void(ControlPanel&)> change;
        const char* written;
    };
    const Row rows[] = {
        {"area USA", 1, pick(RadField::Area, 1), "F9 AA EA F0 DB FF FE FF"},
        {"TP volume -9", 1, pick(RadField::TPvol, 0), "FD AA E9 F0 DB FF FE FF"},
        {"GAL 6", 1, pick(RadField::GAL, 5), "FD AA EA F6 DB FF FE FF"},
        {"REG value 02", 1, pick(RadField::REG, 2), "FD AA EA F0 AB FF FE FF"},
        {"PTY Europe", 1, pick(RadField::PTY, 0), "FD AA EA F0 D3 FF FE FF"},
        {"RDS on, AF manual", 1, pick(RadField::RDS_AF, 1), "FD AA EA F0 D9 FF FE FF"},
        {"key memory off", 1, tick(RadField::KeyMemory, false), "FD AA EA F0 DB FE FE FF"},
        {"CD changer line on", 1, tick(RadField::CDC_digitalLine, true), "FD AA EA F0 DB FF FF FF"},
        // Coding index 2: the CD changer line is not the window's, whatever its box shows.
        {"CD changer line at coding index 2", 2, tick(RadField::CDC_digitalLine, true), kUnshown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CodingBlocks read{hexBytes(kUnshown)};
        ControlPanel panel = radioPanel();
        coding::showCodingMap(radioMap(), row.ci, read, panel);
        row.change(panel);
        CodingBlocks written = read;
        coding::writeCodingMap(radioMap(), row.ci, written, panel, radioDevice().writeRule);
        EXPECT_EQ(BytesToHex(written[0]), BytesToHex(hexBytes(row.written)));
    }
}

TEST(RadMap, EveryCodingIndexWritesAnUnchangedBlockBack) {
    const char* blocks[] = {"00 00 00 00 00 00 00", "FF FF FF FF FF FF FF FF", kUnshown, "03 00 14 04 42 01 01 00 7E"};
    for (int ci = 1; ci <= 2; ++ci) {
        qmtest::expectSoundMap(radioMap(), ci);
        for (const char* block : blocks) {
            SCOPED_TRACE(testing::Message() << "coding index " << ci << " block " << block);
            qmtest::expectUnchangedCodeWritesBack(radioMap(), radioDevice().writeRule, ci, {hexBytes(block)},
                                                  radioPanel());
        }
    }
}
