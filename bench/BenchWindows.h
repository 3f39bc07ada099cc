#pragma once
// What the benchmarks of windows share: counting paints, a live view's host, and a real capture repeated into a
// file to replay.
#include "BenchSupport.h"

#include "viewer/ViewerServices.h"

#include <QEvent>
#include <QFile>
#include <QObject>
#include <QWidget>

#include <optional>

namespace qmbench {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    void watch(QWidget* w) { w->installEventFilter(this); }
    // The widget and every widget inside it.
    void watchTree(QWidget* w) {
        watch(w);
        for (QWidget* child : w->findChildren<QWidget*>()) watch(child);
    }
    qint64 paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The main window's part of the viewer host that matters here: the live view takes its frames from the link.
struct LiveHost : qm::ViewerHost {
    qm::FrameSource* frames = nullptr;
    qm::FrameSource* liveFrames() override { return frames; }
};

struct CaptureFile {
    QString path;
    qsizetype frames = 0;
};

// The capture repeated to `frames` frames, in a file of the scratch folder; none (and the benchmark failed) when
// the capture is missing or the file cannot be written.
inline std::optional<CaptureFile> repeatedCaptureFile(benchmark::State& state, const QString& capture, qsizetype frames) {
    if (frames <= 0) {
        fail(state, "the frame count must be positive");
        return std::nullopt;
    }
    const QList<QByteArray> captured = captureFramesOrFail(state, capture);
    if (captured.isEmpty()) return std::nullopt;
    QByteArray all;
    for (const QByteArray& f : repeatedFrames(captured, frames)) all.append(f);
    CaptureFile c{scratchDir()->filePath(QStringLiteral("replay_%1.bin").arg(frames)), frames};
    QFile file(c.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(all) != all.size()) {
        fail(state, "cannot write the capture");
        return std::nullopt;
    }
    return c;
}

}  // namespace qmbench
