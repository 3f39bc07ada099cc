/*
 * Reads the identity and the coding blocks of one device or of a whole address range over the bus
 * and writes them into text files. SaveRawCodingData drives the job: it gets the identity of an
 * address, passes a device that answers to readCodingBlocks, builds a name with codingDataFileName
 * and hands the result to WriteCodingDataFile. Canned replies travel along with the requests, so
 * simulation takes the same path. The bus is held during the whole loop, while truncated reads are
 * gathered and shown after the progress window has closed.
 */
#include "diagnostics/SaveCodingData.h"

#include "bus/DeviceAddresses.h"
#include "bus/DeviceNames.h"
#include "bus/DiagCommands.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "bus/NumberFormat.h"
#include "bus/Reply.h"
#include "bus/SupplierFault.h"
#include "diagnostics/ScanRun.h"
#include "diagnostics/ScanTexts.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/widgets/WindowHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

namespace qm {

namespace {

constexpr int kLastBlock = 255;
constexpr int kBusyAttempts = 5;
// A gap of up to nine empty blocks is read across and the tenth ends the reading, so a device with
// data in block 0 and empty answers after it is asked up to block 10.
constexpr int kEmptyBlocksInARow = 10;
constexpr int kFileNamePartMax = 32;


QString withDevice(int textId, quint8 address) {
    return LoadResString(textId).replace(QStringLiteral("%%device"), deviceShortName(address));
}

// A part of a file name taken from a device: letters, digits, "_" and "-" only, and bounded.
QString safeNamePart(const QString& part) {
    QString safe;
    for (const QChar c : part.left(kFileNamePartMax)) {
        // Plain ASCII ranges instead of QChar's letter test, which would also pass umlauts and
        // other scripts. Dots and path separators fail too: "12/3.4" becomes "12_3_4", so a part
        // cannot add a folder to the name.
        const bool plain = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                           c == QLatin1Char('-');
        safe += plain ? c : QLatin1Char('_');
    }
    return safe;
}

// A device's readings that may be incomplete, for the warning at the end.
struct Truncation {
    quint8 address;
    int block;
    bool noReply;
};

QString truncationText(const Truncation& t) {
    return LoadResString(t.noReply ? 3043 : 3044)
        .replace(QStringLiteral("%%device"), deviceShortName(t.address))
        .replace(QStringLiteral("%%block"), QString::number(t.block));
}

// These addresses are passed over without a request. 0xFF can come only from a single choice,
// because all mode ends at 254.
bool isSkipped(quint8 address) { return address == 0x3F || address == 0xBF || address == 0xFF; }

}  // namespace

// Frames are hex text: sender, length, receiver, status, data, checksum. The length counts the
// bytes after itself and the last byte is the XOR of those before it: in 68 03 3F A0 F4, 03 covers
// 3F A0 F4, and 68^03^3F^A0 gives F4. A frame changed here needs both put right. A lone blank
// holds no frame, and the callers test for it before they readdress a reply.
QString GetSimulatedCodingReply(int kind, quint8 address, int block) {
    if (kind == 0) {
        switch (address) {
        case dev::kGt:
            return QStringLiteral("3B 22 3F A0 36 39 32 30 37 35 38 31 31 30 34 30 34 30 39 35 31 30 31 30 31 30 33 "
                                  "37 30 38 2E 32 31 36 33 A8");
        case dev::kRadio: return QStringLiteral("68 0F 3F A0 86 90 71 30 10 00 16 10 20 00 20 00 B9");
        case dev::kTelephone: return QStringLiteral("C8 0F 3F A0 86 96 41 13 42 05 21 12 44 04 23 26 2B");
        case dev::kBoardMonitor:
            return QStringLiteral("F0 13 3F A0 DB 31 86 AB 44 00 11 09 02 02 17 42 00 00 00 00 B2");
        default: return QStringLiteral(" ");
        }
    }
    switch (address) {
    case dev::kGt:
        return block == 0 ? QStringLiteral("3B 11 3F A0 00 00 FA FA 00 00 00 00 00 00 00 00 02 01 B6")
                          : QStringLiteral("3B 03 3F A0 A7");
    case dev::kRadio: return QStringLiteral("68 03 3F A0 F4");
    case dev::kTelephone:
        if (block == 0)
            return QStringLiteral("C8 21 3F A0 00 08 21 05 C1 07 8F 09 BF 01 02 06 28 0A 00 00 00 60 3C 00 4C 57 38 "
                                  "33 38 39 32 04 01 02 FA");
        if (block >= 1 && block <= 4) {
            // Blocks 1 to 4 differ only in their number and checksum, so they are built. Length
            // 0x18 is 24: receiver, status, block number, 20 zero bytes and the checksum, which
            // comes last because it is calculated over the bytes before it; for block 1 it is 4E.
            QByteArray frame = HexToBytes(QStringLiteral("C8 18 3F A0"));
            frame.append(char(block));
            frame.append(QByteArray(20, '\0'));
            frame.append(char(calcXorChecksum(frame)));
            return BytesToHex(frame);
        }
        if (block == 5)
            return QStringLiteral("C8 18 3F A0 05 31 38 30 30 32 32 37 33 36 33 38 00 00 00 00 00 00 00 00 00 7A");
        return QStringLiteral("C8 05 3F B2 01 03 42");
    case dev::kBoardMonitor: return QStringLiteral("F0 03 3F FF 33");
    default: return QStringLiteral(" ");
    }
}

// Returns what was stored so far however the loop ends. The caller tells a cut read from a
// finished one by the flags, since ending on another status, on ten empty blocks or after the last
// block sets none of them.
CodingBlockRead readCodingBlocks(BusRequester& link, JobProgress& progress, quint8 address) {
    CodingBlockRead read;
    int attempts = 0;
    int empties = 0;
    // No step in the loop head: only an acknowledged block moves the number on, so a busy reply
    // leads to the same block being asked again.
    for (int block = 0; block <= kLastBlock;) {
        ++attempts;
        debugTrace(QStringLiteral("! Reading coding data, block ") + QString::number(block) +
                   QStringLiteral(", attempt ") + QString::number(attempts));
        BusRequest request;
        request.receiver = address;
        request.data = diag::command(diag::kReadCoding, block, 0x00, 0x00);
        request.replyTo = dev::kTester;
        const QString canned = GetSimulatedCodingReply(1, address, block);
        // A canned frame gets the asked address as its sender; a blank is passed on as it is.
        request.simulatedReply = canned.trimmed().isEmpty() ? canned : SetNewTxAdr(canned, address);
        // Set before the request, so that it names the failed block in the truncation warning when
        // no reply comes.
        read.lastBlock = block;
        const BusMessage reply = toMessageRecord(link.request(request));
        read.lastStatus = reply.Cmd;
        if (reply.Cmd == diag::kAcknowledged) {
            if (!reply.Data.isEmpty()) {
                // The list grows only when data arrives. With data in blocks 0 and 3 it ends up
                // with four entries, 1 and 2 being empty, so index and block number stay equal;
                // empty blocks after the last one with data take no entry.
                if (read.blocks.size() <= block) read.blocks.resize(block + 1);
                read.blocks[block] = reply.Data;
                empties = 0;
            } else {
                ++empties;
            }
            attempts = 0;
            ++block;
        } else if (reply.Cmd == diag::kBusy) {
            link.Wait(50);
            if (attempts >= kBusyAttempts) {
                read.busyTooLong = true;
                break;
            }
        } else {
            // A zero status stands for no reply at all. Any other status ends the reading too but
            // sets no flag, so the caller takes it as the regular end of the data.
            read.noReply = reply.Cmd == 0;
            break;
        }
        if (empties >= kEmptyBlocksInARow) break;
        if (progress.cancelled()) {
            read.cancelled = true;
            break;
        }
    }
    return read;
}

QString codingDataFileName(const DeviceIdentity& identity, const QDateTime& at) {
    // Padded with "_" or cut to five characters, so the part number starts at the same place in
    // each name: "GT" gives "GT___".
    const QString name = safeNamePart(deviceShortName(identity.Address).trimmed()).leftJustified(5, QLatin1Char('_'), true);
    return app::AppTitle + QStringLiteral("_CodingData_") + name + safeNamePart(identity.PartNumber) +
           QStringLiteral("_CI") + safeNamePart(identity.CI) + QLatin1Char('_') +
           formatDateTime(at, u"yyyyMMdd_hhmmss") + QStringLiteral(".txt");
}

QString pathInFolder(const QString& folder, const QString& name) {
    const QDir dir(folder);
    const QString path = QDir::cleanPath(dir.filePath(name));
    const QString root = QDir::cleanPath(dir.absolutePath());
    // The parent folder must be exactly the root, so besides "../x.txt" this also refuses
    // "sub/x.txt" and an absolute name elsewhere. Both sides are made absolute, otherwise a folder
    // given as a relative path would not match.
    if (QFileInfo(path).absolutePath() != root) return {};
    return path;
}

void WriteCodingDataFile(const QString& path, const QString& vehicleVin, const DeviceIdentity& identity,
                         const CodingBlocks& blocks) {
    chain(u"WriteCodingDataFile", [&] {
        // An existing file is extended; it takes the new lines whole or not at all, so a failed save never leaves
        // a file short of lines or cuts what it held.
        WholeFileWriter file(path, WholeFileWriter::Mode::Extend);
        QByteArray bytes;
        // Device and status-bar texts are single lines in the file.
        const auto line = [&](const QString& text) { bytes += toCp1252(singleLineText(text) + kCrLf); };
        QString idLine = identity.ShortName.trimmed() + QStringLiteral(" Adr:") + ByteHex(identity.Address) +
                         QStringLiteral(" PN:") + identity.PartNumber + QStringLiteral(" HW:") + identity.HW +
                         QStringLiteral(" SW:") + identity.SW + QStringLiteral(" CI:") + identity.CI.trimmed() +
                         QStringLiteral(" DI:") + identity.DI + QStringLiteral(" BI:") + identity.BI;
        if (!identity.CN.isEmpty()) idLine += QStringLiteral(" CN:") + identity.CN;
        if (!identity.MI.isEmpty()) idLine += QStringLiteral(" MI:") + identity.MI;
        idLine += QStringLiteral(" MadeOn:") + identity.Week + QLatin1Char('/') + identity.Year +
                  QStringLiteral(" MadeBy:") + getSupplierName(identity.Supplier);
        const QStringList head = {
            QStringLiteral("! ") + app::AppTitle + QStringLiteral(" v") + app::AppVersionText +
                QStringLiteral(" - Coding Data File"),
            QStringLiteral("! File written ") + generalDateTime(scanNow()),
            QStringLiteral("CodingDataFileFormatVersion : 1.0"),
            QStringLiteral("VehicleVIN : ") + vehicleVin,
            QStringLiteral("!"),
            QStringLiteral("! Device: ") + identity.ShortName.trimmed() + QStringLiteral(" - ") +
                identity.LongName.trimmed(),
            QStringLiteral("!"),
            QStringLiteral("! Coding Data Follows:"),
            idLine,
            QStringLiteral("ID : ") + BytesToHex(identity.RawData),
        };
        for (const QString& l : head) line(l);
        if (blocks.isEmpty()) {
            line(QStringLiteral("! No coding data was read from device"));
        } else {
            // The number is the position in the list, so an empty block between others keeps its
            // own line and the numbering stays unbroken.
            for (int i = 0; i < blocks.size(); ++i)
                line(ByteHex(quint8(i)) + QStringLiteral(" : ") + BytesToHex(blocks[i]));
        }
        // A blank line closes the record and keeps the next one apart when the same file is
        // extended again.
        line(QString());
        file.write(bytes);
        file.commit();
    });
}

void SaveRawCodingData(BusRequester& link, JobProgress& progress, const QString& menuCaption) {
    QWidget* owner = mainWindow();
    const QString caption = RemoveMenuControlChars(menuCaption);
    // Declared outside the try block so that the handler can name the device and its latest
    // status, and can still show the truncations gathered before the error.
    quint8 address = 0;
    quint8 lastStatus = 0;
    QList<Truncation> truncations;
    bool allMode = false;
    const auto warnTruncations = [&] {
        if (truncations.isEmpty()) return;
        QStringList lines;
        for (const Truncation& t : truncations) lines.append(truncationText(t));
        if (allMode) lines.prepend(LoadResString(3045));
        MsgBoxApi(owner, lines.join(kCrLf), box::OkOnly | box::Exclamation, caption);
        truncations.clear();
    };
    try {
        const QString device = windowHost().getDevice(devselect::AllDevices);
        if (device.isEmpty()) return;
        int first = 0;
        int last = 254;
        allMode = device == QLatin1String("All");
        if (!allMode) {
            bool ok = false;
            const int value = device.toInt(&ok);
            if (!ok || value < 0 || value > 255) raiseError(err::Overflow);
            first = last = value;
            if (value == dev::kNavComputer) {
                const QString question = deviceShortName(dev::kNavComputer) +
                                         QStringLiteral(" does not show any coding data. The codng data for NAVE is "
                                                        "stored in GT.") +
                                         kCrLf + kCrLf + QStringLiteral("Change to GT and read coding data from GT?");
                const BoxResult answer =
                    MsgBoxApi(owner, question, box::YesNoCancel, QStringLiteral("Save Coding Data"));
                // Yes reads GT under its own address and file name, No stays with the chosen
                // device, Cancel ends the job before the progress window opens.
                if (answer == ResultCancel) return;
                if (answer == ResultYes) first = last = dev::kGt;
            }
        }
        progress.start(caption, QString());
        // The first line names the device and what is done with it; the gauge the devices passed.
        QString line;
        progress.advance(0, line);
        const auto showStep = [&](int textId) {
            line = withDevice(textId, address);
            progress.advance(JobProgress::kGaugeAsIs, line);
        };
        // Lives until the try block is left, so the save dialog of a single read and the pauses
        // between devices also run while the bus is held.
        const BusJob hold = link.beginBusJob();
        // An int, because a byte counter could never pass a last value of 255 and the loop would
        // not end.
        for (int a = first; a <= last; ++a) {
            address = quint8(a);
            showStep(3040);
            if (!isSkipped(address)) {
                const QString canned = GetSimulatedCodingReply(0, address, 0);
                const DeviceIdentity identity = getIdentity(
                    link, address, canned.trimmed().isEmpty() ? canned : SetNewTxAdr(canned, address));
                // A device answered when its identity reply carried data, even one whose identity has no part
                // number in a form the decoder knows (the control panel's): its blocks are worth saving too.
                const bool answered = !identity.PartNumber.isEmpty() || !identity.RawData.isEmpty();
                if (!answered) {
                    // Silence is an error only for a chosen device; in all mode the loop goes on
                    // to the next address.
                    if (!allMode) raiseError(err::errNoResponse);
                } else {
                    showStep(3041);
                    const CodingBlockRead read = readCodingBlocks(link, progress, address);
                    lastStatus = read.lastStatus;
                    if (read.cancelled) {
                        link.Wait(100);
                        progress.close();
                        return;
                    }
                    if (read.noReply || read.busyTooLong) {
                        const Truncation t{address, read.lastBlock, read.noReply};
                        truncations.append(t);
                        WriteLogFile(QStringLiteral("! WARNING: ") + singleLineText(truncationText(t)));
                    }
                    const QString name = codingDataFileName(identity, scanNow());
                    QString path;
                    if (allMode) {
                        path = pathInFolder(dataDir(), name);
                        if (path.isEmpty()) raiseError(err::InvalidCall, QString(), QStringLiteral("SaveRawCodingData"));
                    } else {
                        // The file is added to, never replaced: the dialog asks no "replace?" question.
                        // Proposed in the data folder, where Save All puts its files.
                        path = windowHost().SaveFileDialog(dataPath(name), QStringLiteral("Text Files|*.txt"), 2,
                                                           QStringLiteral("Save coding data file"), false);
                        if (path.isEmpty()) {
                            progress.close();
                            return;
                        }
                    }
                    showStep(3042);
                    WriteCodingDataFile(path, windowHost().statusPanel4Text(), identity, read.blocks);
                }
            }
            // A stop seen here leaves the loop by the normal end, so the gathered warnings are
            // still shown; a stop during a device's blocks returns at once and drops that device's
            // data.
            if (a != last) {
                link.Wait(100);
                if (progress.cancelled()) break;
            }
            // A single device jumps to 100, which also avoids dividing by zero for address 0. In
            // all mode address 127 gives 127 * 100 / 254 = 50.
            progress.advance(last == first ? 100 : int(qint64(a) * 100 / last), line);
        }
        link.Wait(100);
        progress.close();
        warnTruncations();  // after the progress window: the job's last word
    } catch (const QmError& e) {
        const HandlingError handling(e);
        const QString name = deviceShortName(address);
        QString text = e.number() == err::errNoResponse
                           ? name + QStringLiteral(": ") + noResponseText()
                           : e.description();
        // The suffix has the form [name 0xNN status]; the status is left out while no block reply
        // has come.
        text += QStringLiteral("\t[") + name + QStringLiteral(" 0x") + ByteHex(address);
        if (lastStatus != 0) text += QLatin1Char(' ') + getDiagCommandName(lastStatus);
        text += QLatin1Char(']');
        // The job has ended: its progress window goes before the box that says why.
        progress.close();
        reportError(owner, u"SaveRawCodingData", caption, QmError(e.number(), text, e.source(), e.helpRef()));
        warnTruncations();
    }
}

}  // namespace qm
