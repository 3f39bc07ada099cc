#pragma once
// The engine's owner and shell as the tests see them: every frame queued (with the time it was queued), every
// switch of logging and scripting, and every shell command, recorded; the shell answers as the test says.
#include "scripting/ScriptEngine.h"
#include "scripting/ShellHost.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <functional>

namespace qmtest {

class RecordingScriptHost : public qm::ScriptEngineHost {
public:
    RecordingScriptHost() { clock.start(); }
    void queueScriptFrame(const QByteArray& frame) override {
        frames.append(frame);
        queuedAt.append(clock.elapsed());
    }
    int queuedScriptFrames() const override { return int(frames.size()) + extraQueued; }
    void setBusLogging(bool on) override { logging.append(on); }
    void showScriptingState(bool on, bool hasEvents) override {
        scripting = on;
        enableItemEnabled = hasEvents;
    }
    bool scriptingEnabled() const override { return scripting; }
    QString mainCaption() const override { return caption; }

    QList<QByteArray> frames;
    QList<qint64> queuedAt;
    int extraQueued = 0;  // frames taken as already waiting in the queue
    QList<bool> logging;
    bool scripting = false;
    bool enableItemEnabled = false;
    QString caption = QStringLiteral("Quillmar - COM1");
    QElapsedTimer clock;
};

class RecordingShellHost : public qm::ShellHost {
public:
    void run(const QString& commandLine) override { record(QStringLiteral("run ") + commandLine); }
    void sendKeys(const QString& keys) override { record(QStringLiteral("keys ") + keys); }
    void appActivate(const QString& title) override { record(QStringLiteral("activate ") + title); }
    void popup(const QString& text, int seconds, const QString& title, int style) override {
        record(QStringLiteral("popup %1|%2|%3|%4").arg(text).arg(seconds).arg(title).arg(style));
    }
    void beep() override { record(QStringLiteral("beep")); }

    QStringList calls;
    // Runs for each call after it is recorded (a test raises an error or lets events in here).
    std::function<void(const QString&)> onCall;

private:
    void record(const QString& call) {
        calls.append(call);
        if (onCall) onCall(call);
    }
};

}  // namespace qmtest
