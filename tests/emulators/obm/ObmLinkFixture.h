#pragma once
// The monitor on the real link in simulation mode, with the fixture language file in place.
#include "support/SimulatedLinkTest.h"

#include "ObmFixture.h"

namespace qmtest {

class ObmOnTheLink : public SimulatedLinkTest {
protected:
    void SetUp() override {
        SimulatedLinkTest::SetUp();
        writeEmulatorLng(dir, QStringLiteral("Lng_English.txt"), kFixtureLanguage);
    }
    void TearDown() override {
        delete qm::BmbtWindow::loaded();
        SimulatedLinkTest::TearDown();
    }

    TempProgramDir dir;
};

}  // namespace qmtest
