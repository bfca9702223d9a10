#pragma once
#include <QScrollArea>

// Holds the part of a window below its title bar when the screen is smaller than that part needs:
// it scrolls there, and asks the window's layout for exactly what its content asks, so that the
// window measures, sizes and looks as without it wherever there is room.
class BodyScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // Takes `body`'s place in its parent's layout and in the Tab order.
    static BodyScrollArea* Around(QWidget* body);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BodyScrollArea(QWidget* parent);
};
