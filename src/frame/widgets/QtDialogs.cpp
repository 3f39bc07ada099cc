/*
 * Carries out the program's dialog requests with Qt's own boxes and dialogs. For a message box,
 * the style number is turned into an ordered list of buttons and results; the box is built from
 * that list, and the pressed button is looked up in it again for the answer. Modal calls return
 * only once answered, while notices return at once and are kept by key until closed. At program
 * exit the open notices are closed, open modal windows get an Escape, and a filter on the
 * application does the same to those that open later.
 */
#include "frame/widgets/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace qm {

namespace {

// A box as wide as its title needs beside the title bar's icon and buttons: the window system cuts a title that
// does not fit ("Quillmar" over a short text).
void makeRoomForTitle(QMessageBox& mb) {
    // The spacer needs the box's grid; with another layout the box just keeps its width.
    auto* grid = qobject_cast<QGridLayout*>(mb.layout());
    if (!grid) return;
    QFont titleFont = mb.font();
    titleFont.setBold(true);
    const int buttonsRoom = 5 * mb.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &mb);
    const int width = QFontMetrics(titleFont).horizontalAdvance(mb.windowTitle()) + buttonsRoom;
    // A new last row across all columns, of no height, so it only widens the box: a title of 200
    // pixels and a title bar 30 high ask for 200 + 5 * 30 = 350.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A box's buttons and what each answers.
struct BoxChoice {
    QMessageBox::StandardButton button;
    BoxResult result;
};

// The order counts, since the style's default button is an index into this list. The list is never
// empty: an unknown button set gives a lone OK.
QList<BoxChoice> choicesOf(int style) {
    switch (box::buttonsOf(style)) {
    case box::OkCancel: return {{QMessageBox::Ok, ResultOk}, {QMessageBox::Cancel, ResultCancel}};
    case box::AbortRetryIgnore:
        return {{QMessageBox::Abort, ResultAbort}, {QMessageBox::Retry, ResultRetry},
                {QMessageBox::Ignore, ResultIgnore}};
    case box::YesNoCancel:
        return {{QMessageBox::Yes, ResultYes}, {QMessageBox::No, ResultNo}, {QMessageBox::Cancel, ResultCancel}};
    case box::YesNo: return {{QMessageBox::Yes, ResultYes}, {QMessageBox::No, ResultNo}};
    case box::RetryCancel: return {{QMessageBox::Retry, ResultRetry}, {QMessageBox::Cancel, ResultCancel}};
    default: return {{QMessageBox::Ok, ResultOk}};
    }
}

bool hasCancel(const QList<BoxChoice>& choices) {
    return std::any_of(choices.begin(), choices.end(), [](const BoxChoice& c) { return c.result == ResultCancel; });
}

// Text, title, icon and buttons of a box as `style` gives them.
void fillBox(QMessageBox& mb, const QString& text, int style, const QString& title) {
    mb.setTextFormat(Qt::PlainText);  // texts may hold device or file data: never rich text
    mb.setWindowTitle(title);
    mb.setText(text);
    switch (box::iconOf(style)) {
    case box::Critical: mb.setIcon(QMessageBox::Critical); break;
    case box::Question: mb.setIcon(QMessageBox::Question); break;
    case box::Exclamation: mb.setIcon(QMessageBox::Warning); break;
    case box::Information: mb.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const QList<BoxChoice> choices = choicesOf(style);
    QMessageBox::StandardButtons buttons;
    for (const auto& c : choices) buttons |= c.button;
    mb.setStandardButtons(buttons);
    // Kept inside the list: index 2 on a Yes/No box becomes min(2, 1) = 1, so No is the default.
    const int def = qMin<int>(box::defaultButtonOf(style), choices.size() - 1);
    mb.setDefaultButton(choices[def].button);
    if (hasCancel(choices)) mb.setEscapeButton(QMessageBox::Cancel);
    makeRoomForTitle(mb);  // last: setting the icon lays the box out anew
}

// Takes a modal window down as Escape does, from the event loop: by then the window's own loop runs and ends.
void escapeLater(QWidget* window) {
    // With the window as context, the call is dropped if the window is deleted first.
    QTimer::singleShot(0, window, [window] {
        // The window may have been closed between the request and this call.
        if (!window->isVisible()) return;
        // A key press rather than a direct close, so the window takes its own cancel path; the
        // Options dialog, for one, ends in its reject().
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &escape);
    });
}

bool isModalWindow(const QObject* object) {
    // The application-wide filter sees events of objects that are not widgets, so this check must
    // come before the cast.
    if (!object->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->isWindow() && widget->isModal();
}

// While the program closes: a modal window that opens (the options, the device picker) goes as Escape takes it.
class ModalEscaper final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event itself is passed on: the window does open, and goes once the event loop gets
        // to the Escape.
        if (event->type() == QEvent::Show && isModalWindow(watched)) escapeLater(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

class QtDialogPresenter final : public DialogPresenter {
public:
    BoxResult message(QWidget* owner, const QString& text, int style, const QString& title) override {
        // Zero seconds: no timer is started and the box waits for the user.
        return timedMessage(owner, text, style, title, 0);
    }

    BoxResult timedMessage(QWidget* owner, const QString& text, int style, const QString& title,
                           int seconds) override {
        QMessageBox mb(owner);
        fillBox(mb, text, style, title);
        bool timedOut = false;
        QTimer closer;
        if (seconds > 0) {
            closer.setSingleShot(true);
            closer.setInterval(std::chrono::seconds(seconds));
            // The captured references hold because closer is declared last and so destroyed first:
            // no timeout can come after the return.
            QObject::connect(&closer, &QTimer::timeout, &mb, [&] {
                timedOut = true;
                mb.done(0);
            });
            closer.start();
        }
        mb.exec();
        // Asked before the buttons, since a box closed by the timer has no pressed button and
        // would otherwise get the Escape answer.
        if (timedOut) return ResultTimedOut;
        const QList<BoxChoice> choices = choicesOf(style);
        const auto pressed = mb.standardButton(mb.clickedButton());
        for (const auto& c : choices)
            if (c.button == pressed) return c.result;
        // Reached when the box closed without one of its listed buttons.
        return escapeAnswer(style);
    }

    void showNotice(QWidget* owner, const QString& key, const QString& text, int style,
                    const QString& title) override {
        // One notice per key: without this, an older one would stay on screen but drop out of
        // notices_, and its key could no longer close it.
        closeNotice(key);
        auto* mb = new QMessageBox(owner);
        fillBox(*mb, text, style, title);
        mb->setWindowModality(Qt::NonModal);
        // Nobody waits for a notice, so it deletes itself when finished, whoever closed it; the
        // QPointer in notices_ then turns null.
        QObject::connect(mb, &QDialog::finished, mb, &QObject::deleteLater);
        notices_[key] = mb;
        mb->show();
    }

    void closeNotice(const QString& key) override {
        // Null both for an unknown key and for a notice the user has already closed.
        const QPointer<QMessageBox> mb = notices_.take(key);
        if (mb) mb->done(0);
    }

    FileDialogResult openFileName(QWidget* owner, const FileDialogRequest& r) override {
        // An index outside the list gives an empty string, so no filter is preselected.
        QString selected = r.filters.value(r.filterIndex);
        const QString path = QFileDialog::getOpenFileName(owner, r.title, startPath(r),
                                                          r.filters.join(QStringLiteral(";;")), &selected);
        // Cancel gives an empty path. The index is that of the first filter with the chosen text,
        // or -1 when none matches; of two equal filters at 0 and 2, picking the second reports 0.
        return {path, int(r.filters.indexOf(selected))};
    }

    FileDialogResult saveFileName(QWidget* owner, const FileDialogRequest& r) override {
        QString selected = r.filters.value(r.filterIndex);
        const QFileDialog::Options options =
            r.askOverwrite ? QFileDialog::Options() : QFileDialog::Options(QFileDialog::DontConfirmOverwrite);
        const QString path = QFileDialog::getSaveFileName(owner, r.title, startPath(r),
                                                          r.filters.join(QStringLiteral(";;")), &selected, options);
        return {path, int(r.filters.indexOf(selected))};
    }

    bool chooseFont(QWidget* owner, QFont& font, const QString& title) override {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, owner, title);
        // On Cancel the caller's font stays as it was.
        if (ok) font = chosen;
        return ok;
    }

    QString inputText(QWidget* owner, const QString& prompt, const QString& title,
                      const QString& defaultText) override {
        bool ok = false;
        const QString text = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, defaultText, &ok);
        // Cancel and an emptied field both come back as empty text, so the caller cannot tell them
        // apart by isEmpty().
        return ok ? text : QString();
    }

protected:
    void dismissForExit() override {
        // Notices are not modal, so the loop below would miss them. keys() is a copy, which lets
        // closeNotice take entries out meanwhile.
        for (const QString& key : notices_.keys()) closeNotice(key);
        // Every modal window, the boxes of this presenter among them, whoever opened it.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && isModalWindow(window)) escapeLater(window);
        escaper_ = std::make_unique<ModalEscaper>();
        // From here on, each modal window that opens gets its Escape, for as long as this
        // presenter lives.
        QCoreApplication::instance()->installEventFilter(escaper_.get());
    }

private:
    // Folder "a" and file "b.txt" give "a/b.txt"; with one of them empty, the other stands alone.
    static QString startPath(const FileDialogRequest& r) {
        if (r.fileName.isEmpty()) return r.folder;
        return r.folder.isEmpty() ? r.fileName : r.folder + QLatin1Char('/') + r.fileName;
    }

    QHash<QString, QPointer<QMessageBox>> notices_;  // the notices up now, by key; gone when closed
    std::unique_ptr<ModalEscaper> escaper_;           // once closed for the exit
};

}  // namespace

std::unique_ptr<DialogPresenter> newQtDialogs() { return std::make_unique<QtDialogPresenter>(); }

void installQtDialogs() {
    // Made at the first call and kept until the program ends, as setBaseDialogPresenter gets only
    // a plain pointer; later calls hand over the same presenter.
    static const std::unique_ptr<DialogPresenter> presenter = newQtDialogs();
    setBaseDialogPresenter(presenter.get());
}

}  // namespace qm
