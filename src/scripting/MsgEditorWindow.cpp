/*
 * Lets the user type a comma-separated message list, keep further lists on function buttons, and
 * either show the resulting frames or send them over the link. The clicks and keys that carry out
 * a list lead to sendMsgs, which splits it and has prepareMsg turn each entry into a frame, a
 * pause or a warning. Settings are read in the constructor, and the button names and lists are
 * written back in unloading. The layout is reckoned in twips and redone when the size or the texts
 * change. Boxes and pauses let events run, so sending must allow for the window going away midway.
 */
#include "scripting/MsgEditorWindow.h"

#include "bus/BusRequester.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowBounds.h"
#include "frame/widgets/WindowHost.h"
#include "link/LinkState.h"
#include "scripting/MessagePrep.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace qm {

namespace {

// Layout lengths in twips.
constexpr int kMargin = 154;
constexpr int kButtonHeight = 440;
constexpr int kButtonWidth = 1100;
constexpr int kCaptionPadding = 176;
constexpr int kButtonGap = 88;
constexpr int kLabelTop = 480;
constexpr int kTextTop = 720;
constexpr int kTextHeight = 285;
constexpr int kHelpTop = 1080;
constexpr int kFirstSize = 10;  // no stored bounds: the layout raises it to the minimum

const QString kTestMsgKey = QStringLiteral("AppIbusTestMsg");
const QString kStartKey = QStringLiteral("ComStartString");
const QString kStopKey = QStringLiteral("ComStopString");
const QString kBoundsKey = QStringLiteral("AppWindowBoundsMsgEditer");
const QString kFnPlaceholder = QStringLiteral("%%Fn");

QString functionKeyName(int index) { return QStringLiteral("F%1").arg(index); }
QString nameKey(int index) { return QStringLiteral("appFunctionButtonF%1Name").arg(index); }
QString listKey(int index) { return QStringLiteral("appFunctionButtonF%1IbusMsg").arg(index); }
QString inQuotes(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The help text's examples in the frame form of the protocol.
QString exampleFrame(int protocol) {
    // Both frames satisfy the checks of prepareMessageEntry. On the D-Bus the 04 counts all four
    // bytes; in the other form it counts the four bytes after itself, BF 11 01 2B. The last byte
    // is the XOR of those before it: 80 ^ 04 ^ 00 = 84.
    return protocol == app::ProtocolDBus ? QStringLiteral("80 04 00 84") : QStringLiteral("80 04 BF 11 01 2B");
}
QString exampleList(int protocol) {
    return protocol == app::ProtocolDBus ? QStringLiteral("80 LL 00 CK,   68 LL 00 CK")
                                         : QStringLiteral("80 04 BF 11 01 2B,   3B LL BF 02 40 CK");
}

void setTexts(QPushButton* button, const QString& languageCode, int id) {
    button->setText(LoadResString(languageCode, id));
    button->setToolTip(LoadResString(languageCode, id, 2));
}

}  // namespace

MsgEditorWindow::MsgEditorWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, Qt::Window), link_(link) {
    setModal(false);
    const auto makeButton = [](QWidget* parent, const QString& name) {
        auto* b = new QPushButton(parent);
        b->setObjectName(name);
        // In a dialog a push button is auto-default unless told otherwise, and would take over
        // Enter when it gets the focus. Turned off here and on again for Cmd_DecodeMsg alone, so
        // plain Enter in the text field shows the frames and does not transmit them.
        b->setAutoDefault(false);
        return b;
    };

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Lbl_IbusMsg = new QLabel(Frame1);
    Lbl_IbusMsg->setObjectName(QStringLiteral("Lbl_IbusMsg"));
    Lbl_IbusMsg->setTextFormat(Qt::PlainText);
    Txt_IbusMsg = new QLineEdit(Frame1);
    Txt_IbusMsg->setObjectName(QStringLiteral("Txt_IbusMsg"));
    Lbl_HelpText = new QLabel(Frame1);
    Lbl_HelpText->setObjectName(QStringLiteral("Lbl_HelpText"));
    Lbl_HelpText->setTextFormat(Qt::PlainText);
    // Made in the order of the row, which is the order Tab takes: Clear, Paste, Program, F1 to F5.
    Cmd_Clear = makeButton(Frame1, QStringLiteral("Cmd_Clear"));
    Cmd_Paste = makeButton(Frame1, QStringLiteral("Cmd_Paste"));
    CmdFn[0] = makeButton(Frame1, QStringLiteral("CmdFn(0)"));
    for (int i = 1; i <= kFunctionButtons; ++i) {
        CmdFn[i] = makeButton(Frame1, QStringLiteral("CmdFn(%1)").arg(i));
        CmdFn[i]->setText(functionKeyName(i));
        CmdFn[i]->setToolTip(functionKeyName(i));
    }
    Cmd_DecodeMsg = makeButton(Frame1, QStringLiteral("Cmd_DecodeMsg"));
    Cmd_DecodeMsg->setAutoDefault(true);
    Cmd_DecodeMsg->setDefault(true);
    Cmd_TransmitMsg = makeButton(Frame1, QStringLiteral("Cmd_TransmitMsg"));
    Cmd_Close = makeButton(this, QStringLiteral("Cmd_Close"));
    Cmd_Start = makeButton(this, QStringLiteral("Cmd_Start"));
    Cmd_Stop = makeButton(this, QStringLiteral("Cmd_Stop"));
    Lbl_WidthTester = new QLabel(this);
    Lbl_WidthTester->setObjectName(QStringLiteral("Lbl_WidthTester"));
    Lbl_WidthTester->setTextFormat(Qt::PlainText);
    Lbl_WidthTester->hide();

    connect(Cmd_DecodeMsg, &QPushButton::clicked, this, &MsgEditorWindow::Cmd_DecodeMsg_Click);
    connect(Cmd_TransmitMsg, &QPushButton::clicked, this, &MsgEditorWindow::Cmd_TransmitMsg_Click);
    connect(Cmd_Clear, &QPushButton::clicked, this, &MsgEditorWindow::Cmd_Clear_Click);
    connect(Cmd_Paste, &QPushButton::clicked, this, &MsgEditorWindow::Cmd_Paste_Click);
    connect(Cmd_Start, &QPushButton::clicked, this, &MsgEditorWindow::Cmd_Start_Click);
    connect(Cmd_Stop, &QPushButton::clicked, this, &MsgEditorWindow::Cmd_Stop_Click);
    connect(Cmd_Close, &QPushButton::clicked, this, &MsgEditorWindow::Cmd_Close_Click);
    for (int i = 0; i <= kFunctionButtons; ++i)
        connect(CmdFn[i], &QPushButton::clicked, this, [this, i] { clickFunctionButton(i); });
    connect(Txt_IbusMsg, &QLineEdit::textChanged, this, &MsgEditorWindow::updateSendButtons);

    // The window sees keys before its controls.
    installEventFilter(this);
    // findChildren goes down into Frame1 too, but finds only what exists by now: a control created
    // after this loop would get its keys without the window seeing them first.
    for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);

    // The help text follows the bus protocol.
    link_.frameSource().whenProtocolSet(
        this, [this] { handle(u"loadLngResource", [this] { loadLngResource(app::CurrentLanguage); }); });

    ApplyAppFont(this);
    // The two buttons send a stored string as it is, so without one there is nothing to offer.
    // This is decided once, when the window is made.
    Cmd_Start->setVisible(!GetSetting(kStartKey, QString()).isEmpty());
    Cmd_Stop->setVisible(!GetSetting(kStopKey, QString()).isEmpty());
    for (int i = 1; i <= kFunctionButtons; ++i) {
        CmdFn[i]->setText(GetSetting(nameKey(i), functionKeyName(i)));
        lists_[i] = GetSetting(listKey(i), QString());
    }
    restoreBounds();
    Txt_IbusMsg->setText(GetSetting(kTestMsgKey, QString()));
    Txt_IbusMsg->selectAll();
    // Setting an empty text on the still empty field emits no textChanged, so without this call
    // the send buttons would stay enabled when no message is stored.
    updateSendButtons();
}

void MsgEditorWindow::restoreBounds() {
    const QString value = GetSetting(kBoundsKey, QString());
    if (value.isEmpty()) {
        resize(twipsToPixels(kFirstSize, kFirstSize));
        return;
    }
    const QStringList fields = value.split(QLatin1Char(','));
    // The fields are top, left, height and width in twips: "300,600,6000,12000" puts the window
    // 600 from the left and 300 from the top, 12000 wide and 6000 high. A missing field is read as
    // an empty string and not out of range.
    const auto field = [&fields](int i) { return ValLeadingNumber(fields.value(i)); };
    move(twipsToPixels(field(1), Qt::Horizontal), twipsToPixels(field(0), Qt::Vertical));
    resize(twipsToPixels(field(3), Qt::Horizontal), twipsToPixels(field(2), Qt::Vertical));
}

void MsgEditorWindow::unloading() {
    SaveWindowBounds(this, windowName());
    // Programming a function button changes only the caption and lists_ in memory; this is where
    // both reach the settings. The text field is not saved here, as Decode and Transmit store it
    // when clicked.
    for (int i = 1; i <= kFunctionButtons; ++i) {
        SaveSetting(nameKey(i), CmdFn[i]->text());
        SaveSetting(listKey(i), lists_[i]);
    }
}

void MsgEditorWindow::loadLngResource(const QString& languageCode) {
    setWindowTitle(captionFromMenu(LoadResString(languageCode, 187)));
    Frame1->setTitle(LoadResString(languageCode, 1900));
    Lbl_IbusMsg->setText(LoadResString(languageCode, 1901) + QLatin1Char(':'));
    Txt_IbusMsg->setToolTip(LoadResString(languageCode, 1901, 2));

    const int protocol = app::BusProtocol;
    // The first line gets its single-frame example before the lines are joined. The replacement
    // after the join therefore meets only the "%%" of the other lines and fills those with the
    // list example; joining first would give every line the same one.
    QStringList lines{LoadResString(languageCode, 1902).replace(QStringLiteral("%%"), exampleFrame(protocol)),
                      LoadResString(languageCode, 1903), LoadResString(languageCode, 1904),
                      LoadResString(languageCode, 1905)};
    helpText_ = lines.join(kCrLf).replace(QStringLiteral("%%"), exampleList(protocol));
    // helpText_ keeps the kCrLf separators because enforceMinimumSize splits on them; only the
    // label's copy is changed to plain line feeds.
    Lbl_HelpText->setText(QString(helpText_).replace(kCrLf, QStringLiteral("\n")));

    setTexts(Cmd_TransmitMsg, languageCode, 1906);
    setTexts(Cmd_DecodeMsg, languageCode, 1907);
    setTexts(Cmd_Clear, languageCode, 1908);
    setTexts(Cmd_Paste, languageCode, 1909);
    setTexts(Cmd_Start, languageCode, 1910);
    setTexts(Cmd_Stop, languageCode, 1911);
    setTexts(CmdFn[0], languageCode, 1912);
    Cmd_Close->setText(LoadResString(languageCode, 807));
    PadToolTips(this);
    // A protocol change can lengthen the help text: the minimum size follows at once.
    Form_Resize();
}

void MsgEditorWindow::Form_Resize() {
    if (isMinimized() || layingOut_) return;
    // setMinimumSize can enlarge the window, which comes back here through resizeEvent; the flag
    // makes that inner call return. The first layOut gives the labels the sizes enforceMinimumSize
    // reads, and the second places everything in the size the window ended up with.
    layingOut_ = true;
    layOut();
    enforceMinimumSize();
    layingOut_ = false;
    layOut();
}

void MsgEditorWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Form_Resize();
}

int MsgEditorWindow::sideButtonWidth() const {
    // The widest of the three right-hand buttons' captions in the window's font.
    int widest = kButtonWidth;
    for (const QPushButton* b : {Cmd_TransmitMsg, Cmd_DecodeMsg, Cmd_Close})
        widest = qMax(widest, pixelsToTwipsX(b->fontMetrics().horizontalAdvance(RemoveMenuControlChars(b->text()))));
    // Short captions give 1100 + 176 = 1276 twips. layOut and enforceMinimumSize both take the
    // width from here, so the minimum fits the column as it is really drawn.
    return widest + kCaptionPadding;
}

void MsgEditorWindow::layOut() {
    // Everything in twips, each length converted once.
    const int m = kMargin, h = kButtonHeight, w = sideButtonWidth();
    const int cw = pixelsToTwipsX(width()), ch = pixelsToTwipsY(height());
    // Controls in Frame1 are placed relative to the frame, which itself starts one margin into the
    // window. Cmd_Close is a child of the window and adds that margin back, so it lines up with
    // the two buttons above it. The frame stops 2 * m + h above the bottom, leaving a margin on
    // either side of Close.
    const int fw = cw - 2 * m, fh = ch - 3 * m - h;
    placeInTwips(Frame1, m, m, fw, fh);
    const int sideLeft = fw - m - w, transmitTop = fh - m - h;
    placeInTwips(Cmd_TransmitMsg, sideLeft, transmitTop, w, h);
    placeInTwips(Cmd_DecodeMsg, sideLeft, transmitTop - kButtonGap - h, w, h);
    placeInTwips(Cmd_Close, m + sideLeft, ch - m - h, w, h);
    const int rowTop = fh - m - h;
    placeInTwips(Cmd_Clear, m, rowTop, kButtonWidth, h);
    int left = 2 * m + kButtonWidth;
    placeInTwips(Cmd_Paste, left, rowTop, kButtonWidth, h);
    // Each step is 1100 + 154 = 1254 twips: Paste at 1408, Program at 2662, F1 at 3916 and F5 at
    // 8932, ending at 10032. In a window 11924 wide, the row's minimum with side buttons of 1276,
    // Transmit starts at 10186, one margin further on.
    for (int i = 0; i <= kFunctionButtons; ++i) {
        left += kButtonWidth + m;
        placeInTwips(CmdFn[i], left, rowTop, kButtonWidth, h);
        CmdFn[i]->setVisible(true);
    }
    Lbl_IbusMsg->move(twipsToPixelsX(m), twipsToPixelsY(kLabelTop));
    Lbl_IbusMsg->adjustSize();
    placeInTwips(Txt_IbusMsg, m, kTextTop, fw - 2 * m, kTextHeight);
    Lbl_HelpText->move(twipsToPixelsX(m), twipsToPixelsY(kHelpTop));
    Lbl_HelpText->adjustSize();
    // These two have fixed places, relative to the window and not to Frame1. They were created
    // after the frame and so lie on top of it where they overlap.
    placeInTwips(Cmd_Stop, 240, 2760, 2295, 495);
    placeInTwips(Cmd_Start, 4920, 2760, 1095, 495);
}

void MsgEditorWindow::enforceMinimumSize() {
    const int m = kMargin, h = kButtonHeight, w = sideButtonWidth();
    int helpWidth = pixelsToTwipsX(Lbl_IbusMsg->width());
    for (const QString& line : helpText_.split(kCrLf)) {
        // The hidden label measures one line at a time in the window's font. Each line is reckoned
        // with a margin and the side button's width, so that the longest one does not run under
        // the buttons at the right.
        Lbl_WidthTester->setText(line);
        Lbl_WidthTester->adjustSize();
        helpWidth = qMax(helpWidth, m + pixelsToTwipsX(Lbl_WidthTester->width()) + w);
    }
    // The help text, or the row of eight buttons with their gaps and the Transmit button beside it.
    const int minWidth = qMax(helpWidth + 4 * m, 12 * m + 8 * kButtonWidth + w);
    // Leaves one margin between help text and button row. For a text 1000 high this gives 770 +
    // 880 + 1080 + 1000 = 3730: the frame is then 2828 high, the row starts at 2234 and the text
    // ends at 2080.
    const int minHeight = 5 * m + 2 * h + kHelpTop + pixelsToTwipsY(Lbl_HelpText->height());
    setMinimumSize(twipsToPixelsX(minWidth), twipsToPixelsY(minHeight));  // a smaller window grows to it
}

// ---- Sending ----

void MsgEditorWindow::sendMsgs(const QString& UserMsgs, bool ShowOnly) {
    chain(u"sendMsgs", [&] {
        if (app::VerboseDebugMode)
            WriteLogFile(QStringLiteral("! sendMsgs entered with data to send: [") + UserMsgs + QLatin1Char(']'));
        // The pointer turns null when the window is destroyed, while the list being walked is a
        // local copy. After each step that runs events it must be tested before any member is used
        // again.
        const QPointer<MsgEditorWindow> self(this);
        for (const QString& entry : splitMessageList(UserMsgs)) {
            // A blank, wait or refused entry comes back as an empty frame, and the loop goes on
            // with the next one. An exception leaves the loop and drops the rest. On the D-Bus "80
            // LL 00 CK,W500,80 04 00 84" gives the frame 80 04 00 84, half a second's pause and
            // the same frame again.
            const QByteArray frame = prepareMsg(entry);
            if (!self) return;  // closed while a box or a pause let events run
            if (!frame.isEmpty()) {
                if (ShowOnly) link_.frameSource().showFrame(frame);
                else link_.comSendTxMsg(frame, false);
            }
            // Lets the display and the link's events catch up between entries; a close handled
            // here is what the test below looks for.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            if (!self) return;
        }
    });
}

QByteArray MsgEditorWindow::prepareMsg(const QString& UserMsg) {
    // Stays outside the try: an error raised in there has already been through entryError, and
    // catching it here would add the entry, the advice and the "prepareMsg." prefix a second time.
    const PreparedEntry entry = prepareMessageEntry(UserMsg, app::BusProtocol);
    try {
        if (entry.refused()) {
            MsgBoxApi(this, entryWarningText(entry.warningTextId, UserMsg), box::OkOnly | box::Exclamation,
                      windowTitle());
            return {};
        }
        if (entry.waitMs > 0) {
            // A pause cut short, by the window's close or the program's, ends the list as a cancel does.
            const QPointer<MsgEditorWindow> self(this);
            // The condition holds as long as this window exists and is still the loaded one; self
            // is tested first since it may be null by then. The error raised on a false result
            // passes through sendMsgs, so no later entry of the list is carried out.
            if (!link_.Wait(entry.waitMs, [self] { return self && loaded() == self; })) raiseError(err::UserInterrupt);
            return {};
        }
        if (!entry.frame.isEmpty() && app::VerboseDebugMode)
            WriteLogFile(QStringLiteral("! prepareMsg corrected msg to: [") + BytesToHex(entry.frame) +
                         QLatin1Char(']'));
        return entry.frame;
    } catch (const QmError& e) {
        throw entryError(e, UserMsg);
    }
}

QString MsgEditorWindow::functionButtonList(int Index) const {
    return Index >= 1 && Index <= kFunctionButtons ? lists_[Index] : QString();
}

void MsgEditorWindow::CmdFn_Click(int Index) {
    if (Index == 0) programFunctionButton();
    else if (Index >= 1 && Index <= kFunctionButtons) sendMsgs(lists_[Index], false);
}

void MsgEditorWindow::programFunctionButton() {
    DialogPresenter& ask = dialogs();
    const QString which = ask.inputText(this, LoadResString(1914), LoadResString(1913), QStringLiteral("1"));
    if (which.isEmpty()) return;
    const double number = ValLeadingNumber(which);
    // Written as a negated range so that a value that is not a number fails it too. Checking
    // before rounding keeps the conversion to int in range, and rounding cannot lift an accepted
    // number above the last button: 1.5 gives 2, 4.6 gives 5.
    if (!(number > 0 && number <= kFunctionButtons)) return;
    const int n = int(std::nearbyint(number));  // halves to even: 0.5 gives 0
    if (n == 0) return;
    QPushButton* button = CmdFn[n];
    const QString name = ask.inputText(this, LoadResString(1916).replace(kFnPlaceholder, functionKeyName(n)),
                                       LoadResString(1915), button->text());
    if (name.isEmpty()) return;
    const QString list =
        ask.inputText(this, LoadResString(1918).replace(kFnPlaceholder, functionKeyName(n) + QLatin1Char(' ') + inQuotes(name)),
                      LoadResString(1917).replace(kFnPlaceholder, inQuotes(button->text())), lists_[n]);
    if (list.isEmpty()) return;  // a list cannot be emptied here
    // Name and list change together, and only after the last question is answered; an empty answer
    // to any of the three leaves the button as it was.
    button->setText(name);
    lists_[n] = list;
}

void MsgEditorWindow::sendRawString(const QString& settingKey) {
    const QString text = GetSetting(settingKey, QString());
    if (text.isEmpty()) return;
    // One byte per character, as typed in the settings; a character without an 8-bit code is not sent.
    const QByteArray bytes = toCp1252(text);
    // The text is converted to bytes and back: a difference shows that some character has no code
    // in the code page. The whole string is then refused, not sent with one byte wrong. No length
    // byte or checksum is added or checked on this path.
    if (fromCp1252(bytes) != text) {
        MsgBoxApi(this, LoadResString(1919) + QStringLiteral("\n\n") + text, box::OkOnly | box::Exclamation,
                  windowTitle());
        return;
    }
    link_.comSendTxMsg(bytes, false);
}

// ---- Event handlers ----

void MsgEditorWindow::Cmd_DecodeMsg_Click() {
    runHandler(this, u"Cmd_DecodeMsg_Click", RemoveMenuControlChars(Cmd_DecodeMsg->text()), [this] {
        const QString list = Txt_IbusMsg->text();
        // Stored before anything is prepared, so the typed text is kept even when an entry raises
        // an error or the window is closed during a pause.
        SaveSetting(kTestMsgKey, list);
        sendMsgs(list, true);
    });
}

void MsgEditorWindow::Cmd_TransmitMsg_Click() {
    runHandler(this, u"Cmd_TransmitMsg_Click", RemoveMenuControlChars(Cmd_TransmitMsg->text()), [this] {
        const QString list = Txt_IbusMsg->text();
        SaveSetting(kTestMsgKey, list);
        sendMsgs(list, false);
    });
}

void MsgEditorWindow::clickFunctionButton(int Index) {
    // The title names the key as well as the caption, since the caption is the user's own: button
    // 2 named "Lights" gives "F2 Lights".
    const QString title = Index == 0 ? CmdFn[0]->text()
                                     : functionKeyName(Index) + QLatin1Char(' ') + CmdFn[Index]->text();
    runHandler(this, u"CmdFn_Click", title, [this, Index] { CmdFn_Click(Index); });
}

void MsgEditorWindow::Cmd_Clear_Click() {
    Txt_IbusMsg->clear();
    Txt_IbusMsg->setFocus();
}

void MsgEditorWindow::Cmd_Paste_Click() {
    QString text = QGuiApplication::clipboard()->text();
    // Line breaks and tabs are taken out, not turned into blanks, so lines copied together join
    // directly. The result replaces the whole field, whatever was selected.
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('\t'));
    Txt_IbusMsg->setText(trimBlanks(text));
}

void MsgEditorWindow::Cmd_Start_Click() {
    runHandler(this, u"Cmd_Start_Click", RemoveMenuControlChars(Cmd_Start->text()),
               [this] { sendRawString(kStartKey); });
}

void MsgEditorWindow::Cmd_Stop_Click() {
    runHandler(this, u"Cmd_Stop_Click", RemoveMenuControlChars(Cmd_Stop->text()), [this] { sendRawString(kStopKey); });
}

void MsgEditorWindow::Cmd_Close_Click() { close(); }

void MsgEditorWindow::updateSendButtons() {
    // Any character counts, blanks included; an entry of blanks is prepared to an empty frame, and
    // nothing is sent for it.
    const bool any = !Txt_IbusMsg->text().isEmpty();
    Cmd_DecodeMsg->setEnabled(any);
    Cmd_TransmitMsg->setEnabled(any);
    followEditing();
}

void MsgEditorWindow::followEditing() {
    // Called on focus, mouse release and key press besides text changes, because moving the cursor
    // or selecting text emits no textChanged.
    handle(u"Txt_IbusMsg_Change", [] { windowHost().EnableEditingControls(); });
}

bool MsgEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Txt_IbusMsg && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease))
        followEditing();
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Other modifier bits are masked out: Enter on the number pad carries the keypad bit and would
    // otherwise not compare equal to Ctrl alone.
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (watched == Txt_IbusMsg) {
        followEditing();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && held == Qt::ControlModifier) {
            // Calling the handler directly bypasses the button, so its enabled state is checked
            // here. The key is consumed either way.
            if (Cmd_TransmitMsg->isEnabled()) Cmd_TransmitMsg_Click();
            return true;
        }
    }
    // From here on only bare keys count; Shift+F1 or Alt+F4, for instance, go on to the usual
    // handling.
    if (held != Qt::NoModifier) return QDialog::eventFilter(watched, event);
    if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F5) {
        // F1 gives 1 and F5 gives 5, so index 0, the Program button, has no key. Returning true
        // keeps the key from the control and its parents, which would otherwise pass it through
        // this filter again.
        clickFunctionButton(key->key() - Qt::Key_F1 + 1);
        return true;
    }
    if (key->key() == Qt::Key_F11) {
        handle(u"Form_KeyDown", [] { windowHost().mnuEClear_Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qm
