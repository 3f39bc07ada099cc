/*
 * Shows the program's settings in a modal dialog laid out by hand and writes them back to the
 * settings when OK is pressed. Construction builds the controls, registers the window and runs
 * Form_Load, which fills the lists, reads the settings, loads the texts and lays everything out;
 * FormLoaded holds back the language and resize handlers until then. A language or beta choice
 * takes effect while the dialog is open, so Cancel has to undo both. The recent-files check box,
 * count box and scroll bar update one another through their change signals, and comparisons before
 * each write let that exchange settle. OK, Cancel and reject() all close through unload.
 */
#include "frame/widgets/OptionsDialog.h"

#include "frame/core/ByteText.h"
#include "frame/widgets/ComboAutoFit.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/core/ShellHooks.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowBounds.h"
#include "frame/widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {
// Serves as object name, registry name and bounds name alike; the bounds saved by unload are found
// again by Form_Load only while both use this one string.
const QString kWindowName = QStringLiteral("Options");

// Measures of the layout, in twips.
constexpr int kDesignInnerWidth = 6000;
constexpr int kMargin = 154;        // around the frames and the buttons
constexpr int kInset = 242;         // labels' left edge and first input's top inside a frame
constexpr int kRowGap = 88;         // between rows of a frame
constexpr int kTipGap = 154;        // between the language list and its hint
constexpr int kCaptionGap = 120;    // between a caption and its input
constexpr int kEntriesGap = 55;     // between the recent-files scroll bar and its label
constexpr int kCheckRoom = 400;     // a check box's box beside its caption
constexpr int kScrollWidth = 255;
constexpr int kButtonWidth = 1320;
constexpr int kButtonHeight = 400;

// Taken from the setting itself, so the tool-tip, the correction on leaving the box and the stored
// value cannot drift apart.
constexpr int kDefaultTimeout = int(keys::ComTimeout.defaultValue);
// The box brings a time-out into 20 to 65535 ms when it is left; a shorter one set by hand is kept.
constexpr int kMinTimeout = 20;
constexpr int kMaxTimeout = int(keys::ComTimeout.maximum);
// Also the pivot between the count and its scroll bar: the bar's value is this minus the count, so
// a count of 9 is value 0 and a count of 0 is value 9.
constexpr int kMaxMRUEntries = 9;
constexpr int kDefaultMRUEntries = int(keys::AppMRUmaxEntries.defaultValue);
// The live view keeps every row in memory: a bound keeps a mistyped limit from exhausting it.
constexpr int kMinLiveDataRecords = int(keys::ComMaxLiveDataRecords.minimum);
constexpr int kMaxLiveDataRecords = int(keys::ComMaxLiveDataRecords.maximum);

// The whole number a text box stands for: its leading number, rounded (halves to even), within 32 bits.
int wholeNumberOf(const QString& text) {
    const double v = std::nearbyint(ValLeadingNumber(text));
    // A NaN would pass through the clamp unchanged, and casting it to int is undefined.
    if (!std::isfinite(v)) return 0;
    // Clamped while still a double, because the cast of a number outside int is undefined:
    // 99999999999 becomes 2147483647.
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The language code of a language-list entry "Name  (CODE)": the text inside its last parentheses. A display
// name may hold parentheses of its own; the code is always last.
QString languageCodeOfEntry(const QString& entry) {
    const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
    // Without an opening parenthesis this is -1 as well, so an empty entry and a half-open one
    // both end in the raise below. "Name (Region)  (XY)" gives "XY", as the search starts from the
    // last opening parenthesis.
    const qsizetype close = open < 0 ? -1 : entry.indexOf(QLatin1Char(')'), open);
    if (close < 0) raiseError(err::InvalidCall);
    return entry.mid(open + 1, close - open - 1).trimmed();
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

int textWidth(const QWidget* w, const QString& text) { return w->fontMetrics().horizontalAdvance(text); }

// A text box wide enough for `digits` digits.
int digitBoxWidth(const QLineEdit* box, int digits) {
    // Measured in the box's current font, so the font has to be applied before the layout runs;
    // the 14 pixels are added to the digits' own width.
    return textWidth(box, QString(digits, QLatin1Char('0'))) + 14;
}

// Holds a flag true for a scope and clears it on every way out, an exception included. It writes
// false rather than the earlier value, so a second one nested on the same flag would clear it too
// early.
struct ScopedFlag {
    explicit ScopedFlag(bool& f) : flag(f) { flag = true; }
    ~ScopedFlag() { flag = false; }
    bool& flag;
};
}  // namespace

// The controls must exist before Form_Load, which fills them.
OptionsDialog::OptionsDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(kWindowName);
    setModal(true);
    createControls();
    RegisterWindow(this, kWindowName);
    Form_Load();
}

// Builds the controls without captions, values or positions, which loadLngResource, readSettings
// and Form_Resize supply later. Each control gets a Qt parent, which deletes it.
void OptionsDialog::createControls() {
    auto frame = [this](const char* name) {
        auto* f = new QGroupBox(this);
        f->setObjectName(QLatin1String(name));
        return f;
    };
    auto label = [](QWidget* parent, const char* name, bool wrap = false) {
        auto* l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(wrap);
        return l;
    };
    // A maxLength of 0 leaves Qt's own limit in place.
    auto box = [](QWidget* parent, const char* name, int maxLength) {
        auto* b = new QLineEdit(parent);
        b->setObjectName(QLatin1String(name));
        if (maxLength > 0) b->setMaxLength(maxLength);
        return b;
    };
    auto check = [](QWidget* parent, const char* name) {
        auto* c = new QCheckBox(parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto list = [](QWidget* parent, const char* name) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    // Created in the order of the tab key.
    frmIbusSettings = frame("frmIbusSettings");
    lblTimeout = label(frmIbusSettings, "lblTimeout");
    // Five characters are enough for the largest time-out, 65535; a larger number of five digits
    // is still possible and is brought down later.
    Txt_Timeout = box(frmIbusSettings, "Txt_Timeout", 5);
    lblTxRetries = label(frmIbusSettings, "lblTxRetries");
    Cbo_Retries = list(frmIbusSettings, "Cbo_Retries");
    lbl_LimitLiveData = label(frmIbusSettings, "lbl_LimitLiveData");
    Txt_LiveDataLimit = box(frmIbusSettings, "Txt_LiveDataLimit", 0);

    frmLngSettings = frame("frmLngSettings");
    lblLanguage = label(frmLngSettings, "lblLanguage");
    Cbo_Language = list(frmLngSettings, "Cbo_Language");
    lblLngTip = label(frmLngSettings, "lblLngTip", true);

    frmUpdates = frame("frmUpdates");
    lblCheckForUpdates = label(frmUpdates, "lblCheckForUpdates");
    Txt_UpdateInterval = box(frmUpdates, "Txt_UpdateInterval", 3);
    Chk_UseBeta = check(frmUpdates, "Chk_UseBeta");

    frmGeneral = frame("frmGeneral");
    Chk_MRU = check(frmGeneral, "Chk_MRU");
    txt_MRUentries = box(frmGeneral, "txt_MRUentries", 3);
    vscrl_MRU = new QScrollBar(Qt::Vertical, frmGeneral);
    vscrl_MRU->setObjectName(QStringLiteral("vscrl_MRU"));
    // The bar acts as the arrows of the count box, so a click on it must not take the keyboard
    // focus away from there.
    vscrl_MRU->setFocusPolicy(Qt::NoFocus);
    lbl_entries = label(frmGeneral, "lbl_entries");
    Chk_ExpertMode = check(frmGeneral, "Chk_ExpertMode");

    Cmd_OK = new QPushButton(this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_OK->setDefault(true);
    Cmd_OK->setAutoDefault(true);
    Cmd_Cancel = new QPushButton(this);
    Cmd_Cancel->setObjectName(QStringLiteral("Cmd_Cancel"));
    // Cancel must not become the default button by taking the focus; Enter stays with OK.
    Cmd_Cancel->setAutoDefault(false);

    // The check boxes are connected through clicked, which setChecked does not emit. The index,
    // text and value signals also fire on changes made by the code, and their handlers have to
    // allow for that.
    connect(Cbo_Language, &QComboBox::currentIndexChanged, this, &OptionsDialog::Cbo_Language_Click);
    connect(Cmd_OK, &QPushButton::clicked, this, &OptionsDialog::Cmd_OK_Click);
    connect(Cmd_Cancel, &QPushButton::clicked, this, &OptionsDialog::Cmd_Cancel_Click);
    connect(Chk_UseBeta, &QCheckBox::clicked, this, &OptionsDialog::Chk_UseBeta_Click);
    connect(Chk_MRU, &QCheckBox::clicked, this, &OptionsDialog::Chk_MRU_Click);
    connect(txt_MRUentries, &QLineEdit::textChanged, this, &OptionsDialog::txt_MRUentries_Change);
    connect(vscrl_MRU, &QScrollBar::valueChanged, this, &OptionsDialog::vscrl_MRU_Change);
    // The filter sees the time-out box losing the focus and the count box's key presses without a
    // subclass for either.
    Txt_Timeout->installEventFilter(this);
    txt_MRUentries->installEventFilter(this);
}

void OptionsDialog::Form_Load() {
    runHandler(this, u"Form_Load", QString(), [&] {
        // Taken before the user can click the beta box, since Chk_UseBeta_Click changes the
        // program's value at once and Cancel needs the old one.
        useBetaReleaseAtLoad_ = app::UseBetaRelease;
        // Comes before anything is measured: the list's width and the whole layout depend on the
        // font.
        ApplyAppFont(this);
        RestoreWindowBounds(this, kWindowName, WindowBorder::Fixed);
        // Each entry's index equals its number, which lets the index be read from and stored as
        // the retry count directly.
        Cbo_Retries->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        vscrl_MRU->setRange(-5, 14);
        // The signals are already connected, so this puts 9 - 5 = 4 into the count box and ticks
        // its check box. readSettings has to come later to replace that with the stored count.
        vscrl_MRU->setValue(5);
        fillLanguageList();
        readSettings();
        loadLngResource(app::CurrentLanguage);
        // Set only now because filling and selecting the language list changes its index, and
        // Cbo_Language_Click would otherwise reload the texts of the windows during loading.
        FormLoaded = true;
        // Runs last, since it measures the captions in their final font and language.
        Form_Resize();
    });
}

// Sorting means an entry's index says nothing about its place in AvailableLanguages; the code is
// therefore read back from the entry's text, and each entry must end in "(CODE)".
void OptionsDialog::fillLanguageList() {
    QStringList entries;
    for (const QString& code : app::AvailableLanguages)
        entries.append(GetLanguageDisplayName(code) + QStringLiteral("  (") + code + QLatin1Char(')'));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    Cbo_Language->addItems(entries);
    // Form_Resize keeps the width the list has after this call and derives the inputs' column from
    // it.
    ComboAutoFitWidth(Cbo_Language, -1);
}

void OptionsDialog::readSettings() {
    chain(u"readSettings", [&] {
        Txt_Timeout->setText(QString::number(keys::ComTimeout.read()));
        // A count past the list (set by hand) selects its last entry.
        Cbo_Retries->setCurrentIndex(int(std::min<qint64>(keys::ComRetries.read(), Cbo_Retries->count() - 1)));
        Txt_LiveDataLimit->setText(QString::number(keys::ComMaxLiveDataRecords.read()));
        Txt_UpdateInterval->setText(QString::number(keys::AppUpdateCheckEveryxDays.read()));
        Chk_UseBeta->setChecked(keys::AppUseBetaRelease.isOn());
        Chk_ExpertMode->setChecked(keys::AppExpertMode.isOn());

        setMRUCheck(keys::AppMRUenabled.isOn());
        const qint64 stored = keys::AppMRUmaxEntries.read();
        // The setting is read as 64 bits; clamping before the cast keeps a huge number from
        // wrapping into a wrong count.
        rememberedMRUCount_ = int(std::clamp<qint64>(stored, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
        // A changed text runs txt_MRUentries_Change, which moves the scroll bar along: a count of
        // 6 puts it at 3.
        txt_MRUentries->setText(QString::number(qMin(rememberedMRUCount_, kMaxMRUEntries)));

        selectCurrentLanguage();
    });
}

// Looks for the closest entry in falling order: the same code, then the same first two letters,
// then the first entry. With "EN-GB" in use and only "EN" listed, the second pass finds "EN". Each
// loop stops at its first hit, and a hit in the first skips the second.
void OptionsDialog::selectCurrentLanguage() {
    const QString current = app::CurrentLanguage;
    auto codeAt = [this](int i) { return languageCodeOfEntry(Cbo_Language->itemText(i)); };
    int found = -1;
    for (int i = 0; i < Cbo_Language->count() && found < 0; ++i)
        if (codeAt(i).compare(current, Qt::CaseInsensitive) == 0) found = i;
    for (int i = 0; i < Cbo_Language->count() && found < 0 && current.size() >= 2; ++i)
        if (codeAt(i).left(2).compare(current.left(2), Qt::CaseInsensitive) == 0) found = i;
    // An empty list leaves -1, meaning no selection; chosenLanguage then answers with the language
    // in use.
    if (found < 0 && Cbo_Language->count() > 0) found = 0;
    Cbo_Language->setCurrentIndex(found);
}

// Takes the language as an argument instead of reading app::CurrentLanguage, so the dialog can
// show a language that has not been accepted yet.
void OptionsDialog::loadLngResource(const QString& languageCode) {
    chain(u"loadLngResource", [&] {
        // Part 1 of a text serves as the caption here and part 2 as its tool-tip.
        auto text = [&](int id, int part = 1) { return LoadResString(languageCode, id, part); };
        setWindowTitle(RemoveMenuControlChars(LoadResString(languageCode, 189)));
        Cmd_OK->setText(RemoveMenuControlChars(text(800)));
        Cmd_Cancel->setText(RemoveMenuControlChars(text(801)));

        frmIbusSettings->setTitle(text(2000));
        frmLngSettings->setTitle(text(2003));
        frmUpdates->setTitle(text(2007));
        frmGeneral->setTitle(text(2012));

        // A caption with a colon whose tool-tip also sits on its input.
        struct CaptionedInput {
            QLabel* caption;
            QWidget* input;
            int id;
        };
        for (const CaptionedInput& c : {CaptionedInput{lblTimeout, Txt_Timeout, 2001},
                                        CaptionedInput{lblTxRetries, Cbo_Retries, 2002},
                                        CaptionedInput{lbl_LimitLiveData, Txt_LiveDataLimit, 2016},
                                        CaptionedInput{lblLanguage, Cbo_Language, 2004},
                                        CaptionedInput{lblCheckForUpdates, Txt_UpdateInterval, 2008}}) {
            c.caption->setText(text(c.id) + QLatin1Char(':'));
            QString tip = text(c.id, 2);
            // Only the time-out's tip carries a placeholder, filled with the default that an entry
            // of 0 falls back to.
            if (c.input == Txt_Timeout) tip.replace(QStringLiteral("%%"), QString::number(kDefaultTimeout));
            c.caption->setToolTip(tip);
            c.input->setToolTip(tip);
        }
        lblLngTip->setText(text(2005).replace(QStringLiteral("%%"), GetUserLanguageCode().toUpper()));

        Chk_UseBeta->setText(text(2011));
        Chk_MRU->setText(text(2013) + QLatin1Char(':'));
        const QString mruTip = text(2013, 2);
        for (QWidget* w : {static_cast<QWidget*>(Chk_MRU), static_cast<QWidget*>(txt_MRUentries),
                           static_cast<QWidget*>(lbl_entries)})
            w->setToolTip(mruTip);
        lbl_entries->setText(text(2014));
        Chk_ExpertMode->setText(text(2015) + QLatin1Char(':'));
        Chk_ExpertMode->setToolTip(QString());

        PadToolTips(this);
    });
}

// Works in one pass: controls get their sizes, the widest row sets the frame width, the frames are
// stacked from the top, and the dialog is fixed to the result. Later steps read the sizes set by
// earlier ones, so the order matters.
void OptionsDialog::Form_Resize() {
    if (IsResizing) return;
    // setFixedSize at the end can send a resize event, which calls this method again through
    // resizeEvent; the flag makes that inner call return at once.
    const ScopedFlag resizing(IsResizing);
    chain(u"Form_Resize", [&] {
        const int margin = twipsToPixelsX(kMargin);
        const int marginY = twipsToPixelsY(kMargin);
        const int inset = twipsToPixelsX(kInset);
        const int rowGap = twipsToPixelsY(kRowGap);
        const int captionGap = twipsToPixelsX(kCaptionGap);

        for (QWidget* w : std::initializer_list<QWidget*>{lblTimeout, lblTxRetries, lbl_LimitLiveData, lblLanguage,
                                                          lblCheckForUpdates, lbl_entries, Chk_UseBeta,
                                                          Chk_ExpertMode, Cbo_Retries})
            w->resize(w->sizeHint());
        // Takes the larger of Qt's own width and caption plus box, so the caption is not cut off
        // where the style's hint is too small.
        Chk_MRU->resize(qMax(Chk_MRU->sizeHint().width(), textWidth(Chk_MRU, Chk_MRU->text()) +
                                                               twipsToPixelsX(kCheckRoom)),
                        Chk_MRU->sizeHint().height());
        const int boxHeight = Txt_Timeout->sizeHint().height();
        Txt_Timeout->resize(digitBoxWidth(Txt_Timeout, 6), boxHeight);
        Txt_LiveDataLimit->resize(digitBoxWidth(Txt_LiveDataLimit, 8), boxHeight);
        Txt_UpdateInterval->resize(digitBoxWidth(Txt_UpdateInterval, 4), boxHeight);
        const int scrollWidth = twipsToPixelsX(kScrollWidth);
        // Wider by the scroll bar, which is laid over the right end of this box further down.
        txt_MRUentries->resize(digitBoxWidth(txt_MRUentries, 4) + scrollWidth, boxHeight);
        Cbo_Language->resize(Cbo_Language->width(), Cbo_Language->sizeHint().height());

        // The frames are as wide as the dialog allows, and the dialog as wide as its widest row needs.
        const int comboWidth = Cbo_Language->width();
        int inputWidth = comboWidth;
        for (const QWidget* w : {static_cast<QWidget*>(Txt_Timeout), static_cast<QWidget*>(Cbo_Retries),
                                 static_cast<QWidget*>(Txt_LiveDataLimit), static_cast<QWidget*>(Txt_UpdateInterval)})
            inputWidth = qMax(inputWidth, w->width());
        int captionWidth = 0;
        for (const QWidget* w : {lblTimeout, lblTxRetries, lbl_LimitLiveData, lblLanguage, lblCheckForUpdates})
            captionWidth = qMax(captionWidth, w->width());
        const int mruRow = inset + Chk_MRU->width() + captionGap + txt_MRUentries->width() +
                           twipsToPixelsX(kEntriesGap) + lbl_entries->width();
        // The widest of the rows, plus room on the right. Every control taking part must have its
        // size by now.
        const int needed = std::max({inset + captionWidth + captionGap + inputWidth, mruRow,
                                 inset + Chk_UseBeta->width(), inset + Chk_ExpertMode->width()}) + 2 * margin;
        // The design width is only a lower limit. At 96 dpi 15 twips make a pixel, so 6000 twips
        // are 400 pixels and the frame gets 380 with margins of 10.
        const int frameWidth = qMax(twipsToPixelsX(kDesignInnerWidth) - 2 * margin, needed);
        // The language list ends two margins before the frame's right edge, and the other inputs
        // share its left edge. Since the frame is at least as wide as needed, captions stay clear:
        // inset 16, caption 150, gap 8 and list 180 need 374 pixels; in a frame of 380 the inputs
        // start at 180, while the captions end at 166.
        const int inputLeft = frameWidth - 2 * margin - comboWidth;

        // Rows from the top of a frame; a caption sits level with the middle of its input.
        auto firstRowTop = [&](const QGroupBox* f) {
            // Keeps the first row below the frame's title when a large font makes the title taller
            // than the inset.
            return qMax(twipsToPixelsY(kInset), f->fontMetrics().height() + rowGap);
        };
        // Places one row and returns its bottom, from which the next row is reckoned. With top 20,
        // an input of 24 and a caption of 16, the caption goes to 24 and the result is 44.
        auto row = [&](int top, QWidget* input, int x, QWidget* caption) {
            input->move(x, top);
            if (caption) caption->move(inset, top + (input->height() - caption->height()) / 2);
            return top + qMax(input->height(), caption ? caption->height() : 0);
        };
        int frameTop = marginY;
        // contentBottom is measured inside the frame, frameTop inside the dialog. Each call moves
        // frameTop on, so frames must be placed in their order from top to bottom, and the buttons
        // after them.
        auto placeFrame = [&](QGroupBox* f, int contentBottom) {
            f->setGeometry(margin, frameTop, frameWidth, contentBottom + marginY);
            frameTop += f->height() + marginY;
        };

        int y = row(firstRowTop(frmIbusSettings), Txt_Timeout, inputLeft, lblTimeout);
        y = row(y + rowGap, Cbo_Retries, inputLeft, lblTxRetries);
        y = row(y + rowGap, Txt_LiveDataLimit, inputLeft, lbl_LimitLiveData);
        placeFrame(frmIbusSettings, y);

        y = row(firstRowTop(frmLngSettings), Cbo_Language, inputLeft, lblLanguage);
        const int tipWidth = frameWidth - 2 * inset;
        // The hint wraps, so its height follows from the width it is given and differs between
        // languages.
        lblLngTip->setGeometry(inset, y + twipsToPixelsY(kTipGap), tipWidth, lblLngTip->heightForWidth(tipWidth));
        // QRect::bottom() is the last row inside the rectangle; adding 1 gives the edge just below
        // it.
        placeFrame(frmLngSettings, lblLngTip->geometry().bottom() + 1);

        y = row(firstRowTop(frmUpdates), Txt_UpdateInterval, inputLeft, lblCheckForUpdates);
        y = row(y + rowGap, Chk_UseBeta, inset, nullptr);
        placeFrame(frmUpdates, y);

        const int mruTop = firstRowTop(frmGeneral);
        // Uses the common input column unless the check box's caption reaches into it.
        const int mruLeft = qMax(inputLeft, inset + Chk_MRU->width() + captionGap);
        y = row(mruTop, txt_MRUentries, mruLeft, Chk_MRU);
        // Sits inside the right end of the count box, flush with its edge.
        vscrl_MRU->setGeometry(txt_MRUentries->geometry().right() + 1 - scrollWidth, mruTop, scrollWidth,
                               txt_MRUentries->height());
        lbl_entries->move(vscrl_MRU->geometry().right() + 1 + twipsToPixelsX(kEntriesGap),
                          mruTop + (txt_MRUentries->height() - lbl_entries->height()) / 2);
        // Keeps the digits from running under the scroll bar that covers this part of the box.
        txt_MRUentries->setTextMargins(0, 0, scrollWidth, 0);
        y = row(y + rowGap, Chk_ExpertMode, inset, nullptr);
        placeFrame(frmGeneral, y);

        // Both buttons share one size, large enough for the longer caption.
        const QSize button(qMax(twipsToPixelsX(kButtonWidth), qMax(Cmd_OK->sizeHint().width(),
                                                                   Cmd_Cancel->sizeHint().width())),
                           qMax(twipsToPixelsY(kButtonHeight), Cmd_OK->sizeHint().height()));
        const int innerWidth = frameWidth + 2 * margin;
        Cmd_Cancel->setGeometry(innerWidth - margin - button.width(), frameTop, button.width(), button.height());
        Cmd_OK->setGeometry(Cmd_Cancel->x() - margin - button.width(), frameTop, button.width(), button.height());
        setFixedSize(innerWidth, frameTop + button.height() + marginY);
    });
}

void OptionsDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resize events that arrive before loading has finished, or after unload has begun, have no
    // valid layout to work on.
    if (!FormLoaded) return;
    try {
        // Caught here because an exception must not travel out through Qt's event dispatch.
        Form_Resize();
    } catch (const QmError&) {
        // A layout that fails keeps its last form.
    }
}

// Raises when no entry is shown. chosenLanguage turns that into the language in use, while Cancel
// takes it as a reason to reload the texts.
QString OptionsDialog::ExtractLngFromCboLanguageSelection() const {
    return chain(u"ExtractLngFromCboLanguageSelection", [&] { return languageCodeOfEntry(Cbo_Language->currentText()); });
}

QString OptionsDialog::chosenLanguage() const {
    try {
        return ExtractLngFromCboLanguageSelection();
    } catch (const QmError&) {
        return app::CurrentLanguage;  // no language entry: the language in use stays
    }
}

// Works the values out and stores nothing itself. The limits are applied here although the
// time-out box corrects itself on losing the focus: Enter can press OK while that box still has
// it.
QList<std::pair<QString, QString>> OptionsDialog::settingsToStore() const {
    // A time-out of 0 is stored as the default; nothing is stored that the next read would refuse.
    int timeout = wholeNumberOf(Txt_Timeout->text());
    // Zero, a negative number and text without a number all give the default; 70000 gives 65535.
    timeout = timeout <= 0 ? kDefaultTimeout : std::min(timeout, kMaxTimeout);
    const auto days = std::clamp<qint64>(wholeNumberOf(Txt_UpdateInterval->text()),
                                         keys::AppUpdateCheckEveryxDays.minimum, keys::AppUpdateCheckEveryxDays.maximum);
    return {
        {keys::ComTimeout.key(), QString::number(timeout)},
        {keys::ComRetries.key(), QString::number(std::max(0, Cbo_Retries->currentIndex()))},
        {keys::ComMaxLiveDataRecords.key(),
         QString::number(
             std::clamp(wholeNumberOf(Txt_LiveDataLimit->text()), kMinLiveDataRecords, kMaxLiveDataRecords))},
        {QStringLiteral("AppLanguage"), chosenLanguage()},
        {keys::AppUpdateCheckEveryxDays.key(), QString::number(days)},
        {keys::AppUseBetaRelease.key(), flag(Chk_UseBeta->isChecked())},
        {keys::AppMRUmaxEntries.key(),
         QString::number(std::clamp(wholeNumberOf(txt_MRUentries->text()), 0, kMaxMRUEntries))},
        {keys::AppMRUenabled.key(), flag(Chk_MRU->isChecked())},
        {keys::AppExpertMode.key(), flag(Chk_ExpertMode->isChecked())},
    };
}

void OptionsDialog::saveSettings() {
    chain(u"saveSettings", [&] {
        // Only here does the language shown in the list become the program's language, which ends
        // Cancel's way back.
        app::CurrentLanguage = chosenLanguage();
        for (const auto& [key, value] : settingsToStore()) SaveSetting(key, value);
        // Read back after the loop, so the main window follows the value just stored; ahead of the
        // loop it would get the old one.
        const bool expert = keys::AppExpertMode.isOn();
        shellHooks().setExpertMode(expert);
    });
}

// Shows the chosen language in the open windows at once. app::CurrentLanguage is not assigned
// here, and Cancel relies on that to find its way back.
void OptionsDialog::Cbo_Language_Click() {
    if (Cbo_Language->currentText().isEmpty() || !FormLoaded) return;
    runHandler(this, u"Cbo_Language_Click", lblLanguage->text(),
               [&] { ReloadLanguageAllForms(ExtractLngFromCboLanguageSelection()); });
}

// The dialog closes only after the settings have been stored; an error on the way ends in the box
// and leaves the dialog open with its entries.
void OptionsDialog::Cmd_OK_Click() {
    runHandler(this, u"Cmd_OK_Click", Cmd_OK->text(), [&] {
        saveSettings();
        // Has to follow saveSettings, when the new recent-files count is in the settings.
        shellHooks().updatedMRUsize();
        unload(QDialog::Accepted);
    });
}

void OptionsDialog::Cmd_Cancel_Click() {
    runHandler(this, u"Cmd_Cancel_Click", Cmd_Cancel->text(), [&] {
        QString shown;
        try {
            shown = ExtractLngFromCboLanguageSelection();
        } catch (const QmError&) {
            // No entry shown: put the windows back all the same.
        }
        // With no entry shown, the empty text differs from the language in use, so the reload
        // happens then too.
        if (shown != app::CurrentLanguage) ReloadLanguageAllForms(app::CurrentLanguage);
    });
    // Cancel stores nothing, so the beta choice goes back too.
    app::UseBetaRelease = useBetaReleaseAtLoad_;
    // Stands outside the handler, so the dialog closes even if reloading the texts has ended in an
    // error box.
    unload(QDialog::Rejected);
}

// Esc reaches the dialog as reject(), and so does the title bar's close through QDialog's close
// event; both must undo the language and beta choices as the button does. There is no loop,
// because unload ends in QDialog::done.
void OptionsDialog::reject() { Cmd_Cancel_Click(); }

// Takes effect at once but is stored only by OK; Cancel restores the value kept by Form_Load.
void OptionsDialog::Chk_UseBeta_Click() { app::UseBetaRelease = Chk_UseBeta->isChecked(); }

void OptionsDialog::Chk_MRU_Click() {
    if (IsUpdatingMRUCheck) return;
    if (Chk_MRU->isChecked()) {
        // Brings back the last count above 0. Writing it runs txt_MRUentries_Change, which moves
        // the scroll bar.
        showMRUCount(rememberedMRUCount_ == 0 ? kDefaultMRUEntries : rememberedMRUCount_);
        focusIfShown(txt_MRUentries);
        txt_MRUentries->selectAll();
    } else {
        // Emptying the box also moves the bar to 9, the place for a count of 0; the remembered
        // count survives for the next tick.
        txt_MRUentries->clear();
        focusIfShown(Chk_MRU);
    }
}

// The meeting point of the three recent-files controls: whichever of them changes the count, the
// text change ends here and brings the bar and the check box into line.
void OptionsDialog::txt_MRUentries_Change() {
    const int count = wholeNumberOf(txt_MRUentries->text());
    // Zero is not remembered, or clearing the box would lose the count that ticking again should
    // restore.
    if (count > 0) rememberedMRUCount_ = count;
    // A count beyond 9, such as 25, leaves the bar where it is and is cut to 9 on storing. The
    // comparison avoids a needless move, and the bar's handler writes no text when the count
    // already matches.
    if (count >= 0 && count <= kMaxMRUEntries && vscrl_MRU->value() != kMaxMRUEntries - count)
        vscrl_MRU->setValue(kMaxMRUEntries - count);
    if (wholeNumberOf(txt_MRUentries->text()) == 0) {
        // Text that stands for 0 is emptied. That runs this handler once more with an empty text,
        // where this test ends the recursion.
        if (!txt_MRUentries->text().isEmpty()) txt_MRUentries->clear();
        setMRUCheck(false);
    } else {
        setMRUCheck(true);
    }
}

// Called from the event filter, before the box itself handles the key.
void OptionsDialog::txt_MRUentries_KeyPress(const QKeyEvent& key) {
    // Only typing counts: a character or backspace, not navigation, Tab, Enter, Esc or a shortcut.
    const QString typed = key.text();
    // Tested by key code, because the text of a backspace is a control character and would fail
    // the printable test.
    const bool backspace = key.key() == Qt::Key_Backspace;
    if (!backspace && (typed.isEmpty() || !typed.front().isPrint())) return;
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
    // Digits go to the box untouched.
    if (!backspace && typed.front() >= QLatin1Char('0') && typed.front() <= QLatin1Char('9')) return;
    // Anything else, backspace included, starts again from the remembered count.
    txt_MRUentries->setText(QString::number(rememberedMRUCount_));
    // The box still receives the key afterwards; at position 0 a backspace has nothing to delete,
    // so the remembered count stays in place.
    txt_MRUentries->setCursorPosition(0);
}

void OptionsDialog::vscrl_MRU_Change() {
    const int v = vscrl_MRU->value();
    // The range reaches past 0 to 9 so both arrows stay live; the change this causes does the rest.
    if (v > kMaxMRUEntries || v < 0) {
        // With the count at 9 the bar stands at 0; the up arrow takes it to -1 and this puts it
        // back to 0. setValue calls this handler again with the corrected value.
        vscrl_MRU->setValue(std::clamp(v, 0, kMaxMRUEntries));
        return;
    }
    // The bar runs against the count, so its up arrow raises it: from 3 to 2 means from 6 to 7
    // entries.
    const int count = kMaxMRUEntries - v;
    // Writing only a differing count ends the exchange with txt_MRUentries_Change, which may have
    // moved the bar itself.
    if (wholeNumberOf(txt_MRUentries->text()) != count) showMRUCount(count);
    focusIfShown(txt_MRUentries);
}

void OptionsDialog::Txt_Timeout_LostFocus() {
    int timeout = wholeNumberOf(Txt_Timeout->text());
    // Empty or non-numeric text counts as 0 and gets the default; the checks below bring other
    // values to the nearest limit, so 5 becomes 20 and 70000 becomes 65535.
    if (timeout == 0) {
        timeout = kDefaultTimeout;
        Txt_Timeout->setText(QString::number(timeout));
    }
    if (timeout > kMaxTimeout) Txt_Timeout->setText(QString::number(kMaxTimeout));
    else if (timeout < kMinTimeout) Txt_Timeout->setText(QString::number(kMinTimeout));
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Txt_Timeout && event->type() == QEvent::FocusOut) Txt_Timeout_LostFocus();
    if (watched == txt_MRUentries && event->type() == QEvent::KeyPress)
        txt_MRUentries_KeyPress(*static_cast<QKeyEvent*>(event));
    // The event is only observed: the base class decides, so the box still handles its focus
    // change or key.
    return QDialog::eventFilter(watched, event);
}

// The count box shows the count, and is empty for none.
void OptionsDialog::showMRUCount(int count) {
    txt_MRUentries->setText(count == 0 ? QString() : QString::number(count));
}

// The flag tells Chk_MRU_Click that the change comes from the code, so it neither refills nor
// empties the count box.
void OptionsDialog::setMRUCheck(bool checked) {
    const ScopedFlag updating(IsUpdatingMRUCheck);
    if (Chk_MRU->isChecked() != checked) Chk_MRU->setChecked(checked);
}

void OptionsDialog::focusIfShown(QWidget* control) {
    // Loading sets off the same handlers before the dialog is visible; they must not decide which
    // control has the focus when it opens.
    if (isVisible()) control->setFocus();
}

void OptionsDialog::unload(int result) {
    // A second call does nothing, so the bounds are saved and the window is unregistered once.
    if (unloaded_) return;
    unloaded_ = true;
    // Saved while the dialog is still open; done() below hides it.
    SaveWindowBounds(this, kWindowName);
    // Keeps the resize and language handlers quiet while the dialog goes away.
    FormLoaded = false;
    UnregisterWindow(this);
    QDialog::done(result);
}

// Blocks in exec() until the dialog has closed. Its result is not needed, because Cmd_OK_Click has
// stored everything by then; the owner may be null.
void ShowOptionsDialog(QWidget* owner) {
    OptionsDialog dialog(owner);
    if (owner) dialog.setWindowIcon(owner->windowIcon());
    dialog.exec();
}

}  // namespace qm
