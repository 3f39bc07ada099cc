#pragma once
// A small lamp: a filled circle, green when on, in the window's background colour when off.
#include <QWidget>

namespace qm {

class LedWidget : public QWidget {
    Q_OBJECT
public:
    explicit LedWidget(QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    void setOn(bool on);
    // The fill colour painted now.
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
};

}  // namespace qm
