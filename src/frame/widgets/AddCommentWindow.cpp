/*
 * Provides the window in which the user types a remark that goes into the bus log. The constructor
 * builds the text box and both buttons and wires their signals; loadLngResource then fills in the
 * captions, sizes the buttons by them and lays the window out. Later resizes run through
 * Form_Resize into the same layOut. Each edit passes through limitLength, so saving takes text
 * already held to the length limit and only has to join its lines.
 */
#include "frame/widgets/AddCommentWindow.h"

#include "frame/core/ByteText.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/LogSink.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowBounds.h"
#include "frame/widgets/WindowRegistry.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTextCursor>

namespace qm {

namespace {
constexpr int kWidthTwips = 12075;
constexpr int kHeightTwips = 1755;  // inner height of a window of about 2175 twips
constexpr int kMarginTwips = 120;
constexpr int kMinButtonWidthTwips = 1215;
constexpr int kMinWidthExtraTwips = 600;
constexpr int kMinHeightTwips = 2000;
// One comment is one log line, however it was typed.
QString oneLine(const QString& text) {
    // The CR LF pair stands first so that it counts as one break: "a\r\nb" becomes "a; b", not "a;
    // ; b".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return QString(text).replace(lineBreak, QStringLiteral("; "));
}
}  // namespace

AddCommentWindow::AddCommentWindow(QWidget* owner) : OneInstanceWindow(owner, Qt::Window) {

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(Text1, &QPlainTextEdit::textChanged, this, &AddCommentWindow::limitLength);
    Cmd_Save = new QPushButton(this);
    Cmd_Save->setObjectName(QStringLiteral("Cmd_Save"));
    connect(Cmd_Save, &QPushButton::clicked, this, &AddCommentWindow::Cmd_Save_Click);
    Cmd_Close = new QPushButton(this);
    Cmd_Close->setObjectName(QStringLiteral("Cmd_Close"));
    connect(Cmd_Close, &QPushButton::clicked, this, &AddCommentWindow::Cmd_Close_Click);

    resize(twipsToPixels(kWidthTwips, kHeightTwips));
    ApplyAppFont(this);
    Text1->clear();
}

void AddCommentWindow::loadLngResource(const QString& languageCode) {
    setWindowTitle(captionFromMenu(LoadResString(languageCode, 184)));
    Cmd_Close->setText(LoadResString(languageCode, 807));
    Cmd_Save->setText(LoadResString(languageCode, 1201));
    Cmd_Close->setToolTip(QString());
    Cmd_Save->setToolTip(QString());
    const int minWidth = twipsToPixelsX(kMinButtonWidthTwips);
    // The buttons get their final size before the next two calls, because both the minimum window
    // size and the layout are computed from it. A long caption widens its button beyond the
    // minimum.
    for (QPushButton* b : {Cmd_Save, Cmd_Close}) b->resize(qMax(minWidth, b->sizeHint().width()), b->sizeHint().height());
    setMinimumSize(minimumCommentSize());
    layOut();
    PadToolTips(this);
}

void AddCommentWindow::Form_Resize() {
    if (!isMinimized()) layOut();
}

QSize AddCommentWindow::minimumCommentSize() const {
    return {Cmd_Save->width() + Cmd_Close->width() + twipsToPixelsX(kMinWidthExtraTwips),
            twipsToPixelsY(kMinHeightTwips)};
}

void AddCommentWindow::Cmd_Save_Click() { WriteLogFile(QStringLiteral("! ") + oneLine(Text1->toPlainText())); }

void AddCommentWindow::Cmd_Close_Click() { close(); }

// Each removal emits textChanged and so enters this method again; that ends once the text fits.
// Pasting 10 characters behind 250 gives an excess of 5, and positions 255 to 260 are removed.
void AddCommentWindow::limitLength() {
    const qsizetype excess = Text1->toPlainText().size() - kMaxCommentLength;
    if (excess <= 0) return;
    // Drop what was just typed or pasted: the characters before the cursor.
    QTextCursor c = Text1->textCursor();
    const int end = c.position();
    const int start = qMax(0, end - int(excess));
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    if (Text1->toPlainText().size() > kMaxCommentLength) {  // the cursor was not behind the new text
        // With the cursor at 3 and an excess of 5, only three characters could go before it; the
        // rest is cut from the end.
        c.movePosition(QTextCursor::End);
        c.setPosition(kMaxCommentLength, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

void AddCommentWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void AddCommentWindow::layOut() {
    const int mx = twipsToPixelsX(kMarginTwips);
    const int my = twipsToPixelsY(kMarginTwips);
    const int buttonHeight = Cmd_Close->height();
    Cmd_Close->move(width() - mx - Cmd_Close->width(), height() - my - buttonHeight);
    Cmd_Save->move(Cmd_Close->x() - mx - Cmd_Save->width(), Cmd_Close->y());
    // The text box gets the height left by the button row and three margins: at height 400, margin
    // 8 and buttons of 24 it is 352 high. A very small window gives 0, not a negative size.
    Text1->setGeometry(mx, my, qMax(0, width() - 2 * mx), qMax(0, height() - 2 * my - buttonHeight - my));
}

void openAddComment() {
    AddCommentWindow* w = AddCommentWindow::instance();
    w->show();
    // For a window that is already open, show() alone would not bring it forward.
    w->raise();
    w->activateWindow();
}

}  // namespace qm
