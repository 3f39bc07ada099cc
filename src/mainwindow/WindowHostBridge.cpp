// The main window as the host of the device, coding, status, tool and emulator windows.
#include "mainwindow/MainWindow.h"

#include "diagnostics/ScanWindow.h"
#include "link/Seams.h"

namespace qm {

// The Scan window is the program's text viewer.
void QuillmarMainForm::ViewAsciiText(const QString& title, const QString& asciiText) {
    qm::ViewAsciiText(title, asciiText);
}

void QuillmarMainForm::ViewTextFile(const QString& title, const QString& txtFile) { qm::ViewTextFile(title, txtFile); }

void QuillmarMainForm::setBusLogging(bool on) { busLog_->setLogging(on, false); }

bool QuillmarMainForm::isBusLogOpen() const { return busLog_->isOpen(); }

bool QuillmarMainForm::isLogMenuChecked() const { return logChecked(); }

QString QuillmarMainForm::statusPanel4Text() const { return panelText(panel::Vehicle); }
void QuillmarMainForm::setLogMenuChecked(bool on) { setLogChecked(on); }

}  // namespace qm
