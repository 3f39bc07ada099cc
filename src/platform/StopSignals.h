#pragma once
// The signals with which the system asks a program to end: SIGTERM (a session's end, `kill`, a service manager, a
// shutdown), SIGINT (Ctrl+C in its terminal) and SIGHUP (its terminal gone). Qt has no handling of its own for
// them, and their default ends the program on the spot: bytes the system holds for the port, the log's last lines
// and the settings are lost.
//
// While the object lives, the first of them is handed to the event loop of the thread that made it, as
// `stopRequested`, for the program to close as its main window's close does. Any further one ends the program at
// once, by that signal, as though no handler were there: a close that cannot go on never holds the program up.
// The handler itself only writes a byte to a socket pair; a notifier reads it in the event loop. One object at a
// time; it puts the previous handling back when it goes.
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace qm {

class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the system refused the socket pair or a handler: the system's default handling stays.
    bool installed() const { return installed_; }
    // The stop signal taken, once the event loop has seen it; 0 before. A close wired after it came asks this.
    int taken() const { return taken_; }

    // "SIGTERM", "SIGINT", "SIGHUP"; another number as "signal <n>".
    static QString name(int signalNumber);

signals:
    void stopRequested(int signalNumber);

private:
    void readSignal();

    int fds_[2] = {-1, -1};  // the handler writes to [1], the notifier reads [0]
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
    int taken_ = 0;
};

}  // namespace qm
