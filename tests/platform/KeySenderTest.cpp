// The key notation of scripts as xdotool key strokes, and what reaches xdotool: an argument list, the window
// title as literal text, and a clear error when xdotool is missing.
#include "platform/KeySender.h"

#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "support/ErrorMatchers.h"
#include "support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qm;

namespace {

TEST(KeySender, NotationBecomesKeyStrokes) {
    // A modifier prefix applies to the next key or to each key of a bracketed group, so "^(ac)"
    // gives ctrl+a and ctrl+c, and a count repeats the stroke: "{LEFT 3}" gives Left three times.
    const struct Case {
        const char* notation;
        QStringList strokes;
    } cases[] = {
        {"{ENTER}", {"Return"}},
        {"~", {"Return"}},
        {"ab1", {"a", "b", "1"}},
        {"+a", {"shift+a"}},
        {"^(ac)", {"ctrl+a", "ctrl+c"}},
        {"%{F4}", {"alt+F4"}},
        {"+^{end}", {"shift+ctrl+End"}},
        {"{LEFT 3}", {"Left", "Left", "Left"}},
        {"{{}{}}{+}{~}", {"braceleft", "braceright", "plus", "asciitilde"}},
        {"a b", {"a", "space", "b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& s : c.strokes) expected.append(s);
        EXPECT_EQ(translateKeys(QString::fromUtf8(c.notation)), expected) << c.notation;
    }
    // In order: an unknown key name, an unclosed brace, an unclosed group, a modifier with no key
    // after it, a closing bracket without an opening one, and a count that is no number.
    for (const char* bad : {"{NOSUCHKEY}", "{ENTER", "^(ab", "+", "a)", "{LEFT x}"}) {
        SCOPED_TRACE(bad);
        EXPECT_QM_ERROR(translateKeys(QString::fromUtf8(bad)), err::InvalidCall);
    }
}

class KeySenderProgram : public ::testing::Test {
protected:
    KeySenderProgram() {
        QFile::copy(QStringLiteral(QUILLMAR_SOURCE_DIR "/lng/QuillmarEN.lng"),
                    program.lngDir() + QStringLiteral("/QuillmarEN.lng"));
        app::CurrentLanguage = QStringLiteral("EN");
        // A stand-in for xdotool that writes its arguments, one a line.
        fake = program.path() + QStringLiteral("/xdotool");
        QFile script(fake);
        script.open(QIODevice::WriteOnly);
        // The arguments land beside the script, wherever it is started from, and each run
        // overwrites those of the run before.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Gives the arguments of the latest run, or an empty list if the script never ran. Empty
    // arguments are dropped along with the end of the last line.
    QStringList arguments() const {
        QFile f(program.path() + QStringLiteral("/args"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    qmtest::TempProgramDir program;
    QString fake;
};

TEST_F(KeySenderProgram, XdotoolGetsAnArgumentList) {
    const KeySender sender(fake);
    sender.sendKeys(QStringLiteral("^a{ENTER}"));
    // The file is read straight after the call, so this relies on sendKeys() returning only once
    // the script has finished.
    EXPECT_EQ(arguments(), (QStringList{"key", "--clearmodifiers", "--", "ctrl+a", "Return"}));
    sender.activateWindow(QStringLiteral("Editor (1) $HOME; *.txt"));
    // xdotool takes the name as a regular expression, so its special characters need a backslash;
    // the space and semicolon have no meaning there and stay bare.
    EXPECT_EQ(arguments(), (QStringList{"search", "--limit", "1", "--name", "Editor \\(1\\) \\$HOME; \\*\\.txt",
                                        "windowactivate"}));
}

TEST_F(KeySenderProgram, WithoutXdotoolTheErrorSaysSo) {
    const KeySender none{QString()};
    EXPECT_FALSE(none.available());
    // Caught by hand because the description is checked as well as the number.
    try {
        none.sendKeys(QStringLiteral("a"));
        ADD_FAILURE() << "no error";
    } catch (const QmError& e) {
        EXPECT_EQ(e.number(), err::InvalidCall);
        EXPECT_TRUE(e.description().contains("xdotool")) << e.description();
    }
    EXPECT_QM_ERROR(none.activateWindow(QStringLiteral("Editor")), err::InvalidCall);
}

}  // namespace
