// The main window as the host of the device, coding, status, tool and emulator windows.
#include "mainwindow/MainWindow.h"

#include "frame/QmError.h"

namespace qm {

namespace {
// The text viewer comes with the Scan window; until then a call is refused plainly instead of doing nothing.
[[noreturn]] void notAvailableYet(const QString& procedure) {
    raiseError(err::InvalidCall, procedure + QStringLiteral(" is not available in this build"), procedure);
}
}  // namespace

void QuillmarMainForm::ViewAsciiText(const QString&, const QString&) { notAvailableYet(QStringLiteral("ViewAsciiText")); }

void QuillmarMainForm::ViewTextFile(const QString&, const QString&) { notAvailableYet(QStringLiteral("ViewTextFile")); }

void QuillmarMainForm::setBusLogging(bool on) { busLog_->setLogging(on, false); }

bool QuillmarMainForm::isBusLogOpen() const { return busLog_->isOpen(); }

bool QuillmarMainForm::isLogMenuChecked() const { return logChecked(); }

}  // namespace qm
