#pragma once
// One live record as the live-data viewer shows it: the cells of its grid row, its lines in the text view and
// its colour, from the time stamp, the data, the kind bits and the decoded line that the bus link hands over.
#include "link/FrameListeners.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// Kind bits of a live record: the bus link's qmItemMessage (either of bits 1 and 2 is enough), qmItemDiscarded
// and qmItemSentByScript, and a comment line.
constexpr int qmItemComment = 0x80;

// The kind that decides the row's cells and text: comment before discarded before message.
enum class LiveRecordKind { Comment, Discarded, Message, None };
LiveRecordKind liveRecordKind(int dataType);

// Row colours of record kinds.
inline const QColor kCommentColor{0, 128, 0};
inline const QColor kDiscardedColor{128, 0, 0};
inline const QColor kSentByScriptColor{0, 0, 128};
// Discarded before sent-by-script before comment; no colour for any other row.
std::optional<QColor> liveRowColor(int dataType);

// Cells of grid columns 1 to 6 (time, raw, source, destination, command, data); a record of no known kind
// has the time only. A message that does not parse as a frame raises the parser's error.
QStringList liveGridCells(const QString& timestamp, const QString& dataForDisplay, int dataType);

// The text view's lines for the record, each ending with "\n"; control characters inside a line become
// blanks so one record never breaks into forged lines.
QString liveTextLines(const QString& timestamp, const QString& dataForDisplay, int dataType,
                      const QString& decodedMsg);

}  // namespace qm
