/*
 * Builds a widget tree from a Qt Designer ui element parsed by pugixml. Build resets the per-call
 * state and hands the top widget to MakeWidget, which recurses through child widgets and layouts
 * via MakeLayout and AddItems. Each property is applied through the meta-object system, and
 * nesting depth is counted along the way. Translatable strings go through a UiRetranslator owned
 * by the root widget, while buddies and current indexes are collected during the walk and applied
 * in Build once the whole tree exists. Any failure stores a message in error_ and returns nullptr
 * up the recursion.
 */
#include "toolkit/UiBuilder.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMargins>
#include <QMetaProperty>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>
#include <QSlider>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTreeView>
#include <cstring>
#include <map>

#include "toolkit/UiRetranslator.h"

namespace {

// Widgets and layouts nested deeper than this are refused: the builder recurses once a level.
constexpr int kMaxDepth = 64;

// Counts one level of nesting for as long as it lives.
struct Level {
    // The constructor counts a level in and the destructor counts it out, so every return from
    // MakeWidget or MakeLayout, early or not, restores depth_.
    explicit Level(int& depth) : depth_(depth) { ++depth_; }
    ~Level() { --depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    int& depth_;
};

bool Is(const pugi::xml_node& node, const char* name) {
    // A null node's name is the empty string, so it matches none of the element names used here.
    return std::strcmp(node.name(), name) == 0;
}

QString Str(const char* text) { return QString::fromUtf8(text); }

int Number(const pugi::xml_node& node, const char* child, int fallback = 0) {
    const pugi::xml_node n = node.child(child);
    // A missing child gives the fallback, and so does text that as_int cannot read as a number.
    return n ? n.text().as_int(fallback) : fallback;
}

// The Qt widget classes a layout may name.
using Maker = QWidget* (*)(QWidget*);
const std::map<QString, Maker>& StandardClasses() {
    // Only these classes can be made without the custom factory; a custom class that is not listed
    // falls back to the class it extends.
    static const std::map<QString, Maker> classes{
        {"QWidget", [](QWidget* p) { return new QWidget(p); }},
        {"QLabel", [](QWidget* p) -> QWidget* { return new QLabel(p); }},
        {"QPushButton", [](QWidget* p) -> QWidget* { return new QPushButton(p); }},
        {"QRadioButton", [](QWidget* p) -> QWidget* { return new QRadioButton(p); }},
        {"QCheckBox", [](QWidget* p) -> QWidget* { return new QCheckBox(p); }},
        {"QComboBox", [](QWidget* p) -> QWidget* { return new QComboBox(p); }},
        {"QFrame", [](QWidget* p) -> QWidget* { return new QFrame(p); }},
        {"QLineEdit", [](QWidget* p) -> QWidget* { return new QLineEdit(p); }},
        {"QListView", [](QWidget* p) -> QWidget* { return new QListView(p); }},
        {"QTreeView", [](QWidget* p) -> QWidget* { return new QTreeView(p); }},
        {"QSlider", [](QWidget* p) -> QWidget* { return new QSlider(p); }},
        {"QTabWidget", [](QWidget* p) -> QWidget* { return new QTabWidget(p); }},
    };
    return classes;
}

// The enumeration a value names, for keys written with or without their scope ("Qt::Vertical").
int EnumValue(const QMetaEnum& e, const char* keys, bool* ok) {
    // A flag enumeration takes keys joined by "|", e.g. "Qt::AlignLeft|Qt::AlignTop", while a
    // plain one takes a single key.
    return e.isFlag() ? e.keysToValue(keys, ok) : e.keyToValue(keys, ok);
}

QMetaEnum QtEnum(const char* name) {
    const QMetaObject& qt = Qt::staticMetaObject;
    return qt.enumerator(qt.indexOfEnumerator(name));
}

QSizePolicy::Policy PolicyOf(const char* key, QSizePolicy::Policy fallback) {
    const QMetaObject& sp = QSizePolicy::staticMetaObject;
    bool ok = false;
    const int value = sp.enumerator(sp.indexOfEnumerator("Policy")).keyToValue(key, &ok);
    // An unknown or empty key, such as a missing hsizetype, gives the fallback.
    return ok ? static_cast<QSizePolicy::Policy>(value) : fallback;
}

Qt::Alignment AlignmentOf(const char* keys) {
    // No alignment attribute means no alignment, and so do keys that cannot be read.
    if (!*keys) return {};
    bool ok = false;
    const int value = QtEnum("Alignment").keysToValue(keys, &ok);
    return ok ? Qt::Alignment(value) : Qt::Alignment();
}

// The property's index by name, remembered per class: a layout sets the same few names on
// many widgets of the same class.
int PropertyIndex(const QMetaObject* meta, const char* name) {
    static QHash<QPair<const QMetaObject*, QByteArray>, int> known;
    const QPair<const QMetaObject*, QByteArray> key(meta, QByteArray(name));
    auto it = known.constFind(key);
    // Failed lookups are cached as -1 too, so a name that is no property of the class is looked up
    // only once.
    if (it == known.cend()) it = known.insert(key, meta->indexOfProperty(name));
    return *it;
}

// A layout's margins and a grid's two spacings: no plain properties of the layout's class.
using GeometrySetter = void (*)(QLayout*, QMargins&, int);
constexpr std::pair<const char*, GeometrySetter> kLayoutGeometry[] = {
    {"margin", [](QLayout*, QMargins& m, int v) { m = QMargins(v, v, v, v); }},
    {"leftMargin", [](QLayout*, QMargins& m, int v) { m.setLeft(v); }},
    {"topMargin", [](QLayout*, QMargins& m, int v) { m.setTop(v); }},
    {"rightMargin", [](QLayout*, QMargins& m, int v) { m.setRight(v); }},
    {"bottomMargin", [](QLayout*, QMargins& m, int v) { m.setBottom(v); }},
    {"horizontalSpacing",
     [](QLayout* l, QMargins&, int v) {
         if (auto* grid = qobject_cast<QGridLayout*>(l)) grid->setHorizontalSpacing(v);
     }},
    {"verticalSpacing",
     [](QLayout* l, QMargins&, int v) {
         if (auto* grid = qobject_cast<QGridLayout*>(l)) grid->setVerticalSpacing(v);
     }},
};

// Takes the property into `margins` or the grid when it is one of kLayoutGeometry (true).
bool TakeLayoutGeometry(QLayout* layout, const pugi::xml_node& property, QMargins& margins) {
    const char* name = property.attribute("name").value();
    for (const auto& [known, set] : kLayoutGeometry) {
        if (std::strcmp(name, known) != 0) continue;
        if (const pugi::xml_node number = property.child("number"))
            set(layout, margins, number.text().as_int());
        // A known name is taken even without a number, so it never reaches ApplyProperty.
        return true;
    }
    return false;
}

// "0,1,0": the stretch factors of a box layout's items, in order.
void SetStretches(QBoxLayout* box, const char* stretches) {
    int index = 0;
    // Parts that are not numbers still take up a position, so in "1,x,2" the third item gets 2;
    // positions past the layout's items are skipped.
    for (const QString& part : Str(stretches).split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (ok && index < box->count()) box->setStretch(index, value);
        ++index;
    }
}

QSpacerItem* MakeSpacer(const pugi::xml_node& spacer) {
    QSize size(0, 0);
    // Without properties a spacer is horizontal, 0 by 0 and Expanding.
    QSizePolicy::Policy type = QSizePolicy::Expanding;
    bool vertical = false;
    for (const pugi::xml_node& p : spacer.children("property")) {
        const char* name = p.attribute("name").value();
        if (std::strcmp(name, "sizeHint") == 0 && p.child("size")) {
            size = QSize(Number(p.child("size"), "width"), Number(p.child("size"), "height"));
        } else if (std::strcmp(name, "sizeType") == 0 && p.child("enum")) {
            type = PolicyOf(p.child("enum").text().get(), type);
        } else if (std::strcmp(name, "orientation") == 0 && p.child("enum")) {
            bool ok = false;
            // Only an orientation that reads as Qt::Vertical makes the spacer vertical; keys that
            // cannot be read leave it horizontal.
            vertical = QtEnum("Orientation").keyToValue(p.child("enum").text().get(), &ok) ==
                           Qt::Vertical &&
                       ok;
        }
    }
    // The size type applies along the spacer's own direction, and across it the policy is Minimum.
    return vertical ? new QSpacerItem(size.width(), size.height(), QSizePolicy::Minimum, type)
                    : new QSpacerItem(size.width(), size.height(), type, QSizePolicy::Minimum);
}

}  // namespace

UiBuilder::UiBuilder(CustomFactory custom, QDir workingDirectory)
    : custom_(std::move(custom)), dir_(std::move(workingDirectory)) {}

QWidget* UiBuilder::Build(const pugi::xml_node& ui, QWidget* parent, QString* error) {
    const pugi::xml_node widget = ui.child("widget");
    if (!Is(ui, "ui") || !widget) {
        if (error) *error = QStringLiteral("it holds no widget");
        return nullptr;
    }
    // The ui's class is the translation context for all of its strings.
    context_ = QByteArray(ui.child("class").text().get());
    extends_.clear();
    // Maps each custom class to the class it extends, for MakeWidget's fallback.
    for (const pugi::xml_node& c : ui.child("customwidgets").children("customwidget"))
        extends_.insert(Str(c.child("class").text().get()), Str(c.child("extends").text().get()));
    error_.clear();
    depth_ = 0;
    buddies_.clear();
    currentIndexes_.clear();
    retranslator_ = nullptr;
    // An empty root_ marks the next widget made as the root.
    root_ = nullptr;

    QWidget* root = MakeWidget(widget, parent);
    if (!root) {
        if (error) *error = error_;
        return nullptr;
    }
    // A buddy can be any named widget in the tree, so buddies are resolved only now, by object
    // name under the root; an unknown name leaves the label without a buddy.
    for (const auto& [label, buddy] : buddies_)
        if (QWidget* target = root->findChild<QWidget*>(buddy))
            static_cast<QLabel*>(label)->setBuddy(target);
    // Runs after the whole tree is built, when every child of such a group exists.
    if (retranslator_)
        for (QWidget* group : root->findChildren<QWidget*>())
            if (group->property("namePrefix").toBool())
                for (QObject* button : group->children()) retranslator_->Refresh(button);
    // A named combo box ("Mode") tells its value in its description too: Qt 6.4 gives screen
    // readers no other way to read the value of a combo box that carries a name.
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        if (combo->accessibleName().isEmpty()) continue;
        // Connected before the saved current indexes are applied below, so that setting an index
        // also updates the description.
        QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                         &QWidget::setAccessibleDescription);
    }
    // Applied only now, after every page and item has been added; set any earlier, the index would
    // point past an empty tab widget or combo box.
    for (const auto& [w, index] : currentIndexes_) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            tabs->setCurrentIndex(index);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setCurrentIndex(index);
    }
    // A combo box whose current text never changed would have no description, so each named one
    // gets its current text here.
    for (QComboBox* combo : root->findChildren<QComboBox*>())
        if (!combo->accessibleName().isEmpty())
            combo->setAccessibleDescription(combo->currentText());
    return root;
}

bool UiBuilder::WithinDepth() {
    // depth_ already counts the level being entered, and the root widget is level 1, so level 65
    // is the first one refused.
    if (depth_ <= kMaxDepth) return true;
    error_ = QStringLiteral("it nests widgets and layouts deeper than %1 levels").arg(kMaxDepth);
    return false;
}

QWidget* UiBuilder::MakeWidget(const pugi::xml_node& element, QWidget* parent) {
    const Level level(depth_);
    if (!WithinDepth()) return nullptr;
    const QString className = Str(element.attribute("class").value());
    const QString name = Str(element.attribute("name").value());
    // The custom factory gets the first chance at every class; a nullptr from it falls back to the
    // standard classes.
    QWidget* w = custom_ ? custom_(className, parent) : nullptr;
    if (!w) {
        auto it = StandardClasses().find(className);
        // A custom class nobody makes stands in as the class it extends.
        if (it == StandardClasses().end()) it = StandardClasses().find(extends_.value(className));
        if (it == StandardClasses().end()) {
            error_ = QStringLiteral("it names the widget class %1, which the program cannot make")
                         .arg(className);
            return nullptr;
        }
        w = it->second(parent);
    }
    w->setObjectName(name);
    // Only the first widget made in a Build is the root, and only it gets the window handling of
    // geometry in ApplyProperty.
    const bool isRoot = !root_;
    if (isRoot) {
        root_ = w;
        // Parented to the root, the translations end with the window they belong to.
        retranslator_ = new UiRetranslator(context_, w);
    }
    ApplyProperties(w, element, isRoot);
    // Combo items are added after the widget's properties and before its children.
    if (qobject_cast<QComboBox*>(w)) AddComboItems(w, element);

    for (const pugi::xml_node& child : element.children()) {
        if (Is(child, "widget")) {
            QWidget* made = MakeWidget(child, w);
            if (!made) {
                // Only the root is deleted on failure; its children, made with it as their parent,
                // go with it, and a failing nested widget is left to the root that holds it.
                if (isRoot) delete w;
                return nullptr;
            }
            // Only a tab widget does more with a child; any other parent just keeps it as a Qt
            // child.
            AddToContainer(made, child, w);
        } else if (Is(child, "layout")) {
            // A second layout element on the same widget is skipped.
            if (w->layout()) continue;  // a widget has one layout
            if (!MakeLayout(child, w, true)) {
                if (isRoot) delete w;
                return nullptr;
            }
        }
    }
    return w;
}

void UiBuilder::AddToContainer(QWidget* child, const pugi::xml_node& element, QWidget* parent) {
    auto* tabs = qobject_cast<QTabWidget*>(parent);
    if (!tabs) return;
    // The tab is added without a title first, so that its index is known for the translation
    // record of the title.
    const int index = tabs->addTab(child, QString());
    for (const pugi::xml_node& a : element.children("attribute")) {
        if (std::strcmp(a.attribute("name").value(), "title") == 0 && a.child("string"))
            tabs->setTabText(index, Text(tabs, a.child("string"), {}, index));
    }
}

void UiBuilder::AddComboItems(QWidget* w, const pugi::xml_node& element) {
    auto* combo = static_cast<QComboBox*>(w);
    for (const pugi::xml_node& item : element.children("item")) {
        QString text;
        QIcon icon;
        for (const pugi::xml_node& p : item.children("property")) {
            const char* name = p.attribute("name").value();
            if (std::strcmp(name, "text") == 0 && p.child("string"))
                text = Text(combo, p.child("string"), {}, combo->count());
            else if (std::strcmp(name, "icon") == 0 && p.child("iconset"))
                icon = Icon(p.child("iconset"));
        }
        // Every item element adds one item, with empty text or no icon where either is missing.
        combo->addItem(icon, text);
    }
}

void UiBuilder::ApplyProperties(QObject* target, const pugi::xml_node& element, bool isRoot) {
    for (const pugi::xml_node& p : element.children("property")) ApplyProperty(target, p, isRoot);
}

void UiBuilder::ApplyProperty(QObject* target, const pugi::xml_node& property, bool isRoot) {
    const char* name = property.attribute("name").value();
    const pugi::xml_node value = property.first_child();
    // A property with no name or no value element is ignored.
    if (!*name || !value) return;
    auto* widget = qobject_cast<QWidget*>(target);

    // What a layout says about how the window is put together rather than about a property.
    if (Is(value, "cstring") && std::strcmp(name, "buddy") == 0 && qobject_cast<QLabel*>(target)) {
        // Stored with the buddy's name and resolved in Build once all widgets exist.
        buddies_.emplace_back(widget, Str(value.text().get()));
        return;
    }
    if (std::strcmp(name, "currentIndex") == 0 && Is(value, "number") &&
        (qobject_cast<QTabWidget*>(target) || qobject_cast<QComboBox*>(target))) {
        currentIndexes_.emplace_back(widget,
                                     value.text().as_int());  // once its pages or items exist
        return;
    }
    // A widget other than the root takes geometry as a normal property below.
    if (Is(value, "rect") && std::strcmp(name, "geometry") == 0 && isRoot && widget) {
        // The window's own place is its parent's to decide: only its size is taken.
        widget->resize(Number(value, "width"), Number(value, "height"));
        return;
    }

    // stdset="0" marks a dynamic property: it is never looked up and goes straight to setProperty.
    const bool standard = std::strcmp(property.attribute("stdset").value(), "0") != 0;
    const QMetaObject* meta = target->metaObject();
    const int index = standard ? PropertyIndex(meta, name) : -1;
    const QMetaProperty metaProperty = index >= 0 ? meta->property(index) : QMetaProperty();

    QVariant v;
    if (Is(value, "string")) {
        v = Text(target, value, name);
    } else if (Is(value, "number")) {
        v = value.text().as_int();
    } else if (Is(value, "bool")) {
        v = std::strcmp(value.text().get(), "true") == 0;
    } else if (Is(value, "double")) {
        v = value.text().as_double();
    } else if (Is(value, "cstring")) {
        v = QByteArray(value.text().get());
    } else if (Is(value, "enum") || Is(value, "set")) {
        // An enum is read only through a property of enum type, since the enumerator comes from
        // that property; an enum on a dynamic or unknown property, or one with keys that cannot be
        // read, is dropped.
        if (!metaProperty.isEnumType()) return;
        bool ok = false;
        const int e = EnumValue(metaProperty.enumerator(), value.text().get(), &ok);
        if (!ok) return;
        v = e;
    } else if (Is(value, "size")) {
        v = QSize(Number(value, "width"), Number(value, "height"));
    } else if (Is(value, "rect")) {
        v = QRect(Number(value, "x"), Number(value, "y"), Number(value, "width"),
                  Number(value, "height"));
    } else if (Is(value, "sizepolicy")) {
        QSizePolicy policy;
        policy.setHorizontalPolicy(
            PolicyOf(value.attribute("hsizetype").value(), QSizePolicy::Preferred));
        policy.setVerticalPolicy(
            PolicyOf(value.attribute("vsizetype").value(), QSizePolicy::Preferred));
        policy.setHorizontalStretch(Number(value, "horstretch"));
        policy.setVerticalStretch(Number(value, "verstretch"));
        v = QVariant::fromValue(policy);
    } else if (Is(value, "cursorShape")) {
        bool ok = false;
        const int shape = QtEnum("CursorShape").keyToValue(value.text().get(), &ok);
        if (!ok) return;
        v = QCursor(static_cast<Qt::CursorShape>(shape));
    } else if (Is(value, "cursor")) {
        // A cursor given as a number is taken as the cursor shape value.
        v = QCursor(static_cast<Qt::CursorShape>(value.text().as_int()));
    } else if (Is(value, "iconset")) {
        v = Icon(value);
    } else if (Is(value, "pixmap")) {
        // Pixmap and icon files are taken relative to the working directory given to the builder.
        v = QPixmap(dir_.absoluteFilePath(Str(value.text().get())));
    } else {
        return;  // a kind of value the layouts do not use
    }

    // A known property is written through its meta-property; otherwise setProperty stores the
    // value as a dynamic property of that name.
    if (metaProperty.isValid())
        metaProperty.write(target, v);
    else
        target->setProperty(name, v);
}

QString UiBuilder::Text(QObject* target, const pugi::xml_node& string, const QByteArray& property,
                        int index) {
    QByteArray source(string.text().get());
    // Strings marked notr, and empty strings, are used as they are and never recorded for
    // translation again.
    if (std::strcmp(string.attribute("notr").value(), "true") == 0 || source.isEmpty())
        return QString::fromUtf8(source);
    QByteArray comment(string.attribute("comment").value());
    const QString translated = retranslator_->Translate(source, comment);
    // Records the object, property and index with the source and comment, so the text can be
    // translated again on a language change.
    retranslator_->Remember(target, property, index, std::move(source), std::move(comment));
    return translated;
}

QIcon UiBuilder::Icon(const pugi::xml_node& iconset) {
    // Buttons that show the same picture share one icon, read once.
    QIcon icon;
    const std::pair<const char*, std::pair<QIcon::Mode, QIcon::State>> states[] = {
        {"normaloff", {QIcon::Normal, QIcon::Off}},
        {"normalon", {QIcon::Normal, QIcon::On}},
        {"disabledoff", {QIcon::Disabled, QIcon::Off}},
        {"disabledon", {QIcon::Disabled, QIcon::On}},
        {"activeoff", {QIcon::Active, QIcon::Off}},
        {"activeon", {QIcon::Active, QIcon::On}},
        {"selectedoff", {QIcon::Selected, QIcon::Off}},
        {"selectedon", {QIcon::Selected, QIcon::On}},
    };
    // The key lists each state's file in table order, e.g. "normaloff=a.png;disabledoff=b.png;",
    // so iconsets that name the same files share one cache entry.
    QString key;
    for (const auto& [element, state] : states)
        if (const pugi::xml_node file = iconset.child(element))
            key += Str(element) + '=' + Str(file.text().get()) + ';';
    // An iconset that names no files gives a null icon, which is not cached.
    if (key.isEmpty()) return icon;
    const auto known = icons_.constFind(key);
    if (known != icons_.cend()) return *known;
    for (const auto& [element, state] : states)
        if (const pugi::xml_node file = iconset.child(element))
            icon.addFile(dir_.absoluteFilePath(Str(file.text().get())), QSize(), state.first,
                         state.second);
    icons_.insert(key, icon);
    return icon;
}

QLayout* UiBuilder::MakeLayout(const pugi::xml_node& element, QWidget* owner, bool topLevel) {
    const Level level(depth_);
    if (!WithinDepth()) return nullptr;
    const QString className = Str(element.attribute("class").value());
    QLayout* layout = nullptr;
    // The widget's own layout is made on it (its margins then come from the style); a nested one
    // is made alone and added to its parent layout.
    QWidget* on = topLevel ? owner : nullptr;
    if (className == "QVBoxLayout")
        layout = new QVBoxLayout(on);
    else if (className == "QHBoxLayout")
        layout = new QHBoxLayout(on);
    else if (className == "QGridLayout")
        layout = new QGridLayout(on);
    // Only the two box classes and the grid class are made; any other name fails the build.
    if (!layout) {
        error_ = QStringLiteral("it names the layout class %1, which the program cannot make")
                     .arg(className);
        return nullptr;
    }
    layout->setObjectName(Str(element.attribute("name").value()));
    // Starts from the layout's current margins, so properties that name single sides change only
    // those sides.
    QMargins margins = layout->contentsMargins();
    for (const pugi::xml_node& p : element.children("property"))
        if (!TakeLayoutGeometry(layout, p, margins)) ApplyProperty(layout, p, false);
    // Written out, so that they no longer follow the style (as Designer's own loader does).
    layout->setContentsMargins(margins);
    AddItems(layout, element, owner);
    // AddItems reports failure only through error_, which Build cleared, so any message at this
    // point means the items failed.
    if (!error_.isEmpty()) {
        // A top-level layout already belongs to its widget and goes with it; a nested one has no
        // owner yet and is deleted here.
        if (!topLevel) delete layout;
        return nullptr;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        SetStretches(box, element.attribute("stretch").value());
    return layout;
}

void UiBuilder::AddItems(QLayout* layout, const pugi::xml_node& element, QWidget* owner) {
    auto* grid = qobject_cast<QGridLayout*>(layout);
    auto* box = qobject_cast<QBoxLayout*>(layout);
    for (const pugi::xml_node& item : element.children("item")) {
        // As Designer's loader: an item's alignment is its widget's; layouts and spacers fill.
        const Qt::Alignment alignment = AlignmentOf(item.attribute("alignment").value());
        // Row and column default to 0 and spans to 1, and box layouts ignore all four.
        const int row = item.attribute("row").as_int(), column = item.attribute("column").as_int();
        const int rowSpan = item.attribute("rowspan").as_int(1),
                  columnSpan = item.attribute("colspan").as_int(1);
        const pugi::xml_node content = item.first_child();
        if (Is(content, "widget")) {
            // Item widgets are made as children of the owner widget, not of the layout, which only
            // positions them.
            QWidget* w = MakeWidget(content, owner);
            // The first failing item ends the loop, and MakeLayout sees the failure in error_.
            if (!w) return;
            if (grid)
                grid->addWidget(w, row, column, rowSpan, columnSpan, alignment);
            else if (box)
                box->addWidget(w, 0, alignment);
        } else if (Is(content, "layout")) {
            QLayout* nested = MakeLayout(content, owner, false);
            if (!nested) return;
            if (grid)
                grid->addLayout(nested, row, column, rowSpan, columnSpan);
            else if (box)
                box->addLayout(nested);
        } else if (Is(content, "spacer")) {
            QSpacerItem* spacer = MakeSpacer(content);
            if (grid)
                grid->addItem(spacer, row, column, rowSpan, columnSpan);
            else if (box)
                box->addItem(spacer);
        }
    }
}
