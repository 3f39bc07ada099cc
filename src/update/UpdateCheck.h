#pragma once
// The update check: reads the update server's version file, compares this program's version with the one
// offered, tells the user, and on request downloads the package and saves it where the user chooses. The
// program never runs what it downloaded. Without an update server set ("AppUpdateServerUrl") nothing is asked.
#include "update/HttpTransfer.h"

#include <QDateTime>
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace qm {

// What the check needs of the main window.
struct UpdateUi {
    std::function<QWidget*()> owner;
    std::function<QString()> panel1;
    std::function<void(const QString&)> setPanel1;
    // The caption of Help > Check for Updates (with its "&"), and the Help menu's caption.
    std::function<QString()> menuCaption;
    std::function<QString()> helpMenuCaption;
    // The Save dialog for the package: the path chosen, empty when cancelled.
    std::function<QString(const QString& proposedName)> choosePackagePath;
    QIcon icon;
};

inline const QString kUpdateServerKey = QStringLiteral("AppUpdateServerUrl");

class UpdateCheck {
public:
    explicit UpdateCheck(UpdateUi ui);
    ~UpdateCheck();

    HttpTransfer& transfer() { return *transfer_; }
    // The clock; tests set the day.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The program's own version number and text.
    qint32 ownVersion;

    // Help > Check for Updates: one whole check, silent while SilentUpdate is set. Ignored while a check runs.
    void menuHelpCheckUpdates_Click();
    // At start-up (SilentUpdate set before): the check when it is due, then the reminder when it is overdue.
    void CheckForUpdatesIfDue();
    bool running() const { return running_; }
    // Each state the transfer reports: the progress window's second line names it. The silent check loads the
    // window for it without showing it, and closes it at its end.
    void Inet1_StateChanged(int state);

private:
    void check();
    void cleanUp(bool cancelled);
    // The check's progress window, shown or loaded unseen, closed at the check's end.
    void closeCheckWindow();
    void closeProgressWindow();
    QString title() const;
    // What the user is told when a download did not succeed: of the version file or of the package.
    QString transferErrorText(bool package, qint32 status, const QString& header) const;
    // A failure met in normal use: the error box without the report offer; in the silent check one log line.
    void reportFailure(const QString& text);

    UpdateUi ui_;
    std::unique_ptr<HttpTransfer> transfer_;
    bool running_ = false;
    // The progress of the check under way or last run.
    std::unique_ptr<JobProgress> progress_;
    // The silent check loaded the progress window, unseen, for the state line.
    bool loadedHiddenWindow_ = false;
};

}  // namespace qm
