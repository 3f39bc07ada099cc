#pragma once
// The monitor on the real link in simulation mode, with the fixture language file in place.
#include "link/LinkFixture.h"

#include "ObmFixture.h"

namespace qmtest {

class ObmOnTheLink : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        simulate();
        writeEmulatorLng(dir, QStringLiteral("Lng_English.txt"), kFixtureLanguage);
    }
    void TearDown() override {
        delete qm::BmbtWindow::loaded();
        LinkTest::TearDown();
    }

    TempProgramDir dir;
};

}  // namespace qmtest
