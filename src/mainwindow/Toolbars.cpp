// The standard and buffer toolbars: their buttons (a data table), the controls hosted on placeholders, the
// pictures beside menu items, button clicks and the right-click pop-up.
#include "mainwindow/MainWindow.h"
#include "mainwindow/LinkShell.h"

#include "mainwindow/BusStatusView.h"
#include "mainwindow/Services.h"
#include "frame/widgets/Twips.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "link/LinkEngine.h"
#include "platform/PortCatalog.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace qm {

namespace {

// Names of the dynamic properties in which each toolbar action carries its own data. The style is
// stored as an int by addToolbarButton and ToolbarAddCtrlPlacehldr and read back by buttonStyle,
// so code that walks a bar's actions can tell buttons, separators and placeholders apart.
const char* const kStyleProperty = "qmButtonStyle";
const char* const kDescriptionProperty = "qmDescription";

// One row drives three methods: initToolbars builds the button, loadToolbarTips gives it its
// tool-tip and Toolbar1_ButtonClick finds its command again by key. The order of the rows is the
// order on the bar.
struct ButtonRow {
    const char* key;      // empty for a separator
    ButtonStyle style;
    const char* picture;  // key of the picture
    const char* command;  // menu item whose command a click runs, and whose caption is the tool-tip
    // 0 means the caption is used. Play and pause both name mnuVLPause, so one caption could not
    // tell them apart; texts 232 and 233 do.
    int tipText;          // tool-tip from this language text instead of the item's caption
};

// Positions 1 to 26 of the standard toolbar; the hosted controls and a separator follow.
constexpr ButtonRow kStandardButtons[] = {
    {"", ButtonStyle::Separator, "", "", 0},
    {"new", ButtonStyle::Plain, "new", "mnuFNew", 0},
    {"open", ButtonStyle::Plain, "open", "mnuFOpen", 0},
    {"save", ButtonStyle::Plain, "save", "mnuFSave(0)", 0},
    {"", ButtonStyle::Separator, "", "", 0},
    {"cut", ButtonStyle::Plain, "cut", "mnuECut", 0},
    {"copy", ButtonStyle::Plain, "copy", "mnuECopy", 0},
    {"paste", ButtonStyle::Plain, "paste", "mnuEPaste", 0},
    {"find", ButtonStyle::Plain, "find", "mnuEFind(0)", 0},
    {"", ButtonStyle::Separator, "", "", 0},
    {"grid", ButtonStyle::Group, "grid", "mnuVStyle(0)", 0},
    {"text", ButtonStyle::Group, "text2", "mnuVStyle(1)", 0},
    {"", ButtonStyle::Separator, "", "", 0},
    {"first", ButtonStyle::Plain, "first", "mnuEGPos(0)", 0},
    {"prev", ButtonStyle::Plain, "prev", "mnuEGPos(1)", 0},
    {"next", ButtonStyle::Plain, "next", "mnuEGPos(2)", 0},
    {"last", ButtonStyle::Plain, "last", "mnuEGPos(3)", 0},
    {"", ButtonStyle::Separator, "", "", 0},
    {"filter", ButtonStyle::Check, "filter", "mnuVFAutoFilter", 0},
    {"", ButtonStyle::Separator, "", "", 0},
    {"play", ButtonStyle::Group, "playGn", "mnuVLPause", 232},
    {"pause", ButtonStyle::Group, "pauseLb", "mnuVLPause", 233},
    {"record", ButtonStyle::Check, "recRd", "menuToolsLog", 34},
    {"", ButtonStyle::Separator, "", "", 0},
    {"editor", ButtonStyle::Plain, "tools", "mnuMsgEditor", 0},
    {"", ButtonStyle::Separator, "", "", 0},
};

// Pictures beside menu items; a second key is the picture of the checked state.
struct MenuPicture {
    const char* item;
    const char* picture;
    // Null where the item looks the same checked or not; setMenuBitmaps then uses the plain
    // picture for both states.
    const char* checkedPicture;
};
constexpr MenuPicture kMenuPictures[] = {
    {"mnuFNew", "new", nullptr},         {"mnuFOpen", "open", nullptr},
    {"mnuECut", "cut", nullptr},         {"mnuECopy", "copy", nullptr},
    {"mnuEPaste", "paste", nullptr},     {"mnuEFind(0)", "find", nullptr},
    {"mnuVStyle(0)", "grid", "gridc"},   {"mnuVStyle(1)", "text2", "text2c"},
    {"menuToolsAddComment", "open", nullptr}, {"mnuMsgEditor", "tools", nullptr},
};

// Sizes in twips, 1440 to the inch. At 15 twips to a pixel (96 dpi) the gauge comes to 231 by 17
// pixels and the lamp to 15 by 17.
constexpr int kGaugeWidthTwips = 3465;
constexpr int kGaugeHeightTwips = 255;
constexpr int kGaugeLabelGapTwips = 154;
// The gauge counts in 32 steps, not bytes, so a fill level has to be scaled to 0 to 32 before it
// is set as the value.
constexpr int kGaugeMaximum = 32;
constexpr int kLampWidthTwips = 225;
constexpr int kLampHeightTwips = 255;
constexpr int kIconPixels = 20;

// Icons come from the Qt resources by key: "new" gives ":/icons/new.svg".
QString picturePath(const QString& key) { return QStringLiteral(":/icons/%1.svg").arg(key); }

// The port list's tool-tip adds the device path behind the selected COM number, looked up as the tip shows, so
// it follows every selection, language and "ComDevice<n>" change. The list's own tool-tip stays the language text.
class ComDeviceTip : public QObject {
public:
    // The list is also the parent, so the filter lives exactly as long as the combo box it
    // watches. The number comes through a callback asked at every tip, so nothing has to be told
    // when the selection changes.
    ComDeviceTip(QComboBox* list, std::function<int()> selectedNumber)
        : QObject(list), list_(list), selectedNumber_(std::move(selectedNumber)) {}

    // False leaves the event to the list, which then shows its ordinary tip: that happens for
    // other events, when no COM number above 0 is selected, and when no device path is found. True
    // means the longer tip has been shown and the list must not put its own over it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::ToolTip) return false;
        const int number = selectedNumber_();
        const QString device = number > 0 ? comDevicePath(number) : QString();
        if (device.isEmpty()) return false;
        const QString tip = list_->toolTip();
        // A tip "Port" and a device "/dev/ttyS0" give "Port", a line break and " /dev/ttyS0 ".
        // With a blank tip the device line stands alone, without an empty line above it.
        const QString text = (tip.trimmed().isEmpty() ? QString() : tip + QLatin1Char('\n')) + QLatin1Char(' ') +
                             device + QLatin1Char(' ');
        // An event of type ToolTip is a QHelpEvent, which is what allows the cast.
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), PlainToolTip(text), list_);
        return true;
    }

private:
    QComboBox* list_;
    std::function<int()> selectedNumber_;
};

// The receive lamp: a small filled circle, lit green while bytes arrive.
class RxLamp : public QWidget {
public:
    explicit RxLamp(QWidget* parent) : QWidget(parent) {
        setFixedSize(twipsToPixelsX(kLampWidthTwips), twipsToPixelsY(kLampHeightTwips));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The diameter is the shorter side less 4 pixels, which leaves the outline room inside the
        // widget. At 15 by 17 pixels it is 11, and the circle starts at x 2 and y 3, centred both
        // ways.
        const int d = std::min(width(), height()) - 4;
        const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        // The state is the dynamic property "lit", read at each paint; while it is unset the lamp
        // is dark. Setting a dynamic property does not repaint a widget by itself, so a change of
        // "lit" needs an update() as well.
        p.setBrush(property("lit").toBool() ? QColor(0x2e, 0xb8, 0x4a) : palette().color(QPalette::Button));
        p.drawEllipse(r);
    }
};

// A read-only, borderless text box on the button-face colour: the gauge's two labels.
QLineEdit* makeGaugeLabel(QWidget* parent, const QString& name, Qt::Alignment alignment, const QString& widest) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFrame(false);
    // Neither Tab nor a click can move the keyboard focus into the label.
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(alignment);
    QPalette pal = box->palette();
    // With a transparent base the toolbar's own background shows through the text box.
    pal.setColor(QPalette::Base, Qt::transparent);
    box->setPalette(pal);
    // The width is fixed from the longest text expected, plus 6 pixels of slack, so the gauge
    // beside it does not shift as the text changes. A longer text would be cut off.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(widest) + 6);
    return box;
}

}  // namespace

QIcon QuillmarMainForm::imageListPicture(const QString& key) { return QIcon(picturePath(key)); }

// Creates both toolbars and the controls they host, but puts no control on a bar yet. initToolbars
// does that and uses these members without checking them, so this has to run first.
void QuillmarMainForm::createHostedControls() {
    for (int i = 0; i < 2; ++i) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("Toolbar1(%1)").arg(i));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(kIconPixels, kIconPixels));
        // The form's eventFilter sees the bar's events before the bar itself does.
        bar->installEventFilter(this);
        // The break has to come before the second bar is added, so that this bar starts a row of
        // its own below the first.
        if (i == 1) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        // The position here is the Index used elsewhere: 0 is the standard toolbar, 1 the buffer
        // toolbar.
        toolbars_[i] = bar;
    }

    cboCom_ = new QComboBox(this);
    cboCom_->setObjectName(QStringLiteral("Cbo_COM"));
    // The callback reaches for linkShell_ only when a tip is about to show, so linkShell_ need not
    // be set yet at this point.
    cboCom_->installEventFilter(new ComDeviceTip(cboCom_, [this] { return linkShell_->selectedComValue(); }));
    txtComSettings_ = new QLineEdit(this);
    txtComSettings_->setObjectName(QStringLiteral("Txt_ComSettings"));
    // Sized for a long settings text plus 14 pixels, whatever the font.
    txtComSettings_->setFixedWidth(txtComSettings_->fontMetrics().horizontalAdvance(QStringLiteral("115200,E,8,1")) + 14);
    cboBusProtocol_ = new QComboBox(this);
    cboBusProtocol_->setObjectName(QStringLiteral("Cbo_BusProtocol"));

    // The receive lamp sits right of the protocol list, so one placeholder holds both.
    auto* protocolHost = new QWidget(this);
    auto* protocolRow = new QHBoxLayout(protocolHost);
    protocolRow->setContentsMargins(0, 0, 4, 0);
    protocolRow->setSpacing(6);
    protocolRow->addWidget(cboBusProtocol_);
    rxLed_ = new RxLamp(protocolHost);
    rxLed_->setObjectName(QStringLiteral("RxLED"));
    protocolRow->addWidget(rxLed_);
    protocolHost->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // hosts_ maps a control's object name to the widget that goes on the toolbar in its place. The
    // name must therefore be set before this insert. A control without an entry is placed on the
    // bar itself.
    hosts_.insert(cboBusProtocol_->objectName(), protocolHost);

    lblHiddenLabel_ = new QLabel(QStringLiteral("Lbl_HiddenLabel"), this);
    lblHiddenLabel_->setObjectName(QStringLiteral("Lbl_HiddenLabel"));
    // Hidden explicitly, because a child that is merely not shown yet would appear together with
    // the form.
    lblHiddenLabel_->hide();

    // The gauge with its port label left and size label right; its placeholder holds all three.
    auto* gaugeHost = new QWidget(this);
    auto* gaugeRow = new QHBoxLayout(gaugeHost);
    gaugeRow->setContentsMargins(4, 0, 4, 0);
    gaugeRow->setSpacing(twipsToPixelsX(kGaugeLabelGapTwips));
    // Wide enough for a port that opens later ("COM16…").
    txtPBarComPort_ = makeGaugeLabel(gaugeHost, QStringLiteral("txt_pBarComPort"), Qt::AlignRight | Qt::AlignVCenter,
                                     QStringLiteral("COM16") + QChar(0x2026));
    pBarBuffer_ = new QProgressBar(gaugeHost);
    pBarBuffer_->setObjectName(QStringLiteral("pBar_Buffer"));
    pBarBuffer_->setTextVisible(false);
    txtPBarBufSize_ = makeGaugeLabel(gaugeHost, QStringLiteral("txt_pBarBufSize"), Qt::AlignLeft | Qt::AlignVCenter,
                                     QStringLiteral("8192/8192 "));
    gaugeRow->addWidget(txtPBarComPort_);
    gaugeRow->addWidget(pBarBuffer_, 0, Qt::AlignVCenter);
    gaugeRow->addWidget(txtPBarBufSize_);
    // A fixed horizontal policy keeps the group at its size hint, so the toolbar neither stretches
    // nor squeezes it.
    gaugeHost->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    hosts_.insert(pBarBuffer_->objectName(), gaugeHost);
}

// Adds one button or separator and returns its action. The key becomes the object name, by which
// toolbarButton finds it later; a separator goes back before it gets a picture or a click handler.
QAction* QuillmarMainForm::addToolbarButton(QToolBar* toolbar, const QString& key, ButtonStyle style,
                                            const QString& picture) {
    QAction* button = style == ButtonStyle::Separator ? toolbar->addSeparator() : toolbar->addAction(QString());
    button->setObjectName(key);
    button->setProperty(kStyleProperty, int(style));
    if (style == ButtonStyle::Separator) return button;
    button->setIcon(QIcon(picturePath(picture)));
    // Check and group buttons are checkable, so Qt has already updated their checked state when
    // the click handler runs.
    button->setCheckable(style == ButtonStyle::Check || style == ButtonStyle::Group);
    // Worked out once here and captured with the key, so toolbars_ must already be filled. A bar
    // other than the first counts as 1.
    const int index = toolbar == toolbars_[0] ? 0 : 1;
    // triggered comes from a user's click or trigger(), not from setChecked, so code can bring a
    // button's checked state up to date without running its command.
    connect(button, &QAction::triggered, this, [this, index, key] { Toolbar1_ButtonClick(index, key); });
    return button;
}

void QuillmarMainForm::ToolbarAddCtrlPlacehldr(QToolBar* toolbar, QWidget* control) {
    chain(u"ToolbarAddCtrlPlacehldr", [&] {
        // The bar takes ownership of the widget and returns the action that stands for it. For
        // pBarBuffer_ that widget is the host with the gauge and both labels.
        QAction* placeholder = toolbar->addWidget(hosts_.value(control->objectName(), control));
        // The action carries the control's name, not the host's, so lookups by control find it
        // even when a host stands in between.
        placeholder->setObjectName(control->objectName());
        placeholder->setProperty(kStyleProperty, int(ButtonStyle::Placeholder));
    });
}

// Fills both bars from the left: the table's buttons, then the hosted controls. It relies on
// createHostedControls having run and on busStatus_ being set, since it clears the buffer display
// at the end.
void QuillmarMainForm::initToolbars() {
    chain(u"initToolbars", [&] {
        QToolBar* standard = toolbars_[0];
        QActionGroup* group = nullptr;
        for (const ButtonRow& row : kStandardButtons) {
            QAction* b = addToolbarButton(standard, QString::fromLatin1(row.key), row.style,
                                          QString::fromLatin1(row.picture));
            // Neighbouring group buttons form one group; a separator ends it.
            if (row.style != ButtonStyle::Group) {
                // Any other style ends the group, not only a separator: record, a check button
                // directly after pause, stays out of the group of play and pause. The table thus
                // yields two groups, grid with text and play with pause.
                group = nullptr;
            } else {
                if (!group) {
                    group = new QActionGroup(standard);
                    group->setExclusive(true);
                }
                group->addAction(b);
            }
            // Separators have an empty command and are passed over.
            if (*row.command) guardByCommand(b, QString::fromLatin1(row.command));
        }
        for (QWidget* control : {static_cast<QWidget*>(cboCom_), static_cast<QWidget*>(txtComSettings_),
                                 static_cast<QWidget*>(cboBusProtocol_)})
            ToolbarAddCtrlPlacehldr(standard, control);
        addToolbarButton(standard, QString(), ButtonStyle::Separator, QString());

        QToolBar* buffer = toolbars_[1];
        // Read once, while the bar is built: changing the mode later neither adds nor removes the
        // test button.
        if (app::DeveloperMode) {
            addToolbarButton(buffer, QString(), ButtonStyle::Separator, QString());
            addToolbarButton(buffer, QStringLiteral("test"), ButtonStyle::Plain, QStringLiteral("test"))
                ->setToolTip(QStringLiteral("Test"));
        }
        addToolbarButton(buffer, QString(), ButtonStyle::Separator, QString());
        ToolbarAddCtrlPlacehldr(buffer, pBarBuffer_);

        pBarBuffer_->setFixedSize(twipsToPixelsX(kGaugeWidthTwips), twipsToPixelsY(kGaugeHeightTwips));
        pBarBuffer_->setRange(0, kGaugeMaximum);
        pBarBuffer_->setValue(0);
        txtPBarComPort_->clear();  // the port's name comes when a port opens
        txtPBarBufSize_->clear();
        busStatus_->clearBufferFill();
    });
}

// Returns null for a toolbar number out of range, an empty key or an unknown one, so callers must
// check. Separators have an empty key and cannot be found this way. Placeholders can, under their
// control's name, so a caller that needs one must check the style too.
QAction* QuillmarMainForm::toolbarButton(int toolbar, const QString& key) const {
    if (toolbar < 0 || toolbar >= int(toolbars_.size()) || key.isEmpty()) return nullptr;
    const QList<QAction*> buttons = toolbars_[toolbar]->actions();
    for (QAction* b : buttons)
        if (b->objectName() == key) return b;
    return nullptr;
}

ButtonStyle QuillmarMainForm::buttonStyle(const QAction* button) const {
    return ButtonStyle(button->property(kStyleProperty).toInt());
}

QString QuillmarMainForm::buttonDescription(const QAction* button) const {
    return button->property(kDescriptionProperty).toString();
}

void QuillmarMainForm::setButtonDescription(QAction* button, const QString& description) {
    button->setProperty(kDescriptionProperty, description);
}

// Looks on both bars for the control's placeholder and returns that action's own visible flag,
// which stays the same when the whole toolbar is hidden. A control without a placeholder counts as
// not visible.
bool QuillmarMainForm::hostedVisible(const QWidget* control) const {
    for (QToolBar* bar : toolbars_)
        for (QAction* a : bar->actions())
            if (a->objectName() == control->objectName() && buttonStyle(a) == ButtonStyle::Placeholder)
                return a->isVisible();
    return false;
}

// Works on the action, not the widget: a toolbar shows and hides a hosted widget by its action, so
// hiding the widget directly would not last.
void QuillmarMainForm::setHostedVisible(QWidget* control, bool visible) {
    for (QToolBar* bar : toolbars_)
        for (QAction* a : bar->actions())
            if (a->objectName() == control->objectName() && buttonStyle(a) == ButtonStyle::Placeholder)
                a->setVisible(visible);
}

// For controls on the standard toolbar only. pBarBuffer_ has its placeholder on the buffer
// toolbar, so passing it here raises the error below.
void QuillmarMainForm::ToolbarResizeControl(QWidget* control) {
    chain(u"ToolbarResizeControl", [&] {
        QAction* placeholder = toolbarButton(0, control->objectName());
        if (!placeholder || buttonStyle(placeholder) != ButtonStyle::Placeholder)
            raiseError(err::SubscriptOutOfRange, QStringLiteral("Element not found: ") + control->objectName());
        // The placeholder takes the control's width; the toolbar's layout puts the control on it.
        if (QWidget* host = toolbars_[0]->widgetForAction(placeholder)) {
            // The widget on the bar may be a host: for the protocol list it is the one that also
            // holds the lamp. It first shrinks or grows to its contents, then tells the layout
            // that its size has changed.
            host->adjustSize();
            host->updateGeometry();
            host->raise();
        }
        // Lays the bar out now instead of at a later pass of the event loop.
        toolbars_[0]->layout()->activate();
    });
}

// Brings the port list back if it was hidden, then fits the hosted controls of the standard
// toolbar to their contents. The settings box and the protocol list keep their visibility and are
// skipped while hidden.
void QuillmarMainForm::ToolbarRefresh() {
    chain(u"ToolbarRefresh", [&] {
        setHostedVisible(cboCom_, true);
        for (QWidget* control : {static_cast<QWidget*>(cboCom_), static_cast<QWidget*>(txtComSettings_),
                                 static_cast<QWidget*>(cboBusProtocol_)})
            if (hostedVisible(control)) ToolbarResizeControl(control);
    });
}

void QuillmarMainForm::setMenuBitmaps() {
    for (const MenuPicture& p : kMenuPictures) {
        QAction* item = menuItem(QString::fromLatin1(p.item));
        // An item missing from the menu is passed over and the others still get their pictures.
        if (!item) continue;
        QIcon icon;
        icon.addFile(picturePath(QString::fromLatin1(p.picture)), QSize(), QIcon::Normal, QIcon::Off);
        // The On picture shows while the item is checked: mnuVStyle(0) changes from "grid" to
        // "gridc", while mnuFNew has "new" for both states.
        icon.addFile(picturePath(QString::fromLatin1(p.checkedPicture ? p.checkedPicture : p.picture)), QSize(),
                     QIcon::Normal, QIcon::On);
        item->setIcon(icon);
    }
}

// Turns a click into the command of the menu item named in the table, so button and menu run the
// same code: "grid" runs mnuVStyle(0). Play and pause both run mnuVLPause. On the buffer toolbar
// only "test" does anything.
void QuillmarMainForm::Toolbar1_ButtonClick(int Index, const QString& key) {
    if (Index == 1) {
        if (key == QLatin1String("test"))
            link_->Command1_Click();
        return;
    }
    for (const ButtonRow& row : kStandardButtons) {
        // Rows without a command are skipped, so an empty key never runs anything.
        if (key != QLatin1String(row.key) || !*row.command) continue;
        runCommand(QString::fromLatin1(row.command));
        return;
    }
}

void QuillmarMainForm::Toolbar1_MouseDown(int Index, Qt::MouseButton Button, int X, int Y) {
    if (Button != Qt::RightButton) return;
    // To the window's client area: the buffer toolbar lies below the standard one when that is shown.
    if (Index == 1 && toolbars_[0]->isVisible()) Y += pixelsToTwipsY(toolbars_[0]->height());
    showToolbarPopup(X, Y, Index == 0);
}

// The tool-tips of the standard toolbar's buttons: the captions of their menu items, or their own texts.
void QuillmarMainForm::loadToolbarTips(const QString& Lng) {
    for (const ButtonRow& row : kStandardButtons) {
        if (row.style == ButtonStyle::Separator) continue;
        QAction* b = toolbarButton(0, QString::fromLatin1(row.key));
        if (!b) continue;
        // The language passed in serves only the rows with a text number. The others copy the
        // caption their menu item has at this moment, so after a change of language the menus must
        // be loaded before this runs.
        if (row.tipText) b->setToolTip(LoadResString(Lng, row.tipText));
        else if (QAction* item = menuItem(QString::fromLatin1(row.command))) b->setToolTip(item->text());
    }
    if (QAction* test = toolbarButton(1, QStringLiteral("test"))) test->setToolTip(QStringLiteral("Test"));
}

// Opens a list of the standard toolbar's buttons with a tick for each visible one. A dialog that
// is still open is brought to the front, so there are never two lists to disagree with each other.
void QuillmarMainForm::customizeToolbar() {
    if (customizeDialog_) {
        customizeDialog_->raise();
        customizeDialog_->activateWindow();
        return;
    }
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("ToolbarCustomize"));
    // Closing destroys the dialog together with its list and connections; the next opening builds
    // the list anew from the state of the toolbar.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(RemoveMenuControlChars(LoadResString(234)) + QStringLiteral(" - ") +
                           RemoveMenuControlChars(menuItem(QStringLiteral("mnuVTToolbar(0)"))->text()));
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("buttonList"));
    list->setIconSize(QSize(kIconPixels, kIconPixels));
    for (QAction* b : toolbars_[0]->actions()) {
        const ButtonStyle style = buttonStyle(b);
        // Separators and hosted controls are not offered, so their visibility cannot be changed
        // here.
        if (style == ButtonStyle::Separator || style == ButtonStyle::Placeholder) continue;
        auto* entry = new QListWidgetItem(b->icon(), buttonDescription(b).trimmed(), list);
        // Without the selectable flag a row can be ticked but not highlighted.
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        entry->setCheckState(b->isVisible() ? Qt::Checked : Qt::Unchecked);
        // The button's key travels with the entry and leads the handler below back to the action,
        // independent of the row's position or text.
        entry->setData(Qt::UserRole, b->objectName());
    }
    // Connected only after the list is filled: setting flags, tick and data also emits
    // itemChanged, and the handler would otherwise run for half-built entries. Each tick takes
    // effect on the toolbar at once.
    connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* entry) {
        if (QAction* b = toolbarButton(0, entry->data(Qt::UserRole).toString()))
            b->setVisible(entry->checkState() == Qt::Checked);
    });
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(dialog);
    // One button is enough, as there is nothing left to confirm or undo. The reject role makes the
    // box emit rejected, which closes the dialog.
    buttons->addButton(RemoveMenuControlChars(LoadResString(807)), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    customizeDialog_ = dialog;
    dialog->resize(320, 420);
    // show() returns at once and the dialog is not modal, so the toolbar can be watched and used
    // while buttons are ticked on and off.
    dialog->show();
}

}  // namespace qm
