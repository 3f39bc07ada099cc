#pragma once
// The progress log of a coding command of the navigation window: a step's text and "…" before it runs, text 17
// and a line break once it has passed. A step passes when the next one begins or the command ends. The log has no
// gauge: a job's advance is its next step.
#include "frame/core/JobProgress.h"
#include "frame/core/Language.h"
#include "frame/widgets/ProgressLogWindow.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

namespace qm::nav {

class NavProgressLog final : public JobProgress {
public:
    // Opens the log; a first line is the first step.
    void start(const QString& caption, const QString& firstLine = {}, Cancel = Cancel::Stops) override {
        window_ = ShowProgressLog(caption);
        if (!firstLine.isEmpty()) advance(kGaugeAsIs, firstLine);
    }
    bool cancelled() const override { return !(window_ && window_->isVisible()); }

    // The running step has passed; the next begins.
    void advance(int, const QString& step) override {
        passed();
        append(step + QChar(0x2026));
        running_ = true;
    }
    void passed() {
        if (running_) append(LoadResString(17) + u'\n');
        running_ = false;
    }
    void line(const QString& text) { append(text + u'\n'); }
    void append(const QString& text) {
        if (cancelled()) return;
        window_->Text->moveCursor(QTextCursor::End);
        window_->Text->insertPlainText(text);
    }
    void close() override {
        if (window_) window_->Cmd_Close_Click();
        window_.clear();
    }

private:
    QPointer<ProgressLogWindow> window_;
    bool running_ = false;
};

}  // namespace qm::nav
