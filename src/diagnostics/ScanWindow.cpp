/*
 * Keeps one window in use for two jobs: running scans with their report, and viewing plain texts.
 * A scan start stores mode and device in Tag and goes through the Re-Scan handler, which reads Tag
 * back and hands the window to runScan as its sink; the run then writes through the sink methods
 * and asks wantsRun whether to go on. A text view may take the window in the middle of a run: it
 * sets takenOver_, which turns wantsRun false. The run pointers are set only while a run is under
 * way, so the closing handlers test them first.
 */
#include "diagnostics/ScanWindow.h"

#include "bus/NumberFormat.h"
#include "diagnostics/ScanSimulation.h"
#include "diagnostics/ScanTexts.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/Paths.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowHost.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>

namespace qm {

namespace {
// Sizes are in twips, 1440 to the inch, and are converted when used. At 15 twips a pixel (96 dpi)
// the window starts at 585 by 497 pixels.
constexpr int kWidthTwips = 8775;
constexpr int kHeightTwips = 7455;
constexpr int kMarginTwips = 120;
constexpr int kButtonGapTwips = 240;
constexpr int kButtonWidthTwips = 1335;
constexpr int kButtonHeightTwips = 495;
constexpr int kTextLeftTwips = 120;
constexpr int kTextTopTwips = 240;
constexpr int kMinHeightTwips = 4000;

// A line of a written file holds one line: control characters other than the TAB of the report's columns become
// blanks, so no text from a device or a file starts a line of its own.
QString fileLine(const QString& line) {
    // Splitting at the TABs first keeps them out of the cleaning; the cells are cleaned one by one
    // and joined again, so the columns survive.
    QStringList cells = line.split(QLatin1Char('\t'));
    for (QString& cell : cells) cell = singleLineText(cell);
    return cells.join(QLatin1Char('\t'));
}

QIcon mainIcon() {
    const QWidget* main = mainWindow();
    return main ? main->windowIcon() : QIcon();
}
}  // namespace

ScanWindow::ScanWindow(QWidget* owner, BusRequester& link) : OneInstanceWindow(owner, Qt::Window), link_(link) {
    setWindowTitle(QStringLiteral("Scan"));
    // Qt's parent links own these widgets: the window deletes them. Text1 is a child of Frame1, so
    // its position is relative to the frame and not to the window.
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Text1 = new QPlainTextEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QSize buttonSize = twipsToPixels(kButtonWidthTwips, kButtonHeightTwips);
    const auto button = [&](const char* name, void (ScanWindow::*click)()) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->resize(buttonSize);
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    Cmd_Save = button("Cmd_Save", &ScanWindow::Cmd_Save_Click);
    Cmd_ReScan = button("Cmd_ReScan", &ScanWindow::Cmd_ReScan_Click);
    Cmd_Close = button("Cmd_Close", &ScanWindow::Cmd_Close_Click);
    resize(twipsToPixels(kWidthTwips, kHeightTwips));
    ApplyAppFont(this);
    Text1->clear();
}

void ScanWindow::loadLngResource(const QString& languageCode) {
    // The "%%" in the frame title and the tooltips is filled with the window title as it stands at
    // this call.
    const QString caption = windowTitle();
    Frame1->setTitle(LoadResString(languageCode, 1200).replace(QStringLiteral("%%"), caption));
    Cmd_Close->setText(LoadResString(languageCode, 807));
    Cmd_Close->setToolTip(QString());
    Cmd_Save->setText(LoadResString(languageCode, 1201));
    Cmd_Save->setToolTip(LoadResString(languageCode, 1201, 2).replace(QStringLiteral("%%"), caption));
    Cmd_ReScan->setText(LoadResString(languageCode, 1202));
    Cmd_ReScan->setToolTip(LoadResString(languageCode, 1202, 2).replace(QStringLiteral("%%"), caption));
    PadToolTips(this);
    layOut();
}

QSize ScanWindow::minimumScanSize() const {
    // Three buttons need four gaps: one between each pair and one at either side. At 15 twips a
    // pixel that is 3 * 89 + 4 * 16 = 331 pixels.
    const int gap = twipsToPixelsX(kButtonGapTwips);
    // Re-Scan counts even while it is hidden.
    return {Cmd_ReScan->width() + Cmd_Close->width() + Cmd_Save->width() + 4 * gap, twipsToPixelsY(kMinHeightTwips)};
}

void ScanWindow::Form_Resize() {
    // A minimized window keeps the layout it had.
    if (!isMinimized()) layOut();
}

void ScanWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void ScanWindow::layOut() {
    setMinimumSize(minimumScanSize());
    const int mx = twipsToPixelsX(kMarginTwips);
    const int my = twipsToPixelsY(kMarginTwips);
    const int gap = twipsToPixelsX(kButtonGapTwips);
    // Three margins are taken off: above the frame, between frame and buttons, and below the
    // buttons. The floor of 0 keeps a very small window from giving a negative height.
    const int frameHeight = qMax(0, height() - my - Cmd_Close->height() - my - my);
    Frame1->setGeometry(mx, my, qMax(0, width() - 2 * mx), frameHeight);
    Text1->setGeometry(twipsToPixelsX(kTextLeftTwips), twipsToPixelsY(kTextTopTwips),
                       qMax(0, Frame1->width() - twipsToPixelsX(250)), qMax(0, frameHeight - twipsToPixelsY(400)));
    // The buttons are placed from the right edge leftwards, each from the position of the one
    // before, so Close has to be moved first.
    Cmd_Close->move(width() - mx - Cmd_Close->width(), height() - my - Cmd_Close->height());
    Cmd_ReScan->move(Cmd_Close->x() - gap - Cmd_ReScan->width(), Cmd_Close->y());
    // isHidden() is true only for a button hidden on purpose. isVisible() would also be false
    // before the window is first shown and would put Save on top of Re-Scan's place.
    const QPushButton* rightOfSave = Cmd_ReScan->isHidden() ? Cmd_Close : Cmd_ReScan;
    Cmd_Save->move(rightOfSave->x() - gap - Cmd_Save->width(), Cmd_Close->y());
}

qint16 ScanWindow::tagMode() const {
    // Takes the number before the first comma: "0,208" gives 0 and "5" gives 5. The added blank
    // gives an empty Tag some text to read.
    return clampedWhole<qint16>(ValLeadingNumber((Tag + QLatin1Char(' ')).section(QLatin1Char(','), 0, 0)));
}

void ScanWindow::Form_Activate() {
    // Brings the buttons in line with a Tag that names the viewer. Once Re-Scan is hidden, further
    // activations do nothing.
    if (tagMode() == qmScanTextViewer && !Cmd_ReScan->isHidden()) {
        Cmd_ReScan->hide();
        layOut();
    }
}

void ScanWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Qt sends this event both when the window becomes active and when it stops being so; only the
    // first counts here.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void ScanWindow::Cmd_ReScan_Click() {
    // The run takes the bus itself, before it touches the window's text.
    runJob(
        &ScanWindow::Cmd_ReScan_Click, u"Cmd_ReScan_Click", RemoveMenuControlChars(Cmd_ReScan->text()),
        [this](WindowJob& job) {
            const qint16 mode = tagMode();
            // The device is the second field of the Tag: "0,208" gives 208, which is 0xD0. Without
            // that field the address is 0.
            const quint8 device = quint8(clampedWhole<int>(ValLeadingNumber(Tag.section(QLatin1Char(','), 1, 1))) & 0xFF);
            // Tells a status readout that still writes into the window that it no longer owns it.
            ++viewGeneration_;
            takenOver_ = false;
            const std::unique_ptr<JobProgress> progress = newJobProgress(boxOwner(), windowIcon());
            // From here closing the window can reach the run, through its progress window and
            // through wantsRun.
            run_ = &job;
            runProgress_ = progress.get();
            // Runs on a normal end and on an exception alike. It is declared after `progress` and
            // so is destroyed before it, which means runProgress_ is cleared while its object
            // still exists.
            const auto ended = qScopeGuard([this] {
                run_ = nullptr;
                runProgress_ = nullptr;
                takenOver_ = false;
            });
            runScan(link_, *progress, *this, mode, device);
        },
        JobBus::Own);
}

void ScanWindow::Cmd_Save_Click() {
    handle(u"Cmd_Save_Click", [&] {
        // Proposed in the data folder, beside the logs, not wherever the program was started from.
        const QString seed = dataPath(app::AppTitle + QStringLiteral("_Scan_") +
                                      formatDateTime(scanNow(), u"yyyyMMdd_hhmmss") + QStringLiteral(".txt"));
        const QString title = LoadResString(1229).replace(QStringLiteral("%%"), Frame1->title());
        QString path;
        try {
            // The window asks itself before using an existing file.
            path = windowHost().SaveFileDialog(seed, LoadResString(1230), 2, title, false);
        } catch (const QmError&) {
            return;  // a dialog that fails ends Save as Cancel does
        }
        if (path.isEmpty()) return;
        saveTextFile(path, Text1->toPlainText());
    });
}

void ScanWindow::Cmd_Close_Click() { close(); }

void ScanWindow::saveTextFile(const QString& filename, const QString& text) {
    chain(u"saveTextFile", [&] {
        auto mode = WholeFileWriter::Mode::Replace;
        if (QFileInfo::exists(filename)) {
            const QString prompt = LoadResString(1206) + kCrLf + kCrLf + RemoveMenuControlChars(LoadResString(1207)) +
                                   kCrLf + kCrLf + RemoveMenuControlChars(LoadResString(1208));
            const BoxResult answer =
                MsgBoxApi(this, prompt, box::YesNoCancel | box::Exclamation, LoadResString(1205) + kCrLf);
            // Returns before the file is opened, so Cancel leaves it untouched.
            if (answer == ResultCancel) return;
            // An answer other than Yes and Cancel adds to the file, the choice that keeps what it
            // holds.
            if (answer != ResultYes) mode = WholeFileWriter::Mode::Extend;
        }
        const std::unique_ptr<WholeFileWriter> file = OpenTextFile(filename, mode);
        // The CR LF pair stands first in the pattern so that it counts as one break. Taken as a
        // lone CR and a lone LF, it would put an empty line after each line.
        QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        for (QString& l : lines) l = fileLine(l);
        // Whatever breaks the text had, the file gets CR LF, also after the last line: "a\nb"
        // becomes two ended lines.
        file->write(toCp1252(lines.join(kCrLf) + kCrLf));
        // Comes last on purpose: an exception while the header or the text is written skips it.
        file->commit();
    });
}

std::unique_ptr<WholeFileWriter> ScanWindow::OpenTextFile(const QString& filename, WholeFileWriter::Mode mode) {
    auto file = std::make_unique<WholeFileWriter>(filename, mode);
    // The header is written in both modes, so a file that is added to holds one header before each
    // report. The caller owns the returned writer and has to commit it after writing the text.
    const QString header = fileLine(app::AppTitle + QStringLiteral(" v") + app::AppVersionText +
                                    QStringLiteral(" - Scan Results")) +
                           kCrLf + QStringLiteral("File written ") + generalDateTime(scanNow()) + kCrLf + kCrLf;
    file->write(toCp1252(header));
    return file;
}

void ScanWindow::showText(const QString& title, const QString& frameCaption, const QString& text, bool saveShown) {
    if (run_) takenOver_ = true;  // the run asks nothing after its request under way and writes nothing more here
    // Counted even without a run, so that an earlier writer notices the new view.
    ++viewGeneration_;
    const QString caption = captionFromMenu(title);
    setWindowTitle(caption);
    Frame1->setTitle(frameCaption.isEmpty() ? caption : frameCaption);
    Cmd_ReScan->hide();
    if (saveShown) Cmd_Save->show();
    else Cmd_Save->hide();
    // Set before show(), because activating the window runs Form_Activate, which reads the mode
    // from here. It also drops the device of an earlier scan.
    Tag = QString::number(qmScanTextViewer);
    setWindowIcon(mainIcon());
    setLinesWrapped(true);
    // A viewed text (a log, a help file) is read here, never edited.
    Text1->setReadOnly(true);
    Text1->setPlainText(text);
    // Hiding Re-Scan moves Save next to Close, and a window that keeps its size gets no resize
    // event to do that.
    layOut();
    show();
    raise();
}

// Does not count as taking the window: title, Tag and viewGeneration_ stay, so a caller that
// refreshes its text has to compare the generation first.
void ScanWindow::setText(const QString& text) { Text1->setPlainText(text); }

void ScanWindow::setLinesWrapped(bool wrapped) {
    // Wrapping and the horizontal bar change together: an unwrapped report line can be wider than
    // the window and needs the bar.
    Text1->setLineWrapMode(wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(wrapped ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
}

QList<QWidget*> ScanWindow::jobControls() { return {Cmd_Save, Cmd_ReScan, Cmd_Close}; }

// The run's progress window goes with the window; the run sees it closed and ends as cancelled.
void ScanWindow::closedDuringJob() {
    if (runProgress_) runProgress_->close();
}

void ScanWindow::unloading() {
    if (runProgress_) runProgress_->close();
}

// ---- The run's view of the window ----

QString ScanWindow::caption() const { return windowTitle(); }

void ScanWindow::replaceText(const QString& text) { Text1->setPlainText(text); }

void ScanWindow::appendText(const QString& text) {
    // Inserting through a separate cursor adds the text at the end without moving the widget's own
    // cursor there first. The view is then scrolled down so the newest lines show.
    QTextCursor end(Text1->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    Text1->verticalScrollBar()->setValue(Text1->verticalScrollBar()->maximum());
}

void ScanWindow::setButtonsEnabled(bool enabled) {
    for (QPushButton* b : {Cmd_Save, Cmd_ReScan, Cmd_Close}) b->setEnabled(enabled);
}

void ScanWindow::takeFocus() {
    activateWindow();
    Text1->setFocus();
}

// A run ends for either of two reasons: a text view has taken the window, or the job was asked to
// stop. Without a run only the first can apply.
bool ScanWindow::wantsRun() const { return !takenOver_ && !(run_ && run_->stopRequested()); }

QWidget* ScanWindow::boxOwner() const { return const_cast<ScanWindow*>(this)->boxParent(); }

ScanWindow* ScanWindow::forNewView() {
    // Closed during its run, the window is hidden until the run has returned: a new view gets a window of its own.
    if (ScanWindow* w = loaded(); w && w->jobRunning() && !w->isVisible()) unload();
    return instance();
}

// ---- Entry points ----

void LoadAndrunScan(qint16 ScanMode, const QString& device, const QString& menuCaption) {
    chain(u"LoadAndrunScan", [&] {
        ScanWindow* w = ScanWindow::forNewView();
        if (w->jobRunning()) {
            // One run at a time: a second start only brings the window forward.
            w->show();
            w->raise();
            w->activateWindow();
            return;
        }
        // Gives "0,208" for one device or "2" for all modules. It has to be set before the Re-Scan
        // handler is called below, as that takes mode and device from nowhere else.
        w->Tag = device.isEmpty() ? QString::number(ScanMode) : QString::number(ScanMode) + QLatin1Char(',') + device;
        // Without a menu caption, or with a mode outside 0 to 4, the window keeps the title it
        // has.
        if (ScanMode >= qmScanSingle && ScanMode <= qmScanServiceInfo && !menuCaption.isEmpty())
            w->setWindowTitle(captionFromMenu(menuCaption));
        w->setWindowIcon(mainIcon());
        // A window reused from a text view gets its scan buttons back, and its report's columns their lines.
        w->Cmd_Save->show();
        w->Cmd_ReScan->show();
        // A report can be edited before it is saved, since Save writes what Text1 holds at that
        // moment.
        w->Text1->setReadOnly(false);
        w->setLinesWrapped(false);
        // Puts Save back to the left of Re-Scan; a reused window of unchanged size gets no resize
        // event.
        w->Form_Resize();
        w->show();
        // The first run takes the same path as the button, so both have the same locking and error
        // box.
        w->Cmd_ReScan_Click();
    });
}

void ViewAsciiText(const QString& title, const QString& asciiText) {
    // The empty frame caption makes the frame repeat the window's title.
    chain(u"ViewAsciiText", [&] { ScanWindow::forNewView()->showText(title, QString(), asciiText, true); });
}

void ViewTextFile(const QString& title, const QString& txtFile) {
    chain(u"ViewTextFile", [&] {
        // A folder fails this test too. The check and the reading both come before forNewView(),
        // so a failure leaves the window and any run in it as they were.
        if (!QFileInfo(txtFile).isFile())
            raiseError(err::FileNotFound, QStringLiteral("File not found: ") + txtFile, QStringLiteral("FileText"));
        const QString text = FileText(txtFile);
        ScanWindow::forNewView()->showText(title, txtFile, text, false);
    });
}

}  // namespace qm
