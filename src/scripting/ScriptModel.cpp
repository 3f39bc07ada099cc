/*
 * Looks up the events fired by a frame in a hash that is rebuilt, on the next look-up, once the
 * table's revision or length has changed.
 */
#include "scripting/ScriptModel.h"

namespace qm {

const QList<qint32>& ScriptMatchIndex::eventsFor(const ScriptState& state, const QByteArray& frame) {
    if (revision_ != state.revision || builtCount_ != state.Events.size()) {
        byMsg_.clear();
        for (qint32 i = 0; i < state.EventCount(); ++i) {
            const ScriptTrigger& t = state.Events.at(i).Trigger;
            // An empty Msg (a filter-only event) fires on no frame.
            if (t.Kind == script::OnComEvent && !t.Msg.isEmpty()) byMsg_[t.Msg].append(i);
        }
        revision_ = state.revision;
        builtCount_ = state.Events.size();
    }
    // A shared empty list lets a miss return a reference too.
    static const QList<qint32> none;
    const auto it = byMsg_.constFind(frame);
    return it == byMsg_.constEnd() ? none : it.value();
}

}  // namespace qm
