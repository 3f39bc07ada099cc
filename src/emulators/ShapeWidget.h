#pragma once
// A filled or outlined rectangle or ellipse drawn over or under the controls of an emulator window (a wheel's
// rim, a lamp). It takes no mouse input.
#include <QColor>
#include <QWidget>

namespace qm {

class ShapeWidget : public QWidget {
public:
    enum class Form { Rectangle, Ellipse };

    ShapeWidget(Form form, const QColor& colour, QWidget* parent, bool filled = true);

    Form form() const { return form_; }
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    bool filled() const { return filled_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Form form_;
    QColor colour_;
    bool filled_;
};

}  // namespace qm
