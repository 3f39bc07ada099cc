#pragma once
// The scripting tests' bench: a temporary program folder with the shipped English texts and a "Scripting"
// folder, scripts written into it, and the event table in a compact text form that a table of cases can compare.
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/ProgramState.h"
#include "scripting/ScriptModel.h"
#include "support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace qmtest {

class ScriptProgramDir : public TempProgramDir {
public:
    ScriptProgramDir() {
        QFile::copy(QStringLiteral(QUILLMAR_SOURCE_DIR "/lng/QuillmarEN.lng"), lngDir() + QStringLiteral("/QuillmarEN.lng"));
        QDir(path()).mkpath(QStringLiteral("Scripting"));
        qm::app::CurrentLanguage = QStringLiteral("EN");
    }

    // Writes a script as 8-bit text into the Scripting folder (or the program folder) and returns its path.
    QString writeScript(const QString& name, const QString& text, bool inScriptingFolder = true) const {
        const QString file = path() + (inScriptingFolder ? QStringLiteral("/Scripting/") : QStringLiteral("/")) + name;
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write " << file.toStdString();
        f.write(qm::toCp1252(text));
        return file;
    }

    // Copies a fixture of tests/scripting/fixtures into the Scripting folder.
    QString copyFixture(const QString& name, const QString& targetName = {}) const {
        const QString target = path() + QStringLiteral("/Scripting/") + (targetName.isEmpty() ? name : targetName);
        QFile::copy(QStringLiteral(QUILLMAR_SOURCE_DIR "/tests/scripting/fixtures/") + name, target);
        return target;
    }
};

// "kind active timer srce/dest/cmd [msg] [data]" and "; code=arg" per command, a TAB written as "<TAB>".
inline QString describeEvent(const qm::ScriptEvent& e) {
    const qm::ScriptTrigger& t = e.Trigger;
    QString s = QStringLiteral("%1 %2 t%3 %4/%5/%6 [%7] [%8]")
                    .arg(t.Kind).arg(t.Active).arg(t.TimerIndex).arg(t.Srce).arg(t.Dest).arg(t.Cmd)
                    .arg(qm::BytesToHex(t.Msg), qm::BytesToHex(t.Data));
    for (const qm::ScriptCommand& c : e.Commands) {
        const QString arg = c.Code == qm::script::Send ? qm::BytesToHex(c.sendFrame()) : c.Arg;
        s += QStringLiteral("; %1=%2").arg(c.Code).arg(QString(arg).replace(QLatin1Char('\t'), QStringLiteral("<TAB>")));
    }
    return s;
}

inline QStringList describeTable(const qm::ScriptState& state) {
    QStringList out;
    for (const qm::ScriptEvent& e : state.Events) out.append(describeEvent(e));
    return out;
}

}  // namespace qmtest
