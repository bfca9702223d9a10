#include "mainwnd/CoordKeyAccessible.h"

#include "mainwnd/CoordButtonImage.h"
#include "ui/SpokenKeyName.h"

CoordKeyAccessible::CoordKeyAccessible(CoordButtonImage* picture, int index) : m_picture(picture), m_index(index) {}

bool CoordKeyAccessible::isValid() const {
    return m_picture && m_index >= 0 && static_cast<size_t>(m_index) < m_picture->Keys().size();
}

QWindow* CoordKeyAccessible::window() const {
    return m_picture ? m_picture->window()->windowHandle() : nullptr;
}

QAccessibleInterface* CoordKeyAccessible::parent() const {
    return m_picture ? QAccessible::queryAccessibleInterface(m_picture.data()) : nullptr;
}

QString CoordKeyAccessible::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    const CoordKey& key = m_picture->Keys()[m_index];
    if (t == QAccessible::Name) return SpokenKeyName(key.name);
    // What the key does, in the words of its tooltip.
    if (t == QAccessible::Description && m_picture->MarkOf(key.id) != KeyMark::None) return m_picture->WordsOf(key.id);
    return {};
}

void* CoordKeyAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList CoordKeyAccessible::actionNames() const { return {pressAction()}; }

void CoordKeyAccessible::doAction(const QString& actionName) {
    if (!isValid() || actionName != pressAction()) return;
    // The click may run the assignment dialog modally: not inside the screen reader's call.
    QMetaObject::invokeMethod(m_picture.data(), [picture = m_picture, index = m_index] {
        if (picture) picture->ClickKey(index);
    }, Qt::QueuedConnection);
}

// None, as for any button: Return and Space press whatever button has the focus, and AT-SPI reads
// a list of bindings as "mnemonic;shortcut;accelerator", so screen readers said "Space" after
// every key's name as if it were the key's shortcut.
QStringList CoordKeyAccessible::keyBindingsForAction(const QString&) const { return {}; }

QRect CoordKeyAccessible::rect() const {
    if (!isValid()) return {};
    const QRect local = m_picture->KeyRectInWidget(m_index);
    if (local.isNull()) return {};
    return QRect(m_picture->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State CoordKeyAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const CoordKey& key = m_picture->Keys()[m_index];
    s.checkable = true;
    s.focusable = true;
    s.focused = m_picture->hasFocus() && m_picture->FocusedKey() == m_index;
    s.checked = key.checked != 0;
    s.hotTracked = key.hover != 0;
    s.pressed = key.pressed != 0;
    s.invisible = !m_picture->isVisible();
    return s;
}
