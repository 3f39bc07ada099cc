// The TV module's two coding bytes on the shared coding map: what the bytes show, the bytes one changed setting
// writes, and a Read followed by a Code with no change writing the bytes back.
#include "coding/MapChecks.h"
#include "coding/tv/TvCoding.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace qm;
using qmtest::hexBytes;

namespace {

// The order here fixes the positions in shownBy's result and in the `shown` rows below; both spell
// out the size 6, so a new setting must be added there too.
constexpr TvSetting kSettings[] = {TvSetting::EnableWhenMoving, TvSetting::EnableTeletextWhenMoving,
                                   TvSetting::TVclock,          TvSetting::BackupCam,
                                   TvSetting::HideWithHandbrake, TvSetting::CountryVersionUSA};

ControlPanel tvPanel() {
    ControlPanel panel;
    for (TvSetting s : kSettings) panel[tvControl(s)] = qmtest::checkControl();
    // Replaces the check box the loop has just made for this setting, so it must come after the
    // loop. Index 0 is NTSC, index 1 PAL.
    panel[tvControl(TvSetting::BackupCam)] = qmtest::listControl({"NTSC (60Hz)", "PAL (50Hz)"});
    return panel;
}

// Each setting as shown, in kSettings order: 1 ticked (or PAL), 0 not.
std::array<int, 6> shownBy(const char* bytes) {
    ControlPanel panel = tvPanel();
    coding::showCodingMap(tvMap(), 2, {hexBytes(bytes)}, panel);
    std::array<int, 6> out{};
    for (size_t i = 0; i < 6; ++i) {
        const ControlValue& v = panel.at(tvControl(kSettings[i]));
        // A list reports its index and a check box its state, so PAL and a tick both come out as
        // 1.
        out[i] = v.kind == ControlState::ComboBox ? v.comboIndex : v.check;
    }
    return out;
}

}  // namespace

TEST(TvMap, TheBytesShowEachSettingByItsBit) {
    struct Row {
        const char* bytes;
        std::array<int, 6> shown;  // moving, teletext, clock, PAL camera, handbrake, USA
    };
    // 83 38 has just the six settings' bits set: 01, 02 and 80 in the first byte, 08, 10 and 20 in
    // the second. 7C C7 is its complement, so a setting tied to a wrong bit shows there as 1. 82
    // 30, for example, is 80 + 02 and 20 + 10: clock, teletext, USA and handbrake.
    const Row rows[] = {
        {"1C 80", {0, 0, 0, 0, 0, 0}},
        {"83 38", {1, 1, 1, 1, 1, 1}},
        {"7C C7", {0, 0, 0, 0, 0, 0}},
        {"01 08", {1, 0, 0, 1, 0, 0}},
        {"82 30", {0, 1, 1, 0, 1, 1}},
    };
    for (const Row& row : rows) EXPECT_EQ(shownBy(row.bytes), row.shown) << row.bytes;
}

TEST(TvMap, OneChangedSettingWritesItsBitAndTheRestAsShown) {
    const auto tick = [](TvSetting s, bool on) {
        return [s, on](ControlPanel& p) { qmtest::tick(p, tvControl(s), on); };
    };
    struct Row {
        const char* what;
        std::function<void(ControlPanel&)> change;
        const char* written;
    };
    const Row rows[] = {
        {"TV when moving", tick(TvSetting::EnableWhenMoving, true), "7D C7"},
        {"teletext when moving", tick(TvSetting::EnableTeletextWhenMoving, true), "7E C7"},
        {"clock", tick(TvSetting::TVclock, true), "FC C7"},
        {"PAL camera", [](ControlPanel& p) { qmtest::pick(p, tvControl(TvSetting::BackupCam), 1); }, "7C CF"},
        {"handbrake", tick(TvSetting::HideWithHandbrake, true), "7C D7"},
        {"USA", tick(TvSetting::CountryVersionUSA, true), "7C E7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // All six settings are off and every other bit is set, so a write that clears a bit no
        // control shows is caught. Ticking the clock adds 80 to 7C and gives FC, with C7
        // unchanged.
        const CodingBlocks read{hexBytes("7C C7")};
        ControlPanel panel = tvPanel();
        coding::showCodingMap(tvMap(), 2, read, panel);
        row.change(panel);
        // The write starts from a copy of the bytes read, which also supplies the bits that no
        // control holds.
        CodingBlocks written = read;
        coding::writeCodingMap(tvMap(), 2, written, panel, tvDevice().writeRule);
        EXPECT_EQ(BytesToHex(written[0]), BytesToHex(hexBytes(row.written)));
    }
}

TEST(TvMap, AnUnchangedCodeWritesTheBytesBack) {
    for (int ci : {0, 2, 99}) {
        qmtest::expectSoundMap(tvMap(), ci);
        for (const char* bytes : {"00 00", "FF FF", "1C 80", "7C C7", "83 38"}) {
            SCOPED_TRACE(testing::Message() << "coding index " << ci << " bytes " << bytes);
            qmtest::expectUnchangedCodeWritesBack(tvMap(), tvDevice().writeRule, ci, {hexBytes(bytes)}, tvPanel());
        }
    }
}
