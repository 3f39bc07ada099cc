/*
 * Checks the texts that the main form takes from the language resource and the widths it derives
 * from them. A text is a line of the form "number;text"; writeTexts replaces the lines and
 * loadLngResource applies them to menus, lists, tool tips and status panels. Tests that use
 * makeForm call loadLngResource themselves, while loadForm does it as part of the start. Expected
 * widths are measured with the form's own myTextWidth, in twips, so they do not depend on the font
 * of the machine.
 */
#include "MainFormFixture.h"
#include "frame/core/ByteText.h"

#include "mainwindow/LinkShell.h"
#include "mainwindow/MenuTable.h"
#include "frame/widgets/Twips.h"

#include <QLineEdit>
#include <QStatusBar>

namespace {

using qm::kEllipsis;

using qmtest::MainFormTest;


TEST_F(MainFormTest, MenusTakeTheirTextsWithTheEllipsisWhereMarked) {
    loadForm();
    const QStringList bar = {"&File", "&Edit", "&View", "&Scan", "&Code", "St&atus", "&Tools", "&Window", "&Help"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(item(QStringLiteral("MenuBar(%1)").arg(i))->text(), bar[i]);
    struct Case {
        const char* name;
        QString caption;
    };
    // The "Lng Text 112.1 not found" caption is what an item shows when its text is missing from
    // the resource. The mnuMpopup entries repeat captions of the menu bar's items and must get the
    // same texts.
    const Case cases[] = {
        {"mnuFNew", "&New Live Data Session"},
        {"mnuFOpen", "&Open" + kEllipsis},
        {"mnuFClose", "Lng Text 112.1 not found"},
        {"mnuEFind(0)", "&Find" + kEllipsis},
        {"mnuEGPos(1)", "&Previous"},
        {"menuScanInfo(3)", "&Vehicle ID" + kEllipsis},
        {"menuScanInfo(4)", "&Service Information" + kEllipsis},
        {"mnuMsgEditor", "Message E&ditor" + kEllipsis},
        {"mnuPCut", "Cu&t"},
        {"mnuPSelectAll", "Select &All"},
        {"mnuPDetails", "&Details"},
        {"menuMIDfront", "Front MID (MID)"},  // no text: the design caption stays
        {"mnuVTToolbar(1)", "&Buffer"},
        {"mnuMPToolbars(1)", "&Buffer"},
        {"mnuMpopup(0)", "&New Live Data Session"},
        {"mnuMpopup(1)", "&Open" + kEllipsis},
        {"mnuMpopup(3)", "&Options" + kEllipsis},
        {"mnuMpopup(4)", "Tool&bars"},
    };
    for (const Case& c : cases) EXPECT_EQ(item(QString::fromLatin1(c.name))->text(), c.caption) << c.name;
    // Entry 2 of the popup is a separator and has no caption, which is why the table above skips
    // it.
    EXPECT_TRUE(item(QStringLiteral("mnuMpopup(2)"))->isSeparator());
    EXPECT_EQ(form->toolbarTag(0), QStringLiteral("&Standard"));
    EXPECT_EQ(form->toolbarTag(1), QStringLiteral("&Buffer"));
    // One ellipsis character, never three full stops.
    EXPECT_EQ(item(QStringLiteral("mnuFOpen"))->text().size(), 6);
}

TEST_F(MainFormTest, TheInterfacesListHoldsTheConsecutiveTextsFrom208AndNeverShrinks) {
    struct Case {
        QStringList texts;
        QStringList captions;  // items 1.. as shown
    };
    QStringList all;
    for (int id = 208; id <= 223; ++id) all << QStringLiteral("%1;Link %1").arg(id);
    QStringList allCaptions;
    for (int id = 208; id <= 223; ++id) allCaptions << QStringLiteral("Link %1").arg(id);
    // Without any text a single item remains and shows the missing-text caption. With 208, 209 and
    // 211 the list stops at the gap, so "Four" does not appear. The full range from 208 to 223
    // gives 16 items.
    const Case cases[] = {
        {{}, {"Lng Text 208.1 not found"}},
        {{"208;One", "209;Two", "211;Four"}, {"One", "Two"}},
        {all, allCaptions},
    };
    for (const Case& c : cases) {
        writeTexts(c.texts);
        // Each pass needs a new form, because the items of an earlier pass would stay in the menu.
        auto& f = makeForm();
        f.loadLngResource(QStringLiteral("EN"));
        QStringList shown;
        for (int i = 1; i <= f.menuArrayUpperBound(QStringLiteral("menuHelpGotoWebsite")); ++i)
            shown << item(QStringLiteral("menuHelpGotoWebsite(%1)").arg(i))->text();
        EXPECT_EQ(shown, c.captions);
    }
    // A later language with fewer links renames and keeps the items.
    writeTexts({"208;Eins"});
    // This is still the form of the last pass, with its 16 items. The single new text renames item
    // 1, and item 2 keeps "Link 209".
    form->loadLngResource(QStringLiteral("EN"));
    EXPECT_EQ(form->menuArrayUpperBound(QStringLiteral("menuHelpGotoWebsite")), 16);
    EXPECT_EQ(item(QStringLiteral("menuHelpGotoWebsite(1)"))->text(), QStringLiteral("Eins"));
    EXPECT_EQ(item(QStringLiteral("menuHelpGotoWebsite(2)"))->text(), QStringLiteral("Link 209"));
}

TEST_F(MainFormTest, ButtonsGetPaddedToolTipsThatAlsoDescribeThem) {
    qm::SaveSetting(QStringLiteral("AppDeveloperMode"), 1);
    auto& f = loadForm();
    struct Case {
        int toolbar;
        const char* key;
        QString tip;
    };
    // A tip has one space on each side and carries neither the ampersand nor the ellipsis of a
    // menu caption: the open command is "&Open" with an ellipsis in the menu and " Open " here.
    const Case cases[] = {
        {0, "new", " New Live Data Session "}, {0, "open", " Open "},      {0, "find", " Find "},
        {0, "grid", " Grid View "},            {0, "first", " First "},    {0, "record", " Logging "},
        {0, "play", " Scroll live data "},     {0, "pause", " Pause live data "},
        {0, "editor", " Message Editor "},     {1, "test", " Test "},
    };
    for (const Case& c : cases) {
        QAction* b = f.toolbarButton(c.toolbar, QString::fromLatin1(c.key));
        EXPECT_EQ(b->toolTip(), c.tip) << c.key;
        EXPECT_EQ(f.buttonDescription(b), c.tip) << c.key;
    }
    // Goes through all actions of both toolbars, so a button missing from the table above is
    // checked too. Separators and placeholders have no useful tip and are described by a fixed
    // word.
    for (int t = 0; t < 2; ++t) {
        for (QAction* b : f.Toolbar1(t)->actions()) {
            const qm::ButtonStyle style = f.buttonStyle(b);
            const QString expected = style == qm::ButtonStyle::Separator     ? QStringLiteral("Separator")
                                     : style == qm::ButtonStyle::Placeholder ? QStringLiteral("Placeholder")
                                                                             : b->toolTip();
            EXPECT_EQ(f.buttonDescription(b), expected) << b->objectName().toStdString();
        }
    }
    EXPECT_EQ(f.Cbo_COM()->toolTip(), QStringLiteral(" Choose the COM port "));
    EXPECT_EQ(f.Txt_ComSettings()->toolTip(), QStringLiteral(" Serial line settings "));
    EXPECT_EQ(f.Cbo_BusProtocol()->toolTip(), QStringLiteral(" Bus protocol "));
}

TEST_F(MainFormTest, TheComListKeepsItsPortsAndOnlyTheScanEntryTakesTheNewText) {
    auto& f = makeForm();
    f.loadLngResource(QStringLiteral("EN"));
    // Before any ports are added, the list consists of the scan entry, which is recognised by its
    // value 0.
    ASSERT_EQ(f.linkShell().comCount(), 1);
    EXPECT_EQ(f.linkShell().comCaption(0), QStringLiteral("Scan for ports"));
    EXPECT_EQ(f.linkShell().comItemValue(0), 0);

    f.linkShell().comClear();
    // The scan entry is put last here, so the new text can reach it only if it is found by its
    // value 0 and not by its position.
    f.linkShell().comInsert(0, QStringLiteral("COM1"), 1);
    f.linkShell().comInsert(1, QStringLiteral("COM3"), 3);
    f.linkShell().comInsert(2, QStringLiteral("old scan text"), 0);
    f.linkShell().setComSelectedIndex(1);
    // An exclamation mark separates the entries within text 1019, so this one line names all three
    // protocols.
    writeTexts({"1022;Search again", "1019;Automatic!IK!D"});
    // Selects the last protocol before the texts are loaded again; renaming the entries must not
    // move the selection in this list or in the list of ports.
    f.Cbo_BusProtocol()->setCurrentIndex(2);
    f.loadLngResource(QStringLiteral("EN"));
    EXPECT_EQ(f.linkShell().comCaption(0), QStringLiteral("COM1"));
    EXPECT_EQ(f.linkShell().comCaption(1), QStringLiteral("COM3"));
    EXPECT_EQ(f.linkShell().comCaption(2), QStringLiteral("Search again"));
    EXPECT_EQ(f.linkShell().comItemValue(1), 3);
    EXPECT_EQ(f.linkShell().comSelectedIndex(), 1);
    EXPECT_EQ(f.linkShell().busProtocolEntry(0), QStringLiteral("Automatic"));
    EXPECT_EQ(f.linkShell().busProtocolEntry(1), QStringLiteral("IK"));
    EXPECT_EQ(f.linkShell().busProtocolIndex(), 2);
}

TEST_F(MainFormTest, TheProtocolListIsNeverNarrowerThanTheComList) {
    struct Case {
        QString protocols;
        QString scanText;
        bool sameWidth;
    };
    // In the first case a protocol name is the longest text, so the protocol list becomes wider
    // than the COM list. In the second the scan text is the longest and both lists end up equally
    // wide.
    const Case cases[] = {
        {"A very long name for automatic detection!I/K!D", "Scan", false},
        {"A!B!C", "A very long text for scanning the ports again", true},
    };
    for (const Case& c : cases) {
        writeTexts({"1019;" + c.protocols, "1022;" + c.scanText});
        auto& f = makeForm();
        f.loadLngResource(QStringLiteral("EN"));
        // The widest text is sought over the scan text and the protocol names together, because
        // the protocol list has to be wide enough for either.
        int widest = 0;
        for (const QString& t : QStringList{c.scanText} + c.protocols.split('!'))
            widest = std::max(widest, f.myTextWidth(t, f.Cbo_BusProtocol()));
        // The 400 are twips and are added before the conversion; added afterwards they would be
        // 400 pixels.
        EXPECT_EQ(f.Cbo_BusProtocol()->width(), qm::twipsToPixelsX(widest + 400));
        EXPECT_EQ(f.Cbo_COM()->width() == f.Cbo_BusProtocol()->width(), c.sameWidth);
        EXPECT_EQ(f.panelMinWidth(6), widest + 150);
    }
}

TEST_F(MainFormTest, TheTitleNamesTheModesInOrder) {
    struct Case {
        bool expert, simulation, verbose, debug, e31;
        QString suffix;
    };
    // With verbose and debug both set, the title names just the verbose mode. The expert mode
    // follows a dash, the others stand in square brackets.
    const Case cases[] = {
        {false, false, false, false, false, ""},
        {true, true, true, true, true, " - Expert Mode [Simulation Mode] [Verbose Debug Mode] [E31]"},
        {false, false, false, true, false, " [Debug Mode]"},
        {false, true, false, false, true, " [Simulation Mode] [E31]"},
    };
    // One form serves all cases, so the title must be built anew each time: the short suffixes
    // after the full one would fail if old parts stayed in it.
    auto& f = makeForm();
    f.loadLngResource(QStringLiteral("EN"));
    for (const Case& c : cases) {
        // The modes are globals that updateMainCaption reads when it is called, so they are set
        // before the call.
        qm::app::ExpertMode = c.expert;
        qm::app::SimulationMode = c.simulation;
        qm::app::VerboseDebugMode = c.verbose;
        qm::app::DebugMode = c.debug;
        qm::app::E31Mode = c.e31;
        f.updateMainCaption(QString());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Quillmar v2.9.183.Beta") + c.suffix);
    }
}

TEST_F(MainFormTest, StatusPanelsAreAsWideAsTheirSampleTexts) {
    auto& f = makeForm();
    f.loadLngResource(QStringLiteral("EN"));
    QStatusBar* bar = f.statusBar();
    // A panel's minimum width is that of its sample text in the status bar's font plus 150 twips.
    EXPECT_EQ(f.panelMinWidth(3), f.myTextWidth(QStringLiteral("Logging"), bar) + 150);
    EXPECT_EQ(f.panelMinWidth(4), f.myTextWidth(QStringLiteral("WW88888"), bar) + 150);
    EXPECT_EQ(f.panelMinWidth(5), f.myTextWidth(QStringLiteral("Battery:  12.88 V"), bar) + 150);
    // Panel 7 changes between several bus texts and is sized for the widest of the three, so each
    // of them fits.
    EXPECT_EQ(f.panelMinWidth(7), int(f.longestTextWidth({"Bus: busy", "Bus: idle, 60 s", "Bus: asleep"})) + 150);
    EXPECT_EQ(f.txtSendingMessage, QStringLiteral("Sending") + kEllipsis);
    EXPECT_EQ(f.txtReady, QStringLiteral("Ready"));

    // The panel's current width follows the text it shows, not the sample that sets its minimum.
    f.showStatusPanel4Text(QStringLiteral("WBAEV53402KM12345"), false);
    EXPECT_EQ(f.panelText(4), QStringLiteral("WBAEV53402KM12345"));
    EXPECT_EQ(f.panelWidth(4), f.myTextWidth(QStringLiteral("WBAEV53402KM12345"), bar) + 150);
    // With true as the second argument the given text is dropped, and the panel shows "Workbench"
    // and takes its width.
    f.showStatusPanel4Text(QStringLiteral("ignored"), true);
    EXPECT_EQ(f.panelText(4), QStringLiteral("Workbench"));
    EXPECT_EQ(f.panelWidth(4), f.myTextWidth(QStringLiteral("Workbench"), bar) + 150);
}

}  // namespace
