/*
 * Names a radio from its identity: the coding index settles the generation and whether the radio
 * is supported, and a part number table adds a suffix. radioTypeOf reports an unsupported index in
 * its result, which radioTypeText turns into an error.
 */
#include "coding/radio/RadioType.h"

#include "frame/core/Language.h"
#include "frame/core/QmError.h"

#include <initializer_list>

namespace qm {

namespace {

struct TypeRow {
    // Holds the generation, not the raw index: rows with 1 also serve coding index 2.
    int codingIndex;
    const char* suffix;
    std::initializer_list<const char*> partNumbers;
    bool statusOnly;
};

const TypeRow kRows[] = {
    {1, " BM53", {"6919080"}, false},
    {1, " BM54", {"8385897", "6922510", "6919078", "6934091", "6934649", "6941690", "6943451"}, false},
    {1, " BM54 BACK", {"6933455"}, false},
    {0, " BM24 TMC", {"8386377", "6907130", "6904537"}, false},
    {0, " C23 BM JAPAN", {"8385445"}, false},
    {0, " C23 BM OCEANIA", {"8382367"}, false},
    {0, " C23 BM US", {"8371380", "8379536", "6902719", "6902718"}, true},
};

}  // namespace

RadioType radioTypeOf(const DeviceIdentity& identity, RadioTypeUse use) {
    const int ci = codingIndexNumber(identity);
    // Coding indices 1 and 2 are the new generation, 0 the old one.
    int generation = -1;
    RadioType type;
    if (ci == 1 || ci == 2) {
        generation = 1;
        type.text = QStringLiteral("New Gen Radio");
    } else if (ci == 0) {
        generation = 0;
        type.text = QStringLiteral("Old Gen Radio");
    } else {
        return {QStringLiteral("???"), false};
    }
    type.supported = true;
    // Coding index 2 with part number 6933455 gives generation 1 and "New Gen Radio BM54 BACK". A
    // status-only row is passed over for coding, which leaves the bare "Old Gen Radio".
    for (const TypeRow& row : kRows) {
        if (row.codingIndex != generation || (row.statusOnly && use != RadioTypeUse::Status)) continue;
        for (const char* part : row.partNumbers)
            if (identity.PartNumber == QLatin1String(part)) return {type.text + QLatin1String(row.suffix), true};
    }
    // An unlisted part number is still supported; it just gets no suffix.
    return type;
}

QString radioTypeText(const DeviceIdentity& identity, RadioTypeUse use, QString* shown) {
    const RadioType type = radioTypeOf(identity, use);
    if (shown) *shown = type.text;
    if (!type.supported) raiseError(err::errCodingIndexUnsupported, LoadResString(10018), QStringLiteral("radioType"));
    return type.text;
}

}  // namespace qm
