// The device picker: its list of every address a device can have, the result it leaves in its Tag, the last
// choice kept in the settings, and its layout.
#include "bus/DeviceNames.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/widgets/Twips.h"
#include "support/ProgramStateGuard.h"
#include "support/SettingsSandbox.h"
#include "support/TempProgramDir.h"
#include "frame/widgets/WindowHost.h"
#include "viewer/DeviceSelect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPushButton>

#include <memory>

using namespace qm;

namespace {

// Drives the device picker through its own widgets, with texts from a language file written for
// the test, so each expected caption is known. A test sets the dialect and the stored settings
// first, then opens a picker with its options, chooses an entry by address and closes it. The
// outcome is read back from the Tag, the dialog result and the settings. The dialect, the language
// and the settings are shared by all pickers of a test, so a value stored by one OK is what the
// next picker starts from.
class DeviceSelectTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the state guard and the settings sandbox are
    // in place before the globals change, and the directory exists before the language file goes
    // into it.
    DeviceSelectTest() {
        app::CurrentLanguage = QStringLiteral("EN");
        app::E31Mode = false;
        program_.writeLngFile(QStringLiteral("QuillmarEN.lng"),
                              {"0;Quillmar", "1;English", "800;OK", "801;Cancel", "1017;Not known",
                               "3020;Pick a Device", "3021;Which module?", "3022;Module", "3023;Every module",
                               "3024;Clear the codes", "3025;Whose fault codes are to be erased for good?",
                               "3026;Erase the fault codes now"});
    }

    // A loaded picker with those options in its Tag, shown as the caller shows it.
    std::unique_ptr<DeviceSelect> open(const QString& options) {
        auto picker = std::make_unique<DeviceSelect>();
        // The Tag works both ways: the options go in before the dialog is shown, and once it has
        // closed the same property holds the result.
        picker->setTag(options);
        picker->show();
        return picker;
    }
    static QStringList entries(const DeviceSelect& picker) {
        QStringList out;
        for (int i = 0; i < picker.Cbo_Device->count(); ++i) out << picker.Cbo_Device->itemText(i);
        return out;
    }
    // Looks the entry up by the text the picker itself builds, so it works in either dialect. The
    // ASSERT leaves only this helper: after a failure the calling test goes on with the old
    // selection.
    static void choose(DeviceSelect& picker, int address) {
        const int index = picker.Cbo_Device->findText(picker.deviceEntry(address));
        ASSERT_GE(index, 0) << address;
        picker.Cbo_Device->setCurrentIndex(index);
    }

    qmtest::ProgramStateGuard state_;
    qmtest::SettingsSandbox settings_;
    qmtest::TempProgramDir program_;
};

// Two upper-case digits, so 11 gives "0B". Callers add the "0x" themselves, because toUpper would
// turn it into "0X".
QString hex2(int address) { return QStringLiteral("%1").arg(address, 2, 16, QLatin1Char('0')).toUpper(); }

TEST_F(DeviceSelectTest, TheListOffersEveryAddressButTheTesterAndTheBroadcastsTheDevicesFirstEachPartSorted) {
    for (const bool e31 : {false, true}) {
        SCOPED_TRACE(e31 ? "E31" : "standard");
        app::E31Mode = e31;
        const auto picker = open(QStringLiteral("0"));
        const QStringList list = entries(*picker);
        // 256 addresses less the three left out below: 0x3F, 0xBF and 0xFF.
        ASSERT_EQ(list.size(), 253);
        for (int address = 0; address <= 0xFF; ++address) {
            const bool offered = address != 0x3F && address != 0xBF && address != 0xFF;
            // A count of exactly 1 also rules out an address listed twice.
            EXPECT_EQ(list.count(picker->deviceEntry(address)), offered ? 1 : 0) << hex2(address).toStdString();
        }
        for (const QString& entry : list) {
            // Looks for the three by name as well, in case one came in under another address. The
            // blank after the name keeps longer names with the same first letters from matching.
            EXPECT_FALSE(entry.startsWith(QStringLiteral("DIA ")) || entry.startsWith(QStringLiteral("GLO ")) ||
                         entry.startsWith(QStringLiteral("LOC ")))
                << entry.toStdString();
            // The same three in the form of an unknown address, which is how they would appear in
            // a dialect that has no name for them.
            for (const char* never : {"Address 0x3F", "Address 0xBF", "Address 0xFF"})
                EXPECT_FALSE(entry.endsWith(QLatin1String(never))) << entry.toStdString();
        }
        // The known devices, then the unknown addresses; each part by its text.
        const auto isUnknown = [](const QString& entry) { return entry.startsWith(QLatin1Char('[')); };
        // Unknown entries begin with the "[" of "[Not known]", so the first of them marks where
        // the second part starts.
        const qsizetype firstUnknown = std::find_if(list.begin(), list.end(), isUnknown) - list.begin();
        EXPECT_GT(firstUnknown, 0);
        EXPECT_TRUE(std::all_of(list.begin() + firstUnknown, list.end(), isUnknown));
        for (qsizetype i = 1; i < list.size(); ++i) {
            // The two parts are sorted separately, so the last known device and the first unknown
            // address need not be in order.
            if (i == firstUnknown) continue;
            EXPECT_LE(list[i - 1].compare(list[i], Qt::CaseInsensitive), 0) << list[i].toStdString();
        }
        // Nothing chosen before: the first device.
        EXPECT_EQ(picker->Cbo_Device->currentIndex(), 0);
        EXPECT_FALSE(isUnknown(picker->Cbo_Device->currentText()));
    }
}

TEST_F(DeviceSelectTest, AKnownEntryLinesItsLongNameUpByTheMeasuredWidthOfTheStandardShortNames) {
    const auto picker = open(QStringLiteral("0"));
    const QFontMetricsF metrics(picker->font());
    const double space = metrics.horizontalAdvance(QLatin1Char(' '));
    double widest = 0;
    // The width is taken over all 256 addresses, including those not offered and the "0x" texts
    // that stand in for missing names, and from the standard table only.
    for (int a = 0; a <= 0xFF; ++a) widest = std::max(widest, metrics.horizontalAdvance(getDeviceName(quint8(a), true, false)));

    int known = 0;
    for (int address = 0; address <= 0xFF; ++address) {
        if (!DeviceSelect::isOffered(address)) continue;
        const QString shortName = getDeviceName(quint8(address), true, false);
        const QString entry = picker->deviceEntry(address);
        // getDeviceName answers with a text starting "0x" when the table has no name for the
        // address; that is the test's sign of an unknown device.
        if (shortName.startsWith(QStringLiteral("0x"))) {
            EXPECT_EQ(entry, QStringLiteral("[Not known]   Address 0x") + hex2(address));
            continue;
        }
        ++known;
        SCOPED_TRACE(entry.toStdString());
        const QString longName = getDeviceName(quint8(address), false, false);
        ASSERT_TRUE(entry.startsWith(shortName));
        ASSERT_TRUE(entry.endsWith(QStringLiteral("      ") + longName));
        // An entry is the short name, the padding, six fixed blanks and the long name. With a
        // short name of 3, a long name of 10 and 23 characters in all, the padding is 23 - 3 - 10
        // - 6 = 4.
        const qsizetype blanks = entry.size() - shortName.size() - longName.size() - 6;
        ASSERT_GE(blanks, 0);
        ASSERT_LE(blanks, 10);
        // Everything between the two names must be blanks, which the length alone would not show.
        EXPECT_EQ(entry.mid(shortName.size(), blanks + 6), QString(blanks + 6, QLatin1Char(' ')));
        // Padded to within half a blank of the widest name, unless ten blanks ran out first.
        const double padded = metrics.horizontalAdvance(shortName + QString(blanks, QLatin1Char(' ')));
        // With a blank 4 wide and a widest name of 40, the padded name must reach at least 38. The
        // tiny allowance absorbs floating-point rounding.
        EXPECT_GE(padded + space, widest + space / 2 - 1e-9);
        if (blanks > 0 && blanks < 10) {
            // The upper limit, 42 in the same example. Together the limits leave a span one blank
            // wide, so just one number of blanks fits.
            EXPECT_LT(padded, widest + space / 2);
        }
    }
    // Without this the test would pass on a table with no names at all, since every address would
    // take the unknown branch.
    EXPECT_GT(known, 40);
}

TEST_F(DeviceSelectTest, TheE31DialectNamesItsOwnDevicesWithLongNamesAndPaddingOfTheStandardTable) {
    // Collected while the standard dialect is still set, as the entries below are built under the
    // other one.
    QHash<int, QString> standardEntries;
    {
        const auto standard = open(QStringLiteral("0"));
        for (int address = 0; address <= 0xFF; ++address) standardEntries.insert(address, standard->deviceEntry(address));
    }
    app::E31Mode = true;
    const auto picker = open(QStringLiteral("0"));
    int known = 0;
    for (int address = 0; address <= 0xFF; ++address) {
        if (!DeviceSelect::isOffered(address)) continue;
        const QString e31Name = getDeviceName(quint8(address), true, true);
        const QString entry = picker->deviceEntry(address);
        if (e31Name.startsWith(QStringLiteral("0x"))) {
            EXPECT_EQ(entry, QStringLiteral("[Not known]   Address 0x") + hex2(address));
            continue;
        }
        ++known;
        // The standard entry with the E31 short name in place of the standard one.
        const QString standardEntry = standardEntries.value(address);
        const QString standardName = getDeviceName(quint8(address), true, false);
        // Cutting the standard short name off leaves its padding and the long name. The number of
        // blanks therefore follows the standard name, even where the E31 name has another length.
        EXPECT_EQ(entry, e31Name + standardEntry.mid(standardName.size())) << address;
    }
    EXPECT_EQ(known, 3);  // MID, EKM, ZKE
    EXPECT_TRUE(picker->deviceEntry(0x01).startsWith(QStringLiteral("MID ")));
    // The short name is the E31 one, but the long name still comes from the standard table.
    EXPECT_TRUE(picker->deviceEntry(0x01).endsWith(getDeviceName(0x01, false, false)));
    // The graphics driver has no E31 name.
    EXPECT_EQ(picker->deviceEntry(0x3B), QStringLiteral("[Not known]   Address 0x3B"));
}

TEST_F(DeviceSelectTest, OkLeavesTheAddressOrAllInTheTag) {
    // One row is one picker: what is set before it opens, what the user does, and what must be
    // seen before and after OK.
    struct Case {
        const char* name;
        bool e31;
        const char* options;
        int storedAll;   // DevSelectAll before the load
        int address;     // the entry chosen
        bool tick;       // the box ticked by the user, when shown
        bool boxShown;
        // The list is disabled only when the box is both shown and ticked; a tick stored earlier
        // does not count while the box is hidden.
        bool listEnabled;
        // The address in decimal, so 0x3B is "59" and 0x80 is "128", or the word "All".
        const char* result;
    };
    const Case cases[] = {
        {"graphics driver", false, "0", 0, 0x3B, false, false, true, "59"},
        {"unknown address", false, "0", 0, 0x11, false, false, true, "17"},
        {"all offered, not ticked", false, "1", 0, 0x80, false, true, true, "128"},
        {"all offered and ticked", false, "1", 0, 0x80, true, true, false, "All"},
        {"all stored, offered", false, "1", 1, 0x80, true, true, false, "All"},
        {"all stored, not offered", false, "0", 1, 0x80, true, false, true, "128"},
        {"E31 name", true, "0", 0, 0x01, false, false, true, "1"},
        {"E31 unknown", true, "0", 0, 0x3B, false, false, true, "59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::E31Mode = c.e31;
        // Written for each case because the OK of the case before has stored its own box state.
        SaveSetting(QStringLiteral("DevSelectAll"), c.storedAll);
        const auto picker = open(QString::fromLatin1(c.options));
        // Setting the index from code works on a disabled list too, which the case with a stored
        // and offered tick relies on.
        choose(*picker, c.address);
        // A hidden box is left as loaded, so "all stored, not offered" presses OK with the stored
        // tick still in place and must get "128", not "All".
        if (c.boxShown) picker->chk_AllDevices->setChecked(c.tick);
        // isHidden tells the box's own state, whether or not the window around it is on the
        // screen.
        EXPECT_EQ(!picker->chk_AllDevices->isHidden(), c.boxShown);
        EXPECT_EQ(picker->Cbo_Device->isEnabled(), c.listEnabled);
        picker->Cmd_OK->click();
        EXPECT_EQ(picker->tag(), QString::fromLatin1(c.result));
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(picker->result(), QDialog::Accepted);
    }
}

TEST_F(DeviceSelectTest, TheLastChoiceIsRestoredAtLoadAndStoredOnOkOnly) {
    {
        const auto picker = open(QStringLiteral("1"));
        choose(*picker, 0x68);
        // Ticking the box disables the list but keeps its selection, so OK has both an entry and a
        // tick to store.
        picker->chk_AllDevices->setChecked(true);
        picker->Cmd_OK->click();
    }
    // The setting holds the entry's whole text, not the address, so it is found again only while
    // names, padding and language give the same text.
    const QString radio = GetSetting(QStringLiteral("DevSelection"), QString());
    EXPECT_TRUE(radio.startsWith(QStringLiteral("RAD "))) << radio.toStdString();
    EXPECT_EQ(GetSetting(QStringLiteral("DevSelectAll"), QString()), QStringLiteral("1"));

    // Restored; Cancel, Esc and the title bar's close button store nothing and leave an empty Tag.
    for (const char* how : {"Cancel", "Esc", "close"}) {
        SCOPED_TRACE(how);
        const auto picker = open(QStringLiteral("1"));
        // On the second and third turn this also proves that the dismissal before it stored
        // nothing.
        EXPECT_EQ(picker->Cbo_Device->currentText(), radio);
        EXPECT_TRUE(picker->chk_AllDevices->isChecked());
        choose(*picker, 0x3B);
        picker->chk_AllDevices->setChecked(false);
        // reject() stands for Esc, since QDialog answers that key by calling it; close() takes the
        // path of the title bar's button.
        if (QLatin1String(how) == QLatin1String("Cancel")) picker->Cmd_Cancel->click();
        else if (QLatin1String(how) == QLatin1String("Esc")) picker->reject();
        else picker->close();
        // The options "1" must be gone as well, or a caller could take them for the address 1.
        EXPECT_EQ(picker->tag(), QString());
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(GetSetting(QStringLiteral("DevSelection"), QString()), radio);
        EXPECT_EQ(GetSetting(QStringLiteral("DevSelectAll"), QString()), QStringLiteral("1"));
    }

    // OK with the box hidden still stores its state.
    const auto picker = open(QStringLiteral("0"));
    choose(*picker, 0x3B);
    picker->Cmd_OK->click();
    // The stored tick is loaded into the hidden box, yet the address is the result.
    EXPECT_EQ(picker->tag(), QStringLiteral("59"));
    EXPECT_EQ(GetSetting(QStringLiteral("DevSelection"), QString()), picker->deviceEntry(0x3B));
    EXPECT_EQ(GetSetting(QStringLiteral("DevSelectAll"), QString()), QStringLiteral("1"));
}

TEST_F(DeviceSelectTest, BadInputFallsBackQuietly) {
    // A Tag that is no number counts as 0; only the part before the first "," counts.
    for (const auto& [tag, shown] : {std::pair{"", false}, std::pair{"x1", false}, std::pair{"All", false},
                                     std::pair{"1,7", true}, std::pair{"3", true}, std::pair{"2,1", false}}) {
        SCOPED_TRACE(tag);
        // With the tick stored, the list is disabled exactly when the box is shown, so both checks
        // below follow from the one option.
        SaveSetting(QStringLiteral("DevSelectAll"), 1);
        const auto picker = open(QString::fromLatin1(tag));
        // 1 and 3 show the box, 0 and 2 do not: the lowest bit decides. "2,1" counts as 2.
        EXPECT_EQ(!picker->chk_AllDevices->isHidden(), shown);
        EXPECT_EQ(picker->Cbo_Device->isEnabled(), !shown);
    }
    // A stored box state other than 1 is unchecked; a stored entry the list lacks leaves the first entry.
    for (const char* stored : {"2", "yes", "-1", ""}) {
        SCOPED_TRACE(stored);
        SaveSetting(QStringLiteral("DevSelectAll"), QString::fromLatin1(stored));
        // The list does offer address 0x11, but under "[Not known]"; the match is on the whole
        // text, so a label in another language finds nothing.
        SaveSetting(QStringLiteral("DevSelection"), QStringLiteral("[Unbekannt]   Address 0x11"));
        const auto picker = open(QStringLiteral("1"));
        EXPECT_FALSE(picker->chk_AllDevices->isChecked());
        EXPECT_TRUE(picker->Cbo_Device->isEnabled());
        EXPECT_EQ(picker->Cbo_Device->currentIndex(), 0);
    }
}

TEST_F(DeviceSelectTest, TextsAndLayoutFollowTheLanguageAndTheMeasures) {
    const auto picker = open(QStringLiteral("1"));
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Pick a Device"));
    EXPECT_EQ(picker->Lbl_Instructions->text(), QStringLiteral("Which module?"));
    // The language file has "Module"; the picker adds the colon.
    EXPECT_EQ(picker->Lbl_Device->text(), QStringLiteral("Module:"));
    EXPECT_EQ(picker->chk_AllDevices->text(), QStringLiteral("Every module"));
    EXPECT_EQ(picker->Cmd_OK->text(), QStringLiteral("OK"));
    EXPECT_EQ(picker->Cmd_Cancel->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(picker->Cmd_OK->isDefault());

    const auto tw = [](int pixels) { return pixelsToTwipsX(pixels); };
    const auto th = [](int pixels) { return pixelsToTwipsY(pixels); };
    const QWidget* ins = picker->Lbl_Instructions;
    const QWidget* dev = picker->Lbl_Device;
    const QWidget* list = picker->Cbo_Device;
    // The widest of three needs: the least width, the instructions with 200 twips on either side,
    // and label plus list with two margins and a gap of 200. For widths of 2400, 600 and 3000 that
    // is max(3190, 2800, 4200) = 4200.
    const int inner = std::max({3190, tw(ins->width()) + 400, tw(dev->width()) + 400 + tw(list->width()) + 200});
    const int tolerance = 30;  // one pixel's rounding either way
    EXPECT_NEAR(tw(picker->width()), inner, tolerance);
    EXPECT_NEAR(tw(ins->x()), 200, tolerance);
    EXPECT_NEAR(th(ins->y()), 300, tolerance);
    EXPECT_EQ(dev->x(), ins->x());
    // The label starts 60 twips lower than the list beside it, 260 against 200 below the
    // instructions.
    EXPECT_NEAR(th(dev->y()), th(ins->y() + ins->height()) + 260, tolerance);
    EXPECT_NEAR(tw(list->x()), inner - tw(list->width()) - 200, tolerance);
    EXPECT_NEAR(th(list->y()), th(ins->y() + ins->height()) + 200, tolerance);
    EXPECT_EQ(picker->chk_AllDevices->x(), list->x());
    EXPECT_NEAR(th(picker->chk_AllDevices->y()), th(list->y() + list->height()) + 100, tolerance);
    for (const QPushButton* b : {picker->Cmd_OK, picker->Cmd_Cancel}) {
        EXPECT_NEAR(tw(b->width()), 1320, tolerance);
        EXPECT_NEAR(th(b->height()), 400, tolerance);
        // At 400 high and starting 600 above the lower edge, the buttons leave 200 beneath them.
        EXPECT_NEAR(th(b->y()), th(picker->height()) - 600, tolerance);
    }
    // 1420 is the button's width of 1320 and a right margin of 100; OK then stands 1320 and a gap
    // of 150 further left.
    EXPECT_NEAR(tw(picker->Cmd_Cancel->x()), inner - 1420, tolerance);
    EXPECT_NEAR(tw(picker->Cmd_OK->x()), tw(picker->Cmd_Cancel->x()) - 1470, tolerance);
    // The drop-down fits its widest entry.
    const QFontMetrics metrics(list->font());
    for (const QString& entry : entries(*picker)) EXPECT_LE(metrics.horizontalAdvance(entry), list->width());
}

// The picker of a choice that erases fault codes names the erasing in its caption, its instructions and on OK, the
// one confirmation there is; the texts fit and follow a change of language.
TEST_F(DeviceSelectTest, AChoiceThatErasesNamesTheErasingOnCaptionAndOk) {
    const auto erasing = open(QString::number(devselect::ClearsFaultCodes));
    const auto check = [](const DeviceSelect& p) {
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Clear the codes"));
        EXPECT_EQ(p.Lbl_Instructions->text(), QStringLiteral("Whose fault codes are to be erased for good?"));
        EXPECT_EQ(p.Cmd_OK->text(), QStringLiteral("Erase the fault codes now"));
        EXPECT_TRUE(p.chk_AllDevices->isHidden());
        // Everything fits: the instructions inside the window, OK's text on OK, OK left of Cancel.
        EXPECT_LE(p.Lbl_Instructions->x() + p.Lbl_Instructions->width(), p.width());
        // The erasing caption is longer than "OK", so the button has to grow with its text and
        // still stay clear of Cancel and inside the left edge.
        EXPECT_GE(p.Cmd_OK->width(), p.Cmd_OK->sizeHint().width());
        EXPECT_LT(p.Cmd_OK->x() + p.Cmd_OK->width(), p.Cmd_Cancel->x());
        EXPECT_GE(p.Cmd_OK->x(), 0);
    };
    check(*erasing);
    // Loading the texts again must not bring the plain captions back, and the layout has to hold
    // afterwards.
    erasing->loadLngResource(QStringLiteral("EN"));
    check(*erasing);

    // Any other choice keeps the plain texts.
    const auto plain = open(QStringLiteral("1"));
    // The erasing picker is still open here, so its texts must not carry over to another one.
    EXPECT_EQ(plain->windowTitle(), QStringLiteral("Pick a Device"));
    EXPECT_EQ(plain->Lbl_Instructions->text(), QStringLiteral("Which module?"));
    EXPECT_EQ(plain->Cmd_OK->text(), QStringLiteral("OK"));
}

}  // namespace
