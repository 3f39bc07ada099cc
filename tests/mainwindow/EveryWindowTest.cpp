// Every window the program opens, as a user meets it in English at the program font on a 1024 x 768 screen: each
// launcher row's window, the Scan window as a report and as Read Me, and the frame's own windows. Each opens on the
// screen above the main window and clear of its menu bar and stays on the screen when it grows, bounds stored on a
// larger screen come back on this one, every text fits its control, Tab follows the layout, and Esc closes every
// window that has a Close or Cancel button, whichever control has the focus.
#include "MainFormFixture.h"

#include "coding/nav/NavCodingWindow.h"
#include "coding/tv/TvWindow.h"
#include "diagnostics/EepromToBin.h"
#include "diagnostics/PdcWindow.h"
#include "diagnostics/ScanWindow.h"
#include "emulators/obm/BmbtWindow.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/OptionsDialog.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowBounds.h"
#include "frame/widgets/WindowHost.h"
#include "frame/widgets/WindowRegistry.h"
#include "mainwindow/DiagnosticsBridge.h"
#include "mainwindow/Launchers.h"
#include "support/TextFit.h"
#include "viewer/DeviceSelect.h"
#include "viewer/FileProgress.h"
#include "viewer/FileViewer.h"
#include "viewer/FindDialog.h"
#include "viewer/FlexGrid.h"
#include "viewer/ItemDetails.h"
#include "viewer/LogIndex.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <functional>

namespace {

const QString kSourceDir = QStringLiteral(QUILLMAR_SOURCE_DIR);

class EveryWindow : public qmtest::MainFormTest {
protected:
    // A window and how it is opened: through the main window, or as its own code opens it.
    struct Subject {
        QString name;
        std::function<QWidget*()> open;
    };

    EveryWindow() {
        // The texts as they ship.
        qputenv("QUILLMAR_PROGRAM_DIR", kSourceDir.toLocal8Bit());
        qm::installDiagnosticsServices();
        qm::app::AvailableLanguages = qm::FindAvailableLanguages();
        grid_.setRows(1);
        grid_.setCols(3);
        grid_.AddItem(QStringLiteral("1\t2012-09-15 08:04:31.045\t3B 05 68 A0 01 C1"));
        grid_.setRow(1);
    }
    ~EveryWindow() override {
        for (QWidget* w : qm::LoadedWindows())
            if (w != form.get() && w->isWindow()) delete w;
        qputenv("QUILLMAR_PROGRAM_DIR", program_.path().toLocal8Bit());
    }

    // The main window as a user has it, maximised unless it opens with its stored bounds.
    void load(bool maximised = true) {
        loadForm();
        if (maximised) form->showMaximized();
        settle();
        dialogs.messages.clear();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    static void closeWindow(QWidget* w) {
        if (!w) return;
        QPointer<QWidget> window(w);
        w->close();
        settle();
        // The windows that are no one-instance windows go with their close.
        if (window && !window->testAttribute(Qt::WA_DeleteOnClose)) delete window.data();
        settle();
    }

    QWidget* openItem(const char* item, const char* name) {
        form->runCommand(QString::fromLatin1(item));
        settle();
        return qm::FindLoadedWindow(QString::fromLatin1(name));
    }

    // Every launcher row that opens a window modeless.
    QList<Subject> launcherWindows() {
        QList<Subject> out;
        for (const auto& row : qm::launch::rows()) {
            if (row.action != qm::launch::Action::OpenWindow || row.modal) continue;
            const char* item = row.item;
            const char* name = row.window;
            out.append({QString::fromLatin1(item), [this, item, name] { return openItem(item, name); }});
        }
        return out;
    }

    // The launcher windows, the Scan window in both its uses and the frame's own windows.
    QList<Subject> everyWindow() {
        QList<Subject> out = launcherWindows();
        out.append({QStringLiteral("Scan report"), [] {
                        qm::ScanWindow* scan = qm::ScanWindow::instance();
                        scan->Tag = QStringLiteral("2");
                        scan->Form_Resize();
                        scan->show();
                        return scan;
                    }});
        out.append({QStringLiteral("Read Me"), [] {
                        qm::ViewTextFile(QStringLiteral("Read Me"), kSourceDir + QStringLiteral("/help/Readme.txt"));
                        return qm::ScanWindow::loaded();
                    }});
        out.append({QStringLiteral("Options"), [this] {
                        auto* options = new qm::OptionsDialog(form.get());
                        options->show();
                        return options;
                    }});
        out.append({QStringLiteral("Device picker"), [this] {
                        auto* picker = new qm::DeviceSelect(form.get());
                        picker->setTag(QStringLiteral("1"));
                        picker->show();
                        return picker;
                    }});
        out.append({QStringLiteral("Device picker that erases"), [this] {
                        auto* picker = new qm::DeviceSelect(form.get());
                        picker->setTag(QString::number(qm::devselect::ClearsFaultCodes));
                        picker->show();
                        return picker;
                    }});
        out.append({QStringLiteral("Find"), [] {
                        return qm::FindDialog::open(qm::LastSearch{}, [](const QString&, bool, bool) {});
                    }});
        out.append({QStringLiteral("Item details"), [this] {
                        form->ShowItemDetails(&grid_, 1);
                        return qm::ItemDetails::loaded();
                    }});
        out.append({QStringLiteral("Export progress"), [] {
                        // The longest line an export of a large log shows.
                        auto* progress = qm::ProgressBarWindow::showFor(
                            qm::indexProgressCaption(QStringLiteral("Quillmar_Log_20240101_120000.log")),
                            qm::indexProgressStartLabel(QStringLiteral("Quillmar_Log_20240101_120000.log")), QIcon());
                        progress->label[0]->setText(qm::progressLabel(qm::progressTemplate(206'000'000), 205'999'999,
                                                                      100, u"%;  ", 1'234'567));
                        return progress;
                    }});
        out.append({QStringLiteral("Coding progress"),
                    [] { return qm::ShowProgressLog(QStringLiteral("Code Navigation")); }});
        out.append({QStringLiteral("Memory dump"), [] {
                        qm::EepromToBin* dump = qm::EepromToBin::instance();
                        dump->show();
                        return dump;
                    }});
        return out;
    }

    qm::FlexGrid grid_;
};

// The window's frame on the screen.
QRect frameOf(const QWidget* w) { return w->frameGeometry(); }

QRect globalRect(const QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

std::string text(const QRect& r) {
    return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

TEST_F(EveryWindow, EachLauncherWindowOpensOnTheScreenAboveTheMainWindowAndClearOfItsMenuBar) {
    load();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect menuBar = globalRect(form->menuBar());
    const QRect client = globalRect(form->centralWidget());
    ASSERT_GT(menuBar.height(), 0);
    for (const Subject& s : launcherWindows()) {
        SCOPED_TRACE(s.name.toStdString());
        QWidget* w = s.open();
        ASSERT_NE(w, nullptr);
        const QRect frame = frameOf(w);
        EXPECT_TRUE(screen.contains(frame)) << text(frame) << " on " << text(screen);
        EXPECT_FALSE(frame.intersects(menuBar)) << text(frame) << " over the menu bar " << text(menuBar);
        // Centred over the client area, or as high as it must be to stay on the screen.
        if (frame.height() <= screen.bottom() + 1 - client.top()) {
            EXPECT_GE(frame.top(), client.top());
        }
        EXPECT_LE(std::abs(frame.center().x() - client.center().x()), 2);
        // Above the main window: its window system window is the main window's dependant.
        EXPECT_TRUE(w->windowType() == Qt::Dialog || w->windowType() == Qt::Tool) << w->windowType();
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_EQ(w->windowHandle()->transientParent(), form->windowHandle());
        closeWindow(w);
    }
}

TEST_F(EveryWindow, AWindowThatGrowsWithItsContentStaysOnTheScreen) {
    load();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    form->runCommand(QStringLiteral("menuBMBT"));
    settle();
    auto* monitor = qm::BmbtWindow::loaded();
    ASSERT_NE(monitor, nullptr);
    // At the right edge of the screen, the wider 4:3 bezel is chosen.
    monitor->move(screen.right() + 1 - frameOf(monitor).width(), monitor->y());
    const int before = monitor->width();
    monitor->Cbo_Type->setCurrentIndex(3);
    monitor->Cbo_Type_Click();
    settle();
    ASSERT_GT(monitor->width(), before);
    EXPECT_TRUE(screen.contains(frameOf(monitor))) << text(frameOf(monitor));
}

TEST_F(EveryWindow, BoundsStoredOnALargerScreenComeBackWhollyOnThisOne) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Stored at the bottom right of a screen twice as large, and one larger than this screen.
    const auto stored = [&](const QSize& size) {
        return QStringLiteral("%1,%2,%3,%4,0")
            .arg(qm::pixelsToTwipsY(2 * screen.height() - size.height()))
            .arg(qm::pixelsToTwipsX(2 * screen.width() - size.width()))
            .arg(qm::pixelsToTwipsY(size.height()))
            .arg(qm::pixelsToTwipsX(size.width()));
    };
    const QSize sizes[] = {{400, 300}, {screen.width() + 200, screen.height() + 100}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        for (const qm::BoundsKeeper& keeper : qm::windowsKeepingBounds())
            qm::SaveSetting(QStringLiteral("AppWindowBounds") + keeper.name, stored(size));
        qm::SaveSetting(QStringLiteral("AppWindowBoundsMsgEditer"), stored(size));
        load(false);
        // Its frame is the window system's to add.
        EXPECT_TRUE(screen.contains(form->geometry())) << text(form->geometry());
        // The live view, an MDI child, inside the main window's client area.
        ASSERT_NE(qm::openLiveDataViewer(form->mdiArea(), &form->viewerHost(), form->windowIcon()), nullptr);
        settle();
        const QRect client(QPoint(0, 0), form->mdiArea()->viewport()->size());
        ASSERT_FALSE(form->mdiArea()->subWindowList().isEmpty());
        for (const QMdiSubWindow* sub : form->mdiArea()->subWindowList())
            EXPECT_TRUE(client.contains(sub->geometry())) << text(sub->geometry()) << " in " << text(client);
        QList<Subject> subjects = launcherWindows();
        subjects.append(everyWindow().mid(subjects.size(), 3));  // Scan report, Read Me, Options
        for (const Subject& s : subjects) {
            SCOPED_TRACE(s.name.toStdString());
            QWidget* w = s.open();
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(screen.contains(frameOf(w))) << text(frameOf(w)) << " on " << text(screen);
            closeWindow(w);
        }
        form.reset();
    }
}

// A main window stored maximised on a large screen (1920 x 1080) and un-maximised on this one fits it, and so does
// one opened maximised with no bounds stored.
TEST_F(EveryWindow, AMainWindowStoredMaximisedOnALargerScreenFitsThisOneOnceUnMaximised) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString large = QStringLiteral("%1,%2,%3,%4,2")
                              .arg(qm::pixelsToTwipsY(40))
                              .arg(qm::pixelsToTwipsX(60))
                              .arg(qm::pixelsToTwipsY(1000))
                              .arg(qm::pixelsToTwipsX(1800));
    for (const QString& stored : {large, QString()}) {
        SCOPED_TRACE(stored.toStdString());
        qm::SaveSetting(QStringLiteral("AppWindowBoundsQuillmarMainForm"), stored);
        load(false);
        EXPECT_TRUE(form->isMaximized());
        form->showNormal();
        settle();
        EXPECT_FALSE(form->isMaximized());
        EXPECT_TRUE(screen.contains(form->frameGeometry())) << text(form->frameGeometry()) << " on " << text(screen);
        form.reset();
    }
}

// An identification a Read fills is shown whole, from its start and on two lines where one is too short, and is
// the field's tool-tip too; so is the longest a unit gives (a part number, four codes, a month, a supplier).
TEST_F(EveryWindow, TheIdentificationIsShownWholeFromItsStartWithItsToolTip) {
    qm::SaveSetting(QStringLiteral("AppTestMode"), 1);
    qm::SaveSetting(QStringLiteral("ComBusProtocol"), 1);
    load();
    const QString longest = QStringLiteral("6 934 268 HW06, SW03, CI08, September 2004, BMWC01S,  16:9");
    struct Field {
        const char* item;
        std::function<qm::ShownIdentity*()> field;
        std::function<void()> read;
    };
    const Field fields[] = {
        {"menuCodeNav", [] { return qm::NavCodingWindow::loaded()->Txt_ID; },
         [] { qm::NavCodingWindow::loaded()->Cmd_ReadNav_Click(); }},
        {"menuCodeTV", [] { return qm::TvWindow::loaded()->Txt_ID; }, [] { qm::TvWindow::loaded()->Cmd_Read_Click(); }},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.item);
        form->runCommand(QString::fromLatin1(f.item));
        settle();
        qm::ShownIdentity* id = f.field();
        f.read();
        settle();
        ASSERT_FALSE(id->text().isEmpty()) << dialogs.messages.value(0).text.toStdString();
        for (const QString& text : {id->text(), longest}) {
            id->setText(text);
            EXPECT_TRUE(id->toolTip().contains(text)) << id->toolTip().toStdString();
            EXPECT_EQ(id->alignment() & Qt::AlignLeft, Qt::AlignLeft);
            QStringList cut;
            for (const QString& c : qmtest::cutTexts(id->window()))
                if (c.contains(QLatin1String("/Txt_ID:"))) cut << c;
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
        }
        closeWindow(id->window());
    }
}

// Alt and a letter reach one item of a menu: no two items of a menu share their mnemonic.
TEST_F(EveryWindow, NoTwoItemsOfAMenuShareTheirMnemonic) {
    load();
    for (QAction* bar : form->menuBar()->actions()) {
        QMenu* menu = bar->menu();
        if (!menu) continue;
        QMap<QChar, QString> taken;
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            const QString text = a->text();
            const qsizetype amp = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
            if (amp < 0) continue;
            const QChar key = text.at(amp + 1).toUpper();
            EXPECT_FALSE(taken.contains(key))
                << (bar->text() + QStringLiteral(": ") + taken.value(key) + QStringLiteral(" and ") + text).toStdString();
            taken.insert(key, text);
        }
    }
}

TEST_F(EveryWindow, EveryTextFitsItsControlInEnglishAtTheProgramFont) {
    qm::SaveSetting(QStringLiteral("AppTestMode"), 1);  // simulation: the canned replies fill what a device tells
    qm::SaveSetting(QStringLiteral("ComBusProtocol"), 1);
    load();
    // The measure means something: the program font is a real, proportional font.
    const QFontInfo font(form->font());
    ASSERT_FALSE(font.family().isEmpty());
    const QFontMetrics metrics(form->font());
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("WWWW")), metrics.horizontalAdvance(QStringLiteral("iiii")));
    ASSERT_GE(font.pointSize(), 8);

    QStringList cut = qmtest::cutTexts(form.get());
    for (const Subject& s : everyWindow()) {
        QWidget* w = s.open();
        if (!w) {
            cut << s.name + QStringLiteral(": not opened");
            continue;
        }
        cut << qmtest::cutTexts(w);
        // Every page of a tab strip.
        for (QTabBar* tabs : w->findChildren<QTabBar*>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                settle();
                for (const QString& c : qmtest::cutTexts(w)) cut << QStringLiteral("[tab %1] %2").arg(page).arg(c);
            }
        }
        // The park distance test running: the unit's identity shown.
        if (auto* pdc = qobject_cast<qm::PdcWindow*>(w)) {
            pdc->Cmd_Run_Click();
            settle();
            EXPECT_FALSE(pdc->Label2->text().isEmpty()) << dialogs.messages.value(0).text.toStdString();
            for (const QString& c : qmtest::cutTexts(w)) cut << QStringLiteral("[running] ") + c;
            pdc->Cmd_Run_Click();
        }
        // The on-board monitor in every model: its bezel, its keys and its LCD.
        if (auto* monitor = qobject_cast<qm::BmbtWindow*>(w)) {
            for (int model = 1; model < qm::BmbtWindow::kModelCount; ++model) {
                monitor->Cbo_Type->setCurrentIndex(model);
                monitor->Cbo_Type_Click();
                settle();
                for (const QString& c : qmtest::cutTexts(w)) cut << QStringLiteral("[model %1] %2").arg(model).arg(c);
            }
        }
        closeWindow(w);
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// The steps Tab takes that go against the layout: back to the left within a row, or up and to the left.
QStringList stepsAgainstTheLayout(QWidget* window) {
    constexpr int kRow = 8;  // tops this close are one row
    QList<QWidget*> chain;
    for (QWidget* c = window->nextInFocusChain(); c != window && chain.size() < 500; c = c->nextInFocusChain())
        if (c->isVisibleTo(window) && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus)) chain << c;
    QStringList against;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QPoint a = chain[i - 1]->mapTo(window, QPoint(0, 0));
        const QPoint b = chain[i]->mapTo(window, QPoint(0, 0));
        const bool sameRow = std::abs(b.y() - a.y()) <= kRow;
        if ((sameRow && b.x() < a.x()) || (b.y() < a.y() - kRow && b.x() < a.x() - kRow))
            against << QStringLiteral("%1: %2 (%3, %4) -> %5 (%6, %7)")
                           .arg(window->objectName(), chain[i - 1]->objectName())
                           .arg(a.x())
                           .arg(a.y())
                           .arg(chain[i]->objectName())
                           .arg(b.x())
                           .arg(b.y());
    }
    return against;
}

TEST_F(EveryWindow, TabFollowsTheLayoutInEveryWindow) {
    load();
    QStringList against = stepsAgainstTheLayout(form.get());
    for (const Subject& s : everyWindow()) {
        QWidget* w = s.open();
        ASSERT_NE(w, nullptr) << s.name.toStdString();
        against << stepsAgainstTheLayout(w);
        if (auto* monitor = qobject_cast<qm::BmbtWindow*>(w)) {
            for (int model = 1; model < qm::BmbtWindow::kModelCount; ++model) {
                monitor->Cbo_Type->setCurrentIndex(model);
                monitor->Cbo_Type_Click();
                settle();
                for (const QString& step : stepsAgainstTheLayout(w))
                    against << QStringLiteral("[model %1] %2").arg(model).arg(step);
            }
        }
        closeWindow(w);
    }
    EXPECT_TRUE(against.isEmpty()) << against.join(QLatin1Char('\n')).toStdString();
}

TEST_F(EveryWindow, EscClosesEveryWindowWithACloseOrCancelButtonWhicheverKindOfControlHasTheFocus) {
    load();
    // The controls that may take the focus, one of each kind (a text box, a list, a button...).
    const auto focusable = [](QWidget* w) {
        QList<QWidget*> one;
        QSet<QString> kinds;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisibleTo(w) && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) &&
                !kinds.contains(QString::fromLatin1(c->metaObject()->className()))) {
                kinds.insert(QString::fromLatin1(c->metaObject()->className()));
                one << c;
            }
        return one;
    };
    int checked = 0;
    for (const Subject& s : everyWindow()) {
        SCOPED_TRACE(s.name.toStdString());
        QWidget* w = s.open();
        ASSERT_NE(w, nullptr);
        bool hasClose = false;
        for (const QPushButton* b : w->findChildren<QPushButton*>())
            hasClose |= b->isVisibleTo(w) && (b->objectName() == QLatin1String("Cmd_Close") ||
                                              b->objectName() == QLatin1String("Cmd_Cancel"));
        const qsizetype controls = focusable(w).size();
        closeWindow(w);
        if (!hasClose) continue;
        ++checked;
        for (qsizetype i = 0; i < controls; ++i) {
            // The same window anew, its i-th kind of control focused.
            w = s.open();
            ASSERT_NE(w, nullptr);
            const QList<QWidget*> kinds = focusable(w);
            ASSERT_LT(i, kinds.size());
            QWidget* control = kinds.at(i);
            SCOPED_TRACE(control->objectName().toStdString());
            control->setFocus();
            const QPointer<QWidget> window(w);
            QTest::keyClick(control, Qt::Key_Escape);
            settle();
            EXPECT_TRUE(!window || !window->isVisible()) << "still open";
            closeWindow(window.data());
        }
    }
    // Every code window, the diagnostics windows, the editor and the frame's dialogs have one.
    EXPECT_GE(checked, 15);
}

}  // namespace
