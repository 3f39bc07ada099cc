#pragma once
// What the check-control display shows of a text frame (commands 1A, 23 and 52): the 22-character line with the
// text in positions 2 to 21, and the cleared display the clear timer returns to. Pure.
#include <QByteArray>
#include <QString>

#include <optional>

namespace qm {

struct CheckControlLine {
    QString line;     // 22 characters
    QString cleared;  // "<", 20 blanks, ">" when byte 6 has bit 0 set, else 22 blanks
};

// The line for a received frame in I/K form; nothing for another command or a frame too short to read.
std::optional<CheckControlLine> checkControlLine(const QByteArray& frame);

}  // namespace qm
