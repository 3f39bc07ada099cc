/*
 * Builds the fixed-size, modeless window whose read-only text a running job fills, and offers one
 * call that fetches, titles and shows it. The single window comes from OneInstanceWindow, so the
 * job and its caller work on the same text.
 */
#include "frame/widgets/ProgressLogWindow.h"

#include "frame/core/ByteText.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowRegistry.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPointer>

namespace qm {

namespace {
// The inner area of a window of about 6345 x 3705 twips.
constexpr int kLogWidthTwips = 6225;
constexpr int kLogHeightTwips = 3285;
}  // namespace

ProgressLogWindow::ProgressLogWindow(QWidget* owner)
    : OneInstanceWindow(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint) {
    setModal(false);
    const QSize inner = twipsToPixels(kLogWidthTwips, kLogHeightTwips);
    setFixedSize(inner);

    Text = new QPlainTextEdit(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setReadOnly(true);
    // Each appended line stays on one row; a longer one is reached by scrolling sideways.
    Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int margin = twipsToPixelsX(120);
    // In twips, the width is 6225 - 250 = 5975, which leaves 130 at the right beside the 120 at
    // the left; the height is 3285 - 400 = 2885, which leaves 280 below.
    Text->setGeometry(margin, margin, inner.width() - twipsToPixelsX(250), inner.height() - twipsToPixelsY(400));

    ApplyAppFont(this);
    Text->clear();
}

void ProgressLogWindow::Cmd_Close_Click() { close(); }

ProgressLogWindow* ShowProgressLog(const QString& caption) {
    // Only the constructor clears the text, so a window that is still loaded keeps its earlier
    // lines.
    ProgressLogWindow* w = ProgressLogWindow::instance();
    w->setWindowTitle(captionFromMenu(caption));
    if (const QWidget* main = mainWindow()) w->setWindowIcon(main->windowIcon());
    w->show();
    return w;
}

}  // namespace qm
