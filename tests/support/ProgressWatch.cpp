/*
 * Records what the progress window shows, through an event filter on the application object, which
 * sees a paint before the widget handles it. Events are only observed and always passed on. The
 * application object must exist before a watch is made and outlive it.
 */
#include "support/ProgressWatch.h"

#include "frame/widgets/ProgressBarWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QWindow>

namespace qmtest {

ProgressWatch::ProgressWatch() { QCoreApplication::instance()->installEventFilter(this); }

ProgressWatch::~ProgressWatch() { QCoreApplication::instance()->removeEventFilter(this); }

int ProgressWatch::percentIn(const QString& text) {
    static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
    const QRegularExpressionMatch m = percent.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool ProgressWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    qm::ProgressBarWindow* window = qm::ProgressBarWindow::loaded();
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!window || !widget || widget->window() != window) return false;
    // A window without a native handle or a parent counts as null. A parent equal to the last one
    // recorded is not appended again.
    if (QWindow* owner = window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
        owners.isEmpty() || owners.last() != owner)
        owners.append(owner);
    if (watched == window->ProgressBar1 || watched == window->label[0])
        seen.append({window->ProgressBar1->value(), window->ProgressBar1->text(), window->label[0]->text()});
    return false;
}

}  // namespace qmtest
