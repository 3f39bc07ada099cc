#pragma once
// How a long job shows how far it has come and learns that the user stopped it. The program shows it in the
// progress window (frame/widgets/ProgressBarWindow.h); tests record it. A job needs no widgets to use it.
#include <QString>

namespace qm {

class JobProgress {
public:
    // advance()'s percentage that leaves the gauge where it is (a download of unknown size).
    static constexpr int kGaugeAsIs = -1;
    // Whether the user may stop the job. A coding being written cannot be stopped: Cancel does nothing then.
    enum class Cancel { Stops, Ignored };

    virtual ~JobProgress() = default;
    // A job begins: its caption, the first line, the gauge at 0.
    virtual void start(const QString& caption, const QString& firstLine, Cancel cancel = Cancel::Stops) = 0;
    // The gauge at `percent` (0 to 100, or kGaugeAsIs) and the first line, which tells the same figure.
    virtual void advance(int percent, const QString& firstLine) = 0;
    // True once the user stopped the job, or the progress was closed.
    virtual bool cancelled() const = 0;
    // The end of the job; nothing when the progress is closed already.
    virtual void close() = 0;
};

}  // namespace qm
