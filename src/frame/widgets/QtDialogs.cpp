#include "frame/widgets/QtDialogs.h"

#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace qm {

namespace {

// A box as wide as its title needs beside the title bar's icon and buttons: the window system cuts a title that
// does not fit ("Quillmar" over a short text).
void makeRoomForTitle(QMessageBox& mb) {
    auto* grid = qobject_cast<QGridLayout*>(mb.layout());
    if (!grid) return;
    QFont titleFont = mb.font();
    titleFont.setBold(true);
    const int buttonsRoom = 5 * mb.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &mb);
    const int width = QFontMetrics(titleFont).horizontalAdvance(mb.windowTitle()) + buttonsRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

class QtDialogPresenter final : public DialogPresenter {
public:
    BoxResult message(QWidget* owner, const QString& text, int style, const QString& title) override {
        return timedMessage(owner, text, style, title, 0);
    }

    BoxResult timedMessage(QWidget* owner, const QString& text, int style, const QString& title,
                           int seconds) override {
        QMessageBox mb(owner);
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
        struct Choice { QMessageBox::StandardButton button; BoxResult result; };
        QList<Choice> choices;
        switch (box::buttonsOf(style)) {
        case box::OkCancel: choices = {{QMessageBox::Ok, ResultOk}, {QMessageBox::Cancel, ResultCancel}}; break;
        case box::AbortRetryIgnore:
            choices = {{QMessageBox::Abort, ResultAbort}, {QMessageBox::Retry, ResultRetry},
                       {QMessageBox::Ignore, ResultIgnore}};
            break;
        case box::YesNoCancel:
            choices = {{QMessageBox::Yes, ResultYes}, {QMessageBox::No, ResultNo},
                       {QMessageBox::Cancel, ResultCancel}};
            break;
        case box::YesNo: choices = {{QMessageBox::Yes, ResultYes}, {QMessageBox::No, ResultNo}}; break;
        case box::RetryCancel: choices = {{QMessageBox::Retry, ResultRetry}, {QMessageBox::Cancel, ResultCancel}}; break;
        default: choices = {{QMessageBox::Ok, ResultOk}}; break;
        }
        QMessageBox::StandardButtons buttons;
        for (const auto& c : choices) buttons |= c.button;
        mb.setStandardButtons(buttons);
        const int def = qMin<int>(box::defaultButtonOf(style), choices.size() - 1);
        mb.setDefaultButton(choices[def].button);
        const bool hasCancel = std::any_of(choices.begin(), choices.end(),
                                           [](const Choice& c) { return c.result == ResultCancel; });
        if (hasCancel) mb.setEscapeButton(QMessageBox::Cancel);
        bool timedOut = false;
        QTimer closer;
        if (seconds > 0) {
            closer.setSingleShot(true);
            closer.setInterval(std::chrono::seconds(seconds));
            QObject::connect(&closer, &QTimer::timeout, &mb, [&] {
                timedOut = true;
                mb.done(0);
            });
            closer.start();
        }
        makeRoomForTitle(mb);  // last: setting the icon lays the box out anew
        mb.exec();
        if (timedOut) return ResultTimedOut;
        const auto pressed = mb.standardButton(mb.clickedButton());
        for (const auto& c : choices)
            if (c.button == pressed) return c.result;
        return hasCancel ? ResultCancel : choices.back().result;
    }

    FileDialogResult openFileName(QWidget* owner, const FileDialogRequest& r) override {
        QString selected = r.filters.value(r.filterIndex);
        const QString path = QFileDialog::getOpenFileName(owner, r.title, startPath(r),
                                                          r.filters.join(QStringLiteral(";;")), &selected);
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
        if (ok) font = chosen;
        return ok;
    }

    QString inputText(QWidget* owner, const QString& prompt, const QString& title,
                      const QString& defaultText) override {
        bool ok = false;
        const QString text = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, defaultText, &ok);
        return ok ? text : QString();
    }

private:
    static QString startPath(const FileDialogRequest& r) {
        if (r.fileName.isEmpty()) return r.folder;
        return r.folder.isEmpty() ? r.fileName : r.folder + QLatin1Char('/') + r.fileName;
    }
};

}  // namespace

void installQtDialogs() {
    static QtDialogPresenter presenter;
    setBaseDialogPresenter(&presenter);
}

}  // namespace qm
