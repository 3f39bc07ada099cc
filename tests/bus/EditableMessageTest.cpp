/*
 * Checks how a message typed by hand becomes a complete frame in three steps: quoted text turns
 * into hex bytes, LL into the length byte and CS or CK into the checksum. The order matters, since
 * the length counts the bytes that the quoted text produced and the checksum covers the finished
 * length byte. Each step returns new text that feeds the next and leaves text without its
 * placeholder as it is. Misplaced placeholders raise errors that carry the name of the step, and a
 * wrong length byte is explained by the rule of the selected bus.
 */
#include "bus/EditableMessage.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"

#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"
#include "support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qm;
using qmtest::raisedBy;

namespace {
// The steps a caller applies to a typed frame.
struct Steps { const char* quoted; const char* length; const char* checksum; };

QString typed(const char* text) { return QString::fromUtf8(text); }
}  // namespace

TEST(EditableMessage, FillsInPlaceholdersStepByStep) {
    qmtest::ProgramStateGuard state;
    struct Case { int protocol; const char* text; Steps after; };
    // The row with "AB" grows to seven bytes once the quotes are replaced. The I/K length leaves
    // out the first address and itself, giving 05, and the XOR of the six bytes before CK is 76.
    // On protocol 2 every byte counts, so the four bytes of 68 LL 00 CS give 04. Protocol 0
    // follows the I/K rule.
    const Case cases[] = {
        {1, "3F LL 68 00 CS", {"3F LL 68 00 CS", "3F 03 68 00 CS", "3F 03 68 00 54"}},
        {0, "3F LL 68 00 CS", {"3F LL 68 00 CS", "3F 03 68 00 CS", "3F 03 68 00 54"}},
        {2, "68 LL 00 CS", {"68 LL 00 CS", "68 04 00 CS", "68 04 00 6C"}},
        {1, "68 LL 3B 23 \"AB\" CK", {"68 LL 3B 23 41 42 CK", "68 05 3B 23 41 42 CK", "68 05 3B 23 41 42 76"}},
        // Everything from the first to the last quote is text, inner quotes included.
        {1, "\"a\"b\"", {"61 22 62", "61 22 62", "61 22 62"}},
        // Without placeholders nothing changes, checksum or not.
        {1, "3F 03 68 00 99", {"3F 03 68 00 99", "3F 03 68 00 99", "3F 03 68 00 99"}},
        // The checksum step writes standard hex text.
        {1, "3f 03 68 00 CS", {"3f 03 68 00 CS", "3f 03 68 00 CS", "3F 03 68 00 54"}},
        // Placeholders match in upper case only.
        {1, "3F ll 68 00 cs", {"3F ll 68 00 cs", "3F ll 68 00 cs", "3F ll 68 00 cs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString quoted = replaceQuotedText(typed(c.text));
        EXPECT_EQ(quoted, c.after.quoted);
        const QString length = replaceLL(quoted, c.protocol);
        EXPECT_EQ(length, c.after.length);
        EXPECT_EQ(replaceCS(length), c.after.checksum);
    }
}

TEST(EditableMessage, MisplacedPlaceholdersRaiseWithTheProcedureName) {
    // Fixes the bus so that replaceLL fits the one-argument function pointer in Case. The lambda
    // must stay without captures, or it would no longer convert to that pointer.
    const auto replaceLLIK = [](const QString& text) { return replaceLL(text, app::ProtocolIK); };
    struct Case { const char* text; QString (*step)(const QString&); qint32 number; const char* source; };
    // LL is accepted only as the second byte, and CS or CK only at the very end, so even a
    // trailing space is an error. In the last row the placeholder is well placed but 6G cannot be
    // read as hex; that error comes from deeper down, which is why its source continues after the
    // step's name.
    const Case cases[] = {
        {"3F 68 LL 00 CS", replaceLLIK, err::errLLPosition, "replaceLL."},
        {"3F LL 68 CS 00", replaceCS, err::errCSPosition, "replaceCS."},
        {"3F 03 CK 00 CS", replaceCS, err::errCSPosition, "replaceCS."},  // only one checksum placeholder
        {"3F 03 68 00 CS ", replaceCS, err::errCSPosition, "replaceCS."},  // the caller trims first
        {"68 03 3B \"AB 00", replaceQuotedText, err::errQuote, "replaceQuotedText."},
        {"3F 03 6G 00 CS", replaceCS, err::TypeMismatch, "replaceCS.Quillmar"},  // not hex at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto e = raisedBy([&] { c.step(typed(c.text)); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), c.number);
        EXPECT_EQ(e->source(), c.source);
    }
}

TEST(EditableMessage, AWrongLengthByteIsExplainedByTheRuleOfItsBus) {
    qmtest::ProgramStateGuard state;
    qmtest::TempProgramDir program;
    // The real English language file is copied into the temporary program folder and selected
    // before any text is loaded, because the wording checked below comes from that file.
    QFile::copy(QStringLiteral(QUILLMAR_SOURCE_DIR "/lng/QuillmarEN.lng"), program.lngDir() + "/QuillmarEN.lng");
    app::CurrentLanguage = QStringLiteral("EN");
    // Automatic detection shares the I/K text. Both ids have the same first text and differ in the
    // second, the one fetched with the extra argument 2.
    const struct {
        int protocol;
        int textId;
        const char* rule;
    } cases[] = {{app::ProtocolAuto, 10003, "On the I-Bus and K-Bus it counts the bytes after it. Write LL"},
                 {app::ProtocolIK, 10003, "On the I-Bus and K-Bus it counts the bytes after it. Write LL"},
                 {app::ProtocolDBus, 10020, "On the D-Bus it counts every byte of the message, itself and the checksum included. Write LL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        EXPECT_EQ(lengthErrorTextId(c.protocol), c.textId);
        EXPECT_EQ(LoadResString(lengthErrorTextId(c.protocol)), "The length byte of the message is wrong.");
        EXPECT_TRUE(LoadResString(lengthErrorTextId(c.protocol), 2).startsWith(c.rule))
            << LoadResString(lengthErrorTextId(c.protocol), 2).toStdString();
    }
    // The I/K-bus text is the one the error number names.
    EXPECT_EQ(errorTextId(err::errLength), 10003);
}
