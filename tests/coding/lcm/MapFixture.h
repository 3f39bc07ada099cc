#pragma once
// The light-module window's coding controls as the map engine sees them, without widgets, and small blocks.
#include "coding/CodingMap.h"
#include "coding/lcm/CodingMapEngine.h"
#include "coding/lcm/LcmBlocks.h"
#include "coding/MapChecks.h"

#include <initializer_list>
#include <utility>

namespace qmtest {

// Every coding control of the window, as a freshly read window has them.
inline qm::lcm::LcmPanel lcmPanel(bool fourFlashPatterns = false) {
    using namespace qm::lcm;
    LcmPanel panel;
    for (int i = 0; i < kLampRows; ++i)
        for (LcmControl c : {ChkCold, ChkWarm, ChkCC}) panel[key(c, i)] = {};
    for (int i = 0; i < kFmhRows; ++i) panel[key(ChkFMH, i)] = {};
    for (LcmControl c : {ChkTagfahrlichtEce, ChkTagfahrlichtDan, ChkAlAlsDrl, ChkDrlBlinkers, ChkGedFlAlsDrl,
                         ChkDrlAbschaltung, ChkFlUndNswNichtGleichz})
        panel[key(c)] = {};
    const auto list = [](QStringList texts, QList<int> data) { return listControl(std::move(texts), std::move(data)); };
    panel[key(CboWarnBlinker)] =
        fourFlashPatterns ? list({"Single Flash (00)", "Single Flash (01)", "Fast Flash (02)", "Double Flash (04)"},
                                 {0, 1, 2, 3})
                          : list({"Single Flash", "Double Flash"}, {0, 1});
    panel[key(CboFmhTime)] = list({"Off", "40", "90", "150", "240"}, {0, 40, 90, 150, 240});
    panel[key(CboDrlFlDimming)] = list({"None (00)", "Medium (21)", "High (A0)"}, {0, 0x21, 0xA0});
    panel[key(TxtFlDimmingValue)] = textControl();
    return panel;
}

// A 31-byte block: zero but for the bytes given.
inline QByteArray block31(std::initializer_list<std::pair<int, int>> bytes = {}, char fill = 0) {
    QByteArray block(qm::lcm::kBlockDataLength, fill);
    for (const auto& [offset, value] : bytes) block[offset] = char(value);
    return block;
}

// A block array with the given blocks.
inline qm::CodingBlocks blocksOf(std::initializer_list<std::pair<int, QByteArray>> blocks) {
    int highest = 0;
    for (const auto& [number, data] : blocks) highest = std::max(highest, number);
    qm::CodingBlocks out(highest + 1);
    for (const auto& [number, data] : blocks) out[number] = data;
    return out;
}

// The controls as a map shows them for a coding index and the blocks read.
inline qm::lcm::LcmPanel shownBy(const qm::coding::CodingMapTable& map, int ci, const qm::CodingBlocks& blocks,
                                 bool fourFlashPatterns = false) {
    qm::lcm::LcmPanel panel = lcmPanel(fourFlashPatterns);
    qm::coding::showCodingMap(map, ci, blocks, panel);
    return panel;
}

// The blocks a Code writes over the blocks read, after the user changed the panel.
inline qm::CodingBlocks codedBy(const qm::coding::CodingMapTable& map, int ci, const qm::CodingBlocks& blocks,
                                const qm::lcm::LcmPanel& panel) {
    qm::CodingBlocks out = blocks;
    qm::coding::writeCodingMap(map, ci, out, panel);
    return out;
}

// A lamp's left and right bits as (byte, bit) counted from 1 within its 4-byte group; byte2 0 for a lamp with one
// bit.
struct LampPairs {
    int row;
    int byte1, bit1, byte2, bit2;
    bool ccOnly = false;
};

// A 4-byte lamp group with the given (byte, bit) set, counted from 1; a byte of 0 sets nothing.
inline QByteArray groupWith(std::initializer_list<std::pair<int, int>> byteBits) {
    QByteArray group(4, 0);
    for (const auto& [byte, bit] : byteBits)
        if (byte > 0) group[byte - 1] = char(quint8(group[byte - 1]) | (1 << (bit - 1)));
    return group;
}

// The user changes every open control to another state, as far as it can be changed.
inline void changeEverything(qm::lcm::LcmPanel& panel) {
    for (auto& [k, s] : panel) {
        s.touched = true;
        switch (s.kind) {
        case qm::ControlState::CheckBox:
            s.check = s.check == qm::ControlState::Checked ? qm::ControlState::Unchecked : qm::ControlState::Checked;
            break;
        case qm::ControlState::ComboBox:
            s.comboIndex = s.comboIndex == 1 ? 2 % int(s.itemTexts.size()) : 1;
            s.text = s.itemTexts.value(s.comboIndex);
            break;
        case qm::ControlState::Other: s.text = s.text == QStringLiteral("25") ? QStringLiteral("10") : QStringLiteral("25"); break;
        }
    }
}

}  // namespace qmtest
