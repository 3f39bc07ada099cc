/*
 * Collects the group tables into one 256-entry array indexed by command byte, built on the first
 * findCase call; commands without a case stay nullptr.
 */
#include "bus/DecoderCases.h"

#include <array>

namespace qm::decoder {

std::span<const std::span<const Case>> allGroups() {
    static const std::array groups{statusCases(), displayCases(), telButtonCases(), audioCases(),
                                   obcCases(),    panelCases(),   bodyCases(),      navCases(),
                                   rdsCases()};
    return groups;
}

namespace {
std::array<const Case*, 256> buildTable() {
    std::array<const Case*, 256> table{};
    // The array keeps pointers into the group tables, so those must outlive it.
    for (std::span<const Case> group : allGroups())
        for (const Case& c : group) table[c.command] = &c;
    return table;
}
}  // namespace

const Case* findCase(quint8 command) {
    static const std::array<const Case*, 256> table = buildTable();
    return table[command];
}

}  // namespace qm::decoder
