#pragma once
// One running instance per user: the first start answers on a local socket that only its user can reach
// ("Quillmar-<uid>" in the user's runtime folder); a later start asks it to come to the front and ends. The only
// request is "activate"; anything else a peer sends is dropped unread.
//
// A closing instance answers no later start, and from then on says on a socket of its own
// ("Quillmar-<uid>.closing.<pid>") what it still holds: a later start that finds its serial device held asks there,
// and learns that the closing instance has gone when the connection ends (the system ends it however the process
// ends).
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace qm {

// What a closing instance still holds: the serial device it has open (empty: none), and whether it is finishing a
// coding there.
struct ClosingHold {
    QString device;
    bool finishingCoding = false;
};

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();
    const QString& serverName() const { return name_; }

    // Asks a running instance to come to the front. True when one was found and took the request.
    bool activateRunningInstance(int timeoutMs = 2000);
    // Answers the requests of later starts from now on. False when another running instance already does.
    bool listen();
    bool isListening() const;
    // The program is closing: it answers no later start, which then finds none running and opens a window of its
    // own, rather than handing itself to a window about to go. From now on it tells a later start what it still
    // holds, as `setClosingHold` gives it.
    void stopAnswering();
    // What the program holds while it closes, asked anew at each later start's question.
    void setClosingHold(std::function<ClosingHold()> hold) { hold_ = std::move(hold); }

signals:
    void activateRequested();

private:
    void acceptConnections();
    bool anotherInstanceAnswers(int timeoutMs) const;
    void tellWhatIsHeld();

    QString name_;
    QLocalServer* server_;
    QLocalServer* closingServer_ = nullptr;
    std::function<ClosingHold()> hold_;
};

// A closing instance of this program that holds a serial device, watched until it has gone.
class ClosingInstanceWatch : public QObject {
    Q_OBJECT
public:
    // The closing instance of the program whose instance socket is `serverName` that holds `device` (its path, a
    // link to it or the device itself); nullptr when none does. Each closing instance is asked for at most
    // `timeoutMs`.
    static std::unique_ptr<ClosingInstanceWatch> find(const QString& serverName, const QString& device,
                                                      int timeoutMs = 2000);

    bool finishingCoding() const { return finishingCoding_; }

signals:
    // Once, from the event loop, when the instance has gone.
    void gone();

private:
    explicit ClosingInstanceWatch(bool finishingCoding) : finishingCoding_(finishingCoding) {}
    void watch(QLocalSocket* socket);

    bool finishingCoding_;
    bool gone_ = false;
};

// Restores the window when it is minimised and brings it to the front.
void ActivateWindow(QWidget* window);

}  // namespace qm
