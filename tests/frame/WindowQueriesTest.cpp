/*
 * Checks three lookups by name, which differ in how they treat case: font families and control
 * names must match exactly, registered window names match in any case. The fonts are those of the
 * machine running the test; the windows and controls are made here.
 */
#include "frame/widgets/WindowQueries.h"
#include "frame/widgets/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPushButton>
#include <QWidget>

using namespace qm;

TEST(WindowQueries, FontInstalledMatchesExactly) {
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString installed = families.first();
    EXPECT_TRUE(FontInstalled(installed));
    // Skipped where the upper-case spelling is itself an installed family, since the answer would
    // then rightly be true.
    if (!families.contains(installed.toUpper())) {
        EXPECT_FALSE(FontInstalled(installed.toUpper()));
    }
    EXPECT_FALSE(FontInstalled("No Such Font Family 4711"));
    EXPECT_FALSE(FontInstalled(QString()));
}

TEST(WindowQueries, IsFormLoadedAsksTheRegistryIgnoringCase) {
    EXPECT_FALSE(IsFormLoaded("QueryTestWindow"));
    {
        QWidget window;
        window.setObjectName("SomethingElse");  // the registered name counts, not the object name
        RegisterWindow(&window, "QueryTestWindow");
        // Registering the same window twice must leave one entry, so that a single
        // UnregisterWindow is enough.
        RegisterWindow(&window, "QueryTestWindow");
        EXPECT_TRUE(IsFormLoaded("querytestwindow"));
        EXPECT_EQ(LoadedWindows().count(&window), 1);
        EXPECT_FALSE(IsFormLoaded("QueryTest"));
        EXPECT_FALSE(IsFormLoaded("SomethingElse"));
        UnregisterWindow(&window);
        EXPECT_FALSE(IsFormLoaded("QueryTestWindow"));  // unloaded before it is destroyed
        // Registered again so that the destruction at the end of the block, without an
        // UnregisterWindow, is what has to remove it.
        RegisterWindow(&window, "QueryTestWindow");
    }
    EXPECT_FALSE(IsFormLoaded("QueryTestWindow"));
    EXPECT_FALSE(IsFormLoaded(QString()));
}

TEST(WindowQueries, CollectionHasNameIsCaseSensitiveAndFindsNestedControls) {
    QWidget window;
    auto* frame = new QWidget(&window);
    auto* button = new QPushButton(frame);
    button->setObjectName("Cmd_Save");
    EXPECT_TRUE(CollectionHasName(&window, "Cmd_Save"));
    EXPECT_FALSE(CollectionHasName(&window, "cmd_save"));
    EXPECT_FALSE(CollectionHasName(&window, "Cmd_Close"));
    EXPECT_FALSE(CollectionHasName(nullptr, "Cmd_Save"));
}
