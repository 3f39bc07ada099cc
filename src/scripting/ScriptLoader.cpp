/*
 * Chooses the start-up script from the command line, has the engine read it, and words the
 * messages about the result. When reading fails, the table is emptied first and the error then
 * goes on to the caller with the file's name added.
 */
#include "scripting/ScriptLoader.h"

#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "scripting/ScriptEngine.h"

#include <QStringList>

namespace qm {

QString startupScriptName(const QString& commandLine) {
    const QStringList words = commandLine.split(QLatin1Char(' '));
    QString name;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words.at(i).trimmed().toUpper() != QLatin1String("-SF")) continue;
        for (qsizetype next = i + 1; next < words.size(); ++next) {
            // Puts back the blanks that the split removed: -SF "My Script.qsc" arrives as two
            // words after the switch and ends as My Script.qsc.
            name += QLatin1Char(' ') + words.at(next);
            if (name.endsWith(QLatin1Char('"'))) break;
        }
        break;
    }
    name = name.trimmed().remove(QLatin1Char('"'));
    return name.isEmpty() ? kDefaultStartupScript : name;
}

void loadStartupScript(ScriptEngine& engine, const QString& commandLine) {
    QString path = startupScriptName(commandLine);
    try {
        chain(u"loadStartupScript", [&] { engine.readScriptFile(path); });
    } catch (const QmError& e) {
        // Events read before the faulty line may already be in the table, so it is cleared before
        // the error leaves.
        engine.clearAndUnloadScripting();
        throw withFileInFront(e, path);
    }
}

void showScriptLoadedMessage(QWidget* owner, int eventCount) {
    // The words agree with the number: one event takes the singular.
    const QString words = eventCount == 1 ? LoadResString(3085) : LoadResString(3081);
    MsgBoxApi(owner, QString::number(eventCount) + QLatin1Char(' ') + words, box::Information, app::AppTitle);
}

QmError withFileInFront(const QmError& error, const QString& file) {
    if (file.isEmpty()) return error;
    // The number and source stay as they were, so callers can still tell errors apart by number.
    return QmError(error.number(), file + QStringLiteral("\r\n\r\n") + error.description(), error.source(),
                   error.helpRef());
}

}  // namespace qm
