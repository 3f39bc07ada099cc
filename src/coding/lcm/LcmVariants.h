#pragma once
// The light-module variants: the family, the variant text and the coding blocks of each coding index number.
#include "bus/CodingData.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm::lcm {

enum class LcmFamily { LcmGroup, LcmIV, Lsz, Lsz2 };

struct LcmVariant {
    LcmFamily family = LcmFamily::LcmGroup;
    QString text;       // shown in txt_LCMtype
    QList<int> blocks;  // read by Read and read and written by Code, in this order
};

// The variant of a coding index number, or nothing for an unsupported one.
std::optional<LcmVariant> lcmVariantFor(int codingIndex);
// As lcmVariantFor; an unsupported number raises 0x80040412.
LcmVariant lcmVariant(int codingIndex);

// The variant tag Read keeps in txt_LCMtype's Tag: "LCM_IV", "LSZ" or empty (the tag stays as it was).
QString variantTag(LcmFamily family);

// A fresh block array for the list: entries 0 to the highest number, all empty.
CodingBlocks emptyBlocksFor(const QList<int>& blocks);

}  // namespace qm::lcm
