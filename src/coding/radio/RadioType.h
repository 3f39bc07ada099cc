#pragma once
// The radio's generation and type from its identity: the coding index picks the generation, the part number the
// suffix. The coding and the status windows share the table; one row is the status window's only.
#include "bus/Identity.h"

#include <QString>

namespace qm {

enum class RadioTypeUse { Coding, Status };

// The type text ("New Gen Radio BM53", "Old Gen Radio", ...), or "???" for a coding index the table does not
// know; `supported` says which.
struct RadioType {
    QString text;
    bool supported = false;
};

RadioType radioTypeOf(const DeviceIdentity& identity, RadioTypeUse use);

// The type text; an unsupported coding index raises 0x80040412 (after `shown` has been given "???").
QString radioTypeText(const DeviceIdentity& identity, RadioTypeUse use, QString* shown = nullptr);

}  // namespace qm
