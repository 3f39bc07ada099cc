/*
 * Turns one live record into grid cells, text lines and a row colour. Cells and text both branch
 * on liveRecordKind, so the two views agree on what a record is, while the colour tests the bits
 * itself. Message cells are decoded at the call, with the E31Mode of that moment, so a record held
 * back in a batch follows the setting in force when it is shown.
 */
#include "viewer/LiveRecord.h"

#include "link/LinkState.h"
#include "bus/Decoder.h"
#include "bus/DeviceNames.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/ProgramState.h"

namespace qm {

namespace {
const QString kLineSeparator = QStringLiteral(":  ");
const QString kDiscardedText = QStringLiteral("WARNING: Discarded data");

// Each part is made a single line before joining, so the newline added here is the one that ends
// the record's line.
QString line(const QString& timestamp, const QString& text) {
    return singleLineText(timestamp) + kLineSeparator + singleLineText(text) + QLatin1Char('\n');
}

// The last argument cuts longer names: "ABCDEF" becomes "ABCD" and "AB" gains two blanks, so the
// arrows of successive lines stand in one column.
QString fourWide(const QString& name) { return name.leftJustified(4, QLatin1Char(' '), true); }
}  // namespace

LiveRecordKind liveRecordKind(int dataType) {
    if (dataType & qmItemComment) return LiveRecordKind::Comment;
    if (dataType & qmItemDiscarded) return LiveRecordKind::Discarded;
    if (dataType & qmItemMessage) return LiveRecordKind::Message;
    return LiveRecordKind::None;
}

// The order differs from liveRecordKind's: a record with both the comment and the discarded bit
// gets the comment's cells but the discarded colour.
std::optional<QColor> liveRowColor(int dataType) {
    if (dataType & qmItemDiscarded) return kDiscardedColor;
    if (dataType & qmItemSentByScript) return kSentByScriptColor;
    if (dataType & qmItemComment) return kCommentColor;
    return std::nullopt;
}

QStringList liveGridCells(const QString& timestamp, const QString& dataForDisplay, int dataType) {
    switch (liveRecordKind(dataType)) {
    case LiveRecordKind::Comment:
        return {timestamp, {}, {}, {}, {}, dataForDisplay};
    case LiveRecordKind::Discarded:
        return {timestamp, dataForDisplay, {}, {}, {}, kDiscardedText};
    case LiveRecordKind::Message: {
        const ParsedMessage m = parseMessageText(dataForDisplay, true);
        const bool e31 = app::E31Mode;
        return {timestamp,
                m.MsgHex,
                getDeviceName(m.Src, true, e31),
                getDeviceName(m.Dst, true, e31),
                getMessageName(m.Src, m.Dst, m.Cmd, e31),
                decodeMessageData(m.Src, m.Dst, m.Cmd, m.Data, currentBusOptions())};
    }
    case LiveRecordKind::None:
        break;
    }
    return {timestamp};
}

QString liveTextLines(const QString& timestamp, const QString& dataForDisplay, int dataType,
                      const QString& decodedMsg) {
    switch (liveRecordKind(dataType)) {
    case LiveRecordKind::Comment:
        return line(timestamp, QStringLiteral("! ") + dataForDisplay);
    case LiveRecordKind::Discarded:
        return line(timestamp, QStringLiteral("! ") + kDiscardedText + QLatin1Char(' ') + dataForDisplay);
    case LiveRecordKind::Message: {
        const ParsedMessage m = parseMessageText(dataForDisplay, true);
        // A decoded line handed in with the record is used in place of decoding here; the message
        // is parsed either way, for its raw hex line.
        if (!decodedMsg.isEmpty()) return line(timestamp, m.MsgHex) + line(timestamp, decodedMsg);
        const bool e31 = app::E31Mode;
        const QString decoded = QStringLiteral("! ") + fourWide(getDeviceName(m.Src, true, e31)) +
                                QStringLiteral(" --> ") + fourWide(getDeviceName(m.Dst, true, e31)) +
                                QStringLiteral(": ") + getMessageName(m.Src, m.Dst, m.Cmd, e31) + QLatin1Char(' ') +
                                decodeMessageData(m.Src, m.Dst, m.Cmd, m.Data, currentBusOptions());
        return line(timestamp, m.MsgHex) + line(timestamp, trimBlanks(decoded));
    }
    case LiveRecordKind::None:
        break;
    }
    // A record of no known kind still takes up a line, an empty one without its time.
    return QStringLiteral("\n");
}

}  // namespace qm
