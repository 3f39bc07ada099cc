/*
 * Builds the Find window, places its controls and passes each search request to a callback. Text
 * widths and control heights are measured from the live widgets, turned into rectangles by a
 * function that touches no widget, and converted to pixels when the controls are placed. Opening
 * reuses a loaded dialog and replaces its callback. A language change, a resize and a show lead to
 * the same layout method, which ignores calls made while it is already running. During first
 * loading a language change does not lay out, so the show does it.
 */
#include "viewer/FindDialog.h"

#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/Twips.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
// These sizes are in twips, as is the whole layout; only pixels() turns the results into widget
// coordinates.
constexpr int kMargin = 154;
constexpr int kMinDialogWidth = 5550;
constexpr int kMinButtonWidth = 1200;
constexpr int kMinTextBoxLeft = 1200;

QRect pixels(const TwipsRect& r) {
    return {twipsToPixelsX(r.left), twipsToPixelsY(r.top), twipsToPixelsX(r.width), twipsToPixelsY(r.height)};
}
int twipsX(int px) { return pixelsToTwips(px, Qt::Horizontal); }
int twipsY(int px) { return pixelsToTwips(px, Qt::Vertical); }
}  // namespace

// Works from the inside out: the direction options size the frame, the frame sizes the dialog, the
// buttons hang from the right edge, and the text box fills what is left between label and buttons.
// The up and down rectangles are relative to the frame, the others to the dialog.
FindDialogLayout layoutFindDialog(const FindDialogMeasures& m) {
    FindDialogLayout l;
    // Check box and label are as wide as their captions and a margin; the wider of them sets the left part.
    l.matchCase.width = m.matchCaseText + 300;
    const int b = std::max(l.matchCase.width, m.labelText + 300);

    // The direction options side by side when both captions are short, else one above the other.
    l.up = {88, 308, m.upText + 300, m.optionHeight};
    int frameWidth = 0;
    // Side by side needs caption widths that add up to less than 692. With 200 and 400, up ends at
    // 588, down runs from 742 to 1442 and the frame is 1684 wide; with 400 and 500 they are
    // stacked and the frame is 88 + 1100 + 242 = 1430.
    if (m.upText + m.downText + 908 < 1600) {
        l.down = {l.up.right() + kMargin, l.up.top, m.downText + 300, m.optionHeight};
        frameWidth = l.down.right() + 242;
    } else {
        l.down = {l.up.left, l.up.top + l.up.height + 88, m.downText + 300, m.optionHeight};
        frameWidth = l.down.left + std::max(l.up.width + 300, l.down.width + 300) + 242;
    }
    const int frameHeight = l.down.top + l.down.height + kMargin;

    const int frameTop = kMargin + m.textBoxHeight + kMargin;
    l.height = frameTop + frameHeight + kMargin + 3 * kMargin;
    l.width = std::max(frameWidth + b + 7 * kMargin + m.findNextWidth, kMinDialogWidth);

    // Both buttons share one width, set by the longer caption. It does not depend on
    // findNextWidth, so a second pass with this value gives the same button width.
    const int g = std::max(std::max(m.findNextText, m.cancelText) + 176, kMinButtonWidth);
    l.findNext = {l.width - (g + 88), kMargin, g, m.buttonHeight};
    l.cancel = {l.findNext.left, l.findNext.top + l.findNext.height + 88, g, m.buttonHeight};

    l.label = {kMargin, kMargin + 40, m.labelText, m.labelHeight};
    const int u = std::max(l.label.right() + kMargin, kMinTextBoxLeft);
    // The box stops one margin short of the buttons. At the minimum width of 5550 with 1200 wide
    // buttons, Find Next starts at 4262, so a box starting at 1200 is 2908 wide and ends at 4108.
    l.textBox = {u, kMargin, l.findNext.left - (u + kMargin), m.textBoxHeight};
    l.frame = {l.textBox.right() - frameWidth, l.textBox.top + l.textBox.height + kMargin, frameWidth, frameHeight};
    l.matchCase.left = l.label.left;
    l.matchCase.height = m.checkBoxHeight;
    // Centres the check box on the down option's row; the frame's top is added because that
    // option's top is measured inside the frame.
    l.matchCase.top =
        int(std::lround(l.frame.top + l.down.top + l.down.height / 2.0 - m.checkBoxHeight / 2.0));
    return l;
}

FindDialog::FindDialog(QWidget* owner, const LastSearch& last, FindNextCall findNext)
    : OneInstanceWindow(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint),
      findNext_(std::move(findNext)) {
    // Stays set until open() has shown the dialog, so that loading the captions does not start a
    // layout.
    loading_ = true;
    Lbl_FindWhat = new QLabel(QStringLiteral("Fi&nd what:"), this);
    Txt_StringToFind = new QLineEdit(this);
    Txt_StringToFind->setObjectName(QStringLiteral("Txt_StringToFind"));
    Lbl_FindWhat->setBuddy(Txt_StringToFind);
    Chk_MatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    frm_Direction = new QGroupBox(QStringLiteral("Direction"), this);
    Opt_SearchDirection[0] = new QRadioButton(QStringLiteral("Up"), frm_Direction);
    Opt_SearchDirection[1] = new QRadioButton(QStringLiteral("Down"), frm_Direction);
    Cmd_FindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    Cmd_FindNext->setDefault(true);
    Cmd_FindNext->setAutoDefault(true);
    Cmd_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Without this, Cancel would become the default button on getting the focus; now Enter keeps
    // meaning Find Next.
    Cmd_Cancel->setAutoDefault(false);
    Lbl_Hidden = new QLabel(this);
    Lbl_Hidden->hide();
    ApplyAppFont(this);

    connect(Txt_StringToFind, &QLineEdit::textChanged, this,
            [this](const QString& text) { Cmd_FindNext->setEnabled(!text.isEmpty()); });
    connect(Cmd_FindNext, &QPushButton::clicked, this, [this] { Cmd_FindNext_Click(); });
    connect(Cmd_Cancel, &QPushButton::clicked, this, [this] { close(); });

    Txt_StringToFind->setText(last.text);
    // Setting an empty text on an empty box emits no textChanged, so the button's state has to be
    // set here as well.
    Cmd_FindNext->setEnabled(!last.text.isEmpty());
    Opt_SearchDirection[0]->setChecked(last.reverse);
    Opt_SearchDirection[1]->setChecked(!last.reverse);
    Chk_MatchCase->setChecked(last.matchCase);
}

FindDialog* FindDialog::open(const LastSearch& last, FindNextCall findNext) {
    // Must be asked before instance(), which loads the dialog when there is none.
    const bool fresh = !loaded();
    FindDialog* dialog = instance(last, findNext);
    // A dialog that was already loaded still holds the callback of an earlier call, so it is
    // replaced each time; that is why the line above passes a copy.
    dialog->findNext_ = std::move(findNext);
    // The dialog has no icon of its own.
    dialog->setWindowIcon(QIcon());
    dialog->show();
    if (fresh) {
        dialog->Txt_StringToFind->selectAll();
        dialog->loading_ = false;
    }
    dialog->raise();
    dialog->activateWindow();
    dialog->Txt_StringToFind->setFocus();
    return dialog;
}

void FindDialog::loadLngResource(const QString& languageCode) {
    setWindowTitle(LoadResString(languageCode, 3070));
    QString label = LoadResString(languageCode, 3071);
    // The colon is added only where the translation lacks it, so a label never ends in two.
    if (!label.endsWith(QLatin1Char(':'))) label += QLatin1Char(':');
    Lbl_FindWhat->setText(label);
    Chk_MatchCase->setText(LoadResString(languageCode, 3072));
    frm_Direction->setTitle(LoadResString(languageCode, 3073));
    Opt_SearchDirection[0]->setText(LoadResString(languageCode, 3074));
    Opt_SearchDirection[1]->setText(LoadResString(languageCode, 3075));
    Cmd_FindNext->setText(LoadResString(languageCode, 3076));
    Cmd_Cancel->setText(LoadResString(languageCode, 801));
    if (!loading_) Form_Resize();
}

// Measures by letting the hidden label size itself to the text, so each call overwrites that
// label's previous content.
int FindDialog::getTextWidth(const QString& text) const {
    Lbl_Hidden->setText(text);
    Lbl_Hidden->adjustSize();
    return twipsX(Lbl_Hidden->width());
}

void FindDialog::Form_Resize() {
    // setFixedSize below can send a resize event, which calls this method again; the guard ends
    // that inner call at once.
    if (layingOut_) return;
    const QScopedValueRollback guard(layingOut_, true);
    FindDialogMeasures m;
    m.labelText = getTextWidth(Lbl_FindWhat->text());
    m.matchCaseText = getTextWidth(Chk_MatchCase->text());
    m.upText = getTextWidth(Opt_SearchDirection[0]->text());
    m.downText = getTextWidth(Opt_SearchDirection[1]->text());
    m.findNextText = getTextWidth(Cmd_FindNext->text());
    m.cancelText = getTextWidth(Cmd_Cancel->text());
    m.textBoxHeight = twipsY(Txt_StringToFind->sizeHint().height());
    m.optionHeight = twipsY(Opt_SearchDirection[0]->sizeHint().height());
    m.checkBoxHeight = twipsY(Chk_MatchCase->sizeHint().height());
    m.buttonHeight = twipsY(Cmd_FindNext->sizeHint().height());
    m.labelHeight = twipsY(Lbl_FindWhat->sizeHint().height());
    m.findNextWidth = findNextWidth_;
    FindDialogLayout l = layoutFindDialog(m);
    // The width counts Find Next as it stood; the resize that follows a new width lays the dialog out again.
    if (l.findNext.width != m.findNextWidth) {
        // One repeat is enough. With a caption of 1500 the button becomes 1676 instead of 1200; a
        // frame of 1684 and a left part of 1500 then raise the dialog's width from 5550 to 1684 +
        // 1500 + 1078 + 1676 = 5938.
        m.findNextWidth = l.findNext.width;
        l = layoutFindDialog(m);
    }

    const QSize size(twipsToPixelsX(l.width), twipsToPixelsY(l.height));
    if (this->size() != size) setFixedSize(size);
    Cmd_FindNext->setGeometry(pixels(l.findNext));
    Cmd_Cancel->setGeometry(pixels(l.cancel));
    findNextWidth_ = l.findNext.width;
    Lbl_FindWhat->setGeometry(pixels(l.label));
    Txt_StringToFind->setGeometry(pixels(l.textBox));
    frm_Direction->setGeometry(pixels(l.frame));
    // The options are children of the group box, so their frame-relative rectangles are used
    // without an offset.
    Opt_SearchDirection[0]->setGeometry(pixels(l.up));
    Opt_SearchDirection[1]->setGeometry(pixels(l.down));
    Chk_MatchCase->setGeometry(pixels({l.matchCase.left, l.matchCase.top, l.matchCase.width, l.matchCase.height}));
}

void FindDialog::Cmd_FindNext_Click() {
    handle(u"Cmd_FindNext", [&] {
        // Calling an empty std::function would throw. The last argument is true when Up is chosen.
        if (findNext_)
            findNext_(Txt_StringToFind->text(), Chk_MatchCase->isChecked(), Opt_SearchDirection[0]->isChecked());
    });
}

void FindDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void FindDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Gives a newly loaded dialog its layout, since loadLngResource skips it while loading_ is
    // set.
    Form_Resize();
}

// Esc closes the dialog for good, as Cancel does; hidden first, so the close is accepted.
void FindDialog::reject() {
    hide();
    close();
}

}  // namespace qm
