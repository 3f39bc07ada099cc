#pragma once
// The window that writes a comment of the user into the bus log, one log line per comment.
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace qm {

class AddCommentWindow : public OneInstanceWindow<AddCommentWindow, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "AddComment";
    static constexpr bool kKeepsBounds = true;
    static constexpr int kMaxCommentLength = 255;

    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Cmd_Save = nullptr;
    QPushButton* Cmd_Close = nullptr;

    // Caption and button texts in that language, then the tool-tips padded.
    void loadLngResource(const QString& languageCode) override;
    void Form_Resize() override;
    // Writes "! " and the comment as one bus-log line; line breaks become "; ". The text stays in the box.
    void Cmd_Save_Click();
    void Cmd_Close_Click();

    // The smallest inner size: both buttons plus 600 twips wide, 2000 twips high.
    QSize minimumCommentSize() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class OneInstanceWindow<AddCommentWindow, QWidget>;
    explicit AddCommentWindow(QWidget* owner);
    void limitLength();
    void layOut();
};

// Opens (or brings to the front) the comment window with the main window's icon: the main menu's comment
// command.
void openAddComment();

}  // namespace qm
