// The program itself, started as the executable starts it, for tests that drive it from outside: once the main
// window is up, the controls named in QUILLMAR_TEST_CLICKS (comma-separated: a menu item by its object name, a
// window's button as "Window/Button") are clicked in turn. Each click is announced on standard output first, so a
// test knows that what the click opens is up by the time the program next reads its events. A control named on a
// line of standard input is clicked as the line is read, from the event loop: while an earlier click still runs
// (a pause, a request, a box), as a user's click comes. There a line may also type into a window's text box
// ("Window/Box=text"), or answer a message box ("box/Ok": Ok, Cancel, Yes, No or Retry): the one up, or else the next
// one to show. What status panel 1 says is written to standard output as it changes ("status: text").
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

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

// Types `text` into the text box `box` of `window`; false when there is none.
bool type(const QString& window, const QString& box, const QString& text) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() != window) continue;
        if (auto* edit = top->findChild<QLineEdit*>(box)) {
            std::printf("typing %s/%s\n", qPrintable(window), qPrintable(box));
            std::fflush(stdout);
            edit->setText(text);
            return true;
        }
    }
    std::fprintf(stderr, "nothing to type into: %s/%s\n", qPrintable(window), qPrintable(box));
    return false;
}

// Presses a standard button of the message box that is up, or else of the next one to show.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

    void answer(const QString& buttonName) {
        static const QHash<QString, QMessageBox::StandardButton> kButtons{
            {QStringLiteral("Ok"), QMessageBox::Ok},     {QStringLiteral("Cancel"), QMessageBox::Cancel},
            {QStringLiteral("Yes"), QMessageBox::Yes},   {QStringLiteral("No"), QMessageBox::No},
            {QStringLiteral("Retry"), QMessageBox::Retry}};
        if (!kButtons.contains(buttonName)) {
            std::fprintf(stderr, "no such button: %s\n", qPrintable(buttonName));
            return;
        }
        pending_.append(kButtons.value(buttonName));
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) pressLater(box);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !pending_.isEmpty())
            if (auto* box = qobject_cast<QMessageBox*>(watched); box && box->isModal()) pressLater(box);
        return QObject::eventFilter(watched, event);
    }

private:
    // From the event loop: the box's own loop runs by then.
    void pressLater(QMessageBox* box) {
        QTimer::singleShot(0, box, [this, box] {
            if (pending_.isEmpty() || !box->isVisible()) return;
            QAbstractButton* button = box->button(pending_.takeFirst());
            if (!button) return;
            std::printf("answering the box with %s\n", qPrintable(button->text()));
            std::fflush(stdout);
            button->click();
        });
    }

    QList<QMessageBox::StandardButton> pending_;
};

// What a line of standard input names: a control to click, a text box to type into, or a box to answer.
void act(qm::QuillmarMainForm& window, BoxAnswerer& boxes, const QString& line) {
    const qsizetype typed = line.indexOf(u'=');
    const QString name = typed < 0 ? line : line.left(typed);
    const QStringList path = name.split(u'/');
    if (path.size() == 2 && path[0] == QLatin1String("box")) boxes.answer(path[1]);
    else if (typed >= 0 && path.size() == 2) type(path[0], path[1], line.mid(typed + 1));
    else click(window, name);
}

// Acts on what standard input names, a line each, as the lines come; each from the event loop of its own, so a
// click that opens a box holds up none of the lines after it.
void clickWhatStandardInputNames(qm::QuillmarMainForm& window) {
    auto* boxes = new BoxAnswerer(&window);
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, &window, [&window, boxes, input, pending] {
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
            if (!name.isEmpty())
                QTimer::singleShot(0, &window, [&window, boxes, name] { act(window, *boxes, name); });
        }
    });
}

// Writes what status panel 1 says whenever it changes, looked at every turn of the event loop's timers (a wait
// inside a request runs them too).
void tellStatusChanges(qm::QuillmarMainForm& window) {
    auto* look = new QTimer(&window);
    auto shown = std::make_shared<QString>();
    QObject::connect(look, &QTimer::timeout, &window, [&window, shown] {
        const QString text = window.panelText(1);
        if (text == *shown) return;
        *shown = text;
        std::printf("status: %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    look->start(10);
}

}  // namespace

int main(int argc, char* argv[]) {
    return qm::runProgram(argc, argv, [](qm::QuillmarMainForm& window) {
        tellStatusChanges(window);
        clickWhatStandardInputNames(window);
        const QStringList names = qEnvironmentVariable("QUILLMAR_TEST_CLICKS").split(u',', Qt::SkipEmptyParts);
        for (const QString& name : names)
            if (!click(window, name)) return;
    });
}
