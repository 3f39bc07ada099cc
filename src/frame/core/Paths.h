#pragma once
// Where the program's files are: read-only resources beside the program, written files in the data folder.
#include <QString>

namespace qm {

// The executable's name without extension, as the program's own files are named after it ("QuillmarEN.lng").
// Fixed, so that a test executable finds the same files.
QString exeName();

// The program's folder (lng/, EmulatorLngs/, Scripting/). QUILLMAR_PROGRAM_DIR overrides it (tests).
QString programDir();
// A path below the program folder.
QString programPath(const QString& relative);

// Where files "beside the program" are written (logs, start-up log, coding data, downloads): the program folder
// when it is writable, else the per-user data folder. QUILLMAR_DATA_DIR overrides it (tests). Created on demand.
QString dataDir();
QString dataPath(const QString& relative);

// The part of a path after its last folder separator (backslash or slash); all of it when it has none.
QString fileNamePart(const QString& path);

}  // namespace qm
