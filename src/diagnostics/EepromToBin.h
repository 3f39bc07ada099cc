#pragma once
// The memory-dump window: reads the first 256 bytes of a chosen device's memory into a .bin file. No menu opens
// it; it is reached through its public operations. One top-level window.
#include "frame/widgets/OneInstanceWindow.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class BusRequester;

class EepromToBin : public OneInstanceWindow<EepromToBin, QDialog> {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "EepromToBin";
    static constexpr bool kKeepsBounds = false;
    // Closing during a dump hides the window; the dump stops after the request under way, leaves the file as it
    // was, and the window goes.
    static constexpr CloseDuringJob kCloseDuringJob = CloseDuringJob::StopThenClose;

    QGroupBox* Frame1 = nullptr;
    QComboBox* Cbo_Device = nullptr;
    QLineEdit* Txt_OutputFile = nullptr;
    QLabel* Label4 = nullptr;  // status
    QPushButton* Cmd_Read = nullptr;
    QPushButton* Cmd_Close = nullptr;
    QPushButton* Cmd_OutputFile = nullptr;

    // The clock the default file name takes its time from; tests put their own in.
    static std::function<QDateTime()>& fileClock();

    void Form_Resize() {}
    void Cbo_Device_Click();
    void Cmd_OutputFile_Click();
    void Cmd_Read_Click();
    void Cmd_Close_Click() { close(); }

    QString defaultExtension() const { return QStringLiteral("bin"); }

protected:
    // A dump locks Read; the device and file chosen were taken when it began.
    QList<QWidget*> jobControls() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class OneInstanceWindow<EepromToBin, QDialog>;
    EepromToBin(QWidget* owner, BusRequester& link);
    // The dump itself, with the bus held: replaces the file once every block is read; raises on a file or a link
    // error, which leave the file as it was.
    void dump(WindowJob& job, const QString& path, quint8 device);

    BusRequester& link_;
};

}  // namespace qm
