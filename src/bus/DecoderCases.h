#pragma once
// The command cases of the message decoder: one small function per command byte, collected from the group
// tables below into one lookup table.
#include <QByteArray>
#include <QString>

#include <span>

namespace qm::decoder {

struct CaseInput {
    quint8 sender;
    quint8 receiver;
    quint8 command;
    const QByteArray& data;
};

using CaseFn = QString (*)(const CaseInput&);

struct Case {
    quint8 command;
    CaseFn decode;
    bool untrimmed = false;  // the case's text is returned without trimming
};

// The case of a command, or nullptr when the command has none.
const Case* findCase(quint8 command);

// Every group table, in the order they are searched.
std::span<const std::span<const Case>> allGroups();

// One group table per file.

}  // namespace qm::decoder
