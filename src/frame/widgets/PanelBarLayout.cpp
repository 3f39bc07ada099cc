/*
 * An event filter on the bar holds back layout requests that would change nothing. At each request
 * it takes a fresh list of the direct child panels' size data and compares it with the list kept
 * from the last request it let through. Equal lists stop the event there; otherwise the new list
 * is kept and the event goes on to the bar's layout.
 */
#include "frame/widgets/PanelBarLayout.h"

#include <QEvent>
#include <QList>
#include <QSize>
#include <QSizePolicy>
#include <QWidget>

namespace qm {

namespace {

struct PanelSize {
    // Only compared, never followed, once the list is built, so an entry may outlive its panel.
    const QWidget* panel = nullptr;
    bool hidden = false;
    QSize hint, minimumHint, minimum, maximum;
    QSizePolicy policy;
    bool operator==(const PanelSize&) const = default;
};

class PanelSizeWatch final : public QObject {
public:
    explicit PanelSizeWatch(QWidget* bar) : QObject(bar), bar_(bar) { bar->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != bar_ || event->type() != QEvent::LayoutRequest) return false;
        // laidOut_ starts empty, so the first request of a bar with panels passes.
        QList<PanelSize> now = sizes();
        if (now == laidOut_) return true;  // nothing to place anew
        laidOut_ = std::move(now);
        return false;
    }

private:
    QList<PanelSize> sizes() const {
        QList<PanelSize> out;
        for (const QWidget* panel : bar_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // A dialog parented to the bar is its child too but takes no place in it.
            if (panel->isWindow()) continue;
            out.append({panel, panel->isHidden(), panel->sizeHint(), panel->minimumSizeHint(), panel->minimumSize(),
                        panel->maximumSize(), panel->sizePolicy()});
        }
        return out;
    }

    QWidget* bar_;
    QList<PanelSize> laidOut_;
};

}  // namespace

// The bar must not be null; it owns the watch as its child and deletes it.
void layOutPanelsOnlyWhenSizesChange(QWidget* bar) { new PanelSizeWatch(bar); }

}  // namespace qm
