// Quillmar's entry point: the start-up sequence, then the main window's event loop.
#include "frame/LocaleFont.h"
#include "frame/ProgramState.h"
#include "frame/SingleInstance.h"
#include "frame/Startup.h"
#include "frame/WindowBounds.h"
#include "frame/WindowRegistry.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmar"));

    qm::SingleInstance instance;
    std::unique_ptr<QMainWindow> window;
    const auto exitNow = qm::Main(qm::CommandLineFromArguments(QApplication::arguments()), instance, [&] {
        // The plain MDI frame until the full main window takes its place.
        window = std::make_unique<QMainWindow>();
        qm::RegisterWindow(window.get(), qm::kMainWindowName);
        window->setWindowTitle(qm::app::AppTitle + QStringLiteral(" v") + qm::app::AppVersionText);
        window->setCentralWidget(new QMdiArea(window.get()));
        window->resize(1024, 700);
        qm::app::AppFont = qm::GetSystemFont(4);
        qm::ApplyAppFont(window.get());
        qm::RestoreWindowBounds(window.get(), qm::kMainWindowName);
        window->show();
        return window.get();
    });
    if (exitNow) return *exitNow;

    const int exitCode = QApplication::exec();
    qm::SaveWindowBounds(window.get(), qm::kMainWindowName);
    return exitCode;
}
