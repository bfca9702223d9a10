#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "base/CoordKey.h"
#include "picture/CoordKeyDetails.h"
#include "picture/ICoordButtonClickListener.h"
#include "picture/KeyMark.h"
#include "picture/PictureImages.h"

// The keyboard picture: a background image over which the keys of a coordinate file become
// clickable rectangles. It highlights the key under the mouse with the hover image, marks
// checked keys with the checked image, shows the key name as tooltip and reports presses and
// releases to one listener. Layouts create it as the element "cbimg".
//
// It works without a mouse too: it takes focus in the Tab order, the arrow keys move a focus
// mark between the keys along the rows, and Enter or Space click the focused key (a press and a
// release, as the mouse gives them). Screen readers see every key as a button with a press
// action, its name and the words that say what it is assigned (SetKeyDetails).
//
// The picture keeps its proportions and scales with the room it is given: the coordinate file
// and the images describe it at its natural size (sizeHint), and every drawing and hit test maps
// through one transform (PictureTransform).
//
// Images may carry more pixels than the picture has logical pixels (a 2x image for high-density
// screens); their scale comes from an "@2x" style file name or from the resolution stored in the
// file (192 dpi = 2x), and every drawing maps the logical rectangle onto the image's pixels.
class CoordButtonImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString bg READ BackgroundId WRITE SetBackground)
    Q_PROPERTY(QString chking READ HoverId WRITE SetHoverImage)
    Q_PROPERTY(QString chked READ CheckedId WRITE SetCheckedImage)
    Q_PROPERTY(QString type READ SelectionModeText WRITE SetSelectionModeText)
    Q_PROPERTY(QString crdxml READ CoordinateFileName WRITE SetCoordinateFileName)
    // The focus mark's colour; the style sheet sets it (qproperty-focusColor).
    Q_PROPERTY(QColor focusColor READ FocusColor WRITE SetFocusColor)

public:
    static constexpr int32_t ALL_KEYS = 0x7fffffff;
    static constexpr const char* kClassName = "cbimg";

    enum SelectionMode : int32_t { SelectNone = 0, SelectSingle = 1, SelectMultiple = 2 };

    // How layouts' resource references become images and texts. The defaults read an image id
    // as a file path (relative paths against <application folder>/uires, then the application
    // folder itself) and leave texts as they are; the resource layer installs the real ones.
    using ImageResolver = std::function<QImage(const QString& id)>;
    using StringResolver = std::function<QString(const QString& text)>;
    static void SetImageResolver(ImageResolver resolver);
    // Whether an image id can be loaded, without loading it. The hover and checked images are
    // only decoded when first drawn, so a start shows the picture sooner; with a probe set, the
    // attribute is accepted on the probe's word. Without one (the default) they load at once.
    using ImageProbe = std::function<bool(const QString& id)>;
    static void SetImageProbe(ImageProbe probe);
    // Reads an image file with its scale, as the default resolver does; for resolvers that map
    // resource names to files.
    static QImage LoadImageFile(const QString& path);
    // Whether LoadImageFile would read the file, from its header alone.
    static bool CanLoadImageFile(const QString& path);
    static void SetStringResolver(StringResolver resolver);

    explicit CoordButtonImage(QWidget* parent = nullptr);
    ~CoordButtonImage() override;

    // Layout attributes by name, without regard to case. False when the name is not one of ours
    // or an image cannot be loaded (the old image then stays).
    bool SetAttribute(const QString& name, const QString& value);

    bool SetBackground(const QString& imageId);
    bool SetHoverImage(const QString& imageId);
    bool SetCheckedImage(const QString& imageId);
    void SetBackgroundImage(const QImage& image);
    void SetHoverImageData(const QImage& image);
    void SetCheckedImageData(const QImage& image);
    QString BackgroundId() const { return images_.BackgroundId(); }
    QString HoverId() const { return images_.HoverId(); }
    QString CheckedId() const { return images_.CheckedId(); }

    void SetSelectionMode(int32_t mode) { selectionMode_ = mode; }
    int32_t SelectionMode() const { return selectionMode_; }
    void SetSelectionModeText(const QString& text);  // decimal or 0x-hex; unreadable gives 0
    QString SelectionModeText() const { return QString::number(selectionMode_); }

    // The coordinate file is read once, the first time the picture is shown or asked about its
    // keys; later changes of the name are kept but not read.
    void SetCoordinateFileName(const QString& crdxml) { crdxml_ = crdxml; }
    QString CoordinateFileName() const { return crdxml_; }
    void LoadKeys();

    void SetClickListener(ICoordButtonClickListener* listener) { listener_ = listener; }

    void SetChecked(int32_t keyId, int32_t value);
    void ToggleChecked(int32_t keyId);
    int32_t IsChecked(int32_t keyId) const;
    void SetKeyColor(int32_t keyId, uint32_t color);
    bool HasKey(int32_t keyId) const;

    // What a key does: the badge of its kind, the words its tooltip and accessible description
    // say ("W — macro …") and the short text its cap shows under the legend ("Reload"). Keys
    // without details show their name alone. A screen reader hears new words of a key once;
    // tell false keeps them from it (words of a passing state, such as a slot being written).
    void SetKeyDetails(int32_t keyId, KeyMark mark, const QString& words,
                       const QString& capText = {}, bool tell = true);
    void ClearKeyDetails();
    KeyMark MarkOf(int32_t keyId) const;
    // The words of the key, its name when it has none.
    QString WordsOf(int32_t keyId) const;

    // The keys in file order, for accessibility and tests.
    const std::vector<CoordKey>& Keys() const;
    int KeyIndexAt(const QPoint& widgetPos) const;  // first key drawn at that point, or -1
    static QRect KeyRect(const CoordKey& key);

    QSize sizeHint() const override;

    // Natural picture coordinates to widget coordinates: a uniform scale that fits the natural
    // size into the widget, centred.
    QTransform PictureTransform() const;
    // A key's rectangle in widget coordinates, as drawn now.
    QRect KeyRectInWidget(int index) const;

    // The key that has the keyboard focus mark (-1: none yet; it goes to the first key when the
    // picture first takes focus).
    int FocusedKey() const { return focusIndex_; }
    void SetFocusedKey(int index);
    // The keyboard focus back on the picture and on the key with keyId, told to screen readers
    // even when the picture kept the focus (after a dialog opened from the key).
    void FocusKey(int32_t keyId);
    // A click on the key at index: the listener hears a press and a release, with the position
    // of the key's centre and no mouse buttons; the selection mode applies as for the mouse.
    void ClickKey(int index);

    QColor FocusColor() const { return focusColor_; }
    void SetFocusColor(const QColor& color) {
        focusColor_ = color;
        update();
    }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // True when changed, and then repainted.
    bool Updated(bool changed);
    void UpdateHover(const QPoint& pos);
    void ClearHover();
    int FirstIndexOf(int32_t keyId) const;
    int32_t Notify(int index, ClickAction action, uint32_t flags, const QPoint& pos);
    void KeyStateChanged(int index);
    // Marks set in one go (all cleared, then the assigned ones set again) are told to screen
    // readers once, afterwards, and only for the keys whose mark really changed.
    void CheckedChanging(int index);
    void TellCheckedChanges();
    // The new mark of each key of keyId (ALL_KEYS: of every key) from its old one.
    void ChangeChecked(int32_t keyId, const std::function<int32_t(int32_t)>& to);
    // A key pressed and not refused by the listener: checked as the selection mode says.
    void Select(int32_t keyId);
    void EnsureKeys() const;

    PictureImages images_;

    // Loaded on first use; const lookups may be that first use.
    mutable std::vector<CoordKey> keys_;
    mutable bool keysLoaded_ = false;
    uint32_t defaultColor_ = 0xFFFFFFFF;
    int32_t selectionMode_ = SelectNone;
    QString crdxml_;
    ICoordButtonClickListener* listener_ = nullptr;
    int focusIndex_ = -1;
    std::map<int, int32_t> checkedBefore_;  // key index -> its mark before the pending changes
    QColor focusColor_{0x2d, 0xe2, 0xe6};
    CoordKeyDetails details_;
};
