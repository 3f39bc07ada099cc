// Every family table, for every coding index of its family: a control open to the user is written exactly where
// it is shown from, no bit is written by two set-ups, and a Read followed by a Code that changes nothing (every
// control re-confirmed as shown) writes every block back byte for byte.
#include "MapFixture.h"

#include "coding/CodingMap.h"

#include <gtest/gtest.h>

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
}  // namespace

TEST(LcmMapTables, OpenControlsAreWrittenWhereShownAndNoBitTwice) {
    for (const Family& f : kFamilies) {
        const coding::CodingMapTable& table = lcmMapTable(f.family);
        for (int ci : familyCodingIndexes(f.family).numbers()) {
            SCOPED_TRACE(testing::Message() << f.name << " coding index " << ci);
            qmtest::expectSoundMap(table, ci);
        }
        for (const coding::BitSetup& s : table.bits)
            for (const BitPart& part : s.parts) EXPECT_LT(part.offset, kBlockDataLength) << f.name;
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
                qmtest::expectUnchangedCodeWritesBack(lcmMapTable(f.family), coding::WriteRule::TouchedControls, ci,
                                                      blocks, qmtest::lcmPanel());
            }
        }
    }
}
