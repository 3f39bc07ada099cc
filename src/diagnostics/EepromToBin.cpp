/*
 * Lets the user pick a device and an output path, then copies the device's memory block by block
 * to that path. The constructor fills the device list and derives a first file name; from then on
 * the text of Txt_OutputFile is where the path is kept, whether it comes from the device choice or
 * from the save dialog. Read takes device and path from the controls, and the dump loop requests a
 * block, strips its frame bytes and hands the data to the file writer, which commits only after
 * the loop.
 */
#include "diagnostics/EepromToBin.h"

#include "bus/BusRequester.h"
#include "diagnostics/DeviceDataRead.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/core/FileHelpers.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/Paths.h"
#include "frame/core/QmError.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowHost.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

// Returned by reference, so assigning to fileClock() swaps the clock for later file names; reading
// the time takes two calls, fileClock()().
std::function<QDateTime()>& EepromToBin::fileClock() {
    static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

EepromToBin::EepromToBin(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint),
      link_(link) {
    setModal(false);
    setWindowTitle(QStringLiteral("Read EEPROM Device"));
    Frame1 = makeNamed<QGroupBox>(this, "Frame1");
    Frame1->setTitle(QStringLiteral("Device to Read"));
    placeInTwips(Frame1, 120, 60, 6000, 2400);
    placeInTwips(namedLabel(Frame1, "Label1", "Device:"), 120, 360, 1100, 300);
    Cbo_Device = makeNamed<QComboBox>(Frame1, "Cbo_Device");
    placeInTwips(Cbo_Device, 1300, 320, 2400, 315);
    placeInTwips(namedLabel(Frame1, "Label2", "Output File:"), 120, 800, 1100, 300);
    Txt_OutputFile = makeNamed<QLineEdit>(Frame1, "Txt_OutputFile");
    Txt_OutputFile->setReadOnly(true);
    Txt_OutputFile->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    // The double-click that opens the save dialog reaches eventFilter through this.
    Txt_OutputFile->installEventFilter(this);
    placeInTwips(Txt_OutputFile, 1300, 760, 3400, 315);
    // A path is often longer than the box: the whole of it is the box's tool-tip.
    connect(Txt_OutputFile, &QLineEdit::textChanged, Txt_OutputFile,
            [box = Txt_OutputFile](const QString& path) { box->setToolTip(PlainToolTip(path)); });
    Cmd_OutputFile = namedButton(Frame1, "Cmd_OutputFile", "Modify...");
    placeInTwips(Cmd_OutputFile, 4800, 740, 1080, 360);
    placeInTwips(namedLabel(Frame1, "Label3", "Status:"), 120, 1240, 1100, 300);
    Label4 = namedLabel(Frame1, "Label4", "");
    placeInTwips(Label4, 1300, 1240, 4600, 600);
    Label4->setWordWrap(true);
    QLabel* note = namedLabel(Frame1, "Label5", "Reads 32 bytes per command. Loops from 00 to FF at the moment.");
    note->setWordWrap(true);
    placeInTwips(note, 120, 1860, 5760, 480);
    Cmd_Read = namedButton(this, "Cmd_Read", "Read");
    placeInTwips(Cmd_Read, 3480, 2580, 1200, 420);
    Cmd_Close = namedButton(this, "Cmd_Close", "Close");
    placeInTwips(Cmd_Close, 4920, 2580, 1200, 420);
    // The children plus a margin of 120 twips: the frame ends at 120 + 6000 = 6120 and the buttons
    // at 2580 + 420 = 3000.
    setFixedSize(twipsToPixels(6240, 3120));

    connect(Cbo_Device, &QComboBox::activated, this, [this] { Cbo_Device_Click(); });
    connect(Cmd_OutputFile, &QPushButton::clicked, this, [this] { Cmd_OutputFile_Click(); });
    connect(Cmd_Read, &QPushButton::clicked, this, [this] { Cmd_Read_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, [this] { Cmd_Close_Click(); });

    ApplyAppFont(this);
    Cbo_Device->addItems(dump::deviceEntries());
    Cbo_Device->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the first file name has to be made by a direct
    // call.
    Cbo_Device_Click();
}

// Runs also when the user picks the entry already shown, and replaces a path set through the save
// dialog. The time in the name is that of the choice, not of the later read.
void EepromToBin::Cbo_Device_Click() {
    Txt_OutputFile->setText(dump::defaultFileName(dataDir(), Cbo_Device->currentText(), fileClock()()));
}

void EepromToBin::Cmd_OutputFile_Click() {
    runHandler(this, u"Cmd_OutputFile_Click", windowTitle(), [this] {
        const QString chosen = windowHost().SaveFileDialog(Txt_OutputFile->text(),
                                                           QStringLiteral("All Files|*.*|Binary Files|*.bin"), 2,
                                                           RemoveMenuControlChars(Cmd_OutputFile->text()));
        // An empty result keeps the earlier path.
        if (!chosen.isEmpty()) Txt_OutputFile->setText(chosen);
    });
}

bool EepromToBin::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Txt_OutputFile && e->type() == QEvent::MouseButtonDblClick) {
        Cmd_OutputFile_Click();
        // Ends the event here, so the line edit does not also select a word.
        return true;
    }
    return OneInstanceWindow::eventFilter(watched, e);
}

QList<QWidget*> EepromToBin::jobControls() { return {Cmd_Read}; }

void EepromToBin::Cmd_Read_Click() {
    // The helper takes the bus before the body runs: a dump refused because another job runs leaves an existing
    // file as it was.
    runJob(&EepromToBin::Cmd_Read_Click, u"Cmd_Read_Click", windowTitle(), [this](WindowJob& job) {
        // Both are read once, here; a change in the window during the dump does not redirect it.
        dump(job, Txt_OutputFile->text(), dump::entryAddress(Cbo_Device->currentText()));
    });
}

void EepromToBin::dump(WindowJob& job, const QString& path, quint8 device) {
    // An existing file is replaced without a question, and only by a dump that has ended.
    WholeFileWriter file(path);
    dump::DumpOutcome outcome;
    try {
        bool stopped = false;
        for (int offset = 0; offset < dump::kMemorySize; offset += dump::kBlockSize) {
            // Looked at before each request, never in the middle of one. The flag tells this exit
            // from the one for a missing reply, which still commits.
            if ((stopped = job.stopRequested())) break;
            Label4->setText(dump::readingLine(offset));
            const QByteArray reply = link_.request(dump::memoryRead(device, offset, dump::simulatedBlockReply()));
            // A block without reply would move every later byte: the file keeps the correct prefix and stops here.
            if (reply.isEmpty()) {
                outcome.unansweredAt = offset;
                break;
            }
            // Four bytes precede the data and the checksum follows it: a reply of 37 bytes gives
            // mid(4, 32). One of five bytes or fewer holds no data and counts as an empty block.
            const QByteArray data = reply.size() > 5 ? reply.mid(4, reply.size() - 5) : QByteArray();
            file.write(data);
            // The block was written at its own length: 30 bytes for offset 64 put the next block
            // at file position 94 instead of 96, which is why the offset is noted with the size.
            outcome.add(offset, int(data.size()));
        }
        // The user closed the window: a part of the memory does not take the place of the file, and the window
        // that goes shows nothing more.
        if (stopped) return;
        // Also reached after an unanswered block: no reply at offset 96 commits the 96 bytes of
        // three full blocks.
        file.commit();
    } catch (const QmError& e) {
        throw file.failed(e);
    }
    Label4->setText(dump::dumpLine(outcome, defaultExtension()));
}

}  // namespace qm
