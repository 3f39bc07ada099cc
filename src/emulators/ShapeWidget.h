#pragma once
// The painted shapes of an emulated device's panel: a filled rectangle, rounded rectangle or circle, and a line.
// They take no mouse input, so a key laid over one gets every click.
#include <QColor>
#include <QWidget>

namespace qm {

class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Rectangle, RoundedRectangle, Circle };

    explicit ShapeWidget(Shape shape, QWidget* parent = nullptr);

    Shape shape() const { return shape_; }
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& colour);
    // The outline; an invalid colour draws none.
    void setBorderColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Shape shape_;
    QColor fill_ = Qt::gray;
    QColor border_;
};

// A line across its own rectangle, horizontal or vertical by the longer side.
class LineWidget : public QWidget {
    Q_OBJECT
public:
    explicit LineWidget(QWidget* parent = nullptr);
    void setColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor colour_ = Qt::black;
};

}  // namespace qm
