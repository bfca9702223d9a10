/*
 * The keyboard picture widget. Keys are read lazily from a coordinate file and become hit areas,
 * and every hit test and drawing goes through one picture-to-widget transform. Mouse presses and
 * releases, and Enter or Space on the focused key, reach the listener first; a press the listener
 * answers with 0 checks keys as the selection mode says. Changes to the checked marks are
 * collected in checkedBefore_ and told to accessibility once, from a queued call, for only the
 * keys whose mark really flipped. Image and string resolution go through resolvers shared by every
 * picture in the process.
 */
#include "picture/CoordButtonImage.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtMath>
#include <algorithm>

#include "base/NumberText.h"
#include "config/CoordinateFile.h"
#include "picture/CoordButtonImageAccessible.h"
#include "picture/KeyNavigation.h"
#include "picture/PictureGeometry.h"
#include "picture/PictureImageFile.h"
#include "platform/AppPaths.h"

namespace {

// One resolver for every picture in the process, set up on first use; the default returns the text
// unchanged.
CoordButtonImage::StringResolver& StringResolverSlot() {
    static CoordButtonImage::StringResolver resolver = [](const QString& text) { return text; };
    return resolver;
}

// Registered once with QAccessible. It returns the key-aware interface only for CoordButtonImage
// widgets; for any other class it returns nullptr, so other factories handle it.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CoordButtonImage") && object && object->isWidgetType())
        return new CoordButtonImageAccessible(static_cast<CoordButtonImage*>(object));
    return nullptr;
}

// Colours keep red in the low byte and alpha in the high byte: 0x80FF0000 gives red 0, green 0,
// blue 255 at alpha 128.
QColor ToQColor(uint32_t abgr) {
    return QColor(abgr & 0xFF, (abgr >> 8) & 0xFF, (abgr >> 16) & 0xFF, (abgr >> 24) & 0xFF);
}

// The pixel under the mouse: positions may carry fractions on scaled screens.
QPoint PixelAt(const QMouseEvent* e) {
    return QPoint(qFloor(e->position().x()), qFloor(e->position().y()));
}

// Turns the held buttons and Shift and Control into the listener's flag bits; Alt and the other
// modifiers are not passed on.
uint32_t KeyFlags(const QMouseEvent* e) {
    uint32_t flags = 0;
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton) flags |= MouseKeyFlags::LButton;
    if (b & Qt::RightButton) flags |= MouseKeyFlags::RButton;
    if (b & Qt::MiddleButton) flags |= MouseKeyFlags::MButton;
    if (b & Qt::BackButton) flags |= MouseKeyFlags::XButton1;
    if (b & Qt::ForwardButton) flags |= MouseKeyFlags::XButton2;
    if (e->modifiers() & Qt::ShiftModifier) flags |= MouseKeyFlags::Shift;
    if (e->modifiers() & Qt::ControlModifier) flags |= MouseKeyFlags::Control;
    return flags;
}

}  // namespace

void CoordButtonImage::SetImageResolver(ImageResolver resolver) {
    PictureImages::SetResolver(std::move(resolver));
}

QImage CoordButtonImage::LoadImageFile(const QString& path) { return PictureImageFile::Load(path); }

bool CoordButtonImage::CanLoadImageFile(const QString& path) {
    return PictureImageFile::CanLoad(path);
}

void CoordButtonImage::SetImageProbe(ImageProbe probe) {
    PictureImages::SetProbe(std::move(probe));
}

// A null resolver brings back the identity default, so the slot never holds an empty function for
// EnsureKeys to call.
void CoordButtonImage::SetStringResolver(StringResolver resolver) {
    StringResolverSlot() =
        resolver ? std::move(resolver) : [](const QString& text) { return text; };
}

CoordButtonImage::CoordButtonImage(QWidget* parent) : QWidget(parent) {
    // The static local runs the install once per process, when the first picture is built, however
    // many pictures follow.
    static const bool factoryInstalled = (QAccessible::installFactory(AccessibleFactory), true);
    (void)factoryInstalled;
    // Tracking delivers moves with no button held, so the hover mark and the tooltip follow the
    // mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(tr("Keyboard"));
}

CoordButtonImage::~CoordButtonImage() = default;

// The name is lower-cased first, so "BG" and "bg" both set the background. type and crdxml always
// report success, and an unknown name gives false.
bool CoordButtonImage::SetAttribute(const QString& name, const QString& value) {
    const QString key = name.toLower();
    if (key == QLatin1String("bg")) return SetBackground(value);
    if (key == QLatin1String("chking")) return SetHoverImage(value);
    if (key == QLatin1String("chked")) return SetCheckedImage(value);
    if (key == QLatin1String("type")) {
        SetSelectionModeText(value);
        return true;
    }
    if (key == QLatin1String("crdxml")) {
        SetCoordinateFileName(value);
        return true;
    }
    return false;
}

bool CoordButtonImage::SetBackground(const QString& imageId) {
    return Updated(images_.SetBackground(imageId));
}
bool CoordButtonImage::SetHoverImage(const QString& imageId) {
    return Updated(images_.SetHover(imageId));
}
bool CoordButtonImage::SetCheckedImage(const QString& imageId) {
    return Updated(images_.SetChecked(imageId));
}

bool CoordButtonImage::Updated(bool changed) {
    if (changed) update();
    return changed;
}

void CoordButtonImage::SetBackgroundImage(const QImage& image) {
    images_.SetBackgroundImage(image);
    // The background's size drives sizeHint, so the layout must ask for the size again.
    updateGeometry();
    update();
}

void CoordButtonImage::SetHoverImageData(const QImage& image) {
    images_.SetHoverImage(image);
    update();
}

void CoordButtonImage::SetCheckedImageData(const QImage& image) {
    images_.SetCheckedImage(image);
    update();
}

// Leading spaces and tabs are skipped only to choose the base: "  0x2" is read as hex and "2" as
// decimal. Both parsers are given the whole untrimmed text.
void CoordButtonImage::SetSelectionModeText(const QString& text) {
    const std::string t = text.toStdString();
    const std::string_view v = t;
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    const bool hex = v.size() > i + 1 && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X');
    selectionMode_ = hex ? ParseHex32(v) : ParseDecimal32(v);
}

void CoordButtonImage::LoadKeys() { EnsureKeys(); }

// keysLoaded_ is set before anything is read, so an empty name or an empty resolved name is never
// tried again. Loaded keys are appended to keys_ without clearing it, and each one gets
// defaultColor_ from the loader.
void CoordButtonImage::EnsureKeys() const {
    if (keysLoaded_) return;
    keysLoaded_ = true;
    if (crdxml_.isEmpty()) return;
    const QString name = StringResolverSlot()(crdxml_);
    if (name.isEmpty()) return;
    std::vector<CoordKey> loaded = CoordinateFile::Load(
        CoordinateFile::PathFor(ResourceFolder(), name.toStdString()), defaultColor_);
    for (CoordKey& key : loaded) keys_.push_back(std::move(key));
}

const std::vector<CoordKey>& CoordButtonImage::Keys() const {
    EnsureKeys();
    return keys_;
}

QRect CoordButtonImage::KeyRect(const CoordKey& key) { return PictureGeometry::KeyRect(key); }

// Maps the widget point back into picture coordinates. When rectangles overlap, the key that comes
// first in file order wins.
int CoordButtonImage::KeyIndexAt(const QPoint& widgetPos) const {
    EnsureKeys();
    const QPoint pos = PictureGeometry::ToPicture(PictureTransform(), widgetPos);
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].Contains(pos.x(), pos.y())) return static_cast<int>(i);
    return -1;
}

int CoordButtonImage::FirstIndexOf(int32_t keyId) const {
    EnsureKeys();
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].id == keyId) return static_cast<int>(i);
    return -1;
}

void CoordButtonImage::KeyStateChanged(int index) {
    if (QAccessible::isActive() && index >= 0) {
        QAccessible::State changed;
        changed.checked = true;
        changed.hotTracked = true;
        changed.pressed = true;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

// The first change since the last report queues TellCheckedChanges. emplace keeps the first
// recorded mark for an index, so a key goes 1 → 0 → 1 within one event pass is compared as 1
// against 1 and produces no event.
void CoordButtonImage::CheckedChanging(int index) {
    if (checkedBefore_.empty())
        QMetaObject::invokeMethod(this, &CoordButtonImage::TellCheckedChanges,
                                  Qt::QueuedConnection);
    checkedBefore_.emplace(index, keys_[index].checked);
}

// The map is swapped out first, so a change made while reporting starts a new batch. Indices past
// the current key list are skipped.
void CoordButtonImage::TellCheckedChanges() {
    std::map<int, int32_t> before;
    before.swap(checkedBefore_);
    for (const auto& [index, checked] : before)
        if (index < static_cast<int>(keys_.size()) && (keys_[index].checked != 0) != (checked != 0))
            KeyStateChanged(index);
}

void CoordButtonImage::SetChecked(int32_t keyId, int32_t value) {
    ChangeChecked(keyId, [value](int32_t) { return value; });
}

void CoordButtonImage::ToggleChecked(int32_t keyId) {
    ChangeChecked(keyId, [](int32_t checked) -> int32_t { return !checked; });
}

// ALL_KEYS walks every key; any other id touches only the first key with that id. An unknown id
// changes nothing but still repaints.
void CoordButtonImage::ChangeChecked(int32_t keyId, const std::function<int32_t(int32_t)>& to) {
    EnsureKeys();
    const int one = keyId == ALL_KEYS ? -1 : FirstIndexOf(keyId);
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keyId != ALL_KEYS && static_cast<int>(i) != one) continue;
        CheckedChanging(static_cast<int>(i));
        keys_[i].checked = to(keys_[i].checked);
    }
    update();
}

// An unknown id reads as unchecked. FirstIndexOf loads the keys first, so the index is valid for
// keys_.
int32_t CoordButtonImage::IsChecked(int32_t keyId) const {
    const int i = FirstIndexOf(keyId);
    return i >= 0 ? keys_[i].checked : 0;
}

// The same matching rule as ChangeChecked: the first key with the id, or every key for ALL_KEYS.
void CoordButtonImage::SetKeyColor(int32_t keyId, uint32_t color) {
    EnsureKeys();
    if (keyId == ALL_KEYS) {
        for (CoordKey& key : keys_) key.color = color;
    } else if (const int i = FirstIndexOf(keyId); i >= 0) {
        keys_[i].color = color;
    }
    update();
}

bool CoordButtonImage::HasKey(int32_t keyId) const { return FirstIndexOf(keyId) >= 0; }

void CoordButtonImage::SetKeyDetails(int32_t keyId, KeyMark mark, const QString& words,
                                     const QString& capText, bool tell) {
    // details_.Set says whether screen readers should hear the new words. The DescriptionChanged
    // event is sent only then, only for a known key and only while accessibility is active; the
    // repaint happens in every case.
    const bool news = details_.Set(keyId, mark, words, capText, tell);
    if (const int i = FirstIndexOf(keyId); i >= 0 && news && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        event.setChild(i);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void CoordButtonImage::ClearKeyDetails() {
    details_.Clear();
    update();
}

KeyMark CoordButtonImage::MarkOf(int32_t keyId) const { return details_.MarkOf(keyId); }

// The words from the details come first, then the key's name from the file, then an empty string
// for an unknown id.
QString CoordButtonImage::WordsOf(int32_t keyId) const {
    if (QString words = details_.WordsOf(keyId); !words.isEmpty()) return words;
    const int i = FirstIndexOf(keyId);
    return i >= 0 ? QString::fromStdString(keys_[i].name) : QString();
}

// With a background, its size in logical pixels: a 200x80 image at device ratio 2 gives 100x40.
// Without one, the extent of the key rectangles from the origin: a union whose right edge is 59
// and bottom edge 29 gives 60x30. With no keys the result is 100x40.
QSize CoordButtonImage::sizeHint() const {
    if (const QImage& bg = images_.Background(); !bg.isNull())
        return (QSizeF(bg.size()) / bg.devicePixelRatio()).toSize();
    QRect bounds;
    for (const CoordKey& key : Keys()) bounds |= KeyRect(key);
    return bounds.isEmpty() ? QSize(100, 40) : QSize(bounds.right() + 1, bounds.bottom() + 1);
}

bool CoordButtonImage::event(QEvent* e) {
    // Polish comes before the first show, so the keys are loaded before the layout asks for sizes.
    if (e->type() == QEvent::Polish) EnsureKeys();
    return QWidget::event(e);
}

void CoordButtonImage::paintEvent(QPaintEvent*) {
    EnsureKeys();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Key colours are drawn first in picture coordinates; the background, the overlays and the
    // details are painted over them.
    const QTransform transform = PictureTransform();
    // The natural-size rectangle in widget coordinates, where the background lands.
    const QRectF pictureRect = transform.mapRect(QRectF(QPointF(0, 0), QSizeF(sizeHint())));
    painter.setTransform(transform);
    for (const CoordKey& key : keys_) {
        const QRectF r = PictureGeometry::KeyArea(key);
        if (!r.isEmpty()) painter.fillRect(r, ToQColor(key.color));
    }
    images_.PaintBackground(painter, transform, pictureRect, size(), devicePixelRatioF());
    images_.PaintOverlays(painter, keys_);
    for (const CoordKey& key : keys_)
        details_.Paint(painter, key.id, PictureGeometry::KeyArea(key));

    if (hasFocus() && focusIndex_ >= 0 && focusIndex_ < static_cast<int>(keys_.size())) {
        // A ring in the focus colour with a dark rim on either side, so that it stands out from
        // light and dark caps alike.
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing);
        // The ring sits 2 pixels outside the key. The 5-pixel dark pen under the 3-pixel focus pen
        // leaves a 1-pixel dark rim on each side.
        const QRectF r = QRectF(KeyRectInWidget(focusIndex_)).adjusted(-2, -2, 2, 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x0b, 0x0d, 0x11), 5));
        painter.drawRoundedRect(r, 5, 5);
        painter.setPen(QPen(focusColor_, 3));
        painter.drawRoundedRect(r, 5, 5);
    }
}

QTransform CoordButtonImage::PictureTransform() const {
    return PictureGeometry::Transform(sizeHint(), size());
}

QRect CoordButtonImage::KeyRectInWidget(int index) const {
    EnsureKeys();
    if (index < 0 || index >= static_cast<int>(keys_.size())) return {};
    return PictureGeometry::KeyRectInWidget(PictureTransform(), keys_[index]);
}

// ---- keyboard

void CoordButtonImage::SetFocusedKey(int index) {
    // An index out of range, or a key whose rectangle is null, is ignored and focusIndex_ keeps
    // its value. The Focus event is sent only while the widget has focus; otherwise focusInEvent
    // tells it later.
    EnsureKeys();
    if (index < 0 || index >= static_cast<int>(keys_.size()) || KeyRect(keys_[index]).isNull())
        return;
    focusIndex_ = index;
    update();
    if (QAccessible::isActive() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

void CoordButtonImage::FocusKey(int32_t keyId) {
    // An unknown id keeps the key that was focused before. When the picture already has focus,
    // SetFocusedKey sends the Focus event again, so the screen reader comes back to the key.
    const int index = FirstIndexOf(keyId);
    if (index >= 0) focusIndex_ = index;
    if (window()) window()->activateWindow();
    if (!hasFocus()) {
        setFocus(Qt::OtherFocusReason);  // focusInEvent tells of the key
        return;
    }
    SetFocusedKey(focusIndex_);
}

void CoordButtonImage::ClickKey(int index) {
    EnsureKeys();
    if (index < 0 || index >= static_cast<int>(keys_.size())) return;
    const QPoint pos = KeyRectInWidget(index).center();
    const int32_t keyId = keys_[index].id;
    // A key press from the keyboard: Down with no flags at the key's centre, and Select only when
    // the listener returns 0 or there is no listener. Up is always sent. Unlike the mouse path,
    // the pressed mark is not set.
    if (Notify(index, ClickAction::Down, 0, pos) == 0) Select(keyId);
    // The listener may run a whole dialog in between; the key list stays as it is.
    Notify(index, ClickAction::Up, 0, pos);
    update();
}

void CoordButtonImage::keyPressEvent(QKeyEvent* e) {
    EnsureKeys();
    if (keys_.empty()) return QWidget::keyPressEvent(e);
    // SetFocusedKey refuses key 0 when its rectangle is null, and then focusIndex_ stays -1; the
    // check after the switch covers that case.
    if (focusIndex_ < 0) SetFocusedKey(0);
    int dx = 0, dy = 0;
    switch (e->key()) {
        case Qt::Key_Left: dx = -1; break;
        case Qt::Key_Right: dx = 1; break;
        case Qt::Key_Up: dy = -1; break;
        case Qt::Key_Down: dy = 1; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Holding Enter or Space clicks once, not on every repeat.
            if (e->isAutoRepeat()) return;
            ClickKey(focusIndex_);
            return;
        default: return QWidget::keyPressEvent(e);
    }
    if (focusIndex_ < 0) return;
    const int next = KeyNavigation::Neighbour(keys_, focusIndex_, dx, dy);
    // -1 means there is no neighbour in that direction, and the focus stays where it is.
    if (next >= 0) SetFocusedKey(next);
}

void CoordButtonImage::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    EnsureKeys();
    // Picks the first key with a non-null rectangle; keys without a rectangle never take the
    // focus.
    if (focusIndex_ < 0) {
        for (size_t i = 0; i < keys_.size() && focusIndex_ < 0; ++i)
            if (!KeyRect(keys_[i]).isNull()) focusIndex_ = static_cast<int>(i);
    }
    // Qt tells of the picture's focus after this handler; the key's focus must come last, or a
    // screen reader stays on "Keyboard" and never says the key.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus()) SetFocusedKey(focusIndex_);
        },
        Qt::QueuedConnection);
}

void CoordButtonImage::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // Repaints so the focus ring goes away.
    update();
}

void CoordButtonImage::Select(int32_t keyId) {
    // Single selection clears every key and then toggles the pressed one, so it ends up checked
    // even if it was checked before. With the batching in CheckedChanging, the other keys that
    // lose their mark are told once. SelectNone, or any other value, checks nothing.
    if (selectionMode_ == SelectSingle) {
        SetChecked(ALL_KEYS, 0);
        ToggleChecked(keyId);
    } else if (selectionMode_ == SelectMultiple) {
        ToggleChecked(keyId);
    }
}

int32_t CoordButtonImage::Notify(int index, ClickAction action, uint32_t flags, const QPoint& pos) {
    // No listener counts as 0, which lets the selection apply. Any non-zero answer from the
    // listener skips Select.
    if (!listener_) return 0;
    const CoordKey& key = keys_[index];
    return listener_->OnCoordButtonClick(key.id, QString::fromStdString(key.name), action, flags,
                                         pos.x(), pos.y());
}

void CoordButtonImage::mousePressEvent(QMouseEvent* e) {
    // Only the left button counts, and a press outside every key does nothing. The pressed mark is
    // set even when the listener refused the press.
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const QPoint pos = PixelAt(e);
    const int index = KeyIndexAt(pos);
    if (index < 0) return;
    const int32_t keyId = keys_[index].id;
    if (Notify(index, ClickAction::Down, KeyFlags(e), pos) == 0) {
        Select(keyId);
        update();
    }
    keys_[index].pressed = 1;
    KeyStateChanged(index);
    update();
}

void CoordButtonImage::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    const QPoint pos = PixelAt(e);
    const int index = KeyIndexAt(pos);
    if (index < 0) return;
    // The release is matched by position: the listener hears Up only when the key under the
    // pointer carries the pressed mark.
    if (keys_[index].pressed) Notify(index, ClickAction::Up, KeyFlags(e), pos);
    keys_[index].pressed = 0;
    KeyStateChanged(index);
    update();
}

void CoordButtonImage::UpdateHover(const QPoint& widgetPos) {
    EnsureKeys();
    const QPoint pos = PictureGeometry::ToPicture(PictureTransform(), widgetPos);
    // Every key that contains the point is marked as hovered; the tooltip comes from the last of
    // them in file order.
    int last = -1;
    for (size_t i = 0; i < keys_.size(); ++i) {
        CoordKey& key = keys_[i];
        key.hover = key.Contains(pos.x(), pos.y()) ? 1 : 0;
        if (key.hover) last = static_cast<int>(i);
    }
    const QString tip = last >= 0 ? WordsOf(keys_[last].id) : QString();
    // The tooltip is touched only when its text changes, so moving within one key does not reset
    // it.
    if (tip != toolTip()) {
        setToolTip(tip);
        // A tooltip already showing follows the mouse to the next key instead of going stale.
        if (QToolTip::isVisible()) {
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(mapToGlobal(widgetPos), tip, this, KeyRectInWidget(last));
        }
    }
    update();
}

void CoordButtonImage::ClearHover() {
    // Called when the mouse leaves the widget, so no key stays highlighted and no old tooltip
    // stays behind.
    for (CoordKey& key : keys_) key.hover = 0;
    setToolTip(QString());
    update();
}

void CoordButtonImage::mouseMoveEvent(QMouseEvent* e) { UpdateHover(PixelAt(e)); }

void CoordButtonImage::leaveEvent(QEvent* e) {
    ClearHover();
    QWidget::leaveEvent(e);
}
