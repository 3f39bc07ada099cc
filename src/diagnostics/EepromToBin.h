#pragma once
// The memory-dump window: reads the first 256 bytes of a chosen device's memory into a .bin file. No menu opens
// it; it is reached through its public operations. One top-level window.
#include "frame/OneInstanceWindow.h"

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
    // Esc closes the window as Close does.
    void reject() override { close(); }

    QString defaultExtension() const { return QStringLiteral("bin"); }
    bool dumping() const { return dumping_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class OneInstanceWindow<EepromToBin, QDialog>;
    EepromToBin(QWidget* owner, BusRequester& link);
    // The dump itself: takes the bus, then replaces the file; raises on a busy bus (file untouched), a file or a
    // link error (the file holds what was read until then).
    void dump(const QString& path, quint8 device);

    BusRequester& link_;
    bool dumping_ = false;
    bool stopRequested_ = false;
};

}  // namespace qm
