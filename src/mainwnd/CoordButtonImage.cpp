/*
 * Draws a keyboard picture and turns clicks and key presses on it into key events. The keys are
 * rectangles loaded once, on first need, from the coordinate file named by the "crdxml" attribute;
 * each is painted in its colour, under the background, with the hover and checked overlays cut out
 * per key, then marks, cap text and a focus ring. Mouse and keyboard input is mapped through
 * PictureTransform to picture coordinates, the key under it is found, and the listener is told.
 * When the listener answers 0, keys are checked according to the selection mode. Images come
 * through resolver and probe slots that are shared by every widget; when a probe is set, overlays
 * are decoded only once a key first needs them at paint time. Screen readers are told of focus,
 * description and checked changes, and the checked changes of one pass are reported together in
 * one queued call.
 */
#include "mainwnd/CoordButtonImage.h"

#include <QAccessible>
#include <QFileInfo>
#include <QKeyEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QToolTip>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/CoordinateFile.h"
#include "app/NumberText.h"
#include "mainwnd/CoordButtonImageAccessible.h"
#include "mainwnd/KeyMarkPainter.h"
#include "platform/AppPaths.h"

namespace {

// The resource folder as a QString; relative image ids are looked up beneath it.
QString AppFolder() { return QString::fromStdString(ResourceFolder()); }

// 2x artwork says so either in its name ("name@2x.png", which the reader already honours) or by
// a stored resolution of twice the 96 dpi baseline.
void ApplyImageScale(QImage& image) {
    // An image whose ratio is already set (from an "@2x" name) is left alone.
    if (image.isNull() || image.devicePixelRatio() != 1.0) return;
    constexpr double kBaselineDotsPerMeter = 96.0 / 0.0254;
    // Example: a file stored at 192 dpi gives a ratio of 2.0 and is marked 2x. One at 144 dpi
    // gives 1.5, which rounds to 2 but is 0.5 away from it, so it stays at 1x.
    const double ratio = image.dotsPerMeterX() / kBaselineDotsPerMeter;
    const double whole = std::round(ratio);
    if (whole >= 2 && whole <= 4 && std::abs(ratio - whole) < 0.05) image.setDevicePixelRatio(whole);
}

// Qt's reader asks every image plugin whether it can read a file before it tries its own PNG
// decoder, so the first image read loaded them all (and libjpeg) on the way to the first paint.
// The program's images say their format by their suffix; only a file that is not what its name
// says is left to the reader's detection.
void TakeFormatFromSuffix(QImageReader& reader, const QString& path) {
    // "Key.PNG" gives the format "png"; a name with no suffix gives an empty format, whose read
    // fails and falls back below.
    reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
}

QImage ReadImage(const QString& path) {
    QImageReader named(path);
    TakeFormatFromSuffix(named, path);
    QImage image = named.read();
    // The fallback is a fresh reader with auto-detection, for a file whose content does not match
    // its suffix.
    return image.isNull() ? QImageReader(path).read() : image;
}

bool CanReadImage(const QString& path) {
    QImageReader named(path);
    TakeFormatFromSuffix(named, path);
    return named.canRead() || QImageReader(path).canRead();
}

// Qt converts an image this large on its global thread pool. Started from the thread that decodes
// ahead of the window, the pool's threads would keep that thread's lower priority, and the window's
// painter hands its large fills to the same pool: every repaint would then wait on threads that
// any load of the machine comes before. Bands below Qt's threshold are converted where they are.
void ConvertInBands(QImage& image, QImage::Format format) {
    if (image.format() == format) return;
    const int width = image.width();
    // In-place band copying needs the same bytes per pixel in both formats. A palette, a change of
    // depth or a zero width is therefore converted whole.
    if (image.depth() != QImage::toPixelFormat(format).bitsPerPixel() || !image.colorTable().isEmpty() || width <= 0) {
        image.convertTo(format);
        return;
    }
    const QImage::Format from = image.format();
    // About 65,536 pixels per band: a width of 1000 gives 65 rows. A width over 65,536 still gets
    // one row per band.
    const int bandRows = std::max(1, (1 << 16) / width);
    for (int top = 0; top < image.height(); top += bandRows) {
        const int rows = std::min(bandRows, image.height() - top);
        // The band wraps the image's own scan lines without copying them. Each converted row is
        // then copied back over the row it came from.
        const QImage band(image.constScanLine(top), width, rows, image.bytesPerLine(), from);
        const QImage converted = band.convertToFormat(format);
        for (int y = 0; y < rows; ++y)
            std::memcpy(image.scanLine(top + y), converted.constScanLine(y), static_cast<size_t>(converted.bytesPerLine()));
    }
    // The pixels already hold the new format, so only the label changes.
    image.reinterpretAsFormat(format);
}

QImage LoadImageFile(const QString& path) {
    QImage image = ReadImage(path);
    ApplyImageScale(image);
    // In the format the painter draws from: converted here, where the decode happens (ahead, on
    // another thread, for the background), instead of at the first paint.
    if (!image.isNull())
        ConvertInBands(image, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

QImage DefaultImageResolver(const QString& id) {
    // An empty id yields a null image, which LoadImageInto treats as failure.
    if (id.isEmpty()) return {};
    // Absolute paths and Qt resource paths (":...") are loaded as given. Other ids are tried under
    // "uires" first, then directly in the resource folder.
    if (QFileInfo(id).isAbsolute() || id.startsWith(u':')) return LoadImageFile(id);
    QImage image = LoadImageFile(AppFolder() + QStringLiteral("/uires/") + id);
    if (image.isNull()) image = LoadImageFile(AppFolder() + u'/' + id);
    return image;
}

CoordButtonImage::ImageResolver& ImageResolverSlot() {
    // A function-local static: one resolver for the whole process, made on first use and replaced
    // by SetImageResolver.
    static CoordButtonImage::ImageResolver resolver = DefaultImageResolver;
    return resolver;
}

CoordButtonImage::ImageProbe& ImageProbeSlot() {
    // Empty by default, which makes LoadOverlay decode at once.
    static CoordButtonImage::ImageProbe probe;
    return probe;
}

CoordButtonImage::StringResolver& StringResolverSlot() {
    // Returns names unchanged unless SetStringResolver installs another mapping.
    static CoordButtonImage::StringResolver resolver = [](const QString& text) { return text; };
    return resolver;
}

QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    // Answers only for widgets of this class; every other object gets nullptr, so Qt's own
    // interfaces apply.
    if (className == QLatin1String("CoordButtonImage") && object && object->isWidgetType())
        return new CoordButtonImageAccessible(static_cast<CoordButtonImage*>(object));
    return nullptr;
}

QColor ToQColor(uint32_t abgr) {
    // The lowest byte is red, then green, then blue, with alpha in the top byte. For example,
    // 0xFF0000FF is opaque red.
    return QColor(abgr & 0xFF, (abgr >> 8) & 0xFF, (abgr >> 16) & 0xFF, (abgr >> 24) & 0xFF);
}

// The pixel under the mouse: positions may carry fractions on scaled screens.
QPoint PixelAt(const QMouseEvent* e) {
    // qFloor rather than truncation, so that -0.3 maps to pixel -1 and not to 0.
    return QPoint(qFloor(e->position().x()), qFloor(e->position().y()));
}

QPointF Centre(const CoordKey& key) {
    // Converted to qreal before adding, so two large int coordinates cannot overflow.
    return QPointF((qreal(key.left) + key.right) / 2, (qreal(key.top) + key.bottom) / 2);
}

// Half-open: a point on the bottom edge belongs to the row below.
bool InRowOf(const CoordKey& key, qreal y) { return y >= key.top && y < key.bottom; }

// Held buttons plus Shift and Control become MouseKeyFlags bits, which the listener receives with
// a press or release.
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
    // An empty resolver restores the default file lookup.
    ImageResolverSlot() = resolver ? std::move(resolver) : DefaultImageResolver;
}

QImage CoordButtonImage::LoadImageFile(const QString& path) { return ::LoadImageFile(path); }

bool CoordButtonImage::CanLoadImageFile(const QString& path) { return CanReadImage(path); }

void CoordButtonImage::SetImageProbe(ImageProbe probe) { ImageProbeSlot() = std::move(probe); }

void CoordButtonImage::SetStringResolver(StringResolver resolver) {
    // An empty resolver restores the identity mapping.
    StringResolverSlot() = resolver ? std::move(resolver) : [](const QString& text) { return text; };
}

CoordButtonImage::CoordButtonImage(QWidget* parent) : QWidget(parent) {
    // The static initialiser installs the accessibility factory once, when the first widget is
    // made.
    static const bool factoryInstalled = (QAccessible::installFactory(AccessibleFactory), true);
    (void)factoryInstalled;
    // Tracking delivers moves with no button held, so hover and tooltips follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(tr("Keyboard"));
}

CoordButtonImage::~CoordButtonImage() = default;

bool CoordButtonImage::SetAttribute(const QString& name, const QString& value) {
    // Attribute names are case-insensitive. An unknown name returns false; "type" and "crdxml"
    // always succeed.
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

bool CoordButtonImage::LoadImageInto(const QString& imageId, QImage& image, QString& storedId) {
    // On failure nothing changes: the previous image and id stay.
    QImage loaded = ImageResolverSlot()(imageId);
    if (loaded.isNull()) return false;
    image = std::move(loaded);
    storedId = imageId;
    // The scaled background cache is dropped, so the next paint rescales from the new image.
    m_bgCache = QPixmap();
    update();
    return true;
}

bool CoordButtonImage::SetBackground(const QString& imageId) { return LoadImageInto(imageId, m_bg, m_bgId); }
bool CoordButtonImage::SetHoverImage(const QString& imageId) {
    return LoadOverlay(imageId, m_hover, m_hoverId, m_hoverPending);
}
bool CoordButtonImage::SetCheckedImage(const QString& imageId) {
    return LoadOverlay(imageId, m_checked, m_checkedId, m_checkedPending);
}

bool CoordButtonImage::LoadOverlay(const QString& imageId, QImage& image, QString& storedId, QString& pending) {
    // Without a probe the overlay is decoded now. With one, the file is only probed: the image is
    // cleared and the id kept as pending, for DecodePending at paint.
    const ImageProbe& probe = ImageProbeSlot();
    if (!probe) {
        if (!LoadImageInto(imageId, image, storedId)) return false;
        pending.clear();
        return true;
    }
    // An empty id or a failed probe returns false and keeps the current overlay and pending id.
    if (imageId.isEmpty() || !probe(imageId)) return false;
    image = QImage();
    storedId = imageId;
    pending = imageId;
    update();
    return true;
}

// A pending overlay is decoded only once some key has the given flag set, so an overlay that is
// never needed is never read. Pending is cleared even if the resolve fails, so each id is tried
// once.
void CoordButtonImage::DecodePending(QImage& image, QString& pending, int32_t CoordKey::*flag) {
    if (pending.isEmpty()) return;
    if (std::none_of(m_keys.begin(), m_keys.end(), [flag](const CoordKey& k) { return k.*flag != 0; })) return;
    image = ImageResolverSlot()(pending);
    pending.clear();
}

void CoordButtonImage::SetBackgroundImage(const QImage& image) {
    // updateGeometry is needed because sizeHint follows the background's size.
    m_bg = image;
    m_bgCache = QPixmap();
    updateGeometry();
    update();
}

void CoordButtonImage::SetHoverImageData(const QImage& image) {
    m_hover = image;
    // Image data given directly cancels any pending decode, which would otherwise replace it at
    // the next paint.
    m_hoverPending.clear();
    update();
}

void CoordButtonImage::SetCheckedImageData(const QImage& image) {
    m_checked = image;
    m_checkedPending.clear();
    update();
}

void CoordButtonImage::SetSelectionModeText(const QString& text) {
    // Leading blanks are skipped only to spot a "0x" prefix; the full text is handed to the
    // parser. " 0x2" is read as hex, "12" as decimal.
    const std::string t = text.toStdString();
    const std::string_view v = t;
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    const bool hex = v.size() > i + 1 && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X');
    m_selectionMode = hex ? ParseHex32(v) : ParseDecimal32(v);
}

void CoordButtonImage::LoadKeys() { EnsureKeys(); }

void CoordButtonImage::EnsureKeys() const {
    // m_keysLoaded is set before the checks, so an empty name or a failed load is not retried;
    // loaded keys are appended to m_keys.
    if (m_keysLoaded) return;
    m_keysLoaded = true;
    if (m_crdxml.isEmpty()) return;
    // The name goes through the string resolver first; an empty result leaves the widget without
    // keys.
    const QString name = StringResolverSlot()(m_crdxml);
    if (name.isEmpty()) return;
    std::vector<CoordKey> loaded = CoordinateFile::Load(CoordinateFile::PathFor(ResourceFolder(), name.toStdString()), m_defaultColor);
    for (CoordKey& key : loaded) m_keys.push_back(std::move(key));
}

const std::vector<CoordKey>& CoordButtonImage::Keys() const {
    EnsureKeys();
    return m_keys;
}

QRect CoordButtonImage::KeyRect(const CoordKey& key) {
    // Empty or inverted keys get a null QRect; focus and navigation skip such keys.
    if (key.right <= key.left || key.bottom <= key.top) return QRect();
    // Far beyond any screen, and small enough that QRect's width and height cannot overflow.
    static constexpr int32_t kReach = 1 << 24;
    const auto clamp = [](int32_t v) { return std::clamp(v, -kReach, kReach); };
    // QRect's second corner is inclusive. A key spanning 10..20 becomes x 10, width 10.
    return QRect(QPoint(clamp(key.left), clamp(key.top)), QPoint(clamp(key.right - 1), clamp(key.bottom - 1)));
}

int CoordButtonImage::KeyIndexAt(const QPoint& widgetPos) const {
    EnsureKeys();
    // When keys overlap, the first key in file order wins the hit.
    const QPoint pos = ToPicture(widgetPos);
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i].Contains(pos.x(), pos.y())) return static_cast<int>(i);
    return -1;
}

// Single-key operations reach only the first key with an id; later keys sharing it change only
// through ALL_KEYS.
int CoordButtonImage::FirstIndexOf(int32_t keyId) const {
    EnsureKeys();
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i].id == keyId) return static_cast<int>(i);
    return -1;
}

void CoordButtonImage::KeyStateChanged(int index) {
    // One event per key, flagging checked, hot-tracked and pressed as possibly changed.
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

void CoordButtonImage::CheckedChanging(int index) {
    // The first change of a pass queues a single TellCheckedChanges. emplace keeps the value from
    // before the first change, so a key toggled twice in one pass is not reported.
    if (m_checkedBefore.empty())
        QMetaObject::invokeMethod(this, &CoordButtonImage::TellCheckedChanges, Qt::QueuedConnection);
    m_checkedBefore.emplace(index, m_keys[index].checked);
}

void CoordButtonImage::TellCheckedChanges() {
    std::map<int, int32_t> before;
    // Swapping empties the map first, so changes made while reporting start a new pass.
    before.swap(m_checkedBefore);
    for (const auto& [index, checked] : before)
        if (index < static_cast<int>(m_keys.size()) && (m_keys[index].checked != 0) != (checked != 0))
            KeyStateChanged(index);
}

void CoordButtonImage::SetChecked(int32_t keyId, int32_t value) {
    EnsureKeys();
    // ALL_KEYS touches every key, any other id only its first key. An unknown id only repaints.
    if (keyId == ALL_KEYS) {
        for (size_t i = 0; i < m_keys.size(); ++i) {
            CheckedChanging(static_cast<int>(i));
            m_keys[i].checked = value;
        }
    } else if (const int i = FirstIndexOf(keyId); i >= 0) {
        CheckedChanging(i);
        m_keys[i].checked = value;
    }
    update();
}

void CoordButtonImage::ToggleChecked(int32_t keyId) {
    EnsureKeys();
    if (keyId == ALL_KEYS) {
        for (size_t i = 0; i < m_keys.size(); ++i) {
            CheckedChanging(static_cast<int>(i));
            // Any non-zero value becomes 0, and 0 becomes 1.
            m_keys[i].checked = !m_keys[i].checked;
        }
    } else if (const int i = FirstIndexOf(keyId); i >= 0) {
        CheckedChanging(i);
        m_keys[i].checked = !m_keys[i].checked;
    }
    update();
}

int32_t CoordButtonImage::IsChecked(int32_t keyId) const {
    const int i = FirstIndexOf(keyId);
    return i >= 0 ? m_keys[i].checked : 0;
}

void CoordButtonImage::SetKeyColor(int32_t keyId, uint32_t color) {
    EnsureKeys();
    if (keyId == ALL_KEYS) {
        for (CoordKey& key : m_keys) key.color = color;
    } else if (const int i = FirstIndexOf(keyId); i >= 0) {
        m_keys[i].color = color;
    }
    update();
}

bool CoordButtonImage::HasKey(int32_t keyId) const { return FirstIndexOf(keyId) >= 0; }

void CoordButtonImage::SetKeyDetails(int32_t keyId, KeyMark mark, const QString& words, const QString& capText,
                                     bool tell) {
    // A key with no mark and no words loses its entry. Otherwise the entry is replaced, with
    // capWidth -1 so that paint elides the cap text again.
    if (mark == KeyMark::None && words.isEmpty()) m_details.erase(keyId);
    else m_details[keyId] = {mark, words, capText, {}, -1};
    // The details are set again after every read-back; a screen reader hears a key's once.
    QString& told = m_toldDetails[keyId];
    // m_toldDetails survives ClearKeyDetails. Words re-set after every read-back are announced
    // only the first time they differ: "Macro 1" set twice is announced once.
    const bool news = tell && told != words;
    if (tell) told = words;
    if (const int i = FirstIndexOf(keyId); i >= 0 && news && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        event.setChild(i);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void CoordButtonImage::ClearKeyDetails() {
    m_details.clear();
    update();
}

KeyMark CoordButtonImage::MarkOf(int32_t keyId) const {
    const auto it = m_details.find(keyId);
    return it == m_details.end() ? KeyMark::None : it->second.mark;
}

QString CoordButtonImage::WordsOf(int32_t keyId) const {
    const auto it = m_details.find(keyId);
    // Without words, the key's name from the coordinate file is used; an unknown id gives an empty
    // string.
    if (it != m_details.end() && !it->second.words.isEmpty()) return it->second.words;
    const int i = FirstIndexOf(keyId);
    return i >= 0 ? QString::fromStdString(m_keys[i].name) : QString();
}

QSize CoordButtonImage::sizeHint() const {
    // The background's size in device-independent pixels: a 2000x600 image at ratio 2 gives
    // 1000x300.
    if (!m_bg.isNull()) return (QSizeF(m_bg.size()) / m_bg.devicePixelRatio()).toSize();
    QRect bounds;
    for (const CoordKey& key : Keys()) bounds |= KeyRect(key);
    // Without a background, the keys' bounding box measured from the origin; 100x40 when no key
    // has an area.
    return bounds.isEmpty() ? QSize(100, 40) : QSize(bounds.right() + 1, bounds.bottom() + 1);
}

bool CoordButtonImage::event(QEvent* e) {
    // Polish comes before the first show, so the keys are loaded before size and paint queries.
    if (e->type() == QEvent::Polish) EnsureKeys();
    return QWidget::event(e);
}

// Each key copies only its own rectangle of the overlay, scaled by the overlay's ratio. A 30x30
// key at (10,20) with 2x artwork reads the source (20,40), 60x60.
void CoordButtonImage::DrawOverlay(QPainter& painter, const QImage& overlay, int32_t CoordKey::*flag) const {
    if (overlay.isNull()) return;
    const qreal scale = overlay.devicePixelRatio();
    for (const CoordKey& key : m_keys) {
        if (!(key.*flag)) continue;
        const QRectF target(key.left, key.top, qreal(key.right) - key.left, qreal(key.bottom) - key.top);
        if (target.isEmpty()) continue;
        const QRectF source(target.topLeft() * scale, target.size() * scale);
        painter.drawImage(target, overlay, source);
    }
}

void CoordButtonImage::paintEvent(QPaintEvent*) {
    EnsureKeys();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Key colours are filled before the background, so they show only where the background is
    // transparent.
    const QTransform transform = PictureTransform();
    const QRectF pictureRect = transform.mapRect(QRectF(QPointF(0, 0), QSizeF(sizeHint())));
    painter.setTransform(transform);
    for (const CoordKey& key : m_keys) {
        const QRectF r(key.left, key.top, qreal(key.right) - key.left, qreal(key.bottom) - key.top);
        if (!r.isEmpty()) painter.fillRect(r, ToQColor(key.color));
    }
    if (!m_bg.isNull()) {
        // Scaling the whole background on every mouse move would dominate the repaint; it only
        // changes with the widget's size or the target's pixel density. The target is the
        // engine's device: when the picture is rendered into an image, that is the image.
        const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
        const qreal dpr = target ? target->devicePixelRatioF() : devicePixelRatioF();
        const bool natural = transform.isIdentity();
        // Example: a 1000x300 picture in a 500x300 widget scales by 0.5 to 500x150. At dpr 2 the
        // cache is 1000x300 device pixels.
        const QSize devicePixels = ((natural ? QSizeF(size()) : pictureRect.size()) * dpr).toSize();
        if (m_bgCache.isNull() || m_bgCache.size() != devicePixels || m_bgCache.devicePixelRatio() != dpr) {
            QImage scaled = m_bg.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            scaled.setDevicePixelRatio(dpr);
            m_bgCache = QPixmap::fromImage(std::move(scaled));
        }
        // The cache is already at target size, so it is drawn untransformed at the picture's
        // offset.
        painter.resetTransform();
        painter.drawPixmap(natural ? QPointF(0, 0) : pictureRect.topLeft(), m_bgCache);
        painter.setTransform(transform);
    }
    // Deferred overlays are decoded only now, when a key may need them.
    DecodePending(m_hover, m_hoverPending, &CoordKey::hover);
    DecodePending(m_checked, m_checkedPending, &CoordKey::checked);
    DrawOverlay(painter, m_hover, &CoordKey::hover);
    DrawOverlay(painter, m_checked, &CoordKey::checked);
    for (const CoordKey& key : m_keys) {
        const auto it = m_details.find(key.id);
        if (it == m_details.end()) continue;
        KeyDetails& details = it->second;
        const QRectF r(key.left, key.top, qreal(key.right) - key.left, qreal(key.bottom) - key.top);
        if (!details.cap.isEmpty()) {
            // Elided cap text is cached in the details entry and recomputed only when the key's
            // width changes.
            if (details.capWidth != r.width()) {
                details.capShown = KeyMarkPainter::ElideCapText(details.cap, r);
                details.capWidth = r.width();
            }
            KeyMarkPainter::PaintCapText(painter, r, details.capShown, details.mark);
        }
        KeyMarkPainter::Paint(painter, r, details.mark);
    }

    // The ring is drawn in widget coordinates, so its pen widths do not shrink with the picture's
    // scale.
    if (hasFocus() && m_focusIndex >= 0 && m_focusIndex < static_cast<int>(m_keys.size())) {
        // A ring in the focus colour with a dark rim on either side, so that it stands out from
        // light and dark caps alike.
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(KeyRectInWidget(m_focusIndex)).adjusted(-2, -2, 2, 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x0b, 0x0d, 0x11), 5));
        painter.drawRoundedRect(r, 5, 5);
        painter.setPen(QPen(m_focusColor, 3));
        painter.drawRoundedRect(r, 5, 5);
    }
}

QTransform CoordButtonImage::PictureTransform() const {
    const QSize natural = sizeHint();
    // A widget at least the natural size in both directions gets the identity: the picture is
    // drawn unscaled at the top-left, not centred.
    if (natural.isEmpty() || (width() >= natural.width() && height() >= natural.height())) return {};
    // Only ever smaller: the artwork is drawn for the natural size and twice its density.
    const qreal scale = std::min(qreal(width()) / natural.width(), qreal(height()) / natural.height());
    if (scale <= 0) return {};
    const qreal dx = (width() - natural.width() * scale) / 2;
    const qreal dy = (height() - natural.height() * scale) / 2;
    // The rounded offset keeps the picture's origin on whole pixels.
    return QTransform::fromTranslate(std::round(dx), std::round(dy)).scale(scale, scale);
}

QPoint CoordButtonImage::ToPicture(const QPoint& widgetPos) const {
    const QTransform transform = PictureTransform();
    if (transform.isIdentity()) return widgetPos;
    // The pixel's centre (+0.5) is mapped back and floored, so a widget pixel hits the picture
    // pixel under its middle.
    const QPointF p = transform.inverted().map(QPointF(widgetPos) + QPointF(0.5, 0.5));
    return QPoint(qFloor(p.x()), qFloor(p.y()));
}

QRect CoordButtonImage::KeyRectInWidget(int index) const {
    EnsureKeys();
    if (index < 0 || index >= static_cast<int>(m_keys.size())) return {};
    const QRect natural = KeyRect(m_keys[index]);
    if (natural.isNull()) return {};
    const QTransform transform = PictureTransform();
    if (transform.isIdentity()) return natural;
    // toAlignedRect rounds outward, so the widget rectangle covers the whole scaled key.
    return transform.mapRect(QRectF(natural.topLeft(), QSizeF(natural.size()))).toAlignedRect();
}

// ---- keyboard

void CoordButtonImage::SetFocusedKey(int index) {
    EnsureKeys();
    // Out-of-range indexes and keys without an area leave the focus unchanged.
    if (index < 0 || index >= static_cast<int>(m_keys.size()) || KeyRect(m_keys[index]).isNull()) return;
    m_focusIndex = index;
    update();
    // Screen readers hear the key only while the widget holds keyboard focus.
    if (QAccessible::isActive() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

void CoordButtonImage::FocusKey(int32_t keyId) {
    const int index = FirstIndexOf(keyId);
    // An unknown id keeps the key focused before.
    if (index >= 0) m_focusIndex = index;
    if (window()) window()->activateWindow();
    if (!hasFocus()) {
        setFocus(Qt::OtherFocusReason);  // focusInEvent tells of the key
        return;
    }
    SetFocusedKey(m_focusIndex);
}

void CoordButtonImage::ClickKey(int index) {
    EnsureKeys();
    if (index < 0 || index >= static_cast<int>(m_keys.size())) return;
    const QPoint pos = KeyRectInWidget(index).center();
    const int32_t keyId = m_keys[index].id;
    // Works like a mouse press on the key's centre, with no flags. Checking happens only when the
    // listener answers 0, and Up follows whether or not a press was recorded.
    if (Notify(index, ClickAction::Down, 0, pos) == 0) {
        if (m_selectionMode == SelectSingle) {
            SetChecked(ALL_KEYS, 0);
            ToggleChecked(keyId);
        } else if (m_selectionMode == SelectMultiple) {
            ToggleChecked(keyId);
        }
    }
    // The listener may run a whole dialog in between; the key list stays as it is.
    Notify(index, ClickAction::Up, 0, pos);
    update();
}

// With dx, only keys in the same row on that side count, nearest in x. With dy, only keys outside
// the row on that side count, and x distance weighs double. From (50,15) going down, a key at
// (55,45) scores 40 and one at (100,45) scores 130.
int CoordButtonImage::NeighbourOf(int index, int dx, int dy) const {
    const CoordKey& from = m_keys[index];
    const QPointF c = Centre(from);
    int best = -1;
    qreal bestScore = 0;
    for (size_t j = 0; j < m_keys.size(); ++j) {
        const CoordKey& key = m_keys[j];
        // Skips the key itself and keys without an area.
        if (static_cast<int>(j) == index || KeyRect(key).isNull()) continue;
        const QPointF k = Centre(key);
        const bool sameRow = InRowOf(from, k.y()) || InRowOf(key, c.y());
        qreal score;
        if (dx != 0) {
            // Along the row only.
            if (!sameRow || (k.x() - c.x()) * dx <= 0) continue;
            score = std::abs(k.x() - c.x());
        } else {
            // The nearest row above or below, and in it the key nearest in x.
            if (sameRow || (k.y() - c.y()) * dy <= 0) continue;
            score = std::abs(k.y() - c.y()) + 2 * std::abs(k.x() - c.x());
        }
        // On equal scores the earlier key in the list is kept.
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(j);
            bestScore = score;
        }
    }
    return best;
}

void CoordButtonImage::keyPressEvent(QKeyEvent* e) {
    EnsureKeys();
    // Without keys, every key press goes to QWidget.
    if (m_keys.empty()) return QWidget::keyPressEvent(e);
    // If key 0 has no area the focus stays unset; arrows then do nothing and Enter clicks nothing.
    if (m_focusIndex < 0) SetFocusedKey(0);
    int dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Auto-repeat is ignored, so holding Enter clicks once.
        if (e->isAutoRepeat()) return;
        ClickKey(m_focusIndex);
        return;
    default:
        return QWidget::keyPressEvent(e);
    }
    if (m_focusIndex < 0) return;
    const int next = NeighbourOf(m_focusIndex, dx, dy);
    if (next >= 0) SetFocusedKey(next);
}

void CoordButtonImage::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    EnsureKeys();
    if (m_focusIndex < 0) {
        // The first key with an area gets the focus; the loop stops there.
        for (size_t i = 0; i < m_keys.size() && m_focusIndex < 0; ++i)
            if (!KeyRect(m_keys[i]).isNull()) m_focusIndex = static_cast<int>(i);
    }
    // Qt tells of the picture's focus after this handler; the key's focus must come last, or a
    // screen reader stays on "Keyboard" and never says the key.
    QMetaObject::invokeMethod(this, [this] { if (hasFocus()) SetFocusedKey(m_focusIndex); }, Qt::QueuedConnection);
}

void CoordButtonImage::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

// Returns 0 when there is no listener, which lets clicks check keys by selection mode.
int32_t CoordButtonImage::Notify(int index, ClickAction action, uint32_t flags, const QPoint& pos) {
    if (!m_listener) return 0;
    const CoordKey& key = m_keys[index];
    return m_listener->OnCoordButtonClick(key.id, QString::fromStdString(key.name), action, flags, pos.x(), pos.y());
}

void CoordButtonImage::mousePressEvent(QMouseEvent* e) {
    // Only the left button acts on keys; other buttons go to QWidget.
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const QPoint pos = PixelAt(e);
    const int index = KeyIndexAt(pos);
    // A press outside every key is ignored.
    if (index < 0) return;
    const int32_t keyId = m_keys[index].id;
    // A non-zero answer from the listener suppresses checking, but the key is still marked
    // pressed.
    if (Notify(index, ClickAction::Down, KeyFlags(e), pos) == 0) {
        if (m_selectionMode == SelectSingle) {
            SetChecked(ALL_KEYS, 0);
            ToggleChecked(keyId);
        } else if (m_selectionMode == SelectMultiple) {
            ToggleChecked(keyId);
        }
        update();
    }
    m_keys[index].pressed = 1;
    KeyStateChanged(index);
    update();
}

void CoordButtonImage::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    const QPoint pos = PixelAt(e);
    const int index = KeyIndexAt(pos);
    if (index < 0) return;
    // Up is told only when the release lands on a key marked pressed; a release over another key
    // just clears that key's flag.
    if (m_keys[index].pressed) Notify(index, ClickAction::Up, KeyFlags(e), pos);
    m_keys[index].pressed = 0;
    KeyStateChanged(index);
    update();
}

void CoordButtonImage::UpdateHover(const QPoint& widgetPos) {
    EnsureKeys();
    const QPoint pos = ToPicture(widgetPos);
    int last = -1;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        CoordKey& key = m_keys[i];
        // Every key's hover is recomputed; with overlapping keys the tooltip follows the last key
        // containing the point.
        key.hover = key.Contains(pos.x(), pos.y()) ? 1 : 0;
        if (key.hover) last = static_cast<int>(i);
    }
    const QString tip = last >= 0 ? WordsOf(m_keys[last].id) : QString();
    if (tip != toolTip()) {
        setToolTip(tip);
        // A tooltip already showing follows the mouse to the next key instead of going stale.
        if (QToolTip::isVisible()) {
            if (tip.isEmpty()) QToolTip::hideText();
            else QToolTip::showText(mapToGlobal(widgetPos), tip, this, KeyRectInWidget(last));
        }
    }
    // A repaint on every move; the cached background keeps it cheap.
    update();
}

void CoordButtonImage::ClearHover() {
    // On leave, every hover overlay and the tooltip go away.
    for (CoordKey& key : m_keys) key.hover = 0;
    setToolTip(QString());
    update();
}

void CoordButtonImage::mouseMoveEvent(QMouseEvent* e) { UpdateHover(PixelAt(e)); }

void CoordButtonImage::leaveEvent(QEvent* e) {
    ClearHover();
    QWidget::leaveEvent(e);
}
