#pragma once
// The loaded event table as text: a plain listing for a plain text box, and a coloured one as (text, colour)
// pieces that are written into a rich text box as plain text with a character format, never as markup: names
// and arguments come from files anyone may have written.
#include "scripting/ScriptModel.h"

#include <QColor>
#include <QList>
#include <QString>

class QPlainTextEdit;

namespace qm {

namespace listing {
inline const QColor Green{0, 128, 0};   // the header
inline const QColor Black{0, 0, 0};     // numbers, values, separators, line breaks
inline const QColor Navy{0, 0, 128};    // event and command keywords with their parentheses
inline const QColor Maroon{128, 0, 0};  // a command code the listing does not know
}  // namespace listing

struct ListingPiece {
    QString text;
    QColor colour;
};

// An event's trigger as the coloured listing writes it, e.g. OnComEvent(Srce="68", Cmd="23").
QString scriptTriggerText(const ScriptTrigger& trigger);

// The plain listing: the header, then one line per event that has a trigger to show.
QString buildScriptListing(const ScriptState& state);
// The coloured listing as pieces in writing order.
QList<ListingPiece> scriptListingPieces(const ScriptState& state);

// Appends `text` in `colour` at the box's insertion point.
void appendColoredText(QPlainTextEdit* box, const QString& text, const QColor& colour);
// Empties the box and writes the coloured listing into it.
void buildScriptListingRich(QPlainTextEdit* box, const ScriptState& state);

}  // namespace qm
