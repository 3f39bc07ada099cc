#pragma once
// Splitting a text file's content into lines. Files come from every kind of editor: CR LF, LF and CR alone
// each end a line.
#include <QStringList>
#include <QStringView>

namespace qm {

// The lines of a text, without their ends. A last line without an end counts; an end at the very end of the
// text adds no empty line after it.
QStringList textLines(QStringView text);

}  // namespace qm
