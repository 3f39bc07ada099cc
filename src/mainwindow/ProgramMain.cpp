#include "mainwindow/ProgramMain.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/StartupWiring.h"
#include "mainwindow/StopSignalClose.h"

#include "frame/widgets/QtDialogs.h"
#include "frame/widgets/SingleInstance.h"
#include "frame/core/StartupLog.h"
#include "frame/widgets/Startup.h"
#include "link/LinkEngine.h"
#include "platform/StopSignals.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace qm {

int runProgram(int argc, char* argv[], const std::function<void(QuillmarMainForm&)>& started) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmar"));

    installQtDialogs();
    installMainWindowServices();
    // From the start: a stop that comes during start-up closes the window once it has loaded.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, [](int signalNumber) {
        WriteStartupLog(QStringLiteral("Stop signal %1 received, closing...").arg(StopSignals::name(signalNumber)));
    });
    dismissDialogsOnStopSignals(stopSignals);
    SingleInstance instance;
    // A closing program takes no later start: that start opens a window of its own.
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &instance, &SingleInstance::stopAnswering);
    std::unique_ptr<QuillmarMainForm> window;
    const auto exitNow = Main(CommandLineFromArguments(QApplication::arguments()), instance, [&] {
        window = std::make_unique<QuillmarMainForm>();
        window->MDIForm_Load();  // shows the window
        return window.get();
    });
    if (exitNow) return *exitNow;
    QObject::connect(window.get(), &QuillmarMainForm::unloading, &instance, &SingleInstance::stopAnswering);
    // While it closes, a later start that finds the port held learns that this program holds it, and when it is
    // free: such a start waits rather than send its user to end a coding half-written.
    instance.setClosingHold([form = QPointer<QuillmarMainForm>(window.get())] {
        if (!form) return ClosingHold{};
        return ClosingHold{form->link().openDevice(), form->link().jobRunningToEnd().has_value()};
    });
    closeOnStopSignals(stopSignals, *window);
    if (started) QTimer::singleShot(0, window.get(), [&] { started(*window); });
    return QApplication::exec();
}

}  // namespace qm
