#include "bus/DecoderCases.h"

#include <array>
#include <initializer_list>

namespace qm::decoder {

namespace {
// Each group of cases lives in its own file; list every group's table here.
std::initializer_list<std::span<const Case>> allGroups() { return {}; }

std::array<const Case*, 256> buildTable() {
    std::array<const Case*, 256> table{};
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
