// The program itself, started as the executable starts it, for tests that drive it from outside: once the main
// window is up, the controls named in QUILLMAR_TEST_CLICKS (comma-separated: a menu item by its object name, a
// window's button as "Window/Button") are clicked in turn. Each click is announced on standard output first, so a
// test knows that what the click opens is up by the time the program next reads its events. A control named on a
// line of standard input is clicked as the line is read, from the event loop: while an earlier click still runs
// (a pause, a request), as a user's click comes.
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

QAbstractButton* buttonOf(const QString& window, const QString& button) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == window) return top->findChild<QAbstractButton*>(button);
    return nullptr;
}

// Clicks the control `name` names; false when there is none.
bool click(qm::QuillmarMainForm& window, const QString& name) {
    const QStringList path = name.split(u'/');
    QAction* item = path.size() == 1 ? window.menuItem(name) : nullptr;
    QAbstractButton* button = path.size() == 2 ? buttonOf(path[0], path[1]) : nullptr;
    if (!item && !button) {
        std::fprintf(stderr, "nothing to click: %s\n", qPrintable(name));
        return false;
    }
    std::printf("clicking %s\n", qPrintable(name));
    std::fflush(stdout);
    if (item) item->trigger();
    else button->click();
    return true;
}

// Clicks the controls named on standard input, a line each, as the lines come.
void clickWhatStandardInputNames(qm::QuillmarMainForm& window) {
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input, pending] {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input->setEnabled(false);  // closed: nothing more comes
            return;
        }
        pending->append(chunk, n);
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QString name = QString::fromUtf8(pending->left(end)).trimmed();
            pending->remove(0, end + 1);
            if (!name.isEmpty()) click(window, name);
        }
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    return qm::runProgram(argc, argv, [](qm::QuillmarMainForm& window) {
        clickWhatStandardInputNames(window);
        const QStringList names = qEnvironmentVariable("QUILLMAR_TEST_CLICKS").split(u',', Qt::SkipEmptyParts);
        for (const QString& name : names)
            if (!click(window, name)) return;
    });
}
