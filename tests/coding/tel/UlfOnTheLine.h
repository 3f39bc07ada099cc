#pragma once
// The telephone window against a ULF on a pseudo-terminal that answers every request from a table, as a row of
// LateRepeatingDevice says: its reads give what it holds, whatever is written.
#include "FakeTelUnits.h"

#include "coding/tel/TelWindow.h"
#include "coding/tel/UlfCodec.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/LateRepeatingDevice.h"

#include <vector>

namespace qmtest {

class UlfOnTheLine : public DeviceOnTheLineTest {
protected:
    UlfOnTheLine() { dialogs.questionsAnswerNo = true; }  // no error report
    ~UlfOnTheLine() override {
        delete qm::TelWindow::loaded();
        delete qm::ProgressLogWindow::loaded();
    }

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

    JobEnd run(Job job) override {
        qm::TelWindow& w = *qm::TelWindow::instance();
        const qsizetype before = dialogs.messages.size();
        const auto box = [&] { return dialogs.messages.size() > before ? dialogs.messages.last().text : QString(); };
        switch (job) {
        case Job::Read:
            w.setTelType(1);
            w.Cmd_ReadTel_Click();
            return {box(), box().startsWith(telReadDone("ULF")), false, lastBoxTitledWith(before, *w.Cmd_ReadTel)};
        case Job::Code:
            w.Cmd_CodeTel_Click();
            return {box(), box() == telCodedAndVerified("ULF"), false, lastBoxTitledWith(before, *w.Cmd_CodeTel)};
        case Job::ReadId:
            w.Cmd_ReadID_Click();
            return {box(), box().isEmpty() && w.telType() == 1};
        }
        return {};
    }
};

}  // namespace qmtest
