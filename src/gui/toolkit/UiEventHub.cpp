/*
 * Turns the user-facing signals of each wired widget into calls to Raise, which builds a UiEvent
 * and offers it to the matching subscriptions in order and then to the hook. Wiring stores a
 * dynamic property on each widget that points to its hub. That mark keeps a widget from being
 * wired twice and lets HubOf find the hub from the widget alone. Sliders and combo boxes keep
 * per-widget flags so that changes made from code do not reach Raise. SelectComboItem clears the
 * combo flag, so its own optional notification is the only one raised.
 */
#include "toolkit/UiEventHub.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QVariant>

#include "toolkit/WidgetTree.h"

namespace {
// Dynamic property names set on wired objects: the hub link on every one, the user-move flag on
// sliders, the pending flag on combo boxes.
constexpr const char* kHubProperty = "kbd_hub";
constexpr const char* kUserMoveProperty = "kbd_user_move";
constexpr const char* kPendingProperty = "kbd_sel_pending";
}  // namespace

UiEventHub::UiEventHub(QObject* parent) : QObject(parent) {}

UiEventHub* UiEventHub::HubOf(const QObject* object) {
    if (!object) return nullptr;
    // An unset property gives an invalid QVariant, whose QObject* value is nullptr, so an unwired
    // object yields nullptr.
    return qobject_cast<UiEventHub*>(object->property(kHubProperty).value<QObject*>());
}

void UiEventHub::Attach(QWidget* root) {
    if (!root) return;
    WireWidget(root);
    // findChildren searches recursively, so nested widgets are wired too.
    for (QWidget* w : root->findChildren<QWidget*>()) WireWidget(w);
}

void UiEventHub::WireWidget(QWidget* w) {
    // A widget already marked by any hub, this one or another, is left alone, so its signals are
    // connected at most once.
    if (HubOf(w)) return;
    w->setProperty(kHubProperty, QVariant::fromValue<QObject*>(this));

    // The branches exclude each other and the first matching class wins; QAbstractButton covers
    // push buttons, check boxes and radio buttons.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { Raise(button, EventCmd); });
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
        // actionTriggered comes only from the user (mouse, keys, wheel) and just before the value
        // it leads to; setValue from code does not trigger it.
        connect(slider, &QAbstractSlider::actionTriggered, this,
                [slider] { slider->setProperty(kUserMoveProperty, true); });
        // The flag is cleared on the first change after an action, so a later setValue from code
        // finds it false and raises nothing.
        connect(slider, &QAbstractSlider::valueChanged, this, [this, slider](int value) {
            if (!slider->property(kUserMoveProperty).toBool()) return;
            slider->setProperty(kUserMoveProperty, false);
            Raise(slider, EventSliderPos, value);
        });
        // Clears a flag still set when a drag ends, so it cannot carry over to a later change made
        // from code.
        connect(slider, &QAbstractSlider::sliderReleased, this,
                [slider] { slider->setProperty(kUserMoveProperty, false); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A pick by the user changes the index and then reports `activated` in the same call;
        // an index set from code is forgotten once control returns to the event loop.
        connect(combo, &QComboBox::currentIndexChanged, this, [combo] {
            combo->setProperty(kPendingProperty, true);
            // The timer is tied to the combo box, so it is dropped if the combo box is destroyed
            // first.
            QTimer::singleShot(0, combo, [combo] { combo->setProperty(kPendingProperty, false); });
        });
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            // When the user picks the item that is already current, no index change set the flag,
            // so no event is raised.
            if (!combo->property(kPendingProperty).toBool()) return;
            combo->setProperty(kPendingProperty, false);
            Raise(combo, EventCBSelChange, index);
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // textEdited fires only for typing, not for setText.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { Raise(edit, EventRENotify); });
        connect(edit, &QLineEdit::returnPressed, this,
                [this, edit] { Raise(edit, EventKeyEnter); });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        connect(tabs, &QTabWidget::currentChanged, this,
                [this, tabs](int index) { Raise(tabs, EventTabSelChanged, index); });
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        // The event value is the clicked row; the column is not passed on.
        connect(view, &QAbstractItemView::clicked, this,
                [this, view](const QModelIndex& index) { Raise(view, EventCmd, index.row()); });
    }
}

void UiEventHub::AttachAction(QAction* action) {
    // An action without an object name is not wired and raises nothing.
    if (!action || action->objectName().isEmpty()) return;
    action->setProperty(kHubProperty, QVariant::fromValue<QObject*>(this));
    connect(action, &QAction::triggered, this, [this, action] { Raise(action, EventCmd); });
}

void UiEventHub::Subscribe(QObject* sender, int eventId, Handler handler) {
    // Subscriptions are only appended, and duplicates are kept. The sender is held by a QPointer,
    // so a destroyed sender's entries stop matching.
    subscriptions_.push_back({sender, eventId, std::move(handler)});
}

bool UiEventHub::Raise(QObject* sender, int eventId, int value) {
    UiEvent event;
    event.id = eventId;
    event.sender = sender;
    event.senderName = sender ? sender->objectName() : QString();
    event.senderId = WidgetTree::Id(sender);
    event.value = value;
    // A handler may subscribe further handlers; walk by index over a stable count.
    const size_t count = subscriptions_.size();
    // Handlers subscribed during this call are not offered this event, because the count is fixed
    // before the loop.
    for (size_t i = 0; i < count && i < subscriptions_.size(); ++i) {
        Subscription& s = subscriptions_[i];
        if (s.eventId != eventId || !s.sender || s.sender != sender) continue;
        // The handler is copied first, because a Subscribe inside it can reallocate the vector and
        // invalidate `s`.
        Handler handler = s.handler;
        if (handler(event)) return true;
    }
    // The hook sees the event only when no subscription consumed it; with no hook the result is
    // false.
    return hook_ ? hook_(event) : false;
}

void UiEventHub::SelectComboItem(QComboBox* combo, int index, bool notify) {
    if (!combo) return;
    const int before = combo->currentIndex();
    combo->setCurrentIndex(index);
    // setCurrentIndex has just set the pending flag. Clearing it keeps this change from code from
    // being reported later as a user pick.
    combo->setProperty(kPendingProperty, false);
    // The comparison uses the resulting index: with item 2 current, selecting 2 again raises
    // nothing.
    if (notify && combo->currentIndex() != before) {
        if (UiEventHub* hub = HubOf(combo))
            hub->Raise(combo, EventCBSelChange, combo->currentIndex());
    }
}
