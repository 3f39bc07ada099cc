#pragma once
// The telephone window under test on the window bench, canned identities answering.
#include "coding/tel/TelWindow.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/WindowBench.h"
#include "support/Frames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qmtest {

class TelWindowTest : public WindowBench {
protected:
    TelWindowTest() {
        link.simulating = true;  // canned identities answer; a test of a real bus switches it off
        dialogs.questionsAnswerNo = true;  // no error report
    }
    ~TelWindowTest() override {
        delete qm::TelWindow::loaded();
        if (qm::ProgressLogWindow* p = qm::ProgressLogWindow::loaded()) delete p;
    }
    qm::TelWindow& window() { return *qm::TelWindow::instance(); }

    // The data of every request sent, in order.
    std::vector<QByteArray> sentData() const {
        std::vector<QByteArray> out;
        for (const qm::BusRequest& r : link.requests) out.push_back(r.data);
        return out;
    }
    // The data of every request that wrote to the unit (09, 1C, 41), in order.
    std::vector<QByteArray> writes() const {
        std::vector<QByteArray> out;
        for (const qm::BusRequest& r : link.requests) {
            const quint8 command = r.data.isEmpty() ? 0 : quint8(r.data[0]);
            if (command == 0x09 || command == 0x1C || command == 0x41) out.push_back(r.data);
        }
        return out;
    }
    bool wroteAnything() const { return !writes().empty(); }
    // The one box of a coding run that failed, as the light module's: the error first, then the area the run
    // stopped at, the areas written and verified before it (none: empty), and what the failed area holds, by its
    // text (1680 nothing written, 1683 may have changed, 1684 written back, 1685 writing back failed; 0: none of
    // them).
    void expectFailureBox(const QString& error, const QString& stoppedAt, const QString& verified, int holds) const {
        ASSERT_EQ(dialogs.messages.size(), 1) << boxTexts().join(u'|').toStdString();
        const QString box = dialogs.messages[0].text;
        const auto line = [&](int id, const QString& name) { return qm::LoadResString(id).replace(QStringLiteral("%%"), name); };
        EXPECT_TRUE(box.startsWith(error)) << box.toStdString();
        EXPECT_TRUE(box.contains(line(1681, stoppedAt))) << box.toStdString();
        if (verified.isEmpty()) {
            EXPECT_FALSE(box.contains(line(1682, QString()).left(20))) << box.toStdString();
        } else {
            EXPECT_TRUE(box.contains(line(1682, verified))) << box.toStdString();
        }
        for (int id : {1680, 1683, 1684, 1685}) EXPECT_EQ(box.contains(line(id, stoppedAt)), id == holds) << id << ": " << box.toStdString();
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& m : dialogs.messages) texts.append(m.text);
        return texts;
    }
};

}  // namespace qmtest
