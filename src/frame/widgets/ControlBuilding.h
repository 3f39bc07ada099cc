#pragma once
// What the windows that build their controls by hand share: a control made with its name, placed at a rectangle
// given in twips, a plain-text label and a button with their captions, a text the device fills, the flags of a
// fixed-size dialog, the tab order by the layout, and a control's own enabled state.
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/Twips.h"

#include <QLabel>
#include <QList>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

namespace qm {

template <class T>
T* makeNamed(QWidget* parent, const QString& name) {
    T* w = new T(parent);
    w->setObjectName(name);
    return w;
}

template <class T>
T* makeNamed(QWidget* parent, const char* name) {
    return makeNamed<T>(parent, QString::fromLatin1(name));
}

// A negative length (a window narrower than its layout) places the control with none.
// A named label that shows its caption as plain text (device and file texts never become markup).
inline QLabel* namedLabel(QWidget* parent, const char* name, const char* caption = "") {
    QLabel* l = makeNamed<QLabel>(parent, name);
    l->setTextFormat(Qt::PlainText);
    l->setText(QString::fromLatin1(caption));
    return l;
}

inline QPushButton* namedButton(QWidget* parent, const char* name, const char* caption) {
    QPushButton* b = makeNamed<QPushButton>(parent, name);
    b->setText(QString::fromLatin1(caption));
    return b;
}

// A text the device fills and the user only reads: read-only, without a border, on the window's background.
inline QLineEdit* shownLine(QWidget* parent, const char* name) {
    auto* line = makeNamed<QLineEdit>(parent, name);
    line->setReadOnly(true);
    line->setFrame(false);
    line->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    return line;
}
inline QPlainTextEdit* shownText(QWidget* parent, const char* name) {
    auto* text = makeNamed<QPlainTextEdit>(parent, name);
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    return text;
}

// A device's identification, which the user only reads: the whole text from its start, wrapped onto a second line
// where one is too short, selectable as a read-only text box is, and the whole text in the tool-tip.
class ShownIdentity : public QLabel {
public:
    explicit ShownIdentity(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // In place of QLabel's: the tool-tip follows the text.
    void setText(const QString& text) {
        QLabel::setText(text);
        setToolTip(text.trimmed().isEmpty() ? QString() : PlainToolTip(text));
    }
    void clear() { setText(QString()); }
};
inline ShownIdentity* shownIdentity(QWidget* parent, const char* name) {
    return makeNamed<ShownIdentity>(parent, name);
}

// A control moved to (left, top) in twips, keeping its size.
inline void placeInTwips(QWidget* w, int left, int top) { w->move(twipsToPixelsX(left), twipsToPixelsY(top)); }
// A control placed at (left, top) and sized, in twips.
inline void placeInTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(std::max(0, width)),
                   twipsToPixelsY(std::max(0, height)));
}

// A fixed-size dialog window with a caption and a close box only.
inline constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                     Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                     Qt::CustomizeWindowHint;

// Tab goes through the controls in the order given, after the first one; the rest of the chain keeps its order.
inline void setTabChain(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* c : controls) {
        if (previous) QWidget::setTabOrder(previous, c);
        previous = c;
    }
}

// Puts `controls` into the tab order after `after` as a reader takes them: by rows from the top, each row from
// the left. A control whose top lies within `rowTolerance` pixels of a row's first one belongs to that row.
// Returns the last control (or `after` when there is none).
inline QWidget* setTabOrderInRows(QWidget* after, QList<QWidget*> controls, int rowTolerance) {
    const auto at = [](const QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)); };
    std::stable_sort(controls.begin(), controls.end(), [&](QWidget* a, QWidget* b) { return at(a).y() < at(b).y(); });
    for (qsizetype rowStart = 0; rowStart < controls.size();) {
        qsizetype rowEnd = rowStart + 1;
        while (rowEnd < controls.size() && at(controls[rowEnd]).y() - at(controls[rowStart]).y() <= rowTolerance)
            ++rowEnd;
        std::stable_sort(controls.begin() + rowStart, controls.begin() + rowEnd,
                         [&](QWidget* a, QWidget* b) { return at(a).x() < at(b).x(); });
        rowStart = rowEnd;
    }
    for (QWidget* c : controls) {
        QWidget::setTabOrder(after, c);
        after = c;
    }
    return after;
}

// A control's own enabled state, whatever its frame's (a frame is closed while a job runs).
inline bool ownEnabled(const QWidget* w) { return w->isEnabledTo(w->parentWidget()); }

}  // namespace qm
