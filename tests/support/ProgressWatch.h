#pragma once
// The progress window as the user sees it, watched while it lives: at every paint of the window, the gauge's value,
// the gauge's own text, the first line, and the window it is kept above (its transient parent).
#include <QList>
#include <QObject>
#include <QString>

class QWindow;

namespace qmtest {

class ProgressWatch : public QObject {
public:
    struct Seen {
        int value = 0;
        QString gaugeText;
        QString firstLine;
    };

    ProgressWatch();
    ~ProgressWatch() override;
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // At each paint of the gauge or of the first line.
    QList<Seen> seen;
    // The transient parents the window had at its paints, each once, in order.
    QList<QWindow*> owners;

    // The whole number in front of the first "%" of `text`; -1 when there is none.
    static int percentIn(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qmtest
