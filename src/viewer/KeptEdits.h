#pragma once
// Edits kept at a stop signal. The program closes and nobody answers the text editor's save question, so the changed
// text goes to a copy beside its file, never over the file itself: "<file>.unsaved", and where a copy from an earlier
// stop lies, the next free name "<file>_2.unsaved", "<file>_3.unsaved" and on, so no stop writes over what another
// kept. Opening the file again says that such copies lie beside it, where, and how to open one.
#include <QString>
#include <QStringList>

class QWidget;

namespace qm {

// The name of the `number`th copy beside `file` (from 1).
QString keptEditsName(const QString& file, int number);

// Writes `text` to the first free copy name beside `file`; the log says where it went or why it could not be kept
// (a copy cut short by a full disk is removed). Never raises.
void keepEditsBesideFile(const QString& file, const QString& text);

// The copies kept beside `file`, by their number.
QStringList keptEditsBeside(const QString& file);

// Whether `path` has a kept copy's name: File > Open opens such a file as a text.
bool isKeptEditsCopy(const QString& path);

// A notice saying where the copies kept beside `file` lie; nothing when there are none.
void tellKeptEdits(QWidget* owner, const QString& file);

}  // namespace qm
