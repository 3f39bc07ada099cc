#pragma once
// What every coding device's map must hold, for the devices' table tests: a control open to the user is written
// exactly where it is shown from, no bit is written by two set-ups, and a Read followed by a Code with no change
// writes every block back byte for byte. And the user's hand on a panel of controls without widgets.
#include "coding/CodingMap.h"
#include "frame/core/ByteText.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace qmtest {

// A panel's controls as a freshly built window has them.
inline qm::ControlValue checkControl() { return {}; }
inline qm::ControlValue listControl(QStringList texts, QList<int> data = {}) {
    qm::ControlValue v;
    v.kind = qm::ControlState::ComboBox;
    v.itemTexts = std::move(texts);
    v.itemData = std::move(data);
    return v;
}
inline qm::ControlValue textControl() {
    qm::ControlValue v;
    v.kind = qm::ControlState::Other;
    return v;
}

// The user ticks or unticks a box (a click leaves it two-state).
inline void tick(qm::ControlPanel& panel, qm::ControlKey control, bool on) {
    auto& s = panel.at(control);
    s.check = on ? qm::ControlState::Checked : qm::ControlState::Unchecked;
    s.touched = true;
}

// The user types into a box or a list.
inline void type(qm::ControlPanel& panel, qm::ControlKey control, const QString& text) {
    auto& s = panel.at(control);
    s.text = text;
    s.comboIndex = int(s.itemTexts.indexOf(text));
    s.touched = true;
}

// The user picks an item.
inline void pick(qm::ControlPanel& panel, qm::ControlKey control, int index) {
    auto& s = panel.at(control);
    s.comboIndex = index;
    s.text = s.itemTexts.value(index);
    s.touched = true;
}

// The set-ups of `table` for coding index `ci`: every control open to the user is written where it is shown
// from and shown from one set-up only, a control that writes a second place is shown from its first, and no bit
// is written by two set-ups.
inline void expectSoundMap(const qm::coding::CodingMapTable& table, int ci) {
    using qm::coding::BitPart;
    std::map<std::pair<int, int>, std::vector<quint8>> writers;  // (block, offset) → the masks written there
    std::map<qm::ControlKey, int> showers;
    const auto where = [](const qm::ControlKey& k) {
        return testing::Message() << "control " << k.control << "(" << k.index << ")";
    };
    for (const qm::coding::BitSetup& s : table.bits) {
        EXPECT_TRUE(s.written.contains(s.enabled)) << where(s.control);
        if (s.showsValue) {
            EXPECT_TRUE(s.shown.contains(s.enabled)) << where(s.control);
            if (s.shown.contains(ci)) ++showers[s.control];
        }
        if (s.written.contains(ci))
            for (const BitPart& part : s.parts) writers[{part.block, part.offset}].push_back(part.mask);
    }
    for (const qm::coding::ValueSetup& s : table.values) {
        EXPECT_TRUE(s.written.contains(s.enabled)) << where(s.control);
        EXPECT_TRUE(s.shown.contains(s.enabled)) << where(s.control);
        if (s.shown.contains(ci)) ++showers[s.control];
        if (s.written.contains(ci)) writers[{s.at.block, s.at.offset}].push_back(s.at.mask);
    }
    for (const qm::coding::BitSetup& s : table.bits) {
        if (!s.showsValue && s.written.contains(ci)) {
            EXPECT_EQ(showers[s.control], 1) << where(s.control);
        }
    }
    for (const auto& [control, count] : showers) EXPECT_EQ(count, 1) << where(control) << " shown twice";
    for (const auto& [at, masks] : writers) {
        quint8 seen = 0;
        for (quint8 mask : masks) {
            EXPECT_EQ(seen & mask, 0) << "block " << at.first << " byte " << at.second << " written twice";
            seen |= mask;
        }
    }
}

// Read, then Code with no change: the blocks as the map shows them on `panel` (the controls as a fresh window
// has them) and writes them back by `rule`. Under the touched rule the user re-confirms every control with a
// selection as it stands, so that each one is written.
inline void expectUnchangedCodeWritesBack(const qm::coding::CodingMapTable& table, qm::coding::WriteRule rule, int ci,
                                          const qm::CodingBlocks& blocks, qm::ControlPanel panel) {
    qm::coding::showCodingMap(table, ci, blocks, panel);
    if (rule == qm::coding::WriteRule::TouchedControls)
        for (auto& [k, s] : panel) s.touched = s.kind != qm::ControlState::ComboBox || s.comboIndex >= 0;
    qm::CodingBlocks written = blocks;
    qm::coding::writeCodingMap(table, ci, written, panel, rule);
    for (int b = 0; b < blocks.size(); ++b)
        EXPECT_EQ(qm::BytesToHex(written[b]), qm::BytesToHex(blocks[b])) << "block " << b;
}

// The blocks of the same length as `blocks`, every byte `fill`.
inline qm::CodingBlocks filled(const qm::CodingBlocks& blocks, char fill) {
    qm::CodingBlocks out = blocks;
    for (QByteArray& block : out) block.fill(fill);
    return out;
}

}  // namespace qmtest
