// The scan engine on the recording requester: what it asks, in which order, what it writes, how it stops.
#include "ScanTestSupport.h"

#include "bus/DeviceNames.h"
#include "bus/Frame.h"
#include "bus/NumberFormat.h"
#include "diagnostics/ScanSimulation.h"
#include "diagnostics/ScanTexts.h"
#include "frame/core/ByteText.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;
using namespace qmtest;

namespace {

// Runs complete scans against a requester that records each request and answers from a queue of
// prepared replies or from the canned reply the request carries, then compares the requests,
// report text, progress and log. A test prepares link, calls run, and reads the recorders
// afterwards. The fixture lives through every run of one test, so tests clear link.requests or
// replace progress between runs, while the scan itself starts its report afresh. Expected text is
// built with the same text helpers the application offers, so the tests mostly pin order, layout
// and values rather than wording.
class ScanRun : public ::testing::Test {
protected:
    // Simulation confines the questions to devices of the simulated car. A test that needs every
    // address probed has to switch this off again before run.
    void SetUp() override { link.simulating = true; }
    // The device matters to qmScanSingle; the tests of the other modes leave it at 0.
    void run(qint16 mode, quint8 device = 0) { runScan(link, progress, sink, mode, device); }
    // The receivers of the requests with that first data byte.
    QList<quint8> asked(char command) const {
        // Keeps request order and duplicates, so callers can check both the sequence and how often
        // a device was asked. Matching on the first byte alone means 0x04 finds the count request
        // 04 00 as well as the code request 04 01.
        QList<quint8> to;
        for (const BusRequest& r : link.requests)
            if (!r.data.isEmpty() && r.data[0] == command) to.append(r.receiver);
        return to;
    }
    // Exact comparisons of the report rely on the scan seeing this same fixed moment, 14:30:05 on
    // 15 September 2012.
    QString header() const {
        return T(1209).replace(QStringLiteral("%%"), sink.captionText) + QLatin1Char(' ') +
               generalDateTime(QDateTime(QDate(2012, 9, 15), QTime(14, 30, 5))) + QStringLiteral("\r\n\r\n");
    }
    // Layout of one listed device: short name padded to four characters, tab, long name, then the
    // identity text, the fault line and a blank line. leftJustified pads but does not cut, so a
    // longer short name moves the tab.
    QString deviceBlock(quint8 address, const QString& identityText, const QString& fault) const {
        return getDeviceName(address, true, false).leftJustified(4) + QLatin1Char('\t') +
               getDeviceName(address, false, false) + QStringLiteral("\r\n") + identityText + QStringLiteral("\r\n") +
               fault + QStringLiteral("\r\n\r\n");
    }

    ScanTestState state;
    RecordingLogSink log;
    RecordingDialogs dialogs;
    // Queued replies go before the canned ones, and an empty QByteArray in the queue stands for a
    // device that does not answer. With answerWithSimulatedReply off and the queue used up, every
    // request stays unanswered.
    RecordingRequester link;
    RecordingProgress progress;
    RecordingSink sink;
};

}  // namespace

TEST_F(ScanRun, DevicesOfEachMode) {
    // The lists are compared in order, because this is the order in which the devices are asked.
    // 0x47 belongs to the list although a simulated scan later passes over it.
    EXPECT_EQ(scanDevices(qmScanAudioNav, 0, app::ProtocolIK),
              (QList<quint8>{0xF0, 0x47, 0x50, 0xC0, 0xA0, 0xE0, 0x3B, 0x7F, 0x68, 0x6A, 0xEA, 0x18, 0x76, 0xED, 0xC8}));
    // The D-Bus list lacks 0x80, which the I/K list puts first.
    EXPECT_EQ(scanDevices(qmScanVehicleId, 0, app::ProtocolDBus), (QList<quint8>{0xD0, 0x7F}));
    EXPECT_EQ(scanDevices(qmScanVehicleId, 0, app::ProtocolIK), (QList<quint8>{0x80, 0xD0, 0x7F}));
    EXPECT_EQ(scanDevices(qmScanSingle, 0xD0, app::ProtocolIK), (QList<quint8>{0xD0}));

    // Mode 2 probes 253 addresses on a bus: 0x00 to 0xFE without 0x3F and 0xBF.
    link.simulating = false;
    // With no canned answers every address stays silent, so the scan has to go through the whole
    // range by itself.
    link.answerWithSimulatedReply = false;
    run(qmScanAll);
    // Selecting the identity request 00 keeps any status request 01 that follows a silent device
    // out of the count. 0x00 to 0xFE are 255 addresses, less the two skipped ones gives 253.
    const QList<quint8> probed = asked('\x00');
    EXPECT_EQ(probed.size(), 253);
    EXPECT_FALSE(probed.contains(0x3F));
    EXPECT_FALSE(probed.contains(0xBF));
    EXPECT_EQ(probed.first(), 0x00);
    EXPECT_EQ(probed.last(), 0xFE);
}

TEST_F(ScanRun, ProgressPerDeviceAndItsLabel) {
    run(qmScanSingle, 0xD0);
    // The share is position / (devices + 1), so a single device shows 1 / 2 = 50 and the bar does
    // not reach 100 while devices are still being asked.
    EXPECT_EQ(progress.values, QList<int>{50});
    EXPECT_EQ(progress.captions, QStringList{sink.captionText});
    // One general label comes before the first device, then one label for each device.
    EXPECT_EQ(progress.labels, (QStringList{T(1203) + QChar(0x2026),
                                            T(1204) + QLatin1Char(' ') + getDeviceName(0xD0, true, false) + QChar(0x2026)}));
    EXPECT_EQ(progress.closes, 1);

    progress = RecordingProgress();
    run(qmScanAudioNav);
    // All 15 listed devices advance the bar, including 0x47, which is not asked in simulation. The
    // assertion is fatal because first() and last() need a filled list.
    ASSERT_EQ(progress.values.size(), 15);
    EXPECT_EQ(progress.values.first(), 6);   // 1 / 16
    EXPECT_EQ(progress.values.last(), 94);   // 15 / 16

    progress = RecordingProgress();
    run(qmScanVehicleId);
    // This mode divides by the number of devices without the extra one: 1/3, 2/3 and 3/3 round to
    // 33, 67 and 100, and a closing 100 follows.
    EXPECT_EQ(progress.values, (QList<int>{33, 67, 100, 100}));
}

TEST_F(ScanRun, ReportOfOneDeviceWithTwoCodes) {
    // The light module: identity, two stored faults, their codes.
    link.replies = {hexBytes("D0 0F 3F A0 06 93 68 25 25 35 30 14 14 04 09 36 83"), hexBytes("D0 04 3F A0 02 49"),
                    hexBytes("D0 08 3F A0 02 01 1F 04 01 89")};
    run(qmScanSingle, 0xD0);
    const DeviceIdentity id = DecodeIdentity(hexBytes("D0 0F 3F A0 06 93 68 25 25 35 30 14 14 04 09 36 83"));
    const QString block = deviceBlock(0xD0, formatScanIdentity(id),
                                      faultLine(2, {QStringLiteral("0x011F"), QStringLiteral("0x0401")}));
    // Entries start at index 1 behind an empty string. Each one holds the address in decimal (0xD0
    // = 208), the fault count and the codes; the reply bytes 01 1F 04 01 after the count 02 give
    // 0x011F and 0x0401.
    const QStringList found{QString(), QStringLiteral("208,2,0x011F,0x0401")};
    // Comparing the whole text also proves that no section for devices without contact appears
    // when the device has answered.
    EXPECT_EQ(sink.text, header() + kDashLine + T(1210) + QStringLiteral("\r\n\r\n") + block + kDashLine +
                             AddFaultCodeSummaryInfo(found) + kDashLine + AddFaultCodeDetailledInfo(found) + kDashLine);
    // The buttons are disabled once at the start and enabled once at the end.
    EXPECT_EQ(sink.buttonStates, (QList<bool>{false, true}));
    EXPECT_EQ(sink.focusTaken, 1);

    ASSERT_EQ(link.requests.size(), 3u);
    // The count is asked before the codes, since the codes are requested only when faults are
    // stored.
    EXPECT_EQ(link.requests[1].data, hexBytes("04 00"));
    EXPECT_EQ(link.requests[2].data, hexBytes("04 01"));
}

TEST_F(ScanRun, ADeviceWithoutIdentity) {
    // On the I/K-bus the status request follows; its answer lists the device by its names.
    link.replies = {QByteArray(), hexBytes("18 04 80 02 00 9E"), hexBytes("18 04 3F A0 00 83")};
    run(qmScanSingle, 0x18);
    ASSERT_EQ(link.requests.size(), 3u);
    const BusRequest& status = link.requests[1];
    // The status request goes out in the name of 0x80, not of the tester 0x3F that the
    // fault-memory replies are addressed to.
    EXPECT_EQ(status.sender, 0x80);
    EXPECT_EQ(status.receiver, 0x18);
    EXPECT_EQ(status.data, hexBytes("01"));
    // The reply is recognised by its command byte 0x02 and not by its addressee, because a device
    // may send its status to another address, such as FF in the pseudo-terminal test.
    EXPECT_FALSE(status.replyTo.has_value());
    EXPECT_EQ(status.replyCommand, std::optional<quint8>(0x02));
    EXPECT_EQ(status.simulatedReply, SetNewTxAdr(kStatusReply, 0x18));
    EXPECT_TRUE(sink.text.contains(deviceBlock(0x18, T(1223), faultLine(0, {}))));
    EXPECT_FALSE(sink.text.contains(T(1217)));

    // No answer to it either: only listed as without contact, its fault memory is not asked.
    link.requests.clear();
    link.replies = {QByteArray(), QByteArray()};
    link.answerWithSimulatedReply = false;
    run(qmScanSingle, 0x18);
    // Identity and status, then nothing more: a device silent to both costs no fault-memory
    // request.
    EXPECT_EQ(link.requests.size(), 2u);
    EXPECT_TRUE(sink.text.endsWith(AddNoContactInfo({0x18}, {true})));

    // On the D-Bus no status request is sent.
    link.requests.clear();
    // The reply queue is empty by now and canned replies are off, so the one expected request, the
    // identity, goes unanswered.
    app::BusProtocol = app::ProtocolDBus;
    run(qmScanSingle, 0x18);
    EXPECT_EQ(link.requests.size(), 1u);
    EXPECT_TRUE(sink.text.endsWith(AddNoContactInfo({0x18}, {true})));
}

TEST_F(ScanRun, FaultCountsAndFailedCodeRequests) {
    struct Case {
        const char* name;
        QList<QByteArray> replies;
        QString fault;
        QString entry;  // empty: no entry
    };
    // A count of -1 means the fault memory gave no reply. In the busy case the count 2 was read,
    // but the code request got status A1 instead of A0, so -2 takes the place of the codes.
    const Case cases[] = {
        {"no faults", {hexBytes("D0 04 3F A0 00 4B")}, faultLine(0, {}), {}},
        {"busy codes", {hexBytes("D0 04 3F A0 02 49"), hexBytes("D0 03 3F A1 6D")}, faultLine(2, {QStringLiteral("-2")}),
         QStringLiteral("208,2,-2")},
        {"no fault memory reply", {QByteArray()}, faultLine(-1, {}), {}},
    };
    for (const Case& c : cases) {
        link.requests.clear();
        // The same valid identity comes first in each case, so the scan reaches the fault memory
        // and only that part differs.
        link.replies = QList<QByteArray>{hexBytes("D0 0F 3F A0 06 93 68 25 25 35 30 14 14 04 09 36 83")} + c.replies;
        link.answerWithSimulatedReply = false;
        run(qmScanSingle, 0xD0);
        EXPECT_TRUE(sink.text.contains(c.fault + QStringLiteral("\r\n\r\n"))) << c.name;
        const QStringList found = c.entry.isEmpty() ? QStringList{QString()} : QStringList{QString(), c.entry};
        EXPECT_TRUE(sink.text.contains(AddFaultCodeSummaryInfo(found))) << c.name;
    }
}

TEST_F(ScanRun, TesterAndBroadcastAreNeverAsked) {
    for (quint8 address : {quint8(0x3F), quint8(0xBF)}) {
        link.requests.clear();
        run(qmScanSingle, address);
        EXPECT_TRUE(link.requests.empty());
        // The report keeps its full frame with an empty device list: the skipped address is not
        // listed as without contact either.
        EXPECT_EQ(sink.text, header() + kDashLine + T(1210) + QStringLiteral("\r\n\r\n") + kDashLine +
                                 AddFaultCodeSummaryInfo({QString()}) + kDashLine + AddFaultCodeDetailledInfo({QString()}) +
                                 kDashLine);
    }
}

TEST_F(ScanRun, CannedRepliesFollowTheDevices) {
    run(qmScanAudioNav);
    QHash<quint8, QString> identityCanned, memoryCanned, codesCanned;
    // 0x47 is no device of the simulated car: it is not asked.
    EXPECT_FALSE(asked('\x00').contains(0x47));
    for (const BusRequest& r : link.requests) {
        if (r.data == hexBytes("00")) identityCanned[r.receiver] = r.simulatedReply;
        if (r.data == hexBytes("04 00")) memoryCanned[r.receiver] = r.simulatedReply;
        if (r.data == hexBytes("04 01")) codesCanned[r.receiver] = r.simulatedReply;
    }
    // Each device of the one simulated car with its own identity: 0xC8 is the telephone.
    EXPECT_EQ(identityCanned[0x50], simulatedIdentityReply(0x50));
    EXPECT_TRUE(identityCanned[0x50].startsWith(QStringLiteral("50 ")));
    EXPECT_EQ(identityCanned[0xC8], simulatedIdentityReply(0xC8));
    EXPECT_TRUE(identityCanned[0xC8].startsWith(QStringLiteral("C8 ")));
    // The fault-memory text goes after each device, back to the default.
    EXPECT_EQ(memoryCanned[0xF0], SetNewTxAdr(QStringLiteral("F0 04 3F A0 03 68"), 0xF0));
    // 0x50 is asked after 0xF0, which has its own text with three faults. Getting the default here
    // shows that the text of one device does not carry over to the next.
    EXPECT_EQ(memoryCanned[0x50], SetNewTxAdr(kDefaultFaultMemoryReply, 0x50));
    EXPECT_EQ(memoryCanned[0x68], SetNewTxAdr(QStringLiteral("68 04 3F A0 01 F2"), 0x68));
    EXPECT_EQ(codesCanned[0x68], SetNewTxAdr(QStringLiteral("68 06 3F A0 01 00 85 75"), 0x68));
}

TEST_F(ScanRun, AllModulesInSimulationIsOneCarEachDeviceOnceWithTheCannedFaults) {
    run(qmScanAll);
    // Only the car's devices are asked, each once; every other address is listed without contact.
    const QList<quint8> identities = asked('\x00');
    QList<quint8> noContact;
    for (int a = 0x00; a <= 0xFE; ++a) {
        if (skippedByScan(quint8(a))) continue;
        // Counting instead of testing for presence also catches a device asked twice.
        EXPECT_EQ(identities.count(quint8(a)), inSimulatedCar(quint8(a)) ? 1 : 0) << a;
        if (!inSimulatedCar(quint8(a))) noContact << quint8(a);
    }
    // These bounds keep the loop above meaningful: it would also pass if inSimulatedCar accepted
    // no address or every address.
    EXPECT_GT(identities.size(), 10);
    EXPECT_LT(identities.size(), 40);
    // Text before the heading of the section without contact. Names also occur below that heading,
    // so counting in the whole report would find silent addresses too.
    const QString answered = sink.text.section(T(1217), 0, 0);
    for (int a = 0x00; a <= 0xFE; ++a) {
        const QString name = getDeviceName(quint8(a), true, false).leftJustified(4) + QLatin1Char('\t') +
                             getDeviceName(quint8(a), false, false) + QStringLiteral("\r\n");
        EXPECT_EQ(answered.count(name), inSimulatedCar(quint8(a)) ? 1 : 0) << a;
    }
    EXPECT_TRUE(sink.text.contains(T(1217)));
    for (quint8 a : noContact)
        EXPECT_TRUE(sink.text.section(T(1217), 1).contains(getDeviceName(a, true, false) + QLatin1Char('\t'))) << a;
    // Only the radio (one code), the on-board monitor's partner 0xCA (one) and 0xF0 (three) report codes.
    const QStringList found{QString(), QStringLiteral("104,1,0x0085"), QStringLiteral("202,1,0x9122"),
                            QStringLiteral("240,3,0x011F,0x031F,0x1601")};
    // One request for the count and one for the codes, both starting with 04.
    EXPECT_EQ(asked('\x04').count(0x68), 2);
    // The entries come in ascending address order: 104 is 0x68, 202 is 0xCA and 240 is 0xF0.
    EXPECT_TRUE(sink.text.contains(AddFaultCodeSummaryInfo(found))) << qPrintable(sink.text.right(1500));
    EXPECT_TRUE(sink.text.contains(deviceBlock(0x18, T(1223), faultLine(0, {}))));
}

TEST_F(ScanRun, TheSimulatedCarHasOneVin) {
    run(qmScanVehicleId);
    // One line for each of the three devices of the I/K list, all with the same number.
    EXPECT_EQ(sink.text.count(QStringLiteral("    VIN: JN03850\r\n")), 3) << qPrintable(sink.text);
    run(qmScanServiceInfo);
    EXPECT_TRUE(sink.text.contains(QStringLiteral("Vehicle VIN:  JN03850\r\n"))) << qPrintable(sink.text);
}

TEST_F(ScanRun, CancelledBetweenDevices) {
    app::DebugMode = true;
    int identities = 0;
    // The cancel arrives while the third identity request is under way. That request may finish,
    // but no fourth device is asked.
    link.onRequest = [&](const BusRequest& r) {
        if (r.data == hexBytes("00") && ++identities == 3) progress.close();  // the user's Cancel
    };
    run(qmScanAll);
    EXPECT_EQ(asked('\x00').size(), 3);
    EXPECT_TRUE(sink.text.endsWith(QStringLiteral("\r\n\r\n") + T(1226) + QStringLiteral("\r\n")));
    EXPECT_FALSE(sink.text.contains(T(1235))) << "no sections";
    EXPECT_EQ(sink.buttonStates.last(), true);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ") + T(1226)));
    EXPECT_FALSE(log.lines.contains(QStringLiteral("! Scan completed")));
}

TEST_F(ScanRun, VehicleIdLinesAndItsCancelAlwaysLogged) {
    run(qmScanVehicleId);
    // This mode writes the short name without padding, unlike deviceBlock.
    const QString cluster = getDeviceName(0x80, true, false) + QLatin1Char('\t') + getDeviceName(0x80, false, false);
    EXPECT_TRUE(sink.text.contains(cluster + QStringLiteral("\r\n    VIN: ")));
    EXPECT_FALSE(sink.text.contains(T(1217)));

    link.answerWithSimulatedReply = false;
    // Cancels during the very first request, to 0x80. The line already begun is still completed
    // with the no-answer text before the cancel text follows.
    link.onRequest = [&](const BusRequest&) { progress.close(); };
    run(qmScanVehicleId);
    EXPECT_TRUE(sink.text.endsWith(cluster + QStringLiteral("\r\n    VIN: ") + T(1228) + QStringLiteral("\r\n\r\n\r\n") +
                                   T(1226) + QStringLiteral("\r\n")));
    // DebugMode is not switched on in this test, whereas the other cancel test sets it first.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ") + T(1226))) << "logged without debug mode";
}

TEST_F(ScanRun, ServiceInformationOrNoAnswer) {
    run(qmScanServiceInfo);
    EXPECT_TRUE(sink.text.startsWith(header() + QStringLiteral("Vehicle VIN:  ")));
    EXPECT_TRUE(sink.text.endsWith(QStringLiteral("Consult your handbook for further details.\r\n")));
    // The service information is a single query without a device list, so no progress value is
    // set.
    EXPECT_TRUE(progress.values.isEmpty());

    link.answerWithSimulatedReply = false;
    run(qmScanServiceInfo);
    EXPECT_EQ(sink.text, header() + T(1228) + QStringLiteral("\r\n"));
}

TEST_F(ScanRun, AnErrorEndsTheRunInItsReportAndTheErrorBox) {
    // A malformed fault-memory reply (three bytes) cannot be read.
    link.replies = {hexBytes("D0 0F 3F A0 06 93 68 25 25 35 30 14 14 04 09 36 83"), hexBytes("D0 03 3F")};
    run(qmScanSingle, 0xD0);
    ASSERT_GE(dialogs.messages.size(), 1);
    // The source names the failing step inside the scan, and TidyErrorSource brings it into the
    // form the report shows. The short reply ends before the status and count bytes, hence the
    // subscript error.
    const QString errorLine = QStringLiteral("\r\n\r\n") + T(50) + QStringLiteral(" - ") +
                              TidyErrorSource(QStringLiteral("runScan.getFaultMemory.") + kProductName) +
                              QStringLiteral(" - ") + standardDescription(err::SubscriptOutOfRange);
    EXPECT_TRUE(sink.text.contains(errorLine)) << qPrintable(sink.text.right(300));
    EXPECT_TRUE(sink.text.section(errorLine, 0, 0).contains(getDeviceName(0xD0, false, false)))
        << "what was written stays";
    EXPECT_TRUE(dialogs.messages[0].text.contains(standardDescription(err::SubscriptOutOfRange)));
    EXPECT_FALSE(sink.text.contains(T(1235)));
    EXPECT_EQ(progress.closes, 1);
    EXPECT_EQ(sink.buttonStates.last(), true);
    // The bus job has to be released on the error path too, otherwise the next scan would be
    // refused.
    EXPECT_FALSE(link.busJobRunning());
}

TEST_F(ScanRun, ASecondJobIsRefusedBeforeItTouchesTheReport) {
    // The job is held by this object until the test ends, so it is still running when the scan
    // tries to begin its own.
    const BusJob other = link.beginBusJob();
    sink.text = QStringLiteral("earlier report");
    try {
        run(qmScanSingle, 0xD0);
        FAIL() << "the run started beside another job";
    } catch (const QmError& e) {
        EXPECT_EQ(e.number(), err::errBusJobRunning);
    }
    EXPECT_EQ(sink.text, QStringLiteral("earlier report"));
    EXPECT_TRUE(link.requests.empty());
    // Not even the disabling of the buttons may happen, as the refused run would leave the other
    // job's window altered.
    EXPECT_TRUE(sink.buttonStates.isEmpty());
}

TEST_F(ScanRun, ATakenOverWindowGetsNothingMore) {
    link.onRequest = [&](const BusRequest& r) {
        // Withdraws the window in the middle of the 0x50 request, after 0xF0 has been completed.
        if (r.data == hexBytes("00") && r.receiver == 0x50) sink.wanted = false;  // a text view takes the window
    };
    run(qmScanAudioNav);
    const QString atTakeOver = sink.text;
    EXPECT_FALSE(atTakeOver.contains(getDeviceName(0x50, false, false)));
    // Unlike a cancel by the user, a takeover leaves no cancel text, since the report area now
    // belongs to another view.
    EXPECT_FALSE(atTakeOver.contains(T(1226)));
    EXPECT_EQ(asked('\x00'), (QList<quint8>{0xF0, 0x50}));  // 0x47 between them is no device of the car
    EXPECT_EQ(link.requests.back().receiver, 0x50) << "nothing asked after the request under way";
    // The buttons are enabled again and the progress window is closed even though the report gets
    // no more text.
    EXPECT_EQ(sink.buttonStates.last(), true);
    EXPECT_FALSE(progress.shown);
}

TEST_F(ScanRun, DebugModeTracesTheRun) {
    app::DebugMode = true;
    run(qmScanSingle, 0xD0);
    // The complete log of a run: a bare separator line, the start, one line per device and the
    // end.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("!"), QStringLiteral("! Single device scan started"),
                                      QStringLiteral("! Scanning device: ") + getDeviceName(0xD0, true, false),
                                      QStringLiteral("! Scan completed")}));
    log.lines.clear();
    run(qmScanAudioNav);
    EXPECT_EQ(log.lines.mid(0, 2), (QStringList{QStringLiteral("!"), QStringLiteral("! ") + T(1225)}));
    log.lines.clear();
    app::DebugMode = false;
    run(qmScanSingle, 0xD0);
    // Without debug mode a normal run logs nothing at all.
    EXPECT_TRUE(log.lines.isEmpty());
}
