/*
 * Hosts a loaded layout inside a window. Load builds the root from the resources, adds it to the
 * window's layout, adopts its title and size, then wires the event hub and caption dragging.
 * LoadDeferred later loads an included part into its holder with the resources kept by Load, so
 * Load must succeed first. Only the address of the resources is kept, so they must outlive the
 * host. The tab-order helpers splice late parts and last stops into the focus chain. The event
 * filter lets widgets with a true "caption" property drag the window.
 */
#include "toolkit/UiHost.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "toolkit/UiLoader.h"
#include "toolkit/UiResources.h"

UiHost::UiHost(QWidget* window) : QObject(window), window_(window), hub_(this) {}

bool UiHost::Load(const UiResources& resources, const QString& layoutName, UiEventHub::Handler hook,
                  QString* error) {
    resources_ = &resources;
    UiLoader loader(resources);
    QWidget* root = loader.LoadLayout(layoutName, window_, error);
    if (!root) return false;
    root_ = root;
    // Without an existing layout, a box with no margins or spacing is made so the root fills the
    // window; otherwise the root is appended to the existing layout.
    if (!window_->layout()) {
        auto* box = new QVBoxLayout(window_);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    window_->layout()->addWidget(root);
    if (!root->windowTitle().isEmpty()) window_->setWindowTitle(root->windowTitle());
    window_->resize(root->size());

    hub_.SetHook(std::move(hook));
    // The hub is attached to the whole window, so widgets outside the loaded root are wired too.
    hub_.Attach(window_);
    WatchCaptions(window_);
    return true;
}

namespace {
constexpr const char* kTabLast = "tabLast";
}  // namespace

bool UiHost::LoadDeferred(QWidget* holder, QString* error) {
    // A holder whose part is already loaded is not loaded again.
    if (UiLoader::IsIncluded(holder)) return true;
    if (!resources_ || !holder) {
        if (error) *error = QStringLiteral("The window has no layout to load a part of.");
        return false;
    }
    UiLoader loader(*resources_);
    QWidget* content = loader.LoadInclude(holder, error);
    if (!content) return false;
    PlaceInTabOrder(holder, content);
    hub_.Attach(content);
    WatchCaptions(content);
    return true;
}

void UiHost::PlaceInTabOrder(QWidget* holder, QWidget* content) {
    // Widgets made later join the end of the Tab order; a part loaded late takes its holder's
    // place instead, after the last stop before it.
    // A stop placed last stays last, also when the part's holder follows it in the chain.
    QWidget* before = holder->previousInFocusChain();
    // Walks backwards past widgets that take no Tab focus and past stops marked last. Example: in
    // the chain A, B (no focus), holder, the walk starts at B and stops at A.
    while (before && before != holder &&
           (!(before->focusPolicy() & Qt::TabFocus) || before->property(kTabLast).toBool()))
        before = before->previousInFocusChain();
    // Nothing is reordered when the walk wraps round to the holder or stops on a widget inside it.
    if (!before || before == holder || holder->isAncestorOf(before)) return;
    for (QWidget* w : content->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

void UiHost::PlaceLastInTabOrder(QWidget* w) {
    QWidget* const window = w ? w->window() : nullptr;
    if (!window) return;
    // The focus chain is circular, so the stop before the window is the last one in the chain.
    QWidget* last = window->previousInFocusChain();
    while (last && last != window && !(last->focusPolicy() & Qt::TabFocus))
        last = last->previousInFocusChain();
    w->setProperty(kTabLast, true);
    if (last && last != window && last != w && !w->isAncestorOf(last))
        QWidget::setTabOrder(last, w);
}

void UiHost::WatchCaptions(QWidget* under) {
    for (QWidget* w : under->findChildren<QWidget*>())
        if (w->property("caption").toBool()) w->installEventFilter(this);
}

bool UiHost::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton) break;
            // The window manager moves the window where it can (X11, Wayland); elsewhere we do.
            if (window_->windowHandle() && window_->windowHandle()->startSystemMove()) return true;
            dragging_ = true;
            // Keeps the grab point under the pointer: with the pointer at (500,300) and the frame
            // at (400,250), the offset is (100,50), so moving to (520,310) puts the window at
            // (420,260).
            dragOffset_ = me->globalPosition().toPoint() - window_->frameGeometry().topLeft();
            return true;
        }
        case QEvent::MouseMove:
            if (dragging_) {
                window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() -
                              dragOffset_);
                return true;
            }
            break;
        // Release ends a drag but is not consumed, so the widget still receives it.
        case QEvent::MouseButtonRelease: dragging_ = false; break;
        default: break;
    }
    return QObject::eventFilter(watched, event);
}
