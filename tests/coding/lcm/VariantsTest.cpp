// The variant table: coding index text → family, variant text and block list.
#include "bus/Identity.h"
#include "coding/lcm/LcmVariants.h"
#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::lcm;

namespace {
// A null text marks a coding index that must be refused; its block list is then left empty and
// never compared.
struct VariantCase {
    const char* ci;
    const char* text;  // nullptr: not supported
    QList<int> blocks;
};

// Goes through the identity's text field so that the cases also cover the parsing: "5C" has to
// come out as 5 and "1A" as 1.
int numberOf(const char* ci) {
    DeviceIdentity identity;
    identity.CI = QString::fromLatin1(ci);
    return codingIndexNumber(identity);
}
}  // namespace

TEST(LcmVariants, CodingIndexTextPicksVariantTextAndBlocks) {
    // Supported numbers do not form one closed range: 25, 30 and 33 are refused although higher
    // and lower numbers are accepted, so a simple range check would not do.
    const VariantCase cases[] = {
        {"03", "LM (E38)", {0}},
        {"11", "LCM_III (L30)", {0, 18}},
        {"14", "LCM, LCM_A (E38, E39)", {0, 18}},
        {"15", "LCM, LCM_A (E38, E39)", {0, 18}},
        {"16", "LCM_II (E38, E39)", {0, 18}},  // its check-control block is 18 for Read and Code alike
        {"17", "LCM_III (E38, E39)", {0, 18}},
        {"18", "LCM_III (E38, E39, E52, E53)", {0, 18}},
        {"19", "LCM_III (E38, E39, E53)", {0, 18}},
        {"12", "LCM_IV (L30)", {0, 3}},
        {"13", "LCM_IV (L30)", {0, 3}},
        {"22", "LCM_IV (L30)", {0, 3}},
        {"20", "LCM_IV (E38, E39, E52, E53)", {0, 3}},
        {"24", "LCM_IV (E38, E39, E52, E53)", {0, 3}},
        {"26", "LSZ (E46, E83, E85/86)", {0}},
        {"29", "LSZ (E46, E83, E85/86)", {0}},
        {"05", "LSZ2 (E46, E83, E85, E86)", {1, 2, 5}},
        {"5C", "LSZ2 (E46, E83, E85, E86)", {1, 2, 5}},  // read as 5
        {"31", "LSZ2 (E46, E83, E85, E86)", {1, 2, 5}},
        {"37", "LSZ2 (E46, E83, E85, E86)", {1, 2, 5}},
        {"1A", nullptr, {}},  // read as 1
        {"25", nullptr, {}},
        {"30", nullptr, {}},
        {"33", nullptr, {}},
        {"40", nullptr, {}},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.ci);
        const std::optional<LcmVariant> variant = lcmVariantFor(numberOf(c.ci));
        if (!c.text) {
            EXPECT_FALSE(variant.has_value());
            // The two lookups report an unsupported index differently: lcmVariantFor returns an
            // empty optional, lcmVariant raises an error.
            EXPECT_QM_ERROR(lcmVariant(numberOf(c.ci)), err::errCodingIndexUnsupported);
            continue;
        }
        // An ASSERT rather than an EXPECT, because the lines below dereference the optional.
        ASSERT_TRUE(variant.has_value());
        EXPECT_EQ(variant->text, QString::fromLatin1(c.text));
        EXPECT_EQ(variant->blocks, c.blocks);
    }
}

TEST(LcmVariants, BlockArrayReachesTheHighestListedBlock) {
    const CodingBlocks lcm3 = emptyBlocksFor({0, 18});
    // The array is indexed by block number, so its size is the highest number plus one: 19 for
    // block 18, 6 for block 5. The gaps stay as unused entries.
    EXPECT_EQ(lcm3.size(), 19);
    const CodingBlocks lsz2 = emptyBlocksFor({1, 2, 5});
    EXPECT_EQ(lsz2.size(), 6);
    // Listed and unlisted entries alike start empty; the caller has to fill the listed ones before
    // a map can use them.
    for (const QByteArray& block : lsz2) EXPECT_TRUE(block.isEmpty());
}
