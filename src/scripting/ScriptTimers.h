#pragma once
// The script engine's timers: `scrTmr`, one WAIT timer per event (element k serves the event at index k), and
// `OnTmrEvent`, the script timers a TIMER command starts (element n is script timer n). Element 0 of each exists
// from the start, switched off.
#include "frame/core/ClassicTimer.h"

#include <QObject>

#include <map>
#include <memory>

namespace qm {

class ScriptTimers : public QObject {
    Q_OBJECT
public:
    explicit ScriptTimers(QObject* parent = nullptr);

    // The WAIT timer of an event, made when missing.
    ClassicTimer& scrTmr(qint32 eventIndex);
    bool hasScrTmr(qint32 eventIndex) const { return scrTmr_.count(eventIndex) != 0; }
    // Script timer n, made when missing.
    ClassicTimer& OnTmrEvent(qint32 number);
    bool hasOnTmrEvent(qint32 number) const { return onTmrEvent_.count(number) != 0; }

    // Every WAIT timer stopped, those of index 1 and up removed: no pending wait survives the table it was for.
    void removeWaitTimers();
    // Every WAIT timer and script timer switched off (they stay; a TIMER or WAIT command starts them again).
    void stopAll();
    // The timers counting now.
    int runningCount() const;

signals:
    void waitEnded(qint32 eventIndex);
    void scriptTimerTick(qint32 number);

private:
    ClassicTimer& make(std::map<qint32, std::unique_ptr<ClassicTimer>>& timers, qint32 index, bool wait);

    std::map<qint32, std::unique_ptr<ClassicTimer>> scrTmr_;
    std::map<qint32, std::unique_ptr<ClassicTimer>> onTmrEvent_;
};

}  // namespace qm
