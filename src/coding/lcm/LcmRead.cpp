// Read: the light module's identity, variant and coding blocks, shown on the tabs through the family's map.
#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/lcm/LcmWindow.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

namespace qm {

namespace {
}

// Works in three stages: the lamp and follow-me-home rows go back to a plain state, the family's
// map fills a panel from the blocks, and the family's look settles what is hidden or noted. The
// DRL fields are not reset here, so readModule calls clearDRLsettings before it. LCMtype goes only
// into the dump; the family comes from CodingIndex.
void LcmWindow::DisplayLCMdata(const QString& LCMtype, int CodingIndex, const CodingBlocks& CodingData) {
    const auto dump = [&] {
        QStringList lines = {QStringLiteral("LCMtype=") + LCMtype,
                             QStringLiteral("CodingIndex=") + QString::number(CodingIndex),
                             QStringLiteral("CodingData() size=%1 elements").arg(CodingData.size())};
        for (int i = 0; i < CodingData.size(); ++i)
            lines.append(QStringLiteral("CodingData(%1)=%2").arg(i).arg(BytesToHex(CodingData[i])));
        return kCrLf + lines.join(kCrLf);
    };
    try {
        chain(u"DisplayLCMdata", dump, [&] {
            // The rows are reset whichever tab is open, but made visible only on their own: index
            // 0 holds the lamps, index 2 follow-me-home. The tabs share one frame, so a row shown
            // on another tab would lie over that tab's controls.
            const bool lampTab = TabStrip1->currentIndex() == 0;
            const bool fmhTab = TabStrip1->currentIndex() == 2;
            for (int i = 0; i < lcm::kLampRows; ++i) {
                for (QWidget* w : std::initializer_list<QWidget*>{txt_lamp[i], chk_Cold[i], chk_Warm[i], chk_CC[i]}) {
                    w->setVisible(lampTab);
                    w->setEnabled(true);
                }
                for (QCheckBox* c : {chk_Cold[i], chk_Warm[i], chk_CC[i]}) {
                    c->setTristate(false);
                    c->setCheckState(Qt::Unchecked);
                }
                txt_Note[i]->setEnabled(true);
                txt_Note[i]->clear();
            }
            for (int i = 0; i < lcm::kFmhRows; ++i) {
                chk_FMH[i]->setTristate(false);
                chk_FMH[i]->setCheckState(Qt::Unchecked);
                chk_FMH[i]->setEnabled(true);
                txt_FMH[i]->setEnabled(true);
                chk_FMH[i]->setVisible(fmhTab);
                txt_FMH[i]->setVisible(fmhTab);
            }

            const lcm::LcmFamily family = lcm::lcmVariant(CodingIndex).family;
            // The panel is taken after the reset above, so a lamp box the map leaves alone stays
            // plain instead of keeping the state of the module read before.
            lcm::LcmPanel shown = panel();
            coding::showCodingMap(lcm::lcmMapTable(family), CodingIndex, CodingData, shown);
            applyPanel(shown);
            // From here the controls show the module's own values, so none counts as changed by
            // the user. Without this, edits made before the Read would be written by the next
            // Code.
            touched_.clear();

            const lcm::FamilyLook look = lcm::familyLook(family);
            if (look.warmColumnHidden)
                for (QCheckBox* c : chk_Warm) c->hide();
            for (int row : look.noteRows) {
                // The note's text waits in the label's Tag property, which loadLngResource sets
                // for rows 2 and 12; another row listed in noteRows would show an empty note.
                txt_Note[row]->setText(txt_Note[row]->property("Tag").toString());
                txt_Note[row]->setEnabled(false);
            }
            // A lamp or follow-me-home name is open exactly when one of its boxes is.
            for (int i = 0; i < lcm::kLampRows; ++i)
                txt_lamp[i]->setEnabled(ownEnabled(chk_Cold[i]) || ownEnabled(chk_Warm[i]) || ownEnabled(chk_CC[i]));
            for (int i = 0; i < lcm::kFmhRows; ++i) txt_FMH[i]->setEnabled(ownEnabled(chk_FMH[i]));
            txt_DRL_HBbrightness->setEnabled(ownEnabled(Txt_FLdimmingValue));
            txt_WarnBlinker->setEnabled(ownEnabled(cbo_WarnBlinker));
            // LSZ2 has its dimming list in the place of the percentage.
            const bool drlTab = TabStrip1->currentIndex() == 1;
            Txt_FLdimmingValue->setVisible(drlTab && !look.dimmingCombo);
            txt_DRL_HBbrightness->setVisible(drlTab && !look.dimmingCombo);
            const bool dimmingList = look.dimmingCombo && drlTab;
            cbo_DRL_FL_dimming->setVisible(dimmingList);
            txt_DRL_FL_dimming->setVisible(dimmingList);
            txt_DRL_FL_dimming->setEnabled(ownEnabled(cbo_DRL_FL_dimming));
        });
    } catch (const QmError&) {
        // The tabs may be half filled at this point, so Code is locked before the error goes on to
        // readModule, which adds the identity's raw data and reports it.
        Cmd_Code->setEnabled(false);
        Cmd_Read->setEnabled(true);
        throw;
    }
}

void LcmWindow::Cmd_Read_Click() {
    runJob(&LcmWindow::Cmd_Read_Click, u"Cmd_Read_Click", Cmd_Read->text(),
           [this](WindowJob& job) { readModule(job); });
}

void LcmWindow::readModule(WindowJob& job) {
    verboseTrace(QStringLiteral("! User clicked Read LCM button (Sub Cmd_Read_Click started)"));
    const QString caption = Cmd_Read->text();
    // Declared outside the try because the catch block prints its RawData; if getIdentity raises,
    // it is still as constructed.
    DeviceIdentity identity;
    try {
        identity = getIdentity(link_, dev::kLightModule, canned.readIdentity);
        CheckResponse(identity.PartNumber.toLatin1());
        // Filled before the variant is looked up, so a module with an unsupported coding index
        // still shows its identity.
        Txt_ID->setPlainText(formatIdentity(identity, 2));

        const int ci = codingIndexNumber(identity);
        const std::optional<lcm::LcmVariant> variant = lcm::lcmVariantFor(ci);
        if (!variant) {
            txt_LCMtype->setText(QStringLiteral("???"));
            raiseError(err::errCodingIndexUnsupported, LoadResString(10018));
        }
        // Every block is read before a coding control changes: a read that fails leaves them as they were.
        const coding::CodingDevice device = lcm::lcmDevice(canned);
        const CodingBlocks blocks = coding::readCodingBlocks(link_, device, ci, device.readCanned);

        // The order matters: the blinker list is chosen by this tag, and DisplayLCMdata then sets
        // the control from the blocks, so the list must already be the right one.
        warnBlinkerTag = identity.CI;
        loadWarnBlinkerComboBoxOptions();
        clearDRLsettings();
        cbo_DRL_FL_dimming->hide();
        // Emptied first and set again only for LSZ2, so that an LSZ2 read earlier does not leave
        // its dimming list on the DRL tab of another family. TabStrip1_Click reads this tag at
        // each tab change.
        dimmingTag.clear();
        txt_LCMtype->setText(variant->text);
        if (const QString tag = lcm::variantTag(variant->family); !tag.isEmpty()) lcmTypeTag = tag;
        if (variant->family == lcm::LcmFamily::Lsz2) dimmingTag = QStringLiteral("1");
        DisplayLCMdata(lcmTypeTag, ci, blocks);
        // Set last, once everything is shown. Outside simulation, checkSameModule compares the
        // part number and coding index with it and refuses to code another module.
        lastRead_ = ReadModule{identity.PartNumber, ci};
    } catch (const QmError& e) {
        lastRead_.reset();
        setEnabledAfterJob(Cmd_Code, false);
        job.finish();
        // The identity's raw data stay in the box's text, before the message part that follows a TAB.
        const QString description = e.description();
        // For example, "No reply", TAB, "details" becomes "No reply", the ID.RawData line, then
        // TAB and "details". Without a TAB the index is -1, for which left() returns the whole
        // text and nothing is appended.
        const qsizetype tab = description.indexOf(u'\t');
        const QString text = e.number() == err::errCodingIndexUnsupported ? LoadResString(10018) + kCrLf
                                                                          : description.left(tab);
        const QString message = text + kCrLf + QStringLiteral("ID.RawData=") + BytesToHex(identity.RawData) + kCrLf +
                                (tab >= 0 ? description.mid(tab) : QString());
        // The error is raised anew with its number, source and help reference kept; only the text
        // differs.
        runHandler(boxParent(), u"Cmd_Read_Click", caption,
                   [&] { throw QmError(e.number(), message, e.source(), e.helpRef()); });
        return;
    }
    // Coding becomes possible once a Read has succeeded.
    setEnabledAfterJob(Cmd_Code, true);
    job.finish();
    runHandler(boxParent(), u"Cmd_Read_Click", caption,
               [&] { ShowInfoMsg(boxParent(), LoadResString(1326) + kCrLf + kCrLf + LoadResString(1327), caption); });
    verboseTrace(QStringLiteral("! Read LCM finished (End of sub Cmd_Read_Click)"));
}

}  // namespace qm
