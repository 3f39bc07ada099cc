// The Find dialog: its start from the last search, its keys, its label's colon and its layout rules.
#include "ViewerTestSupport.h"

#include "frame/widgets/Twips.h"
#include "support/TempProgramDir.h"
#include "viewer/FindDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qm;

namespace {

// Checks the Find dialog from outside: it is opened with a last search and a callback, its widgets
// are operated, and each search it asks for is noted as one line of text. The dialog is reached
// through static functions and can outlive a test's body, so it is unloaded before the fixture
// goes. The layout rules are tested apart from any window, as a calculation from text measures in
// twips to rectangles, and a last test checks that the shown dialog keeps the same relations.
class FindDialogTest : public qmtest::ViewerTest {
protected:
    // The callback holds this fixture's address, so the dialog must go first; a destructor's body
    // runs before the members, calls among them, are destroyed.
    ~FindDialogTest() override { FindDialog::unload(); }

    FindDialog* openWith(const LastSearch& last) {
        return FindDialog::open(last, [this](const QString& text, bool matchCase, bool up) {
            // The flags are written as 1 or 0, so "x" with neither match case nor upward gives "x
            // 0 0". A search text with a place marker such as "%2" would be filled in by the next
            // arg, so tests should avoid one.
            calls << QStringLiteral("%1 %2 %3").arg(text).arg(matchCase).arg(up);
        });
    }
    static void press(QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // Delivered at once and straight to the widget, so the test needs neither the keyboard
        // focus nor an active window.
        QApplication::sendEvent(target, &event);
    }

    QStringList calls;
};

TEST_F(FindDialogTest, OpensWithTheLastSearchAndFindsWithWhatItShows) {
    FindDialog* d = openWith({QStringLiteral("3B 05"), true, true});
    EXPECT_TRUE(d->isVisible());
    // The whole text is selected, so typing replaces the last search.
    EXPECT_EQ(d->Txt_StringToFind->selectedText(), QStringLiteral("3B 05"));
    EXPECT_TRUE(d->Chk_MatchCase->isChecked());
    // Index 0 is up and index 1 is down.
    EXPECT_TRUE(d->Opt_SearchDirection[0]->isChecked());
    EXPECT_FALSE(d->Opt_SearchDirection[1]->isChecked());

    d->Cmd_FindNext->click();
    d->Chk_MatchCase->setChecked(false);
    d->Opt_SearchDirection[1]->setChecked(true);
    d->Cmd_FindNext->click();
    // The second line shows that the widgets are read at each click, not just when the dialog
    // opens.
    EXPECT_EQ(calls, (QStringList{"3B 05 1 1", "3B 05 0 0"}));
    EXPECT_TRUE(d->isVisible());
}

TEST_F(FindDialogTest, FindNextIsUsableOnlyWithATextAndEnterPressesIt) {
    FindDialog* d = openWith({});
    EXPECT_TRUE(d->Txt_StringToFind->text().isEmpty());
    // An empty last search starts downwards.
    EXPECT_TRUE(d->Opt_SearchDirection[1]->isChecked());
    EXPECT_FALSE(d->Cmd_FindNext->isEnabled());
    // Enter must respect the disabled button and not search for an empty text.
    press(d->Txt_StringToFind, Qt::Key_Return);
    EXPECT_TRUE(calls.isEmpty());

    d->Txt_StringToFind->setText(QStringLiteral("x"));
    EXPECT_TRUE(d->Cmd_FindNext->isEnabled());
    press(d->Txt_StringToFind, Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{"x 0 0"});
    d->Txt_StringToFind->clear();
    EXPECT_FALSE(d->Cmd_FindNext->isEnabled());
}

TEST_F(FindDialogTest, EscapeAndCancelCloseTheDialog) {
    press(openWith({}), Qt::Key_Escape);
    // A null pointer means the dialog was unloaded, not merely hidden.
    EXPECT_EQ(FindDialog::loaded(), nullptr);
    openWith({})->Cmd_Cancel->click();
    EXPECT_EQ(FindDialog::loaded(), nullptr);
}

TEST_F(FindDialogTest, TheLabelGetsOneColon) {
    for (const char* label : {"Search for", "Search for:"}) {
        SCOPED_TRACE(label);
        qmtest::TempProgramDir program;
        program.writeLngFile(QStringLiteral("QuillmarEN.lng"),
                             {QStringLiteral("0;Quillmar"), QStringLiteral("1;English"),
                              QStringLiteral("3071;") + QString::fromLatin1(label)});
        FindDialog* d = openWith({});
        EXPECT_EQ(d->Lbl_FindWhat->text(), QStringLiteral("Search for:"));
        // The next turn has to open a new dialog, which then reads the label from its own language
        // file.
        FindDialog::unload();
    }
}

TEST(FindDialogLayout, FollowsTheMeasuredTexts) {
    FindDialogMeasures base;
    base.labelText = 700;
    base.matchCaseText = 900;
    base.upText = 200;
    base.downText = 300;
    base.findNextText = 800;
    base.cancelText = 500;
    base.textBoxHeight = 300;
    base.optionHeight = 250;
    base.checkBoxHeight = 250;
    base.buttonHeight = 350;
    base.labelHeight = 200;
    base.findNextWidth = 1200;

    // Short captions: the options side by side, the dialog at its least width, buttons and text box at theirs.
    const FindDialogLayout l = layoutFindDialog(base);
    // Relative to the frame, not the dialog. An option is its text plus 300 wide: 200 + 300 = 500.
    EXPECT_EQ(l.up, (TwipsRect{88, 308, 500, 250}));
    // 742 is Up's left 88, its width 500 and a gap of 154; the frame then ends 242 after Down, at
    // 742 + 600 + 242 = 1584.
    EXPECT_EQ(l.down, (TwipsRect{742, 308, 600, 250}));
    EXPECT_EQ(l.frame.width, 1584);
    EXPECT_EQ(l.frame.height, 308 + 250 + 154);
    // The contents need only 1584 + 1200 + 1078 + 1200 = 5062, so the least width applies.
    EXPECT_EQ(l.width, 5550);
    EXPECT_EQ(l.height, 154 + 300 + 154 + 712 + 616);
    // The captions need 800 + 176 = 976, less than the given 1200, so the button keeps its width;
    // 88 remain to its right.
    EXPECT_EQ(l.findNext, (TwipsRect{5550 - 1288, 154, 1200, 350}));
    EXPECT_EQ(l.cancel, (TwipsRect{5550 - 1288, 154 + 350 + 88, 1200, 350}));
    // The label ends at 154 + 700 = 854, and 854 + 154 = 1008 is short of 1200, the text box's
    // least left edge.
    EXPECT_EQ(l.textBox.left, 1200);
    EXPECT_EQ(l.textBox.right(), l.findNext.left - 154);
    EXPECT_EQ(l.frame.right(), l.textBox.right());
    EXPECT_EQ(l.frame.top, 154 + 300 + 154);
    EXPECT_EQ(l.label, (TwipsRect{154, 194, 700, 200}));
    EXPECT_EQ(l.matchCase.left, 154);
    EXPECT_EQ(l.matchCase.width, 1200);
    // The check box is centred on the height of Up; the frame's top is added because Up's position
    // is relative to the frame.
    EXPECT_EQ(l.matchCase.top, l.frame.top + 308 + 125 - 125);

    const struct {
        const char* name;
        std::function<void(FindDialogMeasures&)> change;
        std::function<void(const FindDialogLayout&)> check;
    } cases[] = {
        {"direction captions summing to 691 stay side by side",
         [](FindDialogMeasures& m) { m.upText = 300, m.downText = 391; },
         [](const FindDialogLayout& r) { EXPECT_EQ(r.down.top, r.up.top); }},
        {"692 stacks them, Down below Up",
         [](FindDialogMeasures& m) { m.upText = 300, m.downText = 392; },
         [](const FindDialogLayout& r) {
             EXPECT_EQ(r.down.left, r.up.left);
             EXPECT_EQ(r.down.top, 308 + 250 + 88);
             // This 692 is the wider option, 392 + 300, and only happens to equal the sum of the
             // captions that causes the stacking.
             EXPECT_EQ(r.frame.width, 88 + 692 + 300 + 242);
             EXPECT_EQ(r.frame.height, 308 + 250 + 88 + 250 + 154);
         }},
        {"long texts widen the dialog past its least width",
         [](FindDialogMeasures& m) { m.matchCaseText = 4000; },
         [](const FindDialogLayout& r) { EXPECT_EQ(r.width, 1584 + 4300 + 1078 + 1200); }},
        {"long button captions widen both buttons alike",
         [](FindDialogMeasures& m) { m.cancelText = 1500; },
         [](const FindDialogLayout& r) {
             // The longer caption plus 176: 1500 + 176.
             EXPECT_EQ(r.findNext.width, 1676);
             EXPECT_EQ(r.cancel.width, 1676);
         }},
        {"a label ending past 1046 pushes the text box",
         [](FindDialogMeasures& m) { m.labelText = 1000; },
         [](const FindDialogLayout& r) { EXPECT_EQ(r.textBox.left, 154 + 1000 + 154); }},
        {"a label ending at 1046 leaves it at 1200",
         [](FindDialogMeasures& m) { m.labelText = 892; },
         [](const FindDialogLayout& r) { EXPECT_EQ(r.textBox.left, 1200); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a fresh copy, so none sees the measures of another.
        FindDialogMeasures m = base;
        c.change(m);
        c.check(layoutFindDialog(m));
    }
}

TEST_F(FindDialogTest, TheShownDialogIsLaidOutByTheRules) {
    FindDialog* d = openWith({});
    // The real font's measures are not known here, so only limits and relations are checked; 15
    // twips are one pixel at 96 dpi, for rounding.
    EXPECT_GE(pixelsToTwips(d->width()), 5550 - 15);
    EXPECT_EQ(d->Cmd_Cancel->x(), d->Cmd_FindNext->x());
    EXPECT_EQ(d->Cmd_Cancel->width(), d->Cmd_FindNext->width());
    EXPECT_GT(d->Txt_StringToFind->x(), d->Lbl_FindWhat->geometry().right());
    EXPECT_LT(d->Txt_StringToFind->geometry().right(), d->Cmd_FindNext->x());
}

}  // namespace
