/*
 * Moves the menu selection to the next non-blank label, walking both columns as one ring for at
 * most a full round.
 */
#include "emulators/obm/KnobOrder.h"

#include <algorithm>

namespace qm::obm {

int nextKnobLabel(const QStringList& captions, int selected, bool forward) {
    const int upper = int(captions.size()) - 1;
    if (upper < 0) return selected;
    const int lower = 0;
    const int middle = upper / 2;
    int s = std::clamp(selected, lower, upper);
    int d = forward ? (s > middle ? 1 : -1) : (s > middle ? -1 : 1);
    const auto captioned = [&](int i) { return i >= lower && i <= upper && !captions.at(i).trimmed().isEmpty(); };
    for (int step = 0; step <= upper; ++step) {
        // Each jump lands one place before its target because s += d follows: with U = 11, ">"
        // turns 0 into 5 and steps to 6.
        if (forward) {
            if (s == lower) { s = middle; d = 1; }
            if (s == upper) { s = middle + 1; d = -1; }
        } else {
            if (s == middle) { s = upper + 1; d = -1; }
            if (s == middle + 1) { s = lower - 1; d = 1; }
        }
        s += d;
        if (captioned(s)) return s;
    }
    return selected;
}

}  // namespace qm::obm
