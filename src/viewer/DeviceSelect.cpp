/*
 * Lets the user pick one bus address, or all of them, from a list built out of the device name
 * tables. The constructor works in a fixed order: the texts and entries are loaded, the last
 * choice is looked up among those entries, and the layout comes last because it measures the
 * finished texts. Showing the window reads the options from the Tag, which may change the texts
 * and the layout once more. OK and Cancel then overwrite the same Tag with the result, so the
 * options must be written again before each showing. The list keeps no addresses: OK works the
 * address out from the entry's text.
 */
#include "viewer/DeviceSelect.h"

#include "bus/DeviceNames.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/ComboAutoFit.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowBounds.h"
#include "frame/widgets/WindowHost.h"
#include "frame/widgets/WindowRegistry.h"
#include "viewer/ViewerServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
const QString kWindowName = QStringLiteral("DeviceSelect");
const QString kSelectionKey = QStringLiteral("DevSelection");

// The layout, in twips. The window's height includes its caption and border.
constexpr int kWindowHeight = 2580;
constexpr int kFrameAllowance = 420;
constexpr int kMinInnerWidth = 3190;
constexpr int kSideMargin = 200;
constexpr int kLabelRoom = 400;
constexpr int kInstructionsTop = 300;
constexpr int kDeviceLabelGap = 260;
constexpr int kListGap = 200;
constexpr int kBoxGap = 100;
constexpr int kButtonWidth = 1320;
constexpr int kButtonHeight = 400;
// Measured to the button's left edge: 1420 less the button's width of 1320 leaves a right margin
// of 100. Likewise kOkBeforeCancel leaves a gap of 150 between the buttons.
constexpr int kCancelFromRight = 1420;
constexpr int kButtonsFromBottom = 600;
constexpr int kOkBeforeCancel = 1470;

// The texts of a choice that erases the chosen module's fault codes.
constexpr int kErasingCaption = 3024;
constexpr int kErasingInstructions = 3025;
constexpr int kErasingOk = 3026;

// An address the table does not know is named after its own hex digits ("0x11").
bool isUnknownName(const QString& shortName, int address) {
    return shortName.trimmed().endsWith(ByteHex(quint8(address)));
}

QString shortNameOf(int address, bool e31) { return getDeviceName(quint8(address), true, e31); }

// The options of a Tag: the number before the first ",", 0 when there is none.
int optionsOf(const QString& tag) {
    const QString first = tag.section(QLatin1Char(','), 0, 0).trimmed();
    bool ok = false;
    const int whole = first.toInt(&ok);
    if (ok) return whole;
    const double value = first.toDouble(&ok);
    return ok && std::isfinite(value) && std::abs(value) < 1e9 ? int(std::nearbyint(value)) : 0;
}

// The layout is reckoned in twips while Qt holds pixels, so sizes and edges are read back from the
// widgets after they were set.
int widthOf(const QWidget* w) { return pixelsToTwipsX(w->width()); }
int bottomOf(const QWidget* w) { return pixelsToTwipsY(w->y() + w->height()); }

// Empty until a runner is installed, which runDeviceSelectModal takes as the order to use exec.
DeviceSelectRunner& runner() {
    static DeviceSelectRunner current;
    return current;
}
}  // namespace

DeviceSelect::DeviceSelect(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(kWindowName);
    setModal(true);

    Lbl_Instructions = new QLabel(QStringLiteral("Select the desired control module"), this);
    Lbl_Instructions->setObjectName(QStringLiteral("Lbl_Instructions"));
    Lbl_Device = new QLabel(QStringLiteral("Module:"), this);
    Lbl_Device->setObjectName(QStringLiteral("Lbl_Device"));
    for (QLabel* l : {Lbl_Instructions, Lbl_Device}) l->setTextFormat(Qt::PlainText);
    Cbo_Device = new QComboBox(this);
    Cbo_Device->setObjectName(QStringLiteral("Cbo_Device"));
    Cbo_Device->setEditable(false);
    chk_AllDevices = new QCheckBox(this);
    chk_AllDevices->setObjectName(QStringLiteral("chk_AllDevices"));
    connect(chk_AllDevices, &QCheckBox::toggled, this, [this] { chk_AllDevices_Click(); });
    Cmd_OK = new QPushButton(QStringLiteral("OK"), this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_OK->setDefault(true);
    connect(Cmd_OK, &QPushButton::clicked, this, &DeviceSelect::Cmd_OK_Click);
    Cmd_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cmd_Cancel->setObjectName(QStringLiteral("Cmd_Cancel"));
    connect(Cmd_Cancel, &QPushButton::clicked, this, &DeviceSelect::Cmd_Cancel_Click);

    // Form_Load: no icon of its own, hidden until the caller shows it.
    RegisterWindow(this, kWindowName);
    ApplyAppFont(this);
    RestoreWindowBounds(this, kWindowName, WindowBorder::Fixed);
    // Hidden before the saved check is restored: setting the check fires toggled, and
    // chk_AllDevices_Click leaves the list alone while the box is hidden.
    chk_AllDevices->hide();
    loadLngResource(app::CurrentLanguage);
    loadDeviceSelection();
    initialFormSizing();
}

DeviceSelect::~DeviceSelect() { UnregisterWindow(this); }

QString DeviceSelect::tag() const { return controlTag(this); }

void DeviceSelect::setTag(const QString& tag) { setControlTag(this, tag); }

// Needs space_ and widest_, which loadLngResource measures before it builds the entries.
// chosenAddress takes the entry apart again, by the first blank or by the last two characters, so
// the two must change together.
QString DeviceSelect::deviceEntry(int address) const {
    const QString shortName = shortNameOf(address, app::E31Mode);
    if (isUnknownName(shortName, address))
        return QStringLiteral("[%1]   Address 0x%2").arg(LoadResString(1017), ByteHex(quint8(address)));
    // The blanks come from the standard name's width, so both dialects line their long names up alike.
    const QFontMetricsF metrics(font());
    QString standard = shortNameOf(address, false);
    int blanks = 0;
    // Stops at the blank count that comes nearest to the widest name. With a blank of 4, a widest
    // name of 40 and a name of 27, the widths go 31, 35, 39; a fourth blank would give 43, past
    // the limit of 42, so 3 are added.
    while (blanks < kMaxPadBlanks && metrics.horizontalAdvance(standard) + space_ < widest_ + space_ / 2) {
        standard += QLatin1Char(' ');
        ++blanks;
    }
    return shortName + QString(blanks + kNameGapBlanks, QLatin1Char(' ')) +
           getDeviceName(quint8(address), false, false);
}

void DeviceSelect::loadLngResource(const QString& languageCode) {
    // A choice that erases says so in the caption, the instructions and on the button that does it.
    setWindowTitle(LoadResString(languageCode, erasing_ ? kErasingCaption : 3020));
    Lbl_Instructions->setText(LoadResString(languageCode, erasing_ ? kErasingInstructions : 3021));
    Lbl_Device->setText(LoadResString(languageCode, 3022) + QLatin1Char(':'));
    chk_AllDevices->setText(LoadResString(languageCode, 3023));
    Cmd_OK->setText(LoadResString(languageCode, erasing_ ? kErasingOk : 800));
    Cmd_Cancel->setText(LoadResString(languageCode, 801));
    for (QLabel* l : {Lbl_Instructions, Lbl_Device}) l->adjustSize();

    const QFontMetricsF metrics(font());
    space_ = metrics.horizontalAdvance(QLatin1Char(' '));
    widest_ = 0;
    for (int address = 0; address <= 0xFF; ++address)
        widest_ = std::max(widest_, metrics.horizontalAdvance(shortNameOf(address, false)));

    // The position is kept, not the text, since the texts can differ after the reload. On the
    // first load the list is empty, the index is -1 and the first entry is chosen.
    const int remembered = Cbo_Device->currentIndex();
    // The devices by their text without regard to case, then the addresses no device is known at: the list
    // starts at a real device.
    QStringList entries, unknown;
    for (int address = 0; address <= 0xFF; ++address) {
        if (!isOffered(address)) continue;
        QStringList& part = isUnknownName(shortNameOf(address, app::E31Mode), address) ? unknown : entries;
        part.append(deviceEntry(address));
    }
    // Unknown addresses share one prefix and differ only in their hex digits, so sorting by text
    // leaves them in address order.
    for (QStringList* part : {&entries, &unknown})
        std::stable_sort(part->begin(), part->end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    entries += unknown;
    {
        const QSignalBlocker block(Cbo_Device);
        Cbo_Device->clear();
        Cbo_Device->addItems(entries);
    }
    Cbo_Device->setCurrentIndex(remembered >= 0 && remembered < Cbo_Device->count() ? remembered : 0);
    ComboAutoFitWidth(Cbo_Device, 0);
    PadToolTips(this);
}

void DeviceSelect::loadDeviceSelection() {
    chk_AllDevices->setChecked(keys::DevSelectAll.isOn());
    // The whole entry text was stored, blanks included, so a changed font, language or E31 mode
    // can keep it from being found. The entry chosen by loadLngResource then stays.
    const QString last = GetSetting(kSelectionKey, QString());
    if (!last.isEmpty()) {
        const int found = Cbo_Device->findText(last, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0) Cbo_Device->setCurrentIndex(found);
        else if (Cbo_Device->currentIndex() < 0) Cbo_Device->setCurrentIndex(0);
    } else {
        Cbo_Device->setCurrentIndex(0);
    }
}

// Reached from OK only, so a cancelled choice is not remembered. The check is written even when
// the box was not offered; it then still has the value restored at loading.
void DeviceSelect::saveDeviceSelection() {
    SaveSetting(kSelectionKey, Cbo_Device->currentText());
    SaveSetting(keys::DevSelectAll.key(), chk_AllDevices->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void DeviceSelect::initialFormSizing() {
    // The width was already fitted to the entries by ComboAutoFitWidth; only the height is set
    // here.
    Cbo_Device->resize(Cbo_Device->width(), Cbo_Device->sizeHint().height());
    // A button grows to its text (an OK that names what it does); the row of buttons keeps its gaps.
    for (QPushButton* b : {Cmd_OK, Cmd_Cancel})
        b->resize(std::max(twipsToPixelsX(kButtonWidth), b->sizeHint().width()), twipsToPixelsY(kButtonHeight));
    constexpr int kButtonGap = kOkBeforeCancel - kButtonWidth;
    constexpr int kRightOfCancel = kCancelFromRight - kButtonWidth;
    // The widest of four needs wins. Two buttons of standard width need 200 + 1320 + 150 + 1320 +
    // 100 = 3090, so the minimum of 3190 holds until a longer text widens a button, a label or the
    // list.
    const int innerWidth =
        std::max({kMinInnerWidth, widthOf(Lbl_Instructions) + kLabelRoom,
                  widthOf(Lbl_Device) + kLabelRoom + widthOf(Cbo_Device) + kSideMargin,
                  kSideMargin + widthOf(Cmd_OK) + kButtonGap + widthOf(Cmd_Cancel) + kRightOfCancel});
    const int innerHeight = kWindowHeight - kFrameAllowance;
    setFixedSize(twipsToPixelsX(innerWidth), twipsToPixelsY(innerHeight));

    // Placed from top to bottom, because each position is taken from the bottom edge of a control
    // already placed.
    placeInTwips(Lbl_Instructions, kSideMargin, kInstructionsTop);
    placeInTwips(Lbl_Device, kSideMargin, bottomOf(Lbl_Instructions) + kDeviceLabelGap);
    placeInTwips(Cbo_Device, innerWidth - widthOf(Cbo_Device) - kSideMargin, bottomOf(Lbl_Instructions) + kListGap);
    chk_AllDevices->adjustSize();
    placeInTwips(chk_AllDevices, pixelsToTwipsX(Cbo_Device->x()), bottomOf(Cbo_Device) + kBoxGap);
    // The buttons are placed from the right: at an inner width of 3190 Cancel starts at 1770 and
    // OK at 1770 - 150 - 1320 = 300.
    const int cancelLeft = innerWidth - kRightOfCancel - widthOf(Cmd_Cancel);
    placeInTwips(Cmd_Cancel, cancelLeft, innerHeight - kButtonsFromBottom);
    placeInTwips(Cmd_OK, cancelLeft - kButtonGap - widthOf(Cmd_OK), innerHeight - kButtonsFromBottom);
}

void DeviceSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Form_Activate();
}

void DeviceSelect::Form_Activate() {
    const int options = optionsOf(tag());
    chk_AllDevices->setHidden(!(options & devselect::AllDevices));
    // The check may have been restored while the box was hidden, so its effect on the list is
    // applied only now.
    chk_AllDevices_Click();
    const bool erasing = (options & devselect::ClearsFaultCodes) != 0;
    // The constructor laid the window out with the plain texts. Only a change of mode reloads
    // them, and the layout must follow since the new texts have other widths.
    if (erasing != erasing_) {
        erasing_ = erasing;
        loadLngResource(app::CurrentLanguage);
        initialFormSizing();
    }
}

void DeviceSelect::chk_AllDevices_Click() {
    // isHidden tells whether the box itself was hidden, whether or not the dialog is on screen;
    // isVisible would also be false while the dialog is not shown.
    if (!chk_AllDevices->isHidden()) Cbo_Device->setEnabled(!chk_AllDevices->isChecked());
}

QString DeviceSelect::chosenAddress() const {
    const QString text = Cbo_Device->currentText();
    // A known device's entry starts with its short name, up to the first blank. The names are
    // compared in the same E31 mode the list was built with, and the lowest matching address wins.
    const QString shortName = text.left(text.indexOf(QLatin1Char(' ')) + 1).trimmed();
    for (int address = 0; address <= 0xFF; ++address)
        if (shortNameOf(address, app::E31Mode) == shortName) return QString::number(address);
    bool ok = false;
    // An unknown address has no name to match, so its two closing hex digits are read: "0x11" at
    // the end gives "17". Text without such digits gives "0".
    const int address = text.right(2).toInt(&ok, 16);
    return QString::number(ok ? address : 0);
}

void DeviceSelect::Cmd_OK_Click() {
    const bool all = !chk_AllDevices->isHidden() && chk_AllDevices->isChecked();
    setTag(all ? QStringLiteral("All") : chosenAddress());
    // Hiding ends the loop of exec, but exec returns only after this method has finished, so the
    // settings are saved and the result code is set before the caller goes on.
    hide();
    saveDeviceSelection();
    QDialog::done(QDialog::Accepted);
}

void DeviceSelect::Cmd_Cancel_Click() {
    hide();
    setTag(QString());
    QDialog::done(QDialog::Rejected);
}

// The base class would close the window without touching the Tag, and the caller would then read
// the options, such as "1", as a chosen address.
void DeviceSelect::reject() { Cmd_Cancel_Click(); }

DeviceSelectRunner setDeviceSelectRunner(DeviceSelectRunner next) {
    DeviceSelectRunner previous = std::move(runner());
    runner() = std::move(next);
    return previous;
}

// An installed runner takes the place of exec entirely: unless it shows the picker, Form_Activate
// does not run by itself, and unless it ends in OK or Cancel, the Tag still holds the options.
void runDeviceSelectModal(DeviceSelect& picker) {
    if (runner()) runner()(picker);
    else picker.exec();
}

}  // namespace qm
