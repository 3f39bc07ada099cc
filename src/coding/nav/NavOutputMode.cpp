/*
 * Cuts a screen-mode text into three fixed character ranges, looks each up in a table of known
 * values and turns the item numbers into language texts. It also builds the text and command bytes
 * for writing and compares a reply with what was written. Nothing is kept between calls.
 */
#include "coding/nav/NavOutputMode.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"

#include <initializer_list>
#include <utility>

namespace qm::nav {

namespace {
constexpr int kWholeTextId = 1528;
constexpr int kMakerId = 1529;
constexpr int kModelId = 1530;
constexpr int kModeId = 1531;

struct Field {
    int first;  // from 0
    int length;
    std::initializer_list<std::pair<const char*, int>> known;
    // Must differ from the items in known, because valueText recognises an unknown value by this
    // number.
    int otherItem;
};

const Field kMaker{0, 3, {{"BMW", 2}, {"LRO", 3}, {"ROV", 4}}, 5};
const Field kModel{3, 3, {{"M01", 2}, {"C01", 3}, {"C02", 4}}, 5};
const Field kMode{6, 1, {{"S", 2}, {"O", 3}}, 4};

QString part(const QString& text, const Field& f) { return text.mid(f.first, f.length); }

// The item naming the field's value; exact, case-sensitive comparison.
int itemOf(const QString& text, const Field& f) {
    // A text that ends early gives a shorter or empty part, which matches no known name: BMWM01S
    // yields items 2, 2 and 2, while BMWM yields M for the model and so item 5.
    const QString value = part(text, f);
    for (const auto& [name, item] : f.known)
        if (value == QLatin1String(name)) return item;
    return f.otherItem;
}

QString valueText(const QString& text, const Field& f, int textId) {
    const int item = itemOf(text, f);
    QString shown = LoadResString(textId, item);
    if (item == f.otherItem) shown += QStringLiteral(" <") + part(text, f) + u'>';
    return shown;
}
}  // namespace

QByteArray screenModeText(QChar modeLetter) {
    QByteArray text("BMW");
    text.append(modeLetter.toUpper().toLatin1());
    text.append("01S");
    // The count overload: 3 + 1 + 3 characters and 2 zero bytes make the nine of kScreenModeBytes.
    text.append(2, '\0');
    return text;
}

QString screenModeName(const QByteArray& text) { return fromCp1252(CutAtNul(text)); }

// The explicit length keeps the zero byte, which a plain C string would drop.
QByteArray screenModeWriteCommand() { return QByteArray("\x10\x00", 2); }

QByteArray screenModeReadCommand() { return QByteArray(1, char(kReadScreenMode)); }

bool screenModeReadBackMatches(const QByteArray& reply, const QByteArray& written) {
    // The data bytes between the status and the checksum, up to the first zero byte.
    const QByteArray data = reply.size() > 5 ? reply.mid(4, reply.size() - 5) : QByteArray();
    const QByteArray expected = CutAtNul(written);
    // The length test keeps an empty written text from matching an empty reply.
    return expected.size() == kScreenModeLength && CutAtNul(data) == expected;
}

ScreenModeItems screenModeItems(const QString& text) {
    return {itemOf(text, kMaker), itemOf(text, kModel), itemOf(text, kMode)};
}

QString explainScreenMode(const QString& text) {
    const QString crLf = QStringLiteral("\r\n");
    const QString is = QStringLiteral(" = ");
    return LoadResString(kWholeTextId) + is + text + crLf + crLf +                        //
           LoadResString(kMakerId) + is + valueText(text, kMaker, kMakerId) + crLf +     //
           LoadResString(kModelId) + is + valueText(text, kModel, kModelId) + crLf +     //
           LoadResString(kModeId) + is + valueText(text, kMode, kModeId) + crLf;
}

}  // namespace qm::nav
