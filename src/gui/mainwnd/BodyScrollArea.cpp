#include "mainwnd/BodyScrollArea.h"

#include <QEvent>
#include <QLayout>
#include <QList>

BodyScrollArea::BodyScrollArea(QWidget* parent) : QScrollArea(parent) {
    setObjectName("body_scroll");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The content's own controls take the focus, in their order; the area only follows them.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet("BodyScrollArea, #body_scroll > QWidget { background: transparent; }");
}

BodyScrollArea* BodyScrollArea::Around(QWidget* body) {
    QWidget* parent = body->parentWidget();
    if (!parent || !parent->layout()) return nullptr;
    // Moving the content to another parent would move its controls to the end of the Tab order.
    QList<QWidget*> order;
    QWidget* const window = body->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        order << w;

    auto* area = new BodyScrollArea(parent);
    delete parent->layout()->replaceWidget(body, area);
    area->setWidget(body);
    body->setAutoFillBackground(false);
    body->installEventFilter(area);
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    area->show();
    return area;
}

QSize BodyScrollArea::minimumSizeHint() const {
    return widget() ? widget()->minimumSizeHint().expandedTo(widget()->minimumSize())
                    : QScrollArea::minimumSizeHint();
}

QSize BodyScrollArea::sizeHint() const {
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

bool BodyScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // What the content needs changed: the window's layout asks again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
