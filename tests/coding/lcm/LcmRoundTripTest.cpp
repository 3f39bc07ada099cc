// Read, then Code, through the real link against a light module on a pseudo-terminal, for every variant and the
// coding indexes whose maps differ. With no change the blocks written are exactly the blocks read, whatever the
// module holds (bits no control stands for, grey boxes, bytes no list item stands for, levels a percentage cannot
// give back). When the user changes one control, exactly its bits change.
#include "LcmPtyFixture.h"

#include "frame/core/Language.h"

#include <functional>
#include <vector>

using namespace qm;
using namespace qmtest;

namespace {

// Some bits of one block byte.
struct Bits {
    int block;
    int offset;
    quint8 mask;
    quint8 value;
};

void setBits(CodingBlocks& blocks, const Bits& b) {
    QByteArray& block = blocks[b.block];
    block[b.offset] = char((quint8(block[b.offset]) & ~b.mask) | (b.value & b.mask));
}

// The user's own clicks and keys: a box clicked until it shows `on`, an item picked, a text typed.
void userSets(QCheckBox* box, bool on) {
    const Qt::CheckState wanted = on ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < 2 && box->checkState() != wanted; ++i) box->click();
}
void userPicks(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
}
void userTypes(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->textEdited(text);
}

struct Row {
    const char* name;
    quint8 ci;                                 // the identity's coding index byte
    std::vector<Bits> before;                  // set in the module's blocks, so that the change is one
    std::function<void(LcmWindow&)> change;    // the user's one change; none: Code as read
    std::vector<Bits> after;                   // the bits the change writes; nothing else may differ
    std::function<void(LcmWindow&)> shown;     // what the Read shows, checked before the change
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// One module of each variant as read; then one change each, across the families and kinds of control.
const Row kRows[] = {
    {"LM", 0x03, {}, nullptr, {}},
    {"LCM_III_L30", 0x11, {}, nullptr, {}},
    {"LCM", 0x14, {}, nullptr, {}},
    {"LCM_II", 0x16, {}, nullptr, {}},
    {"LCM_III_17", 0x17, {}, nullptr, {}},
    {"LCM_III_18", 0x18, {}, nullptr, {}},
    {"LCM_III_19", 0x19, {}, nullptr, {}},
    {"LCM_IV_L30", 0x22, {}, nullptr, {}},
    {"LCM_IV", 0x20, {}, nullptr, {}},
    {"LSZ", 0x26, {}, nullptr, {}},
    // A dimming byte and a time no item stands for: no item selected, the time shown as its number.
    {"LSZ2", 0x05, {{2, 7, 0xFF, 0x55}, {2, 12, 0xFF, 0x37}}, nullptr, {},
     [](LcmWindow& w) {
         EXPECT_EQ(w.cbo_DRL_FL_dimming->currentIndex(), -1);
         EXPECT_EQ(w.cbo_FMHtime->currentText(), QStringLiteral("55"));
     }},
    // One change each: exactly its bits differ.
    {"LCM_IV 13, low beam cold monitoring off", 0x13, {{3, 0, 0x18, 0x18}},
     [](LcmWindow& w) { userSets(w.chk_Cold[0], false); }, {{3, 0, 0x18, 0x00}}},
    {"LCM_IV 21, warning blinker double flash", 0x21, {{0, 5, 0x01, 0x00}},
     [](LcmWindow& w) { userPicks(w.cbo_WarnBlinker, 1); }, {{0, 5, 0x01, 0x01}}},
    {"LCM_II, check-control field of row 16 on", 0x16, {{18, 4, 0x0E, 0x08}},
     [](LcmWindow& w) { userSets(w.chk_CC[16], true); }, {{18, 4, 0x0E, 0x0E}}},
    {"LCM_III 18, dimmed high beam as DRL on (two places)", 0x18, {{0, 19, 0x08, 0x00}, {0, 14, 0x80, 0x00}},
     [](LcmWindow& w) { userSets(w.Chk_GED_FL_ALS_DRL, true); }, {{0, 19, 0x08, 0x08}, {0, 14, 0x80, 0x80}}},
    {"LCM_III 17, high beam level 25 %", 0x17, {{0, 14, 0x7F, 0x2F}},
     [](LcmWindow& w) { userTypes(w.Txt_FLdimmingValue, QStringLiteral("25")); }, {{0, 14, 0x7F, 0x40}}},
    {"LCM_III (L30), DRL off with handbrake", 0x11, {{0, 29, 0x20, 0x00}},
     [](LcmWindow& w) { userSets(w.Chk_DRL_ABSCHALTUNG, true); }, {{0, 29, 0x20, 0x20}}},
    {"LSZ 27, fog lamp cold monitoring on (inverted)", 0x27, {{0, 6, 0x80, 0x80}},
     [](LcmWindow& w) { userSets(w.chk_Cold[3], true); }, {{0, 6, 0x80, 0x00}}},
    {"LSZ 28, follow-me-home time typed", 0x28, {{0, 15, 0xFF, 0x37}},
     [](LcmWindow& w) { userTypes(w.cbo_FMHtime->lineEdit(), QStringLiteral("100")); }, {{0, 15, 0xFF, 100}}},
    {"LSZ2 34, dimming high", 0x34, {{2, 7, 0xFF, 0x55}},
     [](LcmWindow& w) { userPicks(w.cbo_DRL_FL_dimming, 2); }, {{2, 7, 0xFF, 0xA0}}},
    {"LSZ2 37, warning blinker fast flash", 0x37, {{2, 5, 0x30, 0x00}},
     [](LcmWindow& w) { userPicks(w.cbo_WarnBlinker, 2); }, {{2, 5, 0x30, 0x20}}},
};

class LcmRoundTrip : public LcmOnPty, public testing::WithParamInterface<Row> {};

}  // namespace

TEST_P(LcmRoundTrip, CodeWritesBackWhatWasReadAndOnlyWhatTheUserChanged) {
    const Row& row = GetParam();
    const QList<int> list = lcm::lcmVariant(int(ValLeadingNumber(ByteHex(row.ci)))).blocks;
    CodingBlocks blocks = lcm::emptyBlocksFor(list);
    for (int b : list) blocks[b] = mixedBlock(row.ci * 100u + quint32(b));
    for (const Bits& b : row.before) setBits(blocks, b);
    CodingBlocks coded = blocks;
    for (const Bits& b : row.after) setBits(coded, b);
    if (row.change) {
        ASSERT_NE(coded, blocks) << "the change changes something";
    }
    fitModule(row.ci, list, blocks, coded);

    LcmWindow& w = window();
    w.show();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1326))) << dialogs.messages[0].text.toStdString();
    if (row.shown) row.shown(w);
    if (row.change) row.change(w);

    expectCodeWrites(w, list, coded);
}

INSTANTIATE_TEST_SUITE_P(Lcm, LcmRoundTrip, testing::ValuesIn(kRows), [](const auto& info) {
    QString name = QString::fromLatin1(info.param.name);
    for (QChar& c : name)
        if (!c.isLetterOrNumber()) c = u'_';
    return name.toStdString();
});
