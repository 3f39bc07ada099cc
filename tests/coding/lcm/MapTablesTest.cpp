// Every family table, for every coding index of its family: a control open to the user is written exactly where
// it is shown from, no bit is written by two set-ups, and a Read followed by a Code that changes nothing (every
// control re-confirmed as shown) writes every block back byte for byte.
#include "MapFixture.h"

#include "coding/CodingMap.h"
#include "frame/ByteText.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace qm;
using namespace qm::lcm;
using coding::BitPart;

namespace {
struct Family {
    const char* name;
    LcmFamily family;
};
const Family kFamilies[] = {
    {"LCM group", LcmFamily::LcmGroup},
    {"LCM_IV", LcmFamily::LcmIV},
    {"LSZ", LcmFamily::Lsz},
    {"LSZ2", LcmFamily::Lsz2},
};

// The bits each set-up of `ci` writes: (block, offset) → masks of every writer.
using Writers = std::map<std::pair<int, int>, std::vector<quint8>>;

void addWriter(Writers& writers, const BitPart& part) { writers[{part.block, part.offset}].push_back(part.mask); }
}  // namespace

TEST(LcmMapTables, OpenControlsAreWrittenWhereShownAndNoBitTwice) {
    for (const Family& f : kFamilies) {
        const coding::CodingMapTable& table = lcmMapTable(f.family);
        for (int ci : familyCodingIndexes(f.family).numbers()) {
            SCOPED_TRACE(testing::Message() << f.name << " coding index " << ci);
            Writers writers;
            std::map<ControlKey, int> showers;
            for (const coding::BitSetup& s : table.bits) {
                const auto where = testing::Message() << "control " << s.control.control << "(" << s.control.index << ")";
                EXPECT_TRUE(s.written.contains(s.enabled)) << where;
                if (s.showsValue) {
                    EXPECT_TRUE(s.shown.contains(s.enabled)) << where;
                    if (s.shown.contains(ci)) ++showers[s.control];
                }
                for (const BitPart& part : s.parts) {
                    EXPECT_LT(part.offset, kBlockDataLength) << where;
                    if (s.written.contains(ci)) addWriter(writers, part);
                }
            }
            for (const coding::ValueSetup& s : table.values) {
                EXPECT_TRUE(s.written.contains(s.enabled));
                EXPECT_TRUE(s.shown.contains(s.enabled));
                if (s.shown.contains(ci)) ++showers[s.control];
                if (s.written.contains(ci)) addWriter(writers, s.at);
            }
            // A control that writes a second place (a mirrored flag) is shown from its first one.
            for (const coding::BitSetup& s : table.bits) {
                if (!s.showsValue && s.written.contains(ci)) {
                    EXPECT_EQ(showers[s.control], 1);
                }
            }
            for (const auto& [control, count] : showers) EXPECT_EQ(count, 1) << "control " << control.control << "(" << control.index << ") shown twice";
            for (const auto& [at, masks] : writers) {
                quint8 seen = 0;
                for (quint8 mask : masks) {
                    EXPECT_EQ(seen & mask, 0) << "block " << at.first << " byte " << at.second << " written twice";
                    seen |= mask;
                }
            }
        }
    }
}

TEST(LcmMapTables, CodingWhatWasShownWritesTheBlocksBackUnchanged) {
    for (const Family& f : kFamilies) {
        for (int ci : familyCodingIndexes(f.family).numbers()) {
            const QList<int> blockList = lcmVariant(ci).blocks;
            for (char fill : {char(0x00), char(0xFF)}) {
                SCOPED_TRACE(testing::Message() << f.name << " coding index " << ci << " bytes " << int(quint8(fill)));
                CodingBlocks blocks = emptyBlocksFor(blockList);
                for (int b : blockList) blocks[b] = qmtest::block31({}, fill);
                LcmPanel panel = qmtest::lcmPanel();
                coding::showCodingMap(lcmMapTable(f.family), ci, blocks, panel);
                // The user confirms every control with a selection as it stands.
                for (auto& [k, s] : panel) s.touched = s.kind != ControlState::ComboBox || s.comboIndex >= 0;
                CodingBlocks written = blocks;
                coding::writeCodingMap(lcmMapTable(f.family), ci, written, panel);
                for (int b : blockList) EXPECT_EQ(BytesToHex(written[b]), BytesToHex(blocks[b])) << "block " << b;
            }
        }
    }
}
