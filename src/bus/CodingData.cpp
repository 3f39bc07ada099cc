/*
 * Builds changed copies of a coding block, one byte at a time. Each public operation works out the
 * new bits and leaves the bounds check and the copy to withByteChanged, so the caller's block
 * stays as it was. Each body runs inside chain, which is given the operation's name for its
 * errors.
 */
#include "bus/CodingData.h"

#include "frame/core/QmError.h"

namespace qm {

namespace {
template <class NewByte>
QByteArray withByteChanged(const QByteArray& block, int offset, NewByte&& newByte) {
    // Checked before newByte is called, so a bad offset is reported ahead of a bad mode. An empty
    // block fails for every offset.
    if (offset < 0 || offset >= block.size()) raiseError(err::InvalidCall);
    QByteArray out = block;
    out[offset] = char(newByte(quint8(block[offset])));
    return out;
}

quint8 setOrClear(quint8 old, quint8 mask, bool set) { return set ? old | mask : old & ~mask; }

int wantedState(const ControlState& control, bool invert) {
    switch (control.kind) {
    case ControlState::CheckBox: {
        const bool checked = control.value == ControlState::Checked;
        return (invert ? !checked : checked) ? 1 : 0;
    }
    case ControlState::ComboBox: return control.value;
    case ControlState::Other: break;
    }
    return 0;
}
}  // namespace

QByteArray setByteInCodingData(const QByteArray& block, int offset, quint8 mask, quint8 value) {
    return chain(u"setByteInCodingData", [&] {
        // Bits of value outside the mask are ignored: old 0xF3, mask 0x0F and value 0x25 give 0xF0
        // | 0x05 = 0xF5.
        return withByteChanged(block, offset, [&](quint8 old) { return quint8((old & ~mask) | (mask & value)); });
    });
}

QByteArray setBitInCodingDataNew(const QByteArray& block, int offset, quint8 mask, int mode) {
    return chain(u"setBitInCodingDataNew", [&] {
        return withByteChanged(block, offset, [&](quint8 old) {
            if (mode != 0 && mode != 1) raiseError(err::InvalidPropertyValue);
            return setOrClear(old, mask, mode == 1);
        });
    });
}

QByteArray setBitInCodingData(const QByteArray& block, int offset, quint8 mask, const ControlState& control,
                              bool invert) {
    return chain(u"setBitInCodingData", [&] {
        // Only a state of exactly 1 sets the bits; list index 2 or -1 clears them.
        const bool set = wantedState(control, invert) == 1;
        return withByteChanged(block, offset, [&](quint8 old) { return setOrClear(old, mask, set); });
    });
}

}  // namespace qm
