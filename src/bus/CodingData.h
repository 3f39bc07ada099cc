#pragma once
// Changing bits of one byte of a coding block. Offsets count from 0; each operation returns a changed copy
// of the block, of the same length. An offset past the end raises 5 with the operation's name in front.
#include "frame/core/ControlState.h"

#include <QByteArray>
#include <QList>

namespace qm {

// The coding blocks of one device, indexed by block number; an empty element has not been read.
using CodingBlocks = QList<QByteArray>;

// The masked bits of the byte at `offset` taken from `value`.
QByteArray setByteInCodingData(const QByteArray& block, int offset, quint8 mask, quint8 value);

// The masked bits cleared (mode 0) or set (mode 1); any other mode raises 380.
QByteArray setBitInCodingDataNew(const QByteArray& block, int offset, quint8 mask, int mode);

// The masked bits set or cleared as the control shows: a check box sets them when checked (with `invert`
// when unchecked or grey); a combo box sets them at list index 1 only; any other control clears them.
QByteArray setBitInCodingData(const QByteArray& block, int offset, quint8 mask, const ControlState& control,
                              bool invert);

}  // namespace qm
