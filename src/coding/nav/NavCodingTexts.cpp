// The navigation coding window's captions and tool-tips in one language. The list entries keep the language they
// were loaded in.
#include "coding/nav/NavCodingWindow.h"

#include "frame/core/ByteText.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qm {

namespace {
constexpr int kSeparatorGapTwips = 10;

// The separator starts just right of its heading, whose width follows its text.
void placeSeparator(QLabel* heading, QFrame* line) {
    // The label is resized first because the next line reads its width. The line keeps its right
    // end, so a new language moves the left end alone. A heading at 8 that is 120 pixels wide,
    // with a gap of 1, puts left at 129; a line ending at 440 becomes 311 wide. A heading that
    // reaches past that end gives width 0 through qMax, not a negative one.
    heading->adjustSize();
    const int left = heading->x() + heading->width() + twipsToPixelsX(kSeparatorGapTwips);
    const int right = line->x() + line->width();
    line->setGeometry(left, line->y(), qMax(0, right - left), line->height());
}
}  // namespace

// Each text id has numbered parts, 1 for the caption and 2 for the tool-tip of the same row, so
// captioned and buttonTexts need just one id. The VIN's id also carries parts 3 and 4 for the
// series and model lists beside it.
void NavCodingWindow::loadLngResource(const QString& lng) {
    const auto text = [&lng](int id, int part = 1) { return LoadResString(lng, id, part); };
    const auto captioned = [&](QLabel* l, QWidget* field, int id) {
        l->setText(text(id) + u':');
        field->setToolTip(text(id, 2));
    };
    const auto buttonTexts = [&](QPushButton* b, int id) {
        b->setText(text(id));
        b->setToolTip(text(id, 2));
    };
    const QString crLf = QStringLiteral("\r\n");

    setWindowTitle(captionFromMenu(text(151)));
    Cmd_Close->setText(text(807));
    Frame2->setTitle(text(1400));
    captioned(Label16, Txt_ID, 1401);
    captioned(Label6, Cbo_NavType, 1402);
    Label15->setText(text(1403));
    captioned(Label13, Cbo_Region, 1404);
    Label14->setText(text(1405));
    placeSeparator(Label14, Line2);
    captioned(lbl_ChassisNbr, Txt_ChassisNbr, 1406);
    Cbo_Series->setToolTip(text(1406, 3));
    Cbo_Model->setToolTip(text(1406, 4));
    Label7->setText(text(1407));
    captioned(lbl_BMWassist, Chk_BMWassist, 1408);
    captioned(lbl_AutoEmCall, Chk_AutoEmCall, 1409);
    captioned(lbl_Default_SMSC_Address, Txt_Default_SMSC_Address, 1410);
    Label4->setText(text(1411) + crLf + text(1412) + crLf + text(1413));
    captioned(lbl_Def_Destination_Address, Txt_Def_Destination_Address, 1414);
    captioned(lbl_Hotline, Txt_Hotline, 1415);
    Label3->setText(text(1416));
    placeSeparator(Label3, Line1);
    captioned(Label2, Cbo_Widescreen, 1417);
    captioned(lbl_ArrivalTime, Chk_ArrivalTime, 1418);
    Label1->setText(text(1419));
    buttonTexts(Cmd_ReadSysParam, 1420);
    buttonTexts(Cmd_Diagnostics, 1421);
    buttonTexts(Cmd_QueryVIN, 1422);
    buttonTexts(Cmd_ResetAdaptiveValues, 1423);
    buttonTexts(Cmd_ReadNav, 1424);
    buttonTexts(Cmd_CodeNav, 1425);
    Frame1->setTitle(text(1426));
    for (int i = 0; i < 3; ++i) Lbl_Lang[i]->setText(text(1427).replace(QStringLiteral("%%"), QString::number(i + 1)) + u':');
    // A small program font leaves room for an empty line between the notes.
    const QString gap = app::AppFont.Size <= 8 ? crLf : QString();
    // At font size 8 or less gap is a second line break, which leaves a blank line before the last
    // note; at larger sizes it is empty and the notes follow directly.
    Label9->setText(text(1428) + crLf + text(1429) + crLf + gap + text(1430) + crLf);
    buttonTexts(Cmd_ReadLang, 1431);
    buttonTexts(Cmd_CodeLang, 1432);
    Frame3->setTitle(text(1433));
    Opt_Output[0]->setText(text(1434));
    Opt_Output[1]->setText(text(1435));
    buttonTexts(Cmd_CheckScreenCoding, 1436);
    buttonTexts(Cmd_CodeOutputMode, 1437);
    buttonTexts(Cmd_Reset, 1438);
    // Quotes the caption of Cmd_Reset, so it has to come after that button got its text in this
    // language.
    Label5->setText(text(1439).replace(QStringLiteral("%%"), Cmd_Reset->text()));
    // Stays last, so that it runs when the tool-tips above are already in place.
    PadToolTips(this);
}

}  // namespace qm
