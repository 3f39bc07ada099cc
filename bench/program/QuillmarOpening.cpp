// The program itself, started as the executable starts it, with the menu items named in QUILLMAR_OPEN_MENU_ITEMS
// (comma-separated object names, "menuBMBT") clicked once the main window is up: what a user does after the
// start, for measurements of the whole program with those windows open.
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramMain.h"

#include <QAction>

#include <cstdio>

int main(int argc, char* argv[]) {
    return qm::runProgram(argc, argv, [](qm::QuillmarMainForm& window) {
        const QStringList names = qEnvironmentVariable("QUILLMAR_OPEN_MENU_ITEMS").split(u',', Qt::SkipEmptyParts);
        for (const QString& name : names) {
            if (QAction* item = window.menuItem(name)) {
                item->trigger();
            } else {
                std::fprintf(stderr, "no menu item %s\n", qPrintable(name));
            }
        }
    });
}
