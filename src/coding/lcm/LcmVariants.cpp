/*
 * Turns a module's coding index number into its family, display text and list of coding blocks,
 * all held in one constant table. lcmVariantFor searches the table and lcmVariant builds on it for
 * callers that want an error instead of an empty result. A new coding index needs only an entry in
 * the table, as long as its family exists.
 */
#include "coding/lcm/LcmVariants.h"

#include "frame/core/Language.h"
#include "frame/core/QmError.h"

#include <algorithm>

namespace qm::lcm {

namespace {
// The lists refer to storage that lives as long as kVariants, so rows belong in that table and are
// not to be built on the fly.
struct VariantRow {
    std::initializer_list<int> codingIndexes;
    LcmFamily family;
    const char* text;
    std::initializer_list<int> blocks;
};

// An LCM_II keeps its check-control fields in block 18 like the other LCMs: Read shows them from there and Code
// writes them there.
const VariantRow kVariants[] = {
    {{3}, LcmFamily::LcmGroup, "LM (E38)", {0}},
    {{11}, LcmFamily::LcmGroup, "LCM_III (L30)", {0, 18}},
    {{14, 15}, LcmFamily::LcmGroup, "LCM, LCM_A (E38, E39)", {0, 18}},
    {{16}, LcmFamily::LcmGroup, "LCM_II (E38, E39)", {0, 18}},
    {{17}, LcmFamily::LcmGroup, "LCM_III (E38, E39)", {0, 18}},
    {{18}, LcmFamily::LcmGroup, "LCM_III (E38, E39, E52, E53)", {0, 18}},
    {{19}, LcmFamily::LcmGroup, "LCM_III (E38, E39, E53)", {0, 18}},
    {{12, 13, 22}, LcmFamily::LcmIV, "LCM_IV (L30)", {0, 3}},
    {{20, 21, 23, 24}, LcmFamily::LcmIV, "LCM_IV (E38, E39, E52, E53)", {0, 3}},
    {{26, 27, 28, 29}, LcmFamily::Lsz, "LSZ (E46, E83, E85/86)", {0}},
    {{5, 31, 32, 34, 35, 36, 37}, LcmFamily::Lsz2, "LSZ2 (E46, E83, E85, E86)", {1, 2, 5}},
};
}  // namespace

std::optional<LcmVariant> lcmVariantFor(int codingIndex) {
    for (const VariantRow& row : kVariants) {
        // Rows are tried from the top, so a number entered twice would take the first row's family
        // and blocks.
        if (std::find(row.codingIndexes.begin(), row.codingIndexes.end(), codingIndex) == row.codingIndexes.end())
            continue;
        return LcmVariant{row.family, QString::fromLatin1(row.text), QList<int>(row.blocks)};
    }
    return std::nullopt;
}

LcmVariant lcmVariant(int codingIndex) {
    const std::optional<LcmVariant> variant = lcmVariantFor(codingIndex);
    if (!variant) raiseError(err::errCodingIndexUnsupported, LoadResString(10018));
    return *variant;
}

QString variantTag(LcmFamily family) {
    switch (family) {
    case LcmFamily::LcmIV: return QStringLiteral("LCM_IV");
    case LcmFamily::Lsz: return QStringLiteral("LSZ");
    case LcmFamily::LcmGroup:
    case LcmFamily::Lsz2: break;
    }
    return {};
}

CodingBlocks emptyBlocksFor(const QList<int>& blocks) {
    // The list {1, 2, 5} gives six entries, 0 to 5, so a block number serves directly as an index.
    // An empty list still gives one entry.
    int highest = 0;
    for (int b : blocks) highest = std::max(highest, b);
    return CodingBlocks(highest + 1);
}

}  // namespace qm::lcm
