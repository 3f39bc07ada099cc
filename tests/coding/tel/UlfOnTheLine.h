#pragma once
// The telephone window against a ULF on a pseudo-terminal that answers every request from a table, as a row of
// LateRepeatingDevice says: its reads give what it holds, whatever is written.
#include "TelOnTheLine.h"

#include "coding/tel/UlfCodec.h"

#include <vector>

namespace qmtest {

class UlfOnTheLine : public TelOnTheLine {
protected:
    UlfOnTheLine() : TelOnTheLine(qm::tel::kUlf, "ULF") {}

    // What Read ULF and Code ULF ask of a unit holding `held`, answered as it answers: its reads, the name
    // `newName` written and acknowledged, and every other value written as it holds it.
    static std::vector<Exchange> tableOf(const FakeUlf& held, const QByteArray& newName) {
        std::vector<Exchange> table;
        const auto answered = [&](FakeUlf unit, const QByteArray& data) {
            qm::BusRequest r;
            r.receiver = 0xC8;
            r.data = data;
            table.push_back({toDevice(0xC8, data), *unit.answer(r)});
        };
        for (const char* read : {"00", "08 03", "1B 86", "1B 85", "08 01", "08 02"}) answered(held, hexBytes(read));
        FakeUlf renamed = held;
        renamed.name = newName;
        for (const QByteArray& write : ulfWrites(renamed)) answered(held, write);
        return table;
    }

    static FakeUlf sampleUnit() {
        return ulfHolding(qm::ulf::nameField(QStringLiteral("BMW 12345")), "12 34 FF FF", "112", "0C 00 07", "08 28 0A");
    }
};

}  // namespace qmtest
