// The main window as the host of the device, coding, status, tool and emulator windows.
#include "mainwindow/MainWindow.h"

#include "diagnostics/ScanWindow.h"
#include "frame/QmError.h"

namespace qm {

namespace {
// The device picker and the text viewer come with the windows that use them; until then a call is refused
// plainly instead of doing nothing.
[[noreturn]] void notAvailableYet(const QString& procedure) {
    raiseError(err::InvalidCall, procedure + QStringLiteral(" is not available in this build"), procedure);
}
}  // namespace

QString QuillmarMainForm::getDevice(int) { notAvailableYet(QStringLiteral("getDevice")); }

// The Scan window is the program's text viewer.
void QuillmarMainForm::ViewAsciiText(const QString& title, const QString& asciiText) {
    qm::ViewAsciiText(title, asciiText);
}

void QuillmarMainForm::ViewTextFile(const QString& title, const QString& txtFile) { qm::ViewTextFile(title, txtFile); }

void QuillmarMainForm::setBusLogging(bool on) { busLog_->setLogging(on, false); }

bool QuillmarMainForm::isBusLogOpen() const { return busLog_->isOpen(); }

bool QuillmarMainForm::isLogMenuChecked() const { return logChecked(); }

}  // namespace qm
