#pragma once
// The Scan window: shows the report of a scan, runs it again (Re-Scan) and saves it as a text file. It is also
// the program's plain-text viewer (mode 5): the main window's text and file views, the status readouts and the
// navigation window's system parameters put their texts into it.
#include "diagnostics/ScanRun.h"
#include "frame/core/FileHelpers.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QWidget>

#include <memory>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace qm {

class ScanWindow : public OneInstanceWindow<ScanWindow, QWidget>, public LanguageAware, private ScanSink {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "Scan";
    static constexpr bool kKeepsBounds = true;
    // Closing during a run hides the window: the run ends as cancelled after the request under way, then it goes.
    static constexpr CloseDuringJob kCloseDuringJob = CloseDuringJob::StopThenClose;

    QGroupBox* Frame1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;  // plain text only: device and file texts are never rendered
    QPushButton* Cmd_Save = nullptr;
    QPushButton* Cmd_ReScan = nullptr;
    QPushButton* Cmd_Close = nullptr;
    // The scan mode, or "mode,device" for a single-device scan; "5" for the text viewer.
    QString Tag;

    void loadLngResource(const QString& languageCode) override;
    void Form_Resize() override;

    // Runs the scan the Tag names; errors end in the common error box titled with the button's caption.
    void Cmd_ReScan_Click();
    // Asks for a file and saves the text into it.
    void Cmd_Save_Click();
    void Cmd_Close_Click();
    // Writes the text into the file: an existing one is replaced (Yes), added to (No) or left alone (Cancel). A
    // failure leaves an existing file as it was and creates no new one.
    void saveTextFile(const QString& filename, const QString& text);
    // Starts the file's new content (replacing it or following what it holds) with the header lines; raises a file
    // error when it cannot.
    static std::unique_ptr<WholeFileWriter> OpenTextFile(const QString& filename, WholeFileWriter::Mode mode);

    // The window for a new scan or text view. A window closed during its run is left to end the run on its own.
    static ScanWindow* forNewView();

    // The scan mode the Tag names (0 for an empty Tag).
    qint16 tagMode() const;
    // Shows `text` as the text viewer: the caption and the frame's caption, Re-Scan hidden, Save as asked. A run in
    // progress stops at its next check and writes nothing more into the window.
    void showText(const QString& caption, const QString& frameCaption, const QString& text, bool saveShown);
    // Replaces the text (callers that refresh what they show).
    void setText(const QString& text);
    // A text's lines wrap at the window's width (the text viewer); a scan report's do not, so its columns hold.
    void setLinesWrapped(bool wrapped);
    // Counts the takings of the window: every text view and every run started. A caller that keeps writing into
    // the window (a status readout) owns it only while the count is the one it saw when it took it.
    quint64 viewGeneration() const { return viewGeneration_; }

    // The smallest size the layout allows, in pixels.
    QSize minimumScanSize() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    // A run locks Save, Re-Scan and Close; the progress window's Cancel stops it.
    QList<QWidget*> jobControls() override;
    void closedDuringJob() override;
    void unloading() override;

private:
    friend class OneInstanceWindow<ScanWindow, QWidget>;
    ScanWindow(QWidget* owner, BusRequester& link);
    void layOut();
    void Form_Activate();

    // ScanSink
    QString caption() const override;
    void replaceText(const QString& text) override;
    void appendText(const QString& text) override;
    void setButtonsEnabled(bool enabled) override;
    void takeFocus() override;
    bool wantsRun() const override;
    QWidget* boxOwner() const override;

    BusRequester& link_;
    const WindowJob* run_ = nullptr;  // the run in progress
    JobProgress* runProgress_ = nullptr;  // its progress
    bool takenOver_ = false;
    quint64 viewGeneration_ = 0;
};

// Opens the Scan window for a scan and runs it: mode 0 one device (`device` its decimal address), 1 the audio and
// navigation system, 2 all modules, 3 vehicle ID, 4 service information. `menuCaption` is the caption of the menu
// item chosen (the window's caption without "&" and "…"). While a scan runs in the window, it only comes to the
// front. Errors are passed on.
void LoadAndrunScan(qint16 ScanMode, const QString& device, const QString& menuCaption);
// The text viewer: `title` without "&" and "…" as caption and frame caption; the text can be saved.
void ViewAsciiText(const QString& title, const QString& asciiText);
// The viewer showing the whole file; the frame shows the path and Save is hidden. A missing file raises 53 and
// the window is not shown.
void ViewTextFile(const QString& title, const QString& txtFile);

}  // namespace qm
