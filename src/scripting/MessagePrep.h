#pragma once
// One entry of a message list as the user types it in the message editor, turned into what the editor does with
// it: a complete frame with its length byte and checksum filled in and checked, a pause, or nothing. Nothing is
// shown, sent or waited for here; the editor does that.
//
// A message entry is hex text in which "LL" stands for the length byte, "CK" or "CS" for the checksum and text
// between double quotes for its characters' 8-bit codes; a wait entry is "W" and the milliseconds ("W500").
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "frame/core/QmError.h"

namespace qm {

struct PreparedEntry {
    QByteArray frame;       // the checked frame; empty for a blank, wait or refused entry
    int waitMs = 0;         // a wait entry's pause, 1 to 65535
    int warningTextId = 0;  // the entry was refused: the language text that tells the user why

    bool refused() const { return warningTextId != 0; }
};

// The entries of a list: every comma separates, one inside double quotes too.
QStringList splitMessageList(const QString& list);

// Prepares one entry in the frame form of `protocol` (app::BusProtocolValue: the D-Bus form for D-Bus, the I/K
// form otherwise, Auto included). A mistake of the user's comes back as a warning text id; any other error is
// raised with its description followed by the entry and the advice of the invalid-entry text, and "prepareMsg."
// in front of its source.
PreparedEntry prepareMessageEntry(const QString& entry, int protocol);

// An error met while preparing or carrying out `entry` as prepareMsg passes it on: its description, the entry and
// the advice of the invalid-entry text, "prepareMsg." in front of its source.
QmError entryError(const QmError& error, const QString& entry);

// The warning box's text for a refused entry: the text's first part, an empty line, the entry exactly as typed,
// an empty line, the text's second part trimmed.
QString entryWarningText(int textId, const QString& entry);

// The longest pause a wait entry may ask for, in milliseconds.
constexpr int kMaxEntryWaitMs = 65535;

}  // namespace qm
