#pragma once
// The ways a user closes a window: its Close button, Esc, and the title bar's close.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qmtest {

inline void pressEsc(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// The close event the title bar's button sends, and the hiding the window system does when it is accepted.
inline bool closeByTitleBar(QWidget* w) {
    QCloseEvent close;
    QCoreApplication::sendEvent(w, &close);
    if (close.isAccepted()) w->hide();
    return close.isAccepted();
}

enum class CloseBy { Button, Esc, TitleBar };

inline void closeBy(QWidget* w, QAbstractButton* closeButton, CloseBy how) {
    switch (how) {
    case CloseBy::Button: closeButton->click(); break;
    case CloseBy::Esc: pressEsc(w); break;
    case CloseBy::TitleBar: closeByTitleBar(w); break;
    }
}

}  // namespace qmtest
