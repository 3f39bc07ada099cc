#include "support/TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace qmtest {

namespace {

// The protected style options of the buttons, reached the way their own paint events reach them.
struct PushButtonOptions : QPushButton {
    using QPushButton::initStyleOption;
};
struct CheckBoxOptions : QCheckBox {
    using QCheckBox::initStyleOption;
};
struct RadioButtonOptions : QRadioButton {
    using QRadioButton::initStyleOption;
};
struct ComboBoxOptions : QComboBox {
    using QComboBox::initStyleOption;
};

// The text as drawn: "&&" stays one "&", a single "&" only underlines the next letter.
QString withoutMnemonics(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

QStringList shownLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Width and height a text of plain lines needs.
QSize linesSize(const QFontMetrics& fm, const QString& text) {
    const QStringList lines = shownLines(text);
    int width = 0;
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    return {width, fm.height() + int(lines.size() - 1) * fm.lineSpacing()};
}

// The part of `area` (in w's coordinates) that w's parents leave visible, up to the window.
QRect visiblePart(const QWidget* w, QRect area) {
    area &= w->rect();
    QPoint offset;
    for (const QWidget* p = w; !p->isWindow(); p = p->parentWidget()) {
        offset += p->pos();
        const QRect inParent = area.translated(offset) & p->parentWidget()->rect();
        area = inParent.translated(-offset);
    }
    return area;
}

// A font's glyphs reach a pixel or two past its ascent and descent only in accents: that much is not a cut.
constexpr int kVerticalSlack = 2;

QString describe(const QWidget* w, const QString& text, QSize needs, QSize has) {
    return QStringLiteral("%1/%2: \"%3\" needs %4 x %5, has %6 x %7")
        .arg(w->window()->objectName(), w->objectName(), text)
        .arg(needs.width())
        .arg(needs.height())
        .arg(has.width())
        .arg(has.height());
}

bool fits(QSize needs, QSize has) {
    return needs.width() <= has.width() && needs.height() <= has.height() + kVerticalSlack;
}

void checkLabel(const QLabel* label, QStringList& cut) {
    const QString text = label->text();
    if (text.trimmed().isEmpty() || !label->pixmap().isNull()) return;
    QRect area = label->contentsRect();
    if (label->frameWidth() > 0 && label->indent() < 0) {
        const int indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        area.adjust(indent, 0, -indent, 0);
    }
    const QRect shown = visiblePart(label, area);
    const QFontMetrics fm = label->fontMetrics();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    const QString plain = label->buddy() ? withoutMnemonics(text) : text;
    QSize needs;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (label->wordWrap()) doc.setTextWidth(area.width());
        needs = QSize(int(std::ceil(label->wordWrap() ? area.width() : doc.idealWidth())),
                      int(std::ceil(doc.size().height())));
    } else if (label->wordWrap()) {
        // Word wrap needs the room for the lines it breaks into; a word longer than the width is cut.
        const QRect wrapped = fm.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, plain);
        needs = wrapped.size();
        for (const QString& word : plain.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            needs.setWidth(std::max(needs.width(), fm.horizontalAdvance(word)));
    } else {
        needs = linesSize(fm, plain);
    }
    if (!fits(needs, shown.size())) cut << describe(label, text, needs, shown.size());
}

template <class Options, class Button>
void checkButton(const Button* button, QStyle::SubElement contents, QStringList& cut) {
    const QString text = button->text();
    if (text.trimmed().isEmpty()) return;
    QStyleOptionButton option;
    (button->*(&Options::initStyleOption))(&option);
    QRect area = button->style()->subElementRect(contents, &option, button);
    QSize needs = linesSize(button->fontMetrics(), withoutMnemonics(text));
    if (contents == QStyle::SE_PushButtonContents) {
        // A caption that touches the button's edges reads as cut: the style's margin is kept free.
        needs.rwidth() += button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2;
        if (!button->icon().isNull()) needs.rwidth() += button->iconSize().width() + 4;
    }
    const QRect shown = visiblePart(button, area);
    if (!fits(needs, shown.size())) cut << describe(button, text, needs, shown.size());
}

// Every entry of a combo box against the field that shows the chosen one.
void checkCombo(const QComboBox* combo, QStringList& cut) {
    QStyleOptionComboBox option;
    (combo->*(&ComboBoxOptions::initStyleOption))(&option);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QRect shown = visiblePart(combo, field);
    const QFontMetrics fm = combo->fontMetrics();
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        QSize needs(fm.horizontalAdvance(text), fm.height());
        if (!combo->itemIcon(i).isNull()) needs.rwidth() += combo->iconSize().width() + 4;
        if (!fits(needs, shown.size())) cut << describe(combo, text, needs, shown.size());
    }
}

struct LineEditOptions : QLineEdit {
    using QLineEdit::initStyleOption;
};

// A read-only text box the program fills: what it cuts off is lost to the user, unless the box's tool-tip shows the
// whole text (a file path, which no box is wide enough for).
void checkLineEdit(const QLineEdit* line, QStringList& cut) {
    const QString text = line->text();
    if (!line->isReadOnly() || text.trimmed().isEmpty() || line->toolTip().contains(text)) return;
    QStyleOptionFrame option;
    (line->*(&LineEditOptions::initStyleOption))(&option);
    QRect area = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
    area = area.marginsRemoved(line->textMargins());
    constexpr int kLineEditHorizontalMargin = 2;  // what QLineEdit keeps free beside its text
    area.adjust(kLineEditHorizontalMargin, 0, -kLineEditHorizontalMargin, 0);
    const QFontMetrics fm = line->fontMetrics();
    const QSize needs(fm.horizontalAdvance(text), fm.height());
    const QRect shown = visiblePart(line, area);
    if (!fits(needs, shown.size())) cut << describe(line, text, needs, shown.size());
}

}  // namespace

QStringList cutTexts(QWidget* window) {
    QStringList cut;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) checkLabel(label, cut);
        else if (const auto* check = qobject_cast<const QCheckBox*>(w))
            checkButton<CheckBoxOptions>(check, QStyle::SE_CheckBoxContents, cut);
        else if (const auto* radio = qobject_cast<const QRadioButton*>(w))
            checkButton<RadioButtonOptions>(radio, QStyle::SE_RadioButtonContents, cut);
        else if (const auto* push = qobject_cast<const QPushButton*>(w))
            checkButton<PushButtonOptions>(push, QStyle::SE_PushButtonContents, cut);
        else if (const auto* combo = qobject_cast<const QComboBox*>(w)) checkCombo(combo, cut);
        else if (const auto* line = qobject_cast<const QLineEdit*>(w)) checkLineEdit(line, cut);
    }
    return cut;
}

}  // namespace qmtest
