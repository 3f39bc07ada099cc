// The program's own icon on the main window, on its child windows and on the windows it opens.
#include "MainFormFixture.h"

#include "frame/widgets/OptionsDialog.h"
#include "frame/widgets/WindowRegistry.h"
#include "support/FileBytes.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

using qmtest::MainFormTest;

QImage pictureOf(const QIcon& icon) { return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST_F(MainFormTest, TheProgramIconIsOnTheMainWindowItsChildrenAndTheWindowsItOpens) {
    auto& f = loadForm();
    const QImage program = pictureOf(QIcon(QStringLiteral(":/icons/quillmar.svg")));
    ASSERT_FALSE(program.isNull());
    EXPECT_EQ(pictureOf(f.windowIcon()), program);
    EXPECT_EQ(pictureOf(QApplication::windowIcon()), program);

    // A child window: a text file opened in a viewer.
    QTemporaryDir files;
    QString path = qmtest::writeFileBytes(files.filePath(QStringLiteral("notes.txt")), "text\r\n");
    f.openFile(path);
    const QList<QMdiSubWindow*> children = f.mdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(pictureOf(children[0]->windowIcon()), program);

    // Windows of their own: the comment window and the Options dialog.
    f.runCommand(QStringLiteral("menuToolsAddComment"));
    QWidget* comment = qm::FindLoadedWindow(QStringLiteral("AddComment"));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(pictureOf(comment->windowIcon()), program);
    QImage options;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<qm::OptionsDialog*>(QApplication::activeModalWidget())) {
            options = pictureOf(dialog->windowIcon());
            dialog->reject();
        }
    });
    f.runCommand(QStringLiteral("menuToolsOptions"));
    EXPECT_EQ(options, program);
}

}  // namespace
