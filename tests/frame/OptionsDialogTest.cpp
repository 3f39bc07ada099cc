// The Options dialog driven as a user would: stored settings in, controls changed, OK or Cancel, settings and
// main-window calls out.
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/OptionsDialog.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/ShellHooks.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowQueries.h"
#include "frame/widgets/WindowRegistry.h"

#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/SettingsSandbox.h"
#include "support/RecordingShellHooks.h"
#include "support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

using namespace qm;

namespace {
// The dialog's texts of one language: "<code> <id>" as caption, "<code> tip <id>" as tool-tip.
QStringList dialogTexts(const QString& code, const QString& displayName) {
    // The window title comes from menu text 189, so its "&" and "…" have to be gone from the
    // title: "EN Options".
    QStringList lines{"0;Quillmar", "1;" + displayName, "189;&" + code + QString::fromUtf8(" Options…"),
                      "800;" + code + " O&K", "801;" + code + " Cancel"};
    // Each line is id, caption and tool-tip, parted by semicolons. For 2002 in English that makes
    // "2002;EN 2002;EN tip 2002".
    for (int id = 2000; id <= 2016; ++id) lines.append(QStringLiteral("%1;%2 %1;%2 tip %1").arg(id).arg(code));
    // Texts 2001 and 2005 carry a %% that the dialog fills in, with the time-out and with the
    // user's language code.
    lines.replaceInStrings(QRegularExpression("^2001;.*"), "2001;" + code + " 2001;Wait %% ms");
    lines.replaceInStrings(QRegularExpression("^2005;.*"), "2005;" + code + " system %%");
    return lines;
}

// A window of the program with texts of its own, open while the dialog is.
class OpenWindow : public QWidget, public LanguageAware {
public:
    // Keeps each reload in order, so a test can tell a switch to another language from the switch
    // back.
    void loadLngResource(const QString& code) override { languages.append(code); }
    QStringList languages;
};

// The main window's part: the recent-files trim notes the length it finds stored by then.
class OptionsShell : public qmtest::RecordingShellHooks {
public:
    // Reads the setting at the moment of the call, which shows whether the new count was stored
    // before the menu was trimmed.
    void updatedMRUsize() override { events.append("updatedMRUsize with " + GetSetting("AppMRUmaxEntries", "nothing")); }
};

class Options : public ::testing::Test {
protected:
    // The files and languages have to be in place before a dialog is built, because its
    // constructor loads texts and settings. The members below are already constructed when this
    // body runs.
    Options() {
        program.writeLngFile("QuillmarEN.lng", dialogTexts("EN", "English"));
        program.writeLngFile("QuillmarDE.lng", dialogTexts("DE", "Deutsch"));
        app::AvailableLanguages = {"EN", "DE"};
        app::CurrentLanguage = "EN";
        app::UseBetaRelease = false;
    }

    // Delivers the key press straight to the widget, without needing focus or an event loop.
    static void key(QWidget* target, int k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }
    // Enters the text as single key presses, so the box's key handling runs for each character;
    // setText would pass it by. The key code is 0 because the text carries the character.
    static void type(QLineEdit* box, const QString& text) {
        box->clear();
        for (QChar c : text) key(box, 0, c);
    }
    // Sends only the focus-out event, which is what brings a value into range; the focus itself
    // does not move.
    static void leave(QWidget* control) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(control, &out);
    }

    qmtest::ProgramStateGuard state;
    qmtest::SettingsSandbox settings;
    OptionsShell hooks;
    qmtest::RecordingDialogs dialogs;
    qmtest::TempProgramDir program;
    QStringList& calls = hooks.events;
};
}  // namespace

TEST_F(Options, LoadShowsTheDefaultsAndTheTextsOfTheLanguageInUse) {
    OptionsDialog d;
    // The window is registered as "Options" and found in lower case too.
    EXPECT_TRUE(IsFormLoaded("options"));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    EXPECT_EQ(d.Txt_Timeout->text(), "300");
    EXPECT_EQ(d.Cbo_Retries->currentText(), "2");
    EXPECT_EQ(d.Txt_LiveDataLimit->text(), "1000");
    EXPECT_EQ(d.Txt_UpdateInterval->text(), "14");
    EXPECT_FALSE(d.Chk_UseBeta->isChecked());
    EXPECT_TRUE(d.Chk_MRU->isChecked());
    EXPECT_EQ(d.txt_MRUentries->text(), "4");
    // The scroll bar runs against the count: its value is 9 minus the entries, so 4 entries stand
    // at 5.
    EXPECT_EQ(d.vscrl_MRU->value(), 5);
    EXPECT_FALSE(d.Chk_ExpertMode->isChecked());
    EXPECT_EQ(d.Txt_Timeout->maxLength(), 5);
    EXPECT_EQ(d.Txt_UpdateInterval->maxLength(), 3);
    EXPECT_EQ(d.txt_MRUentries->maxLength(), 3);
    // Sorted by what the list shows, the language in use selected.
    ASSERT_EQ(d.Cbo_Language->count(), 2);
    // An entry is the display name, two blanks and the code in brackets. Sorting by that text puts
    // Deutsch before English although EN comes first in AvailableLanguages.
    EXPECT_EQ(d.Cbo_Language->itemText(0), "Deutsch  (DE)");
    EXPECT_EQ(d.Cbo_Language->currentText(), "English  (EN)");

    EXPECT_EQ(d.windowTitle(), "EN Options");
    EXPECT_EQ(d.Cmd_OK->text(), "EN OK");
    EXPECT_EQ(d.Cmd_Cancel->text(), "EN Cancel");
    EXPECT_TRUE(d.Cmd_OK->isDefault());
    EXPECT_EQ(d.frmIbusSettings->title(), "EN 2000");
    // The dialog adds the colon; the language file holds the caption without it.
    EXPECT_EQ(d.lblTimeout->text(), "EN 2001:");
    EXPECT_EQ(d.lblLngTip->text(), "EN system " + GetUserLanguageCode().toUpper());
    EXPECT_EQ(d.Chk_UseBeta->text(), "EN 2011");
    EXPECT_EQ(d.Chk_MRU->text(), "EN 2013:");
    EXPECT_EQ(d.lbl_entries->text(), "EN 2014");
    EXPECT_EQ(d.Chk_ExpertMode->text(), "EN 2015:");

    // Each caption carries its input's tool-tip, padded.
    struct Tip { QWidget* caption; QWidget* input; QString tip; };
    // The tips get a blank on either side, and the %% of text 2001 is filled with the time-out,
    // 300. lbl_entries has caption 2014 but shows tip 2013, since it belongs to the same count
    // box.
    for (const Tip& t : {Tip{d.lblTimeout, d.Txt_Timeout, " Wait 300 ms "},
                         Tip{d.lblTxRetries, d.Cbo_Retries, " EN tip 2002 "},
                         Tip{d.lbl_LimitLiveData, d.Txt_LiveDataLimit, " EN tip 2016 "},
                         Tip{d.lblLanguage, d.Cbo_Language, " EN tip 2004 "},
                         Tip{d.lblCheckForUpdates, d.Txt_UpdateInterval, " EN tip 2008 "},
                         Tip{d.Chk_MRU, d.txt_MRUentries, " EN tip 2013 "},
                         Tip{d.lbl_entries, d.txt_MRUentries, " EN tip 2013 "}}) {
        EXPECT_EQ(t.caption->toolTip(), t.tip) << t.caption->objectName();
        EXPECT_EQ(t.input->toolTip(), t.tip) << t.input->objectName();
    }
    EXPECT_EQ(d.Chk_ExpertMode->toolTip(), "");
}

TEST_F(Options, StoredValuesFillTheControlsAndOutOfRangeOnesAreBrought) {
    struct Case { QString retries; QString shownRetries; QString mru; QString shownMru; int remembered; };
    // Retries are held between 0 and 2, so 7 shows as 2 and -1 as 0. A stored 0 for the recent
    // files shows as an empty box with its check box cleared, not as the digit 0.
    const Case cases[] = {
        {"7", "2", "12", "9", 12},  // the box shows at most 9
        {"0", "0", "9", "9", 9},
        {"-1", "0", "0", "", 0},    // a count below 0 is none; no recent files
        {"abc", "0", "1", "1", 1},  // no number reads as 0
    };
    for (const Case& c : cases) {
        SaveSetting("ComRetries", c.retries);
        SaveSetting("AppMRUmaxEntries", c.mru);
        SaveSetting("ComTimeout", "450");
        SaveSetting("AppUseBetaRelease", "1");
        SaveSetting("AppExpertMode", "1");
        // Built after the settings are saved, because the stored values are read in the
        // constructor.
        OptionsDialog d;
        EXPECT_TRUE(dialogs.messages.isEmpty()) << c.retries;
        EXPECT_EQ(d.Cbo_Retries->currentText(), c.shownRetries) << c.retries;
        EXPECT_EQ(d.txt_MRUentries->text(), c.shownMru) << c.mru;
        EXPECT_EQ(d.Chk_MRU->isChecked(), !c.shownMru.isEmpty()) << c.mru;
        EXPECT_EQ(d.Txt_Timeout->text(), "450");
        EXPECT_TRUE(d.Chk_UseBeta->isChecked());
        EXPECT_TRUE(d.Chk_ExpertMode->isChecked());
    }
    // A count above 9 is remembered as the 9 the box shows; OK stores what the box holds.
    SaveSetting("ComRetries", "7");
    SaveSetting("AppMRUmaxEntries", "12");
    OptionsDialog d;
    EXPECT_EQ(d.rememberedMRUCount(), 9);
    // Without a change by the user, OK writes the corrected values over the stored 7 and 12.
    d.Cmd_OK->click();
    EXPECT_EQ(GetSetting("ComRetries", ""), "2");
    EXPECT_EQ(GetSetting("AppMRUmaxEntries", ""), "9");
}

TEST_F(Options, TimeOutIsBroughtIntoRangeWhenTheBoxIsLeft) {
    OptionsDialog d;
    struct Case { const char* typed; const char* shown; };
    // The range is 20 to 65535. Empty text, text that is no number and 0 count as no value and
    // give the default 300, while -7 is a number and is raised to 20.
    for (const Case& c : {Case{"5", "20"}, Case{"19", "20"}, Case{"20", "20"}, Case{"65535", "65535"},
                          Case{"99999", "65535"}, Case{"", "300"}, Case{"abc", "300"}, Case{"0", "300"},
                          Case{"-7", "20"}, Case{"250", "250"}}) {
        type(d.Txt_Timeout, c.typed);
        leave(d.Txt_Timeout);
        EXPECT_EQ(d.Txt_Timeout->text(), c.shown) << c.typed;
    }
    // Storing replaces 0; a short time-out typed without leaving the box is kept, one no timer takes is not stored.
    d.Txt_Timeout->setText("5");
    // The time-out is the first of the pairs to store, so first() reaches it without a search.
    EXPECT_EQ(d.settingsToStore().first(), std::make_pair(QString("ComTimeout"), QString("5")));
    d.Txt_Timeout->setText("99999");
    EXPECT_EQ(d.settingsToStore().first(), std::make_pair(QString("ComTimeout"), QString("65535")));
    d.Txt_Timeout->setText("");
    EXPECT_EQ(d.settingsToStore().first(), std::make_pair(QString("ComTimeout"), QString("300")));
}

TEST_F(Options, LiveDataRowsAndRecentFilesAreStoredWithinTheirRanges) {
    struct Case { const char* typed; const char* stored; };
    // Live-data rows are held between 1 and 1000000. An empty box also stores 1, not the default
    // of 1000 that a new dialog shows.
    const Case liveRows[] = {{"999999999", "1000000"}, {"1000001", "1000000"}, {"1000000", "1000000"},
                             {"5000", "5000"}, {"1", "1"}, {"0", "1"}, {"-3", "1"}, {"", "1"}};
    // Recent files are held between 0 and 9; 0 is allowed here and means none.
    const Case recentFiles[] = {{"12", "9"}, {"9", "9"}, {"3", "3"}, {"0", "0"}, {"-3", "0"}};
    // Looks a key up in the pairs to store. "absent" matches no expected value, so a missing key
    // fails the check.
    const auto stored = [](const OptionsDialog& d, const QString& key) {
        for (const auto& [k, value] : d.settingsToStore())
            if (k == key) return value;
        return QString("absent");
    };
    OptionsDialog d;
    for (const Case& c : liveRows) {
        d.Txt_LiveDataLimit->setText(c.typed);
        EXPECT_EQ(stored(d, "ComMaxLiveDataRecords"), c.stored) << c.typed;
    }
    for (const Case& c : recentFiles) {
        d.txt_MRUentries->setText(c.typed);
        EXPECT_EQ(stored(d, "AppMRUmaxEntries"), c.stored) << c.typed;
    }
    // What OK writes is the bounded value.
    d.Txt_LiveDataLimit->setText("999999999");
    d.txt_MRUentries->setText("-3");
    d.Cmd_OK->click();
    EXPECT_EQ(GetSetting("ComMaxLiveDataRecords", ""), "1000000");
    EXPECT_EQ(GetSetting("AppMRUmaxEntries", ""), "0");
}

TEST_F(Options, OkStoresTheNineKeysInOrderThenAppliesExpertModeAndTrimsTheRecentFiles) {
    // Runs with expert mode on and off, because OK has to report the cleared box to the main
    // window too.
    for (bool expert : {true, false}) {
        calls.clear();
        // Removes what the previous pass stored, so the beta box starts unchecked again and the
        // click below checks it.
        qmtest::SettingsSandbox::clear();
        OptionsDialog d;
        d.show();
        d.Txt_Timeout->setText("450");
        // The list starts at 0, so index 1 is one retry.
        d.Cbo_Retries->setCurrentIndex(1);
        d.Txt_LiveDataLimit->setText("5000");
        d.Cbo_Language->setCurrentText("Deutsch  (DE)");
        d.Txt_UpdateInterval->setText("7");
        d.Chk_UseBeta->click();
        d.txt_MRUentries->setText("6");
        d.Chk_ExpertMode->setChecked(expert);

        const QList<std::pair<QString, QString>> expected{
            {"ComTimeout", "450"},         {"ComRetries", "1"},       {"ComMaxLiveDataRecords", "5000"},
            {"AppLanguage", "DE"},         {"AppUpdateCheckEveryxDays", "7"}, {"AppUseBetaRelease", "1"},
            {"AppMRUmaxEntries", "6"},     {"AppMRUenabled", "1"},    {"AppExpertMode", expert ? "1" : "0"}};
        // Compares as a list, so the order of the keys counts as well as their values.
        EXPECT_EQ(d.settingsToStore(), expected);

        d.Cmd_OK->click();
        for (const auto& [k, value] : expected) EXPECT_EQ(GetSetting(k, "absent"), value) << k;
        EXPECT_EQ(app::CurrentLanguage, "DE");
        // Expert mode follows the box both ways; the menu is trimmed after the new count is stored.
        EXPECT_EQ(calls, QStringList({expert ? "setExpertMode(True)" : "setExpertMode(False)", "updatedMRUsize with 6"}));
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(IsFormLoaded("Options"));
        // OK made DE the language in use; the next pass has to start from English again, or
        // picking Deutsch would change nothing.
        app::CurrentLanguage = "EN";
    }
}

TEST_F(Options, CountBoxScrollBarAndCheckBoxMoveTogether) {
    OptionsDialog d;
    d.show();
    QApplication::setActiveWindow(&d);

    // The bar follows to 9 - 6 = 3, and 6 becomes the count to bring back later.
    type(d.txt_MRUentries, "6");
    EXPECT_EQ(d.vscrl_MRU->value(), 3);
    EXPECT_EQ(d.rememberedMRUCount(), 6);

    // Clearing the check box empties the count; checking it again brings the last count back, selected.
    d.Chk_MRU->click();
    EXPECT_EQ(d.txt_MRUentries->text(), "");
    // No entries stand at the bar's lower end, 9 - 0 = 9.
    EXPECT_EQ(d.vscrl_MRU->value(), 9);
    // Clearing leaves the focus on the check box, while checking moves it to the count, ready to
    // be overtyped.
    EXPECT_EQ(d.focusWidget(), d.Chk_MRU);
    d.Chk_MRU->click();
    EXPECT_EQ(d.txt_MRUentries->text(), "6");
    EXPECT_EQ(d.focusWidget(), d.txt_MRUentries);
    EXPECT_EQ(d.txt_MRUentries->selectedText(), "6");

    // Typing 0 clears both.
    type(d.txt_MRUentries, "0");
    EXPECT_EQ(d.txt_MRUentries->text(), "");
    EXPECT_FALSE(d.Chk_MRU->isChecked());
    // 0 is not remembered, so the last real count, 6, is still there to be brought back.
    EXPECT_EQ(d.rememberedMRUCount(), 6);

    // A key other than a digit puts the remembered count back; backspace then has nothing before it to take.
    key(d.txt_MRUentries, Qt::Key_Backspace, "\b");
    EXPECT_EQ(d.txt_MRUentries->text(), "6");
    EXPECT_TRUE(d.Chk_MRU->isChecked());
    key(d.txt_MRUentries, Qt::Key_Tab, "\t");  // moving on is not typing
    EXPECT_EQ(d.txt_MRUentries->text(), "6");

    // The scroll bar's down arrow takes entries away down to none, its up arrow adds them up to 9.
    d.txt_MRUentries->setText("2");
    for (int i = 0; i < 4; ++i) d.vscrl_MRU->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(d.vscrl_MRU->value(), 9);
    EXPECT_EQ(d.txt_MRUentries->text(), "");
    EXPECT_FALSE(d.Chk_MRU->isChecked());
    // The last count above none on the way down was 1.
    EXPECT_EQ(d.rememberedMRUCount(), 1);
    d.vscrl_MRU->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(d.txt_MRUentries->text(), "1");
    EXPECT_TRUE(d.Chk_MRU->isChecked());
    // From 8 the bar needs eight steps to reach 0, that is 9 entries; the remaining four change
    // nothing.
    for (int i = 0; i < 12; ++i) d.vscrl_MRU->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(d.vscrl_MRU->value(), 0);
    EXPECT_EQ(d.txt_MRUentries->text(), "9");
    EXPECT_EQ(d.focusWidget(), d.txt_MRUentries);

    // Re-checking with nothing remembered offers 4.
    SaveSetting("AppMRUmaxEntries", "0");
    OptionsDialog none;
    EXPECT_FALSE(none.Chk_MRU->isChecked());
    none.Chk_MRU->click();
    EXPECT_EQ(none.txt_MRUentries->text(), "4");
}

TEST_F(Options, LanguageInUseSelectsItsEntry) {
    program.writeLngFile("QuillmarPT.lng", dialogTexts("PT", QString::fromUtf8("Português (Brasil)")));
    // The language has to be listed here as well as have its file, or the dialog would not offer
    // it.
    app::AvailableLanguages = {"EN", "DE", "PT"};
    struct Case { const char* current; const char* selected; const char* code; };
    // The case of the code does not matter, and "de-AT" falls back to DE. An unknown or empty code
    // selects the first entry of the sorted list, here Deutsch.
    for (const Case& c : {Case{"en", "English  (EN)", "EN"}, Case{"DE", "Deutsch  (DE)", "DE"},
                          Case{"de-AT", "Deutsch  (DE)", "DE"}, Case{"PT", "Português (Brasil)  (PT)", "PT"},
                          Case{"fr", "Deutsch  (DE)", "DE"}, Case{"", "Deutsch  (DE)", "DE"}}) {
        app::CurrentLanguage = QString::fromUtf8(c.current);
        OptionsDialog d;
        EXPECT_EQ(d.Cbo_Language->currentText(), QString::fromUtf8(c.selected)) << c.current;
        // The code is taken from the last brackets, so "Português (Brasil)  (PT)" gives PT and not
        // Brasil.
        EXPECT_EQ(d.ExtractLngFromCboLanguageSelection(), c.code) << c.current;
    }
}

TEST_F(Options, PickedLanguageShowsAtOnceAndCancelOrTheCloseBoxPutsItBack) {
    enum class Ending { CancelButton, Escape, CloseBox };
    for (Ending ending : {Ending::CancelButton, Ending::Escape, Ending::CloseBox}) {
        OpenWindow other;
        // Only a registered window is reached when the dialog reloads the texts of the open
        // windows.
        RegisterWindow(&other, "Scan");
        OptionsDialog d;
        d.show();
        // The pick reloads the dialog and the open windows at once, but app::CurrentLanguage stays
        // EN until OK.
        d.Cbo_Language->setCurrentText("Deutsch  (DE)");
        EXPECT_EQ(other.languages, QStringList{"DE"});
        EXPECT_EQ(d.lblTimeout->text(), "DE 2001:");
        EXPECT_EQ(d.windowTitle(), "DE Options");
        EXPECT_EQ(app::CurrentLanguage, "EN");

        switch (ending) {
        case Ending::CancelButton: d.Cmd_Cancel->click(); break;
        case Ending::Escape: key(&d, Qt::Key_Escape); break;
        case Ending::CloseBox: d.close(); break;
        }
        // The second entry is the way back: each of the three endings has to load the former
        // language into the other windows again.
        EXPECT_EQ(other.languages, QStringList({"DE", "EN"})) << int(ending);
        EXPECT_EQ(d.lblTimeout->text(), "EN 2001:") << int(ending);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(app::CurrentLanguage, "EN");
        // Nothing may be stored on these ways out, not even the unchanged language.
        EXPECT_FALSE(SettingExists("AppLanguage"));
        EXPECT_FALSE(IsFormLoaded("Options"));
    }
}

TEST_F(Options, CancelWithoutAPickReloadsNothing) {
    OpenWindow other;
    RegisterWindow(&other, "Scan");
    OptionsDialog d;
    d.show();
    d.Cmd_Cancel->click();
    // Without a pick there is nothing to put back, so the other windows are spared a reload.
    EXPECT_TRUE(other.languages.isEmpty());
}

TEST_F(Options, BetaChoiceActsAtOnceAndOnlyOkKeepsIt) {
    struct Case { bool ok; bool closeBox; bool keptFlag; const char* stored; };
    // Covers OK, the Cancel button and the close box; closeBox is looked at only where ok is
    // false.
    for (const Case& c : {Case{true, false, true, "1"}, Case{false, false, false, "absent"},
                          Case{false, true, false, "absent"}}) {
        app::UseBetaRelease = false;
        OptionsDialog d;
        d.show();
        d.Chk_UseBeta->click();
        // The global flag changes with the click, before OK, so the other two endings have to
        // reset it.
        EXPECT_TRUE(app::UseBetaRelease);
        if (c.ok) d.Cmd_OK->click();
        else if (c.closeBox) d.close();
        else d.Cmd_Cancel->click();
        EXPECT_EQ(app::UseBetaRelease, c.keptFlag);
        EXPECT_EQ(GetSetting("AppUseBetaRelease", "absent"), c.stored);
        // OK stored "1" in the first pass; left there, the next dialog would open checked and the
        // click would clear the box.
        qmtest::SettingsSandbox::clear();
    }
}

TEST_F(Options, LoadErrorIsShownAndTheDialogStillOpens) {
    qmtest::RecordingLogSink log;
    // With no language files the display names cannot be read, so loading the dialog raises an
    // error inside its constructor.
    QDir(program.lngDir()).removeRecursively();
    OptionsDialog d;
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The box belongs to the dialog that is still being built, and the error does not leave the
    // constructor.
    EXPECT_EQ(dialogs.messages[0].owner, &d);
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_TRUE(log.lines[0].startsWith("! ERROR: ")) << log.lines[0];
    EXPECT_TRUE(log.lines[0].contains("Form_Load.GetLanguageDisplayName")) << log.lines[0];
    d.show();
    // The dialog must still react to its buttons after the failed load.
    d.Cmd_Cancel->click();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(Options, LayoutKeepsOrderGroupingAndAlignment) {
    QStringList german = dialogTexts("DE", "Deutsch");
    // Makes one caption too wide for the English layout and the hint too long for one line, so the
    // switch to German has to lay the dialog out anew.
    german.replaceInStrings(QRegularExpression("^2008;.*"), "2008;Nach neuen Versionen suchen alle so viele Tage");
    german.replaceInStrings(QRegularExpression("^2005;.*"),
                            QString::fromUtf8("2005;Ein langer Hinweis, der in mehreren Zeilen steht, weil er viel "
                                              "zu lang ist für eine einzige Zeile: %%"));
    program.writeLngFile("QuillmarDE.lng", german);
    OptionsDialog d;
    d.show();
    // Taken with the short English texts, as the width to compare with after the switch.
    const int before = d.width();
    d.Cbo_Language->setCurrentText("Deutsch  (DE)");

    // The long caption widened the dialog instead of running under its input.
    EXPECT_GE(d.width(), before);
    const QList<QGroupBox*> frames{d.frmIbusSettings, d.frmLngSettings, d.frmUpdates, d.frmGeneral};
    for (qsizetype i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i]->y(), frames[i - 1]->geometry().bottom()) << frames[i]->objectName();
    for (QGroupBox* f : frames) {
        // The frames keep a margin of 154 twips on both sides, so their width follows the
        // dialog's.
        EXPECT_EQ(f->x(), twipsToPixelsX(154));
        EXPECT_EQ(f->width(), d.width() - 2 * twipsToPixelsX(154));
    }
    // The language list is the reference: the other inputs have to begin at the same left edge,
    // even in other frames.
    const int inputLeft = d.Cbo_Language->x();
    // QRect::right() is the last pixel inside, x + width - 1, hence the + 1 to get the edge.
    EXPECT_EQ(d.Cbo_Language->geometry().right() + 1, d.frmLngSettings->width() - 2 * twipsToPixelsX(154));
    for (QWidget* input : {static_cast<QWidget*>(d.Txt_Timeout), static_cast<QWidget*>(d.Cbo_Retries),
                           static_cast<QWidget*>(d.Txt_LiveDataLimit), static_cast<QWidget*>(d.Txt_UpdateInterval)})
        EXPECT_EQ(input->x(), inputLeft) << input->objectName();
    for (QLabel* caption : {d.lblTimeout, d.lblTxRetries, d.lbl_LimitLiveData, d.lblLanguage, d.lblCheckForUpdates}) {
        EXPECT_EQ(caption->x(), twipsToPixelsX(242)) << caption->objectName();
        // Checks each caption against the common input edge, including the lengthened one, which
        // must end before it.
        EXPECT_LT(caption->geometry().right(), inputLeft) << caption->objectName();
    }
    // The hint wraps inside its frame, which grows with it.
    EXPECT_GT(d.lblLngTip->height(), d.lblLngTip->fontMetrics().height());
    EXPECT_LT(d.lblLngTip->geometry().bottom(), d.frmLngSettings->height());
    // The scroll bar lies over the count box's right end, its label right of it.
    EXPECT_EQ(d.vscrl_MRU->geometry().right(), d.txt_MRUentries->geometry().right());
    EXPECT_EQ(d.vscrl_MRU->height(), d.txt_MRUentries->height());
    EXPECT_GT(d.lbl_entries->x(), d.vscrl_MRU->geometry().right());
    EXPECT_LE(d.lbl_entries->geometry().right(), d.frmGeneral->width());
    // OK left of Cancel, both below the last frame, the dialog ending below them.
    EXPECT_GT(d.Cmd_OK->y(), d.frmGeneral->geometry().bottom());
    EXPECT_EQ(d.Cmd_OK->y(), d.Cmd_Cancel->y());
    EXPECT_LT(d.Cmd_OK->geometry().right(), d.Cmd_Cancel->x());
    EXPECT_EQ(d.Cmd_Cancel->geometry().right() + 1, d.width() - twipsToPixelsX(154));
    EXPECT_GT(d.height(), d.Cmd_Cancel->geometry().bottom());
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "a fixed dialog";
    d.Cmd_Cancel->click();
}

TEST_F(Options, KeepsItsPositionButNotItsSizeAndTakesTheProgramFont) {
    // Kept as a copy and put back right after the dialog is built, since the font is taken over in
    // the constructor and later tests need the old one.
    const FontInfo savedFont = app::AppFont;
    app::AppFont = {false, false, "Options Test Sans", 12};
    // Top 1500 and left 3000 are used; the height and width of 300 twips are ignored.
    SaveSetting("AppWindowBoundsOptions", "1500,3000,300,300,0");
    OptionsDialog d;
    app::AppFont = savedFont;
    EXPECT_EQ(d.pos(), QPoint(twipsToPixelsX(3000), twipsToPixelsY(1500)));
    EXPECT_GT(d.width(), twipsToPixelsX(300)) << "a fixed dialog keeps its own size";
    EXPECT_EQ(d.Txt_Timeout->font().family(), "Options Test Sans");
    EXPECT_EQ(d.Chk_MRU->font().pointSize(), 12);

    // The new position is written when the dialog closes, and Cancel is enough for that: the
    // position is not one of the options it discards.
    d.move(twipsToPixelsX(600), twipsToPixelsY(900));
    d.show();
    d.Cmd_Cancel->click();
    const QStringList saved = GetSetting("AppWindowBoundsOptions", "").split(',');
    ASSERT_EQ(saved.size(), 5);
    // The dialog object outlives its closing here, so its own final position serves as the
    // expected value.
    EXPECT_EQ(saved[0].toInt(), pixelsToTwipsY(d.y()));
    EXPECT_EQ(saved[1].toInt(), pixelsToTwipsX(d.x()));
}

TEST_F(Options, ToolsOptionsShowsTheDialogModallyWithTheOwnersIcon) {
    QWidget main;
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    main.setWindowIcon(QIcon(icon));
    main.show();
    bool sawModal = false;
    // ShowOptionsDialog does not return until the dialog closes, so the checks are queued
    // beforehand and run inside its modal loop.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        sawModal = shown->isModal() && shown->parentWidget() == &main && !shown->windowIcon().isNull();
        // Ends the modal loop; without it the call below would wait for a user.
        shown->Cmd_OK->click();
    });
    ShowOptionsDialog(&main);
    // Also shows that the queued checks ran at all, as the flag is set only there.
    EXPECT_TRUE(sawModal);
    // OK stores the values even if none was changed, here the default time-out.
    EXPECT_EQ(GetSetting("ComTimeout", "absent"), "300");
    EXPECT_FALSE(IsFormLoaded("Options"));
}
