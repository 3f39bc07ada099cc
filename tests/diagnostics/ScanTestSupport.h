/*
 * Puts the program into one known state for a test and stands in for the window a scan writes to.
 * A ScanTestState held as a fixture member sets language, modes, protocol, locale and clock when
 * it is built and resets them when it goes. RecordingSink takes the scan's calls in place of a
 * window and keeps them in public fields, which a test sets beforehand or reads afterwards.
 */
#pragma once
// What the scan tests share: the report's language texts, a recording sink, and a fixed English locale and
// clock.
#include "diagnostics/ScanRun.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingProgress.h"
#include "support/RecordingRequester.h"

#include <QLocale>
#include <QStringList>

namespace qmtest {

inline QString T(int id, int part = 1) { return qm::LoadResString(QStringLiteral("EN"), id, part); }
inline const QString kDashLine = QString(50, QLatin1Char('-')) + QStringLiteral("\r\n");

// A fixed English locale and clock for every scan test; program-wide values restored afterwards.
class ScanTestState {
public:
    // The old default locale is copied here, before setDefault in the body replaces it.
    ScanTestState() : locale_(QLocale()) {
        qm::app::CurrentLanguage = QStringLiteral("EN");
        qm::app::DebugMode = qm::app::VerboseDebugMode = qm::app::E31Mode = false;
        qm::app::SimulationMode = false;
        qm::app::BusProtocol = qm::app::ProtocolIK;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        qm::setScanClock([] { return QDateTime(QDate(2012, 9, 15), QTime(14, 30, 5)); });
    }
    // This body runs before locale_ is destroyed, so the saved locale can still be put back.
    ~ScanTestState() {
        qm::setScanClock({});
        QLocale::setDefault(locale_);
    }

private:
    ProgramStateGuard guard_;
    QLocale locale_;
};

class RecordingSink : public qm::ScanSink {
public:
    QString caption() const override { return captionText; }
    void replaceText(const QString& t) override { text = t; }
    void appendText(const QString& t) override { text += t; }
    void setButtonsEnabled(bool enabled) override { buttonStates.append(enabled); }
    void takeFocus() override { ++focusTaken; }
    bool wantsRun() const override { return wanted; }
    QWidget* boxOwner() const override { return nullptr; }

    QString captionText = QStringLiteral("All Modules");
    QString text;
    QList<bool> buttonStates;
    int focusTaken = 0;
    bool wanted = true;
};

}  // namespace qmtest
