// The viewer window's life cycle: load by kind, activation, keys, the save prompt, layout and unload.
#include "viewer/FileViewer.h"

#include "frame/core/ByteText.h"
#include "frame/core/DialogPresenter.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/widgets/WindowBounds.h"
#include "frame/widgets/WindowRegistry.h"
#include "frame/widgets/PanelBarLayout.h"
#include "viewer/FlexGrid.h"
#include "viewer/FontString.h"
#include "viewer/KeptEdits.h"
#include "viewer/TextMetrics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <utility>

namespace qm {

namespace {
// Set once a live view has loaded successfully. The QPointer turns null by itself when that window
// is deleted, so liveDataViewer() gives null then, not a dangling pointer.
QPointer<FileViewer> g_liveDataViewer;

// Design size of the window, in twips.
constexpr int kDesignWidth = 10980;
// A twip is 1/1440 inch, so at 96 dpi 15 twips make a pixel and the design size comes to 732 by
// 231 pixels.
constexpr int kDesignHeight = 3465;

// The constructor makes one panel for each text, in this order, so a text's place here is also the
// index of its panel in statusPanels_.
const QStringList kStatusPanelDesignTexts = {QStringLiteral("state"),   QStringLiteral("TotalMsgs"),
                                             QStringLiteral("Logging"), QStringLiteral("VIN"),
                                             QStringLiteral("Battery"), QStringLiteral("i/k bus")};

// A key that would change a text: one that types (a character, a blank, a tab), a line break, a deletion, or
// the clipboard's and the undo history's keys.
bool keyEditsText(const QKeyEvent* key) {
    // These keys count whatever modifiers are held with them, so Ctrl+Backspace, which deletes a
    // word, is caught here before the modifier test below could let it pass.
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    // The standard sequences differ between platforms, so Qt is asked to match them. This has to
    // come before the modifier test, which would take Ctrl+V for a key that types nothing.
    for (const QKeySequence::StandardKey edit : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
                                                 QKeySequence::Redo, QKeySequence::DeleteEndOfLine})
        if (key->matches(edit)) return true;
    const QString typed = key->text();
    // Arrow and function keys carry no text, and with Ctrl, Alt or Meta the key is a command.
    // Shift is left out of the mask because Shift+A still types a letter.
    if (typed.isEmpty() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // A tab is a control character and not printable, so it has to be named separately.
    return typed.front().isPrint() || typed.front() == u'\t';
}

// Passes activation of MDI children on to the viewers: the window that loses activation hears of it before
// the one that gains it, so the menu state ends as the newly active viewer sets it.
class ActivationRelay : public QObject {
public:
    // The area is the parent and so deletes the relay. The object name is what attach() looks for,
    // so the two strings must stay the same.
    explicit ActivationRelay(QMdiArea* area) : QObject(area) {
        setObjectName(QStringLiteral("viewerActivationRelay"));
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
            // The signal carries null when no subwindow is active any more. That and a subwindow
            // holding some other widget both count as no viewer, so the previous viewer is still
            // told that it lost activation.
            FileViewer* next = window ? qobject_cast<FileViewer*>(window->widget()) : nullptr;
            if (next == active_) return;
            if (FileViewer* previous = active_) {
                // Cleared before the call, because Form_Deactivate can open an error box and that
                // may bring another activation signal. A nested call then finds no previous viewer
                // and does not deactivate the same one twice.
                active_ = nullptr;
                previous->Form_Deactivate();
            }
            active_ = next;
            if (next) next->Form_Activate();
        });
    }

    static void attach(QMdiArea* area) {
        // createViewerWindow calls this for every window, but an area must have only one relay:
        // with two, each viewer would be activated and deactivated twice for one signal.
        if (!area->findChild<ActivationRelay*>(QStringLiteral("viewerActivationRelay"), Qt::FindDirectChildrenOnly))
            new ActivationRelay(area);
    }

private:
    // A viewer may be deleted while it is the active one. The pointer is then null, and the next
    // activation skips Form_Deactivate instead of calling into a window that is gone.
    QPointer<FileViewer> active_;
};
}  // namespace

// Builds all controls for every kind of window; which of them are seen is settled later by
// Form_Resize from viewerMode, which the caller sets after construction. Without a host, host_
// points at the member noHost_, so the rest of the class calls it without a null check.
// liveAppend_ hands what it receives back through the two callbacks, one for a single frame and
// one for a batch of records.
FileViewer::FileViewer(ViewerHost* host, QWidget* parent)
    : QWidget(parent),
      host_(host ? host : &noHost_),
      liveAppend_(
          this,
          [this](const ReceivedFrame& frame) {
              AddItem(frame.time, BytesToHex(frame.received), frame.kind, frame.decoded);
          },
          [this](const QList<LiveAppend::Record>& records) { showLiveRecords(records); }) {
    // The name is also part of a settings key: Form_Unload stores the column widths under
    // "AppWindow", this name and "ColWidths". Changing it would leave the stored widths behind.
    setObjectName(kWindowName);
    RegisterWindow(this, kWindowName);
    resize(sizeHint());

    MSFlexGrid1 = new FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    // A steady scroll bar keeps the fitted last column from pushing out a horizontal one as records come in.
    MSFlexGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (const QString& text : kStatusPanelDesignTexts) {
        auto* panel = new QLabel(text, StatusBar1);
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(panel, 1);
        statusPanels_.append(panel);
    }
    // The record panels change with every live batch.
    layOutPanelsOnlyWhenSizesChange(StatusBar1);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    RichTextBox1 = new QPlainTextEdit(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setLineWrapMode(QPlainTextEdit::NoWrap);

    lvw_AutoFilter = new QTreeWidget(this);
    lvw_AutoFilter->setObjectName(QStringLiteral("lvw_AutoFilter"));
    lvw_AutoFilter->setRootIsDecorated(false);
    lvw_AutoFilter->hide();

    auto* firstFilterButton = new QToolButton(this);
    firstFilterButton->setObjectName(QStringLiteral("cmd_AutoFilter"));
    firstFilterButton->hide();
    cmd_AutoFilter.append(firstFilterButton);

    Tmr_ColWidthChecker = new QTimer(this);
    Tmr_ColWidthChecker->setObjectName(QStringLiteral("Tmr_ColWidthChecker"));
    Tmr_ColWidthChecker->setInterval(100);
    connectAutoFilter();

    // Both the box and its viewport are watched, because Qt delivers keys and focus changes to the
    // box itself but mouse events to the viewport inside it. eventFilter() tells the two apart.
    for (QPlainTextEdit* box : {Text1, RichTextBox1}) {
        box->installEventFilter(this);
        box->viewport()->installEventFilter(this);
    }
    // The flag lets code change the text of Text1 without setting off the handler meant for
    // changes by the user. RichTextBox1 has no such switch.
    connect(Text1, &QPlainTextEdit::textChanged, this, [this] {
        if (!suppressTextChangeEvents) textControlEvent(Text1, u"Text1_Change");
    });
    connect(RichTextBox1, &QPlainTextEdit::textChanged, this,
            [this] { textControlEvent(RichTextBox1, u"RichTextBox1_Change"); });
    connectGridInput();
}

FileViewer::~FileViewer() {
    // The child controls are deleted by the QWidget base, after the members of this class are
    // already gone. Whatever could still call back into the viewer is therefore cut off here
    // first, beginning with the live records.
    stopTakingLiveRecords();
    // The boxes outlive this part of the window while it is taken apart; their events must not reach it.
    for (QPlainTextEdit* box : {Text1, RichTextBox1}) {
        box->disconnect(this);
        box->removeEventFilter(this);
        box->viewport()->removeEventFilter(this);
    }
    MSFlexGrid1->disconnect(this);
    MSFlexGrid1->removeEventFilter(this);
}

QSize FileViewer::sizeHint() const { return {twipsToPixelsX(kDesignWidth), twipsToPixelsY(kDesignHeight)}; }

qint32 liveRecordCap() { return qint32(keys::ComMaxLiveDataRecords.read()); }

// The live and log kinds take the program-wide view style as they load, also when another window is active.
void FileViewer::applyStyleToSelf() {
    if (viewerMode != qmLiveData && viewerMode != qmLogFile) return;
    DataViewStyle = qint16(host_->ViewerStyle());
    setDataViewerStyle(DataViewStyle);
}

// Needs viewerMode and CurrentFileName to be set already, since they decide what is loaded. On an
// error it tells the user, closes the window and returns false, and the caller must then not go on
// using the viewer.
bool FileViewer::Form_Load() {
    IsUnloading = false;
    Text1->hide();
    RichTextBox1->hide();
    try {
        if (viewerMode == qmLiveData) RestoreWindowBounds(this);
        // Only a window without Properties of its own takes over the program-wide view style here.
        if (Properties.isEmpty()) {
            host_->setViewerStyle(host_->ViewerStyle());
            applyStyleToSelf();
        }
        initTextbox();
        initFlexGrid();
        loadLngResource(app::CurrentLanguage);
        switch (viewerMode) {
        case qmLiveData:
            MaxLiveDataRecords = liveRecordCap();
            break;
        case qmLogFile:
            if (!CurrentFileName.isEmpty()) readLogFile();
            break;
        case qmTextEditor: {
            SetFont(Text1, GetSetting(QStringLiteral("AppFontTextEditor"), getDefaultDataViewerFont()));
            const QString text = CurrentFileName.isEmpty() ? QString() : FileText(CurrentFileName);
            takeEditorFileText(text);
            Text1->setPlainText(text);
            // Marks the text just loaded as the unmodified state. Form_QueryUnload goes by this
            // flag, so a file that was only looked at closes without the save question.
            Text1->document()->setModified(false);
            break;
        }
        case qmLoadedScript:
            SetFont(RichTextBox1, GetSetting(QStringLiteral("AppFontScriptViewer"), getDefaultDataViewerFont()));
            loadScriptDetails(RichTextBox1);
            break;
        default:
            break;
        }
        AutoFilterOn = false;
    } catch (const QmError& e) {
        const QString suffix = QStringLiteral("\r\n\r\n") + CurrentFileName;
        // A log without records is a matter of the user's file, not a fault of the program: a plain box naming
        // the file, without the call chain or the error report offer.
        if (isLogWithoutRecords(e)) ShowWarningMsg(this, e.description() + suffix, app::AppTitle);
        else
            ShowErrorMsg(this, e, app::AppTitle, u"Form_Load", suffix);
        closeWindow();
        return false;
    }
    // Comes last, when the controls are set up and the record cap is known. A load that failed has
    // already returned, so it neither becomes the live viewer nor receives records.
    if (viewerMode == qmLiveData) {
        g_liveDataViewer = this;
        takeLiveRecords();
    }
    return true;
}

// Called by ActivationRelay after the previous viewer's Form_Deactivate, and directly by
// openLiveDataViewer. The status text follows the steps so that an error box can name the one that
// failed.
void FileViewer::Form_Activate() {
    QString status;
    try {
        status = QStringLiteral("calling ControlBoxVisible");
        ControlBoxVisible(true);
        if (viewerMode == qmLiveData) {
            // isVisibleTo() tells whether the control would be seen if this window were shown.
            // isVisible() would give false for both while the window itself is still hidden, and
            // neither style would be marked in the menu.
            const bool text = Text1->isVisibleTo(this);
            const bool grid = MSFlexGrid1->isVisibleTo(this);
            for (int index : {1, 0}) host_->setMenuEnabled(QStringLiteral("mnuVStyle"), index, true);
            for (const QString& key : {QStringLiteral("text"), QStringLiteral("grid")})
                host_->setButtonEnabled(key, true);
            host_->setMenuChecked(QStringLiteral("mnuVStyle"), 1, text);
            host_->setMenuChecked(QStringLiteral("mnuVStyle"), 0, grid);
            host_->setButtonPressed(QStringLiteral("text"), text);
            host_->setButtonPressed(QStringLiteral("grid"), grid);
        }
        status = QStringLiteral("calling QuillmarMainForm.showAutoFilterState");
        host_->showAutoFilterState(AutoFilterOn);
        status = QStringLiteral("calling QuillmarMainForm.EnableParentNavigationControls");
        // A minimised window can be the active one, but it shows no records to move through, so
        // its navigation controls stay off.
        host_->EnableParentNavigationControls(!isMinimizedInArea(), this);
        status = QStringLiteral("all done, exiting");
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"Form_Activate", QStringLiteral("\r\nstatus: ") + status);
    }
}

// Switches the style and editing commands off for every kind of viewer, not only for the live view
// that turned the style ones on. The relay calls this before the next viewer's Form_Activate,
// which then enables what it needs; the other order would wipe out the new viewer's state.
void FileViewer::Form_Deactivate() {
    try {
        ControlBoxVisible(false);
        for (int index : {0, 1}) host_->setMenuEnabled(QStringLiteral("mnuVStyle"), index, false);
        const QStringList styleButtons = {QStringLiteral("grid"), QStringLiteral("text")};
        for (const QString& key : styleButtons) host_->setButtonEnabled(key, false);
        for (const QString& key : styleButtons) host_->setButtonPressed(key, false);
        for (const char* item : {"mnuECut", "mnuECopy", "mnuEPaste", "mnuEDelete", "mnuEClear", "mnuEGoto"})
            host_->setMenuEnabled(QString::fromLatin1(item), -1, false);
        const QStringList clipboardButtons = {QStringLiteral("cut"), QStringLiteral("copy"), QStringLiteral("paste")};
        for (const QString& key : clipboardButtons) host_->setButtonEnabled(key, false);
        for (const QString& key : clipboardButtons) host_->setButtonPressed(key, false);
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"Form_Deactivate");
    }
}

// Keys that reach the window itself, none of its controls having the focus: the page keys, then the bindings
// it shares with the grid.
void FileViewer::Form_KeyDown(int keyCode, int shift) {
    // Only Alt held alone is turned away; Alt together with Shift or Ctrl goes on to the bindings
    // below.
    if (shift == keys::AltMask) return;
    // Pages are refilled from a log file; the live rows have no file behind them and stay as they are.
    const bool paged = viewerMode == qmLogFile;
    try {
        // The four paging keys end here even when their condition fails: Home without Ctrl, or
        // Page Down in the live view, does nothing and is not passed on to gridKeyBinding().
        switch (keyCode) {
        case keys::PageUp:
            if (shift == 0 && paged)
                FillGrid(pager_.recordFrom(counters_.currentStart, -counters_.pageSize), counters_.pageSize, false);
            break;
        case keys::PageDown:
            if (shift == 0 && paged)
                FillGrid(pager_.recordFrom(counters_.currentStart, counters_.pageSize), counters_.pageSize, false);
            break;
        case keys::Home:
            if (shift == keys::CtrlMask && paged) FillGrid(1, counters_.pageSize, false);
            break;
        case keys::End:
            if (shift == keys::CtrlMask && paged) FillGrid(counters_.totalRecords, counters_.pageSize, false);
            break;
        default:
            gridKeyBinding(keyCode, shift);
            break;
        }
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"Form_KeyDown");
    }
}

// The base class is not called, and it is QWidget's own handler that ignores unused keys. The
// event therefore stays accepted and does not travel on to the parent window.
void FileViewer::keyPressEvent(QKeyEvent* event) {
    Form_KeyDown(keys::keyCodeOf(event->key()), keys::shiftMaskOf(event->modifiers()));
}

// Returns true when the window may close. Only an editor with changed text has anything to ask;
// closeEvent() calls this before Form_Unload, so Cancel leaves the window fully working.
bool FileViewer::Form_QueryUnload() {
    try {
        if (viewerMode != qmTextEditor || !Text1->document()->isModified()) return true;
        // Escape would answer Cancel and hold the program's close up for good.
        if (dialogsClosedForExit()) {
            // No question can be put to the user at this point, so the unsaved text is set aside
            // and the close goes on. tellKeptEdits() in openViewerWindow takes the matter up when
            // the file is opened again.
            keepEditsBesideFile(CurrentFileName, editorText());
            return true;
        }
        const QString caption = windowTitle();
        QString question = LoadResString(1130);
        // A caption with a blank is put in quotes so that it reads as one name: "%%" first becomes
        // "%%" within quotes, and the next line fills in the caption. For my notes.txt the
        // question shows "my notes.txt", while notes.txt appears without quotes.
        if (caption.contains(QLatin1Char(' '))) question.replace(QStringLiteral("%%"), QStringLiteral("\"%%\""));
        question.replace(QStringLiteral("%%"), caption);
        switch (MsgBoxApi(this, question, box::YesNoCancel | box::Exclamation, QString())) {
        case ResultYes:
            // A failed save keeps the window, so the edits are not lost.
            try {
                writeEditorText(CurrentFileName);
            } catch (const QmError& e) {
                ShowErrorMsg(this, e, app::AppTitle, u"Form_QueryUnload");
                return false;
            }
            return true;
        case ResultCancel:
            return false;
        // The answer No ends up here: the window closes and the changes are dropped.
        default:
            return true;
        }
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"Form_QueryUnload");
        return true;
    }
}

void FileViewer::Form_Unload() {
    // Set before anything else, so that a further close event during the steps below is accepted
    // at once by closeEvent() and neither asks nor unloads again.
    IsUnloading = true;
    stopTakingLiveRecords();
    try {
        host_->EnableParentNavigationControls(false, this);
        if (viewerMode == qmLiveData) {
            SaveWindowBounds(this);
            QStringList widths;
            // Column 0 is left out, so the first number belongs to column 1: a grid of four
            // columns is stored as three widths with commas between them. Code that reads the list
            // has to count the same way.
            for (int c = 1; c < MSFlexGrid1->Cols(); ++c) widths.append(QString::number(MSFlexGrid1->ColWidth(c)));
            SaveSetting(QStringLiteral("AppWindow") + objectName() + QStringLiteral("ColWidths"),
                        widths.join(QLatin1Char(',')));
        }
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"Form_Unload");
    }
}

// Asks first, then unloads, then accepts. When the user cancels, IsUnloading is still false, so
// the next attempt to close asks again.
void FileViewer::closeEvent(QCloseEvent* event) {
    if (IsUnloading) {
        event->accept();
        return;
    }
    if (!Form_QueryUnload()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void FileViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The exchange clears the flag as it reads it, so only the first showing fills the area.
    // Hiding and showing the window later leaves the size the user gave it.
    if (!std::exchange(fillsAreaWhenShown_, false)) return;
    if (QMdiSubWindow* sub = subWindow(); sub && sub->mdiArea()) fillArea(sub, sub->mdiArea());
}

void FileViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Lays the controls out for the window's kind and, for the grid kinds, works out the paging that
// follows from the new height. It runs on every resize and also when the window is minimised; as
// in Form_Activate, the status text names the step an error came from.
void FileViewer::Form_Resize() {
    QString status;
    try {
        // A minimised window keeps its layout and page size as they were; working them out from
        // the tiny size would give a page of one row.
        if (isMinimizedInArea()) {
            status = QStringLiteral("calling EnableParentNavigationControls");
            host_->EnableParentNavigationControls(false, this);
            status = QStringLiteral("EnableParentNavigationControls done");
            return;
        }
        const QRect inner = rect();
        switch (viewerMode) {
        case qmTextEditor:
            Text1->setGeometry(inner);
            Text1->show();
            for (QWidget* w : std::initializer_list<QWidget*>{RichTextBox1, MSFlexGrid1, StatusBar1}) w->hide();
            break;
        case qmLoadedScript:
            RichTextBox1->setGeometry(inner);
            RichTextBox1->show();
            for (QWidget* w : std::initializer_list<QWidget*>{Text1, MSFlexGrid1, StatusBar1}) w->hide();
            break;
        case qmLiveData:
        case qmLogFile: {
            // In the text-box style the grid and its status bar stay hidden behind the text.
            const bool gridStyle = DataViewStyle == 0;
            status = QStringLiteral("Starting textbox resizing and moving");
            Text1->setGeometry(inner);
            status = QStringLiteral("Starting flexgrid resizing and moving");
            const int statusHeight = StatusBar1->sizeHint().height();
            StatusBar1->setGeometry(0, inner.height() - statusHeight, inner.width(), statusHeight);
            StatusBar1->setVisible(gridStyle);
            // The grid gets what the status bar leaves: an inner height of 231 with a bar of 21
            // gives 210. In a window lower than the bar the difference is negative, and qMax()
            // makes it 0.
            MSFlexGrid1->setGeometry(0, 0, inner.width(), qMax(0, inner.height() - statusHeight));
            MSFlexGrid1->ensureLaidOut();
            status = QStringLiteral("calling AutoReSizeLastColumn");
            AutoReSizeLastColumn();
            status = QStringLiteral("AutoReSizeLastColumn done");
            // The fixed rows take up space but hold no records: 20 visible rows with one fixed
            // leave a page of 19. At least 1 is kept however low the window is, because the next
            // statement divides by it.
            counters_.pageSize = qMax(1, getRowsPerPage() - MSFlexGrid1->FixedRows());
            // The division is done in double and rounded up so that a part-filled last page
            // counts: 100 records at 19 a page give 5.26 and so 6 pages. An empty log still has
            // one page.
            counters_.pageCount =
                qMax(1, int(std::ceil(double(counters_.totalRecords) / double(counters_.pageSize))));
            updateRecSet();
            UpdateStatusBarStats(MSFlexGrid1);
            status = QStringLiteral("calling FillGrid");
            // The live rows are the only copy of what the grid shows; a refill would drop them.
            if (viewerMode == qmLogFile) FillGrid(counters_.currentStart, counters_.pageSize, false);
            status = QStringLiteral("FillGrid done");
            MSFlexGrid1->setLeftCol(1);
            MSFlexGrid1->setVisible(gridStyle);
            RichTextBox1->hide();
            status = QStringLiteral("calling UpdateStatusBarStats");
            UpdateStatusBarStats(MSFlexGrid1);
            status = QStringLiteral("UpdateStatusBarStats done");
            // The filter buttons are set up again only now, after the last column was given its
            // new width and the grid was refilled.
            if (AutoFilterOn) {
                status = QStringLiteral("calling initAutoFilterButtons");
                initAutoFilterButtons();
                host_->showAutoFilterState(AutoFilterOn);
            }
            if (lvw_AutoFilter->isVisible()) {
                status = QStringLiteral("calling lvw_AutoFilter_SetWidth");
                // The list's tag is passed on as a number, and the width that comes back is in
                // twips, so it has to be converted before it is used for the column and the list
                // alike.
                const int width =
                    twipsToPixelsX(int(lvw_AutoFilter_SetWidth(qint16(controlTag(lvw_AutoFilter).toInt()))));
                lvw_AutoFilter->setColumnWidth(0, width);
                lvw_AutoFilter->resize(width, lvw_AutoFilter->height());
            }
            break;
        }
        default:
            break;
        }
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"Form_Resize", QStringLiteral("; status= ") + status);
    }
}

// Sees events before the grid and the text boxes do. Returning true keeps an event from its
// control; apart from what the grid's input handling takes, that happens only to editing keys in a
// read-only Text1.
bool FileViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MSFlexGrid1 && gridInputEvent(event)) return true;
    QPlainTextEdit* box = nullptr;
    // An event of the viewport is traced back to its box here. The cases below still compare
    // watched with box, so that each kind of event is handled from one of the two objects only and
    // not twice.
    for (QPlainTextEdit* candidate : {Text1, RichTextBox1})
        if (watched == candidate || watched == candidate->viewport()) box = candidate;
    if (box) {
        const bool isText = box == Text1;
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched == box) textControlEvent(box, isText ? u"Text1_GotFocus" : u"RichTextBox1_GotFocus");
            break;
        case QEvent::KeyPress:
            if (watched != box) break;
            textControlEvent(box, isText ? u"Text1_KeyDown" : u"RichTextBox1_KeyDown");
            // The key changes nothing: the status bar says how to edit the text instead.
            if (isText && isReadOnlyText() && keyEditsText(static_cast<QKeyEvent*>(event))) {
                runHandler(this, u"Text1_KeyDown", app::AppTitle, [this] { showReadOnlyNote(); });
                event->accept();
                return true;
            }
            break;
        // Qt sends this to the box whenever setReadOnly() is called on it, so the viewer follows
        // the change no matter which code made it.
        case QEvent::ReadOnlyChange:
            if (watched == Text1)
                runHandler(this, u"Text1_ReadOnlyChange", app::AppTitle, [this] { textReadOnlyChanged(); });
            break;
        case QEvent::KeyRelease:
            if (watched == box) textControlEvent(box, isText ? u"Text1_KeyUp" : u"RichTextBox1_KeyUp");
            break;
        case QEvent::MouseButtonRelease:
            // The test is the reverse of the one for keys: mouse releases over the text arrive at
            // the viewport, so those of the box itself are passed over.
            if (watched != box) textControlEvent(box, isText ? u"Text1_MouseUp" : u"RichTextBox1_MouseUp");
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

FileViewer* liveDataViewer() { return g_liveDataViewer; }

// Child windows are placed in the coordinates of the area's viewport, so the rectangle starts at
// 0,0. The viewport's size is used because scroll bars and the frame are already taken off it.
void fillArea(QMdiSubWindow* sub, const QMdiArea* area) {
    // An area not yet laid out has no size to go by: the window keeps the size of its design.
    if (!area->isVisible()) return;
    const QSize client = area->viewport()->size();
    if (client.width() > 0 && client.height() > 0) sub->setGeometry(QRect(QPoint(0, 0), client));
}

// Builds the viewer, wraps it in a subwindow and loads it, but does not show it; that is left to
// the caller. The mode and file name are set before Form_Load, which reads them. The result is
// null when loading failed, and the window has then been told to close.
FileViewer* createViewerWindow(QMdiArea* area, ViewerHost* host, qint16 viewerMode, const QString& fileName,
                               const QIcon& icon) {
    ActivationRelay::attach(area);
    auto* viewer = new FileViewer(host);
    viewer->viewerMode = viewerMode;
    viewer->CurrentFileName = fileName;
    QMdiSubWindow* sub = area->addSubWindow(viewer);
    // Closing the subwindow deletes it together with the viewer inside, so a pointer to the viewer
    // must not be kept beyond that without a guard such as QPointer.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(icon);
    // Minimising may bring no resize event to the viewer itself, so Form_Resize is called directly
    // to switch the navigation controls off. With the viewer as context object the connection ends
    // when it is deleted.
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, viewer,
                     [viewer](Qt::WindowStates, Qt::WindowStates now) {
                         if (now & Qt::WindowMinimized) viewer->Form_Resize();
                     });
    // The bus views show seven columns of long texts: they open over the whole client area of the main window,
    // once it is shown and laid out (the live view opens while the program starts). The live view's stored
    // bounds, put back as it loads, come first.
    viewer->fillsAreaWhenShown_ = viewerMode == qmLogFile ||
                                  (viewerMode == qmLiveData && !hasStoredWindowBounds(FileViewer::kWindowName));
    return viewer->Form_Load() ? viewer : nullptr;
}

FileViewer* openViewerWindow(QMdiArea* area, ViewerHost* host, qint16 viewerMode, const QString& fileName,
                             const QIcon& icon) {
    FileViewer* viewer = createViewerWindow(area, host, viewerMode, fileName, icon);
    if (!viewer) return nullptr;
    QMdiSubWindow* sub = viewer->subWindow();
    sub->show();
    // The window asked for is the one worked in next: in front of the others, with the keyboard in its text.
    area->setActiveSubWindow(sub);
    viewer->focusView();
    // Told only after the window is shown and active, so the note about kept edits appears over
    // the file it belongs to.
    if (viewerMode == qmTextEditor) tellKeptEdits(viewer, fileName);
    return viewer;
}

// Reuses a visible live view, emptied of its records, before it opens a new one. A live window
// that is hidden is passed over.
FileViewer* openLiveDataViewer(QMdiArea* area, ViewerHost* host, const QIcon& icon) {
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        auto* viewer = qobject_cast<FileViewer*>(sub->widget());
        if (viewer && sub->isVisible() && viewer->viewerMode == qmLiveData) {
            viewer->clearDataViewer();
            area->setActiveSubWindow(sub);
            viewer->setFocus();
            // When the window was already the active one, no activation signal follows and
            // Form_Activate does not run, so the navigation controls are updated here as well.
            viewer->host()->EnableParentNavigationControls(!viewer->isMinimizedInArea(), viewer);
            return viewer;
        }
    }
    FileViewer* viewer = createViewerWindow(area, host, qmLiveData, QString(), icon);
    if (!viewer) return nullptr;
    QCoreApplication::processEvents();
    viewer->subWindow()->show();
    // Called directly so that the menus and buttons match the new window even if showing it brings
    // no activation signal. When the relay does report it, Form_Activate runs a second time and
    // sets the same state.
    viewer->Form_Activate();
    viewer->host()->EnableParentNavigationControls(!viewer->isMinimizedInArea(), viewer);
    viewer->host()->showAutoFilterState(viewer->AutoFilterOn);
    return viewer;
}

}  // namespace qm
