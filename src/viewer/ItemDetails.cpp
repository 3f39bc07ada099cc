/*
 * Fills a window of read-only line pairs from a grid row and looks up the device names behind
 * bytes of its frame. The constructor builds the lines; loadDataFromCurrentRow fills the values,
 * then sets caption and size and shows the window, while headings and button text come from
 * loadLngResource. Box i of both lists belongs to grid column i + 1, as column 0 goes into the
 * caption. The grid can be destroyed while the window lives, so code that reads grid_ tests it
 * first.
 */
#include "viewer/ItemDetails.h"

#include "bus/DeviceNames.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "viewer/FlexGrid.h"
#include "viewer/TextMetrics.h"

#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <cmath>

namespace qm {

namespace {
// Design places in twips.
constexpr int kDetailsMargin = 240;
constexpr int kDataLeft = 1800;
constexpr int kLabelWidth = 1455;
constexpr int kLineHeight = 285;
constexpr int kDataWidth = 3135;
constexpr int kOkWidth = 1320;
constexpr int kOkHeight = 400;
constexpr int kDetailsWidth = 5130;
constexpr int kDetailsHeight = 3240;
constexpr int kTextCaption = 3100;
constexpr int kTextOk = 800;
// Lines of the source and destination and the frame byte that names their device.
constexpr int kSourceLine = 2;
constexpr int kDestinationLine = 3;

QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

// A line edit paints its background with the Base colour, so Base takes the parent's window colour
// to make the box look like plain text. The parent owns the box.
QLineEdit* borderlessBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setFrame(false);
    box->setReadOnly(true);
    box->setBackgroundRole(QPalette::Window);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    box->setPalette(palette);
    return box;
}
}  // namespace

QString frameDeviceLongName(const QString& rawFrameText, int byteIndex) {
    if (rawFrameText.size() <= 3) return {};
    QByteArray frame;
    try {
        frame = convertFrameForm(HexToBytes(rawFrameText), 1);
    } catch (const QmError&) {
        return {};  // not a frame: the cell is shown as it is
    }
    // The length is checked after conversion: byte 2 needs a frame of at least 3 bytes.
    if (byteIndex < 0 || frame.size() <= byteIndex) return {};
    // The long names always come from the standard table, whatever the grid's dialect.
    return getDeviceName(quint8(frame[byteIndex]), false, false);
}

ItemDetails::ItemDetails(QWidget* owner, FlexGrid* grid) : OneInstanceWindow(owner), grid_(grid) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Qt holds back the resize event of a hidden window until it is shown. By then Cmd_OK exists,
    // which Form_Resize needs.
    resize(twipsToPixelsX(kDetailsWidth), twipsToPixelsY(kDetailsHeight));
    chain(u"Form_Load", [&] {
        const int lines = grid_ ? grid_->Cols() - 1 : 0;
        for (int i = 0; i < lines; ++i) {
            txt_Label.append(borderlessBox(this));
            txt_Data.append(borderlessBox(this));
            const int top = kDetailsMargin + i * kLineHeight;
            txt_Label[i]->setGeometry(twipsRect(kDetailsMargin, top, kLabelWidth, kLineHeight));
            txt_Data[i]->setGeometry(twipsRect(kDataLeft, top, kDataWidth, kLineHeight));
        }
        Cmd_OK = new QPushButton(this);
        Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
        Cmd_OK->setDefault(true);
        Cmd_OK->setAutoDefault(true);
        Cmd_OK->setGeometry(twipsRect(1680, 2640, kOkWidth, kOkHeight));
        connect(Cmd_OK, &QPushButton::clicked, this, [this] { Cmd_OK_Click(); });
    });
}

// A destroyed grid leaves grid_ null, which differs from any live grid passed in, so that case
// needs no test of its own.
ItemDetails* ItemDetails::instance(FlexGrid* grid) {
    // The lines are built for one grid: another grid, or one that has gone, gets a window of its own.
    if (loaded() && loaded()->grid_ != grid) unload();
    return OneInstanceWindow::instance(grid);
}

void ItemDetails::loadDataFromCurrentRow() {
    chain(u"loadDataFromCurrentRow", [&] {
        if (!grid_) raiseError(err::InvalidCall);
        const int row = grid_->Row();
        // Each value is written afresh before names are appended, so repeated refills do not pile
        // names up.
        for (int i = 0; i < txt_Data.size(); ++i) txt_Data[i]->setText(grid_->TextMatrix(row, i + 1));
        const QString raw = grid_->TextMatrix(row, 2);
        const auto appendName = [&](int line, int byteIndex) {
            // A grid with few columns may not have this line.
            if (line >= txt_Data.size()) return;
            const QString name = frameDeviceLongName(raw, byteIndex);
            if (!name.isEmpty()) txt_Data[line]->setText(txt_Data[line]->text() + QStringLiteral("  ") + name);
        };
        appendName(kSourceLine, 0);
        appendName(kDestinationLine, 2);
        // setText leaves the cursor at the end, which would scroll a long text out of view at its
        // start.
        for (QLineEdit* box : txt_Data) box->setCursorPosition(0);
        loadCaption(app::CurrentLanguage);
        // Sizing follows the appended names because it measures the finished texts.
        setFormSize();
        show();
        if (isVisible()) Cmd_OK->setFocus();
    });
}

// The record comes from column 0 of the current row and replaces every "%%" in the text; without a
// grid it is empty.
void ItemDetails::loadCaption(const QString& languageCode) {
    chain(u"loadCaption", [&] {
        const QString record = grid_ ? grid_->TextMatrix(grid_->Row(), 0) : QString();
        setWindowTitle(captionFromMenu(LoadResString(languageCode, kTextCaption, 1))
                           .replace(QStringLiteral("%%"), record));
    });
}

void ItemDetails::loadLngResource(const QString& languageCode) {
    chain(u"loadLngResource", [&] {
        loadCaption(languageCode);
        for (int i = 0; i < txt_Label.size(); ++i)
            txt_Label[i]->setText(grid_ ? grid_->TextMatrix(0, i + 1) : QString());
        Cmd_OK->setText(LoadResString(languageCode, kTextOk, 1));
    });
}

// With 4 lines and a widest text of 3000 twips, the inner width is 1800 + 3000 + 240 = 5040 and
// the height 240 + 4 * 285 + 240 + 400 + 240 = 2260. Two button widths, 2640, are the lower limit
// for the width.
void ItemDetails::setFormSize() {
    chain(u"setFormSize", [&] {
        int widest = 0;
        for (QLineEdit* box : txt_Data) {
            const int width = textWidthTwips(box->font(), box->text());
            box->setFixedWidth(twipsToPixelsX(width) + 2 * box->textMargins().left() + 4);
            widest = std::max(widest, width);
        }
        const int innerWidth = std::max(kDataLeft + widest + kDetailsMargin, 2 * kOkWidth);
        const int lastBottom = kDetailsMargin + int(txt_Data.size()) * kLineHeight;
        const int innerHeight = lastBottom + kDetailsMargin + kOkHeight + kDetailsMargin;
        const QSize size(twipsToPixelsX(innerWidth), twipsToPixelsY(innerHeight));
        if (this->size() != size) setFixedSize(size);
    });
}

// Centres the button and keeps one margin below it: in an inner area of 5040 by 2260 twips it
// lands at left 1860, top 1620.
void ItemDetails::Form_Resize() {
    chain(u"Form_Resize", [&] {
        const int innerWidth = pixelsToTwipsX(width());
        const int innerHeight = pixelsToTwips(height(), Qt::Vertical);
        const QRect place = twipsRect(int(std::lround((innerWidth - kOkWidth) / 2.0)),
                                      innerHeight - kOkHeight - kDetailsMargin, kOkWidth, kOkHeight);
        if (Cmd_OK->geometry() != place) Cmd_OK->setGeometry(place);
    });
}

void ItemDetails::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Qt does not support exceptions leaving an event handler, so the error ends here.
    try {
        Form_Resize();
    } catch (const QmError&) {
        // Placing the button again at the next resize is all there is to do.
    }
}

void ItemDetails::Cmd_OK_Click() {
    chain(u"Cmd_OK_Click", [&] { close(); });
}

}  // namespace qm
