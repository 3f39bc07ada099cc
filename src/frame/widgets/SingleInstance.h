#pragma once
// One running instance per user: the first start answers on a local socket that only its user can reach
// ("Quillmar-<uid>" in the user's runtime folder); a later start asks it to come to the front and ends. The only
// request is "activate"; anything else a peer sends is dropped unread.
#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

namespace qm {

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
    // own, rather than handing itself to a window about to go.
    void stopAnswering();

signals:
    void activateRequested();

private:
    void acceptConnections();
    bool anotherInstanceAnswers(int timeoutMs) const;

    QString name_;
    QLocalServer* server_;
};

// Restores the window when it is minimised and brings it to the front.
void ActivateWindow(QWidget* window);

}  // namespace qm
