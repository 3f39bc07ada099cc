// Quillmar's entry point: the start-up sequence, then the main window's event loop.
#include "mainwindow/MainWindow.h"
#include "mainwindow/StartupWiring.h"

#include "frame/widgets/QtDialogs.h"
#include "frame/widgets/SingleInstance.h"
#include "frame/widgets/Startup.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmar"));

    qm::installQtDialogs();
    qm::installMainWindowServices();
    qm::SingleInstance instance;
    std::unique_ptr<qm::QuillmarMainForm> window;
    const auto exitNow = qm::Main(qm::CommandLineFromArguments(QApplication::arguments()), instance, [&] {
        window = std::make_unique<qm::QuillmarMainForm>();
        window->MDIForm_Load();  // shows the window
        return window.get();
    });
    if (exitNow) return *exitNow;
    return QApplication::exec();
}
