#include "LauncherStandIns.h"
#include "MainFormFixture.h"

#include "mainwindow/MenuTable.h"
#include "frame/widgets/Twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QStatusBar>

namespace {

using qmtest::MainFormTest;

// Right edge of the COM list to left edge of the protocol list, in pixels of the toolbar.
int gapAfterComList(qm::QuillmarMainForm& f) {
    QToolBar* bar = f.Toolbar1(0);
    QWidget* com = bar->widgetForAction(f.toolbarButton(0, QStringLiteral("Cbo_COM")));
    QWidget* protocol = bar->widgetForAction(f.toolbarButton(0, QStringLiteral("Cbo_BusProtocol")));
    return protocol->geometry().left() - com->geometry().right();
}

TEST_F(MainFormTest, ExpertModeShowsTheSimulationItemAndTheSettingsBoxAndNamesItselfInTheTitle) {
    qm::SaveSetting(QStringLiteral("AppExpertMode"), 1);
    auto& f = loadForm(QStringLiteral("-MIN"));
    // Wide enough for every button, so none goes into the toolbar's overflow.
    f.setWindowState(Qt::WindowNoState);
    f.resize(1600, 700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.windowTitle().contains(QStringLiteral(" - Expert Mode")));
    EXPECT_TRUE(item(QStringLiteral("menuToolsSimulationMode"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("SepTools1"))->isVisible());
    EXPECT_TRUE(f.hostedVisible(f.Txt_ComSettings()));
    EXPECT_FALSE(item(QStringLiteral("menuToolsReadDeviceData"))->isVisible());
    const int gapWithBox = gapAfterComList(f);
    EXPECT_GT(gapWithBox, f.Txt_ComSettings()->width());

    f.setExpertMode(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(qm::app::ExpertMode);
    EXPECT_FALSE(f.windowTitle().contains(QStringLiteral("Expert Mode")));
    EXPECT_FALSE(item(QStringLiteral("menuToolsSimulationMode"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("SepTools1"))->isVisible());
    EXPECT_FALSE(f.hostedVisible(f.Txt_ComSettings()));
    EXPECT_FALSE(item(QStringLiteral("menuToolsReadDeviceData"))->isVisible());
    // The protocol list moves up to the COM list.
    EXPECT_LT(gapAfterComList(f), f.Txt_ComSettings()->width());
    // The setting itself is not touched.
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppExpertMode"), {}), QStringLiteral("1"));
}

TEST_F(MainFormTest, TheE31DialectDisablesExactlyItsThirteenItems) {
    const QSet<QString> disabledByE31 = {
        "menuScan(1)",     "menuScanInfo(4)", "menuScanInfo(3)",          "menuCodeLCM",      "menuCodeNav",
        "menuCodeTV",      "menuCodeTEL",     "menuCodeClock",            "mnuSPDC",          "menuK1200radioController",
        "menuCheckControl", "menuBMBT",       "menuMFL"};
    const qmtest::LauncherStandIns launchers;  // every launcher available, as its window will be
    auto& f = loadForm();
    QHash<QString, bool> before;
    for (const auto& row : qm::menus::rows()) before.insert(QString::fromLatin1(row.name), item(row.name)->isEnabled());
    f.disableMenusIfE31();
    for (const auto& row : qm::menus::rows()) {
        const QString name = QString::fromLatin1(row.name);
        EXPECT_EQ(item(name)->isEnabled(), before.value(name) && !disabledByE31.contains(name)) << row.name;
    }
    for (const char* stays : {"menuMIDfront", "menuMIDrear", "menuScan(0)", "menuScan(2)", "menuScanClearDTC",
                              "menuCodeRAD", "menuCodeDSP", "menuCodeSaveRawData", "mnuSNav", "mnuSRadio", "mnuSDME"})
        EXPECT_TRUE(item(QString::fromLatin1(stays))->isEnabled()) << stays;

    // At the load, "-e31" brings it about.
    loadForm(QStringLiteral("-e31"));
    EXPECT_FALSE(item(QStringLiteral("menuCodeNav"))->isEnabled());
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" [E31]")));
}

TEST_F(MainFormTest, TextWidthsAreMeasuredInTheControlsFontNameAndSize) {
    auto& f = loadForm();
    QLabel big, bold, plain;
    QFont bigFont = big.font();
    bigFont.setPointSize(14);
    big.setFont(bigFont);
    QFont boldFont = plain.font();
    boldFont.setBold(true);
    bold.setFont(boldFont);
    const QString text = QStringLiteral("Measure me, Wide Words");

    const int inBig = f.myTextWidth(text, &big);
    EXPECT_EQ(f.myTextWidth(text, nullptr), inBig);  // no control: the previous font
    EXPECT_EQ(inBig, qm::pixelsToTwipsX(QFontMetrics(bigFont).horizontalAdvance(text)));
    // Bold and slant stay the label's own.
    EXPECT_EQ(f.myTextWidth(text, &bold), f.myTextWidth(text, &plain));
    // A long path is wider than 16 bits of twips, and is measured all the same.
    const QString longPath = QStringLiteral("/very/long/path/") + QString(3000, QLatin1Char('x'));
    const int longWidth = f.myTextWidth(longPath, &plain);
    EXPECT_GT(longWidth, 32767);
    EXPECT_EQ(longWidth, qm::pixelsToTwipsX(QFontMetrics(plain.font()).horizontalAdvance(longPath)));
    // The widest sample, in the status bar's font.
    const QStringList samples = {"a", "much wider sample", "mid"};
    EXPECT_EQ(f.longestTextWidth(samples), f.myTextWidth(samples[1], f.statusBar()));
    EXPECT_EQ(f.longestTextWidth({}), 0.0);
}

}  // namespace
