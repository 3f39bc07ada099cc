// The program itself, started as the executable starts it, for tests that drive it from outside: once the main
// window is up, the controls named in QUILLMAR_TEST_CLICKS (comma-separated: a menu item by its object name, a
// window's button as "Window/Button") are clicked in turn. Each click is announced on standard output first, so a
// test knows that what the click opens is up by the time the program next reads its events.
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>

#include <cstdio>

namespace {

QAbstractButton* buttonOf(const QString& window, const QString& button) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == window) return top->findChild<QAbstractButton*>(button);
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    return qm::runProgram(argc, argv, [](qm::QuillmarMainForm& window) {
        const QStringList names = qEnvironmentVariable("QUILLMAR_TEST_CLICKS").split(u',', Qt::SkipEmptyParts);
        for (const QString& name : names) {
            const QStringList path = name.split(u'/');
            QAction* item = path.size() == 1 ? window.menuItem(name) : nullptr;
            QAbstractButton* button = path.size() == 2 ? buttonOf(path[0], path[1]) : nullptr;
            if (!item && !button) {
                std::fprintf(stderr, "nothing to click: %s\n", qPrintable(name));
                return;
            }
            std::printf("clicking %s\n", qPrintable(name));
            std::fflush(stdout);
            if (item) item->trigger();
            else button->click();
        }
    });
}
