#pragma once
// Loading scripts into the engine from outside it: the start-up script named on the command line (or the
// default one), and the box that tells how many events a load brought.
#include <QString>

class QWidget;

namespace qm {

class QmError;
class ScriptEngine;

// The default start-up script, looked up where every script name is (never in the working folder).
inline const QString kDefaultStartupScript = QStringLiteral("_Default.qsc");

// The start-up script's name from a command line: the words after "-SF" (any case) up to a word that ends in a
// double quote or to the end of the line, blanks at the ends and every double quote removed; "_Default.qsc" when
// that leaves nothing or there is no switch. An unquoted name therefore takes the switches after it.
QString startupScriptName(const QString& commandLine);

// Reads the start-up script into the (empty) table, with no box. A reading error leaves the table empty and is
// passed on with the file found in front of its description.
void loadStartupScript(ScriptEngine& engine, const QString& commandLine);

// The information box after a load: the number of events and text 3081 (3085 for one event), titled with the
// program's title.
void showScriptLoadedMessage(QWidget* owner, int eventCount);

// The error with `file`, two line breaks, then its description; the error as it is when `file` is empty.
QmError withFileInFront(const QmError& error, const QString& file);

}  // namespace qm
