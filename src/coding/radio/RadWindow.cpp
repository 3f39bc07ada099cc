/*
 * Runs the radio window: builds the controls, reads a radio into them and writes them back through
 * the shared coding job. A Read takes the identity, the serial number and the block in that order,
 * then DisplayRADdata turns the block into control states by way of radioMap. Code takes the
 * controls as they stand and hands them to the job. Both leave their outcome in codeAllowed_ and
 * focusCode_, which jobEnded turns into button states and focus; fieldEnabled_ keeps the settings'
 * own states while a job has them locked.
 */
#include "coding/radio/RadWindow.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Identity.h"
#include "bus/Reply.h"
#include "coding/CodingEnd.h"
#include "coding/radio/RadioType.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/LogSink.h"
#include "frame/widgets/WindowHost.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>

namespace qm {

namespace {


}  // namespace

// Leaves the setting captions and the Close text empty; loadLngResource fills them and has to run
// after this. The settings and Code start disabled, since fieldEnabled_ is all false until a block
// is shown.
RadWindow::RadWindow(QWidget* owner, BusRequester& link) : OneInstanceWindow(owner, Qt::Window), link_(link) {
    setWindowTitle(QStringLiteral("RAD"));
    resize(twipsToPixels(8805, 7215));
    Frame1 = new QGroupBox(QStringLiteral("RAD"), this);
    placeInTwips(Frame1, 120, 120, 8565, 6375);
    Label2 = new QLabel(QStringLiteral("Identification"), Frame1);
    placeInTwips(Label2, 240, 360);
    Txt_ID = new QPlainTextEdit(Frame1);
    Txt_ID->setObjectName(QStringLiteral("Txt_ID"));
    Txt_ID->setReadOnly(true);
    Txt_ID->setFrameShape(QFrame::NoFrame);
    // Its two lines fill the box without a margin around them: nothing to scroll.
    Txt_ID->document()->setDocumentMargin(0);
    Txt_ID->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placeInTwips(Txt_ID, 1560, 360, 4935, 495);
    lbl_SN = new QLabel(QStringLiteral("Serial number"), Frame1);
    placeInTwips(lbl_SN, 240, 840);
    txt_SN = new QLineEdit(Frame1);
    txt_SN->setObjectName(QStringLiteral("txt_SN"));
    txt_SN->setFrame(false);
    placeInTwips(txt_SN, 1560, 840, 4935, 285);
    Lbl_RAD_Type = new QLabel(QStringLiteral("Type"), Frame1);
    placeInTwips(Lbl_RAD_Type, 240, 1200);
    txt_RADtype = new QLineEdit(Frame1);
    txt_RADtype->setObjectName(QStringLiteral("txt_RADtype"));
    txt_RADtype->setReadOnly(true);
    txt_RADtype->setFrame(false);
    placeInTwips(txt_RADtype, 1560, 1200, 4935, 255);
    // Painted in the window's own colour, the frameless boxes look like plain text beside their
    // labels.
    for (QWidget* box : {static_cast<QWidget*>(Txt_ID), static_cast<QWidget*>(txt_SN),
                         static_cast<QWidget*>(txt_RADtype)}) {
        QPalette p = box->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        box->setPalette(p);
    }
    Cmd_Read = new QPushButton(QStringLiteral("Read"), Frame1);
    Cmd_Read->setObjectName(QStringLiteral("Cmd_Read"));
    placeInTwips(Cmd_Read, 6720, 240, 1575, 495);
    Cmd_Code = new QPushButton(QStringLiteral("Code"), Frame1);
    Cmd_Code->setObjectName(QStringLiteral("Cmd_Code"));
    placeInTwips(Cmd_Code, 6720, 840, 1575, 495);
    Cmd_Close = new QPushButton(this);
    Cmd_Close->setObjectName(QStringLiteral("Cmd_Close"));
    placeInTwips(Cmd_Close, 6990, 6600, 1695, 495);
    connect(Cmd_Read, &QPushButton::clicked, this, &RadWindow::Cmd_Read_Click);
    connect(Cmd_Code, &QPushButton::clicked, this, &RadWindow::Cmd_Code_Click);
    connect(Cmd_Close, &QPushButton::clicked, this, [this] { close(); });

    auto* area = new QGroupBox(QStringLiteral("Area"), Frame1);
    placeInTwips(area, 240, 1560, 8055, 735);
    auto* rds = new QGroupBox(QStringLiteral("RDS"), Frame1);
    placeInTwips(rds, 240, 2400, 8055, 2175);
    auto* general = new QGroupBox(QStringLiteral("General"), Frame1);
    placeInTwips(general, 240, 4680, 8055, 1455);
    // Each field in its frame and row; the lists are filled once and start without a selection.
    struct Place {
        RadField field;
        QGroupBox* frame;
        int top;
    };
    const Place places[] = {
        {RadField::Area, area, 240},    {RadField::RDS_AF, rds, 240},    {RadField::REG, rds, 720},
        {RadField::PTY, rds, 1200},     {RadField::TPvol, rds, 1680},    {RadField::GAL, general, 240},
        {RadField::KeyMemory, general, 600}, {RadField::CDC_digitalLine, general, 960},
    };
    // The field's enum number is the index into all three arrays. A field gets either a check box
    // or a label with a list, and the unused slots stay null, so code that walks the arrays has to
    // test for null.
    for (const Place& p : places) {
        const RadFieldRow& row = radFieldRow(p.field);
        const size_t i = size_t(p.field);
        if (row.items.isEmpty()) {
            checks[i] = new QCheckBox(p.frame);
            checks[i]->setObjectName(QString::fromLatin1(row.control));
            placeInTwips(checks[i], 1920, p.top, 5000, 315);
            continue;
        }
        labels[i] = new QLabel(p.frame);
        placeInTwips(labels[i], 240, p.top + 40);
        lists[i] = new QComboBox(p.frame);
        lists[i]->setObjectName(QString::fromLatin1(row.control));
        // The block value goes along as item data, apart from the text: TP volume "3" carries 19.
        for (const RadListItem& item : row.items) lists[i]->addItem(item.text, item.value);
        // Qt selects the first item added to an empty list; without this an unread setting would
        // look like a real value.
        lists[i]->setCurrentIndex(-1);
        placeInTwips(lists[i], 1920, p.top, 2160, 315);
    }
    list(RadField::TPvol)->installEventFilter(this);
    Cmd_Code->setEnabled(false);
    applyFieldStates();
    ApplyAppFont(this);
}

void RadWindow::loadLngResource(const QString& languageCode) {
    chain(u"loadLngResource", [&] {
        setWindowTitle(captionFromMenu(LoadResString(languageCode, 157)));
        const std::pair<RadField, const char*> captions[] = {
            {RadField::Area, "Area"}, {RadField::RDS_AF, "RDS AF"}, {RadField::REG, "REG"},
            {RadField::PTY, "PTY table"}, {RadField::TPvol, "TP vol"}, {RadField::GAL, "GAL"},
        };
        // Just the list fields have a label to set. A new list field needs its caption here, and a
        // check box field must stay out, as the pointer is not tested.
        for (const auto& [field, caption] : captions) labels[size_t(field)]->setText(QString::fromLatin1(caption));
        check(RadField::KeyMemory)->setText(QStringLiteral("Key Memory"));
        check(RadField::CDC_digitalLine)->setText(QStringLiteral("CD changer has digital interface"));
        Cmd_Close->setText(LoadResString(languageCode, 807));
        for (QLabel* l : labels)
            if (l) l->adjustSize();
        PadToolTips(this);
    });
}

bool RadWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list(RadField::TPvol) && event->type() == QEvent::KeyPress) {
        // The text holds the character typed: "5" and "-" go on to the list, "a" and a space are
        // swallowed by returning true, and keys with empty text or a control character pass.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        const bool printable = typed.size() == 1 && typed[0].isPrint();
        const bool picks = printable && (typed[0].isDigit() || typed[0] == QLatin1Char('-') ||
                                         typed[0] == QLatin1Char('+'));
        if (printable && !picks) return true;
    }
    return OneInstanceWindow::eventFilter(watched, event);
}

QList<QWidget*> RadWindow::jobControls() {
    QList<QWidget*> controls{Cmd_Read, Cmd_Code, Cmd_Close};
    for (QComboBox* l : lists)
        if (l) controls.append(l);
    for (QCheckBox* c : checks)
        if (c) controls.append(c);
    return controls;
}

void RadWindow::jobEnded() {
    // The job's locks are undone in this order: settings, then buttons, then focus, since a
    // disabled button cannot take it. After a Read the focus goes to Read even when Code is
    // allowed; Code gets it after a successful Code.
    applyFieldStates();
    Cmd_Read->setEnabled(true);
    Cmd_Code->setEnabled(codeAllowed_);
    (focusCode_ && codeAllowed_ ? Cmd_Code : Cmd_Read)->setFocus();
}

void RadWindow::applyFieldStates() {
    for (const RadFieldRow& row : radFieldRows()) {
        const size_t i = size_t(row.field);
        const bool on = fieldEnabled_[i];
        if (lists[i]) lists[i]->setEnabled(on);
        if (labels[i]) labels[i]->setEnabled(on);
        if (checks[i]) checks[i]->setEnabled(on);
    }
}

ControlWidgets RadWindow::controls() const {
    ControlWidgets out;
    for (const RadFieldRow& row : radFieldRows()) {
        const size_t i = size_t(row.field);
        // One widget per field under the key radioMap uses, so a panel taken from here and one
        // applied here name the same settings.
        out[radControl(row.field)] = lists[i] ? static_cast<QWidget*>(lists[i]) : checks[i];
    }
    return out;
}

void RadWindow::DisplayRADdata(int codingIndex, const QByteArray& block) {
    // The panel starts from the widgets so that it has an entry for each field, is emptied, filled
    // by the map and then applied in one go. The empty block of a radio of index 0 thus leaves the
    // settings blank.
    ControlPanel panel = panelOf(controls());
    // A Read shows nothing of an earlier one: a setting the block does not show is left empty.
    for (auto& [key, value] : panel) {
        value.comboIndex = -1;
        value.check = ControlState::Unchecked;
    }
    coding::showCodingMap(radioMap(), codingIndex, {block}, panel);
    applyPanel(controls(), panel);
    // Kept from the panel, not from the widgets, because a running job has those locked.
    for (const RadFieldRow& row : radFieldRows())
        fieldEnabled_[size_t(row.field)] = panel[radControl(row.field)].enabled;
    applyFieldStates();
    // Within a job this is provisional: jobEnded sets the button again from codeAllowed_.
    Cmd_Code->setEnabled(codingIndex > 0);
}

void RadWindow::showIdentity(const DeviceIdentity& identity, const QString& serialReply) {
    Txt_ID->setPlainText(formatIdentity(identity, 2));
    QString type;
    try {
        // The type comes back through the pointer, not as a result, so that text written before a
        // throw can still be shown.
        radioTypeText(identity, RadioTypeUse::Coding, &type);
    } catch (const QmError&) {
        txt_RADtype->setText(type);  // "???" stays shown with the error
        throw;
    }
    txt_RADtype->setText(type);
    const QString serial = getRadioSerialNumber(link_, serialReply);
    txt_SN->setText(serial.isEmpty() ? QStringLiteral("???") : serial);
}

DeviceIdentity RadWindow::getAndDisplayIDandSN(const QString& identityReply, const QString& serialReply) {
    return chain(u"getAndDisplayIDandSN", [&] {
        const DeviceIdentity identity = getIdentity(link_, dev::kRadio, identityReply);
        // Without a part number the identity counts as no answer, so CheckResponse is given an
        // empty reply to judge.
        if (identity.PartNumber.isEmpty()) CheckResponse(QByteArray());
        showIdentity(identity, serialReply);
        return identity;
    });
}

namespace {
// The handler's error box shows an unsupported coding index by its text and two line breaks.
template <class Body>
void raiseWithCodingIndexText(Body&& body) {
    try {
        body();
    } catch (const QmError& e) {
        // Throws a new error in place of the caught one; other exception types pass through
        // unchanged.
        throw withCodingIndexText(e);
    }
}
}  // namespace

void RadWindow::Cmd_Read_Click() {
    runJob(&RadWindow::Cmd_Read_Click, u"Cmd_Read_Click", RemoveMenuControlChars(Cmd_Read->text()),
           [this](WindowJob& job) {
               verboseTrace(QStringLiteral("! User clicked Read button (Sub RAD.Cmd_Read_Click started)"));
               // Cleared first, so that a Read failing at a later point leaves Code locked.
               codeAllowed_ = false;
               focusCode_ = false;
               // Declared outside the wrapped steps because the closing message depends on it. For
               // index 0 no block is read, the settings are shown empty and the Read still ends
               // normally.
               int ci = 0;
               const coding::CodingDevice& device = radioDevice();
               raiseWithCodingIndexText([&] {
                   const DeviceIdentity identity =
                       getAndDisplayIDandSN(device.readCanned.identity, radioReadSerialReply());
                   ci = codingIndexNumber(identity);
                   const CodingBlocks blocks = coding::readCodingBlocks(link_, device, ci, device.readCanned);
                   DisplayRADdata(ci, blocks.value(0));
                   readPartNumber_ = identity.PartNumber;
                   readCodingIndex_ = identity.CI;
                   haveRead_ = true;
               });
               // Has to be set before finish, so that it is in place whenever jobEnded reads it.
               codeAllowed_ = ci > 0;
               job.finish();
               ShowInfoMsg(boxParent(),
                           ci > 0 ? QStringLiteral("Coding successfully read.") + kCrLf +
                                        QStringLiteral("Quillmar has been updated with the current settings.")
                                  : radioWithoutCodingText(),
                           QStringLiteral("RAD: ") + Cmd_Read->text());
               verboseTrace(QStringLiteral("! Read finished (End of sub RAD.Cmd_Read_Click)"));
           });
}

void RadWindow::Cmd_Code_Click() {
    runJob(
        &RadWindow::Cmd_Code_Click, u"Cmd_Code_Click", RemoveMenuControlChars(Cmd_Code->text()),
        [this](WindowJob& job) {
            verboseTrace(QStringLiteral("! User clicked Code button (Sub RAD.Cmd_Code_Click started)"));
            codeAllowed_ = false;
            focusCode_ = false;
            // The settings as the user left them, taken once: the write is built from these only.
            coding::DeviceCoding run(radioDevice(), panelOf(controls()));
            // Simulation must skip the comparison below: its canned Read and Code identities
            // belong to different radios, so Code would be refused.
            const bool sim = link_.simulationMode();
            CodingJobPlan plan = run.plan();
            plan.started = switchBusLoggingOnForCoding;
            plan.checkIdentity = [&](const DeviceIdentity& identity) {
                // Shown before the comparison, so the window names the radio found even when Code
                // refuses it.
                showIdentity(identity, radioCodeSerialReply());
                // Another radio than the one read is never coded from this one's settings.
                if (!sim && (!haveRead_ || identity.PartNumber != readPartNumber_ || identity.CI != readCodingIndex_))
                    refuseCoding({LoadResString(68), app::AppTitle, false});
            };
            CodingJob coding(link_, std::move(plan));
            CodingEnd end;
            end.owner = [this] { return boxParent(); };
            end.ended = [this](const CodingJob&, const std::optional<QmError>& error) {
                // A failed Code withdraws the permission, and a new Read is needed before the next
                // try; a successful one may be repeated straight away.
                codeAllowed_ = !error;
                focusCode_ = !error;
            };
            end.finish = [&job] { job.finish(); };
            end.successText = LoadResString(60) + kCrLf + kCrLf + LoadResString(64);
            end.successTitle = Cmd_Code->text();
            end.handlerName = QStringLiteral("Cmd_Code_Click");
            end.errorTitle = RemoveMenuControlChars(Cmd_Code->text());
            // Once the block has been sent, the box also says what the radio holds now; the radio's own refusal
            // of the block says that already.
            end.boxError = [](const CodingJob& coding, const QmError& error) {
                // errRejected is what judgeWrite raises. Other errors pass through codingError
                // first, and in both cases the coding index text is applied last.
                return withCodingIndexText(error.number() == err::errRejected ? error : codingError(coding, error));
            };
            if (!codeDevice(coding, end)) return;
            verboseTrace(QStringLiteral("! Code finished (End of sub RAD.Cmd_Code_Click)"));
        },
        JobBus::Own);
}

}  // namespace qm
