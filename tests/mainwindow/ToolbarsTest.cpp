/*
 * Exercises the main window's two toolbars through the form that loadForm() returns, index 0 being
 * the standard one and index 1 the buffer one. Tests write any settings and device sources they
 * need before or just after the load, then find a button by its key with toolbarButton() and
 * trigger it or compare it with the matching menu item. The key is the action's object name, so
 * the same string ties a button, its placeholder control and the expected tables together.
 * Handlers such as Toolbar1_MouseDown are also called directly, with the popup replaced by a
 * recorder.
 */
#include "MainFormFixture.h"

#include "frame/widgets/Twips.h"
#include "mainwindow/LinkShell.h"
#include "support/ErrorMatchers.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QIcon>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolTip>
#include <QWidgetAction>

namespace {

using qm::ButtonStyle;
using qmtest::MainFormTest;

// One expected toolbar entry, compared with an action's object name and with the style the form
// reports for it.
struct Position {
    const char* key;  // "" for a separator
    ButtonStyle style;
};

// Key, style and Qt's own separator flag are checked separately, so a button that kept its place
// but changed its kind is still caught. Reported positions count from 1, while the index counts
// from 0.
TEST_F(MainFormTest, TheStandardToolbarHasItsThirtyPositionsInOrder) {
    const Position expected[] = {
        {"", ButtonStyle::Separator},    {"new", ButtonStyle::Plain},      {"open", ButtonStyle::Plain},
        {"save", ButtonStyle::Plain},    {"", ButtonStyle::Separator},     {"cut", ButtonStyle::Plain},
        {"copy", ButtonStyle::Plain},    {"paste", ButtonStyle::Plain},    {"find", ButtonStyle::Plain},
        {"", ButtonStyle::Separator},    {"grid", ButtonStyle::Group},     {"text", ButtonStyle::Group},
        {"", ButtonStyle::Separator},    {"first", ButtonStyle::Plain},    {"prev", ButtonStyle::Plain},
        {"next", ButtonStyle::Plain},    {"last", ButtonStyle::Plain},     {"", ButtonStyle::Separator},
        {"filter", ButtonStyle::Check},  {"", ButtonStyle::Separator},     {"play", ButtonStyle::Group},
        {"pause", ButtonStyle::Group},   {"record", ButtonStyle::Check},   {"", ButtonStyle::Separator},
        {"editor", ButtonStyle::Plain},  {"", ButtonStyle::Separator},     {"Cbo_COM", ButtonStyle::Placeholder},
        {"Txt_ComSettings", ButtonStyle::Placeholder}, {"Cbo_BusProtocol", ButtonStyle::Placeholder},
        {"", ButtonStyle::Separator},
    };
    auto& f = loadForm();
    const QList<QAction*> buttons = f.Toolbar1(0)->actions();
    // Stops the test on a wrong count, because the loop below indexes both lists up to 29.
    ASSERT_EQ(buttons.size(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(buttons[i]->objectName(), QString::fromLatin1(expected[i].key)) << "position " << i + 1;
        EXPECT_EQ(f.buttonStyle(buttons[i]), expected[i].style) << "position " << i + 1;
        EXPECT_EQ(buttons[i]->isSeparator(), expected[i].style == ButtonStyle::Separator) << "position " << i + 1;
    }
    // The placeholders hold the real controls.
    for (QWidget* control : {static_cast<QWidget*>(f.Cbo_COM()), static_cast<QWidget*>(f.Txt_ComSettings()),
                             static_cast<QWidget*>(f.Cbo_BusProtocol())}) {
        // The toolbar may hold the control itself or a container around it, so both are accepted.
        // The bus protocol placeholder must be a container, since the check after the loop expects
        // RxLED inside the same host.
        QWidget* host = f.Toolbar1(0)->widgetForAction(f.toolbarButton(0, control->objectName()));
        ASSERT_TRUE(host);
        EXPECT_TRUE(host == control || host->isAncestorOf(control)) << control->objectName().toStdString();
    }
    EXPECT_TRUE(f.Toolbar1(0)->widgetForAction(f.toolbarButton(0, QStringLiteral("Cbo_BusProtocol")))
                    ->isAncestorOf(f.RxLED()));
}

TEST_F(MainFormTest, ThePortListToolTipNamesTheDeviceOfTheSelectedNumber) {
    auto& f = loadForm();
    // The system's devices are numbered in their sorted order; "ComDevice3" points COM3 elsewhere. Both are
    // looked up as the tip shows.
    qm::setSystemSerialDeviceSource([] { return QStringList{"/dev/ttyS0", "/dev/ttyUSB1", "/dev/ttyUSB0"}; });
    // Number 3 would otherwise fall on the third device of the source. The expected tip for COM3
    // names this path, so the setting has to win over the numbering.
    qm::SaveSetting(QStringLiteral("ComDevice3"), QStringLiteral("/dev/pts/7"));
    QComboBox* list = f.Cbo_COM();
    f.linkShell().comClear();
    f.linkShell().comInsert(0, QStringLiteral("COM2"), 2);
    f.linkShell().comInsert(1, QStringLiteral("COM3"), 3);
    f.linkShell().comInsert(2, QStringLiteral("Scan for ports"), 0);
    // Taken before any tip is shown, as each expected text is this one with a device line added,
    // and the list's own tip must still equal it at the end.
    const QString languageTip = list->toolTip();
    ASSERT_FALSE(languageTip.trimmed().isEmpty());
    // Sends the help event straight to the list, so no mouse movement or hover delay is involved.
    // The earlier tip is hidden first to keep one case from reading the text of another.
    const auto shownTip = [&] {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), list->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(list, &help);
        return QToolTip::text();
    };
    struct Case { int index; QString tip; };
    // COM2 gives the second entry as the source returns it, /dev/ttyUSB1. The scan entry carries
    // number 0, which stands for no port, so its tip stays the plain language text.
    for (const Case& c : {Case{0, languageTip + "\n /dev/ttyUSB1 "}, Case{1, languageTip + "\n /dev/pts/7 "},
                          Case{2, languageTip}}) {
        f.linkShell().setComSelectedIndex(c.index);
        EXPECT_EQ(shownTip(), c.tip) << c.index;
    }
    // The list's own tool-tip stays the language text.
    EXPECT_EQ(list->toolTip(), languageTip);
    QToolTip::hideText();
}

TEST_F(MainFormTest, TheBufferToolbarHoldsTheGaugeAndInDeveloperModeTheTestButton) {
    for (bool developer : {false, true}) {
        // Saved before loadForm(), because the form is loaded anew in each round and the test
        // button is expected to depend on the value found then.
        qm::SaveSetting(QStringLiteral("AppDeveloperMode"), developer ? 1 : 0);
        auto& f = loadForm();
        QStringList keys;
        // Writes separators as "|", so a single list comparison covers both the keys and the
        // places of the separators.
        for (QAction* b : f.Toolbar1(1)->actions()) keys << (b->isSeparator() ? QStringLiteral("|") : b->objectName());
        const QStringList expected = developer ? QStringList{"|", "test", "|", "pBar_Buffer"} : QStringList{"|", "pBar_Buffer"};
        EXPECT_EQ(keys, expected);
        if (developer) {
            EXPECT_EQ(f.toolbarButton(1, QStringLiteral("test"))->toolTip(), QStringLiteral(" Test "));
        }
        QProgressBar* gauge = f.pBar_Buffer();
        // The size is given in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, which makes
        // the gauge 231 by 17 pixels.
        EXPECT_EQ(gauge->width(), qm::twipsToPixelsX(3465));
        EXPECT_EQ(gauge->height(), qm::twipsToPixelsY(255));
        EXPECT_EQ(gauge->minimum(), 0);
        EXPECT_EQ(gauge->maximum(), 32);
        EXPECT_EQ(f.txt_pBarComPort()->text(), QString()) << "no port opened, none named";
        EXPECT_TRUE(f.Toolbar1(1)->widgetForAction(f.toolbarButton(1, QStringLiteral("pBar_Buffer")))->isAncestorOf(gauge));
    }
}

TEST_F(MainFormTest, PlayIsPressedAfterTheLoadAndEitherButtonTogglesThePause) {
    auto& f = loadForm();
    QAction* play = f.toolbarButton(0, QStringLiteral("play"));
    QAction* pause = f.toolbarButton(0, QStringLiteral("pause"));
    // Usable as while a viewer is active (with none they are off).
    play->setEnabled(true);
    pause->setEnabled(true);
    ASSERT_TRUE(play->isChecked());
    EXPECT_FALSE(item(QStringLiteral("mnuVLPause"))->isChecked());
    struct Click {
        QAction* button;
        bool paused;
    };
    // The clicks build on each other, starting from play pressed and not paused. Clicking play
    // while it is already pressed pauses, so both buttons toggle one state instead of each setting
    // its own. After every click exactly one of the two is pressed.
    for (const Click c : {Click{play, true}, Click{pause, false}, Click{pause, true}, Click{play, false}}) {
        // trigger() has no effect on a disabled action, which is why both buttons were enabled
        // above.
        c.button->trigger();
        EXPECT_EQ(item(QStringLiteral("mnuVLPause"))->isChecked(), c.paused);
        EXPECT_EQ(pause->isChecked(), c.paused);
        EXPECT_EQ(play->isChecked(), !c.paused);
    }
}

TEST_F(MainFormTest, TheRecordButtonSwitchesLogging) {
    auto& f = loadForm();
    QAction* record = f.toolbarButton(0, QStringLiteral("record"));
    record->setEnabled(true);  // as while a viewer is active
    // Logging is already on after the load, so the first click switches it off and the second
    // opens the log again. Button, log and status panel must agree after both; the menu item is
    // compared after the first.
    ASSERT_TRUE(record->isChecked());
    record->trigger();
    EXPECT_FALSE(record->isChecked());
    EXPECT_FALSE(item(QStringLiteral("menuToolsLog"))->isChecked());
    EXPECT_FALSE(f.busLog().isOpen());
    EXPECT_EQ(f.panelText(3), QString());
    record->trigger();
    EXPECT_TRUE(record->isChecked());
    EXPECT_TRUE(f.busLog().isOpen());
    EXPECT_EQ(f.panelText(3), QStringLiteral("Logging"));
}

TEST_F(MainFormTest, OnlyTheRightButtonOpensTheToolbarPopupAndOnlyTheStandardToolbarAddsCustomize) {
    auto& f = loadForm();
    struct Opened {
        QString menu;
        int x, y;
        QStringList entries;
    };
    QList<Opened> opened;
    // Records what would be shown, so no menu opens. Hidden entries are left out, which lets one
    // popup menu yield different lists for the two toolbars.
    f.popupOpener = [&](QMenu* m, int x, int y) {
        QStringList entries;
        for (QAction* a : m->actions())
            if (a->isVisible()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        opened.append({m->objectName(), x, y, entries});
    };
    // Measured while the standard toolbar is still visible, and converted to twips, the unit the
    // expected popup positions use.
    const int standardHeight = qm::pixelsToTwipsY(f.Toolbar1(0)->height());
    f.Toolbar1_MouseDown(0, Qt::LeftButton, 100, 50);
    f.Toolbar1_MouseDown(1, Qt::MiddleButton, 100, 50);
    f.Toolbar1_MouseDown(0, Qt::RightButton, 100, 50);
    f.Toolbar1_MouseDown(1, Qt::RightButton, 120, 60);
    f.mnuVTToolbar_Click(0);  // standard toolbar hidden
    f.Toolbar1_MouseDown(1, Qt::RightButton, 120, 60);
    // Five presses give three popups: the left and middle ones open nothing. The second popup lies
    // at 60 plus the standard toolbar's height, because the buffer toolbar sits below it; once
    // that toolbar is hidden, the third lies at 60 alone.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].menu, QStringLiteral("mnuToolbarPopup"));
    EXPECT_EQ(opened[0].entries, (QStringList{"&Standard", "&Buffer", "-", QStringLiteral("&Customize\u2026")}));
    EXPECT_EQ(opened[0].y, 50);
    EXPECT_EQ(opened[1].entries, (QStringList{"&Standard", "&Buffer"}));
    EXPECT_EQ(opened[1].y, 60 + standardHeight);
    EXPECT_EQ(opened[2].y, 60);
}

TEST_F(MainFormTest, FittingAControlWithoutAPlaceholderFails) {
    auto& f = loadForm();
    QLineEdit stray;
    stray.setObjectName(QStringLiteral("Txt_Stray"));
    // No toolbar action bears the name Txt_Stray, so looking up its placeholder must raise an
    // error instead of passing silently. The error's source has to begin with the name of the
    // method that failed.
    const auto error = qmtest::raisedBy([&] { f.ToolbarResizeControl(&stray); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), qm::err::SubscriptOutOfRange);
    EXPECT_TRUE(error->source().startsWith(QStringLiteral("ToolbarResizeControl."))) << error->what();
}

TEST_F(MainFormTest, EveryPictureKeyHasOurArtworkAndTheMenusShowTheirPictures) {
    const char* keys[] = {"cut",   "copy",    "paste",       "find",  "text1",  "text2",  "text2c",
                          "texton", "textoff", "new",        "open",  "save",   "grid",   "gridc",
                          "play",  "pause",   "stop",        "record", "recordpause", "first", "prev",
                          "next",  "last",    "pauseLb",     "playGn", "recRd", "tools",  "email",
                          "filter", "autoFilterOrg", "autoFilter", "test", "lt"};
    // Guards the list itself: a key dropped by accident would otherwise just go unchecked.
    ASSERT_EQ(std::size(keys), 33u);
    auto& f = loadForm();
    for (const char* key : keys) {
        const QIcon icon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(key)));
        // Rendering a pixmap is the real proof. A QIcon made from a file name can be non-null even
        // when that file cannot be read.
        EXPECT_FALSE(icon.pixmap(20, 20).isNull()) << key;
    }
    for (const char* name : {"mnuFNew", "mnuFOpen", "mnuECut", "mnuECopy", "mnuEPaste", "mnuEFind(0)",
                             "mnuVStyle(0)", "mnuVStyle(1)", "menuToolsAddComment", "mnuMsgEditor"})
        EXPECT_FALSE(item(QString::fromLatin1(name))->icon().isNull()) << name;
    // The counterpart to the loop above: an item without artwork must stay without a picture.
    EXPECT_TRUE(item(QStringLiteral("mnuFClose"))->icon().isNull());
    for (const char* key : {"copy", "find", "first", "prev", "next", "last"})
        EXPECT_FALSE(f.toolbarButton(0, QString::fromLatin1(key))->isEnabled()) << key;
}

}  // namespace
