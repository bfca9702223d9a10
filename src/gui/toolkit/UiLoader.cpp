/*
 * Builds widget trees from Designer-style layout XML, creating the program's classes through a
 * process-wide registry keyed by lower-case element name. LoadLayout resolves LAYOUT:name through
 * the resources, builds it with UiBuilder, fills the non-deferred include holders recursively,
 * assigns ids and then runs attribute hooks. MakeRegistered queues every registered widget it
 * makes in unhooked_, and RunHooks drains only the entries inside the tree just finished, so a
 * nested layout's hooks run when it completes while the outer ones wait for theirs.
 */
#include "toolkit/UiLoader.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariant>
#include <map>

#include "toolkit/AccessibleRoles.h"
#include "toolkit/EditEx.h"
#include "toolkit/ReturnPressesButtons.h"
#include "toolkit/UiBuilder.h"
#include "toolkit/UiResources.h"
#include "toolkit/WidgetTree.h"

namespace {

struct ClassEntry {
    UiLoader::Factory factory;
    UiLoader::AttributeHook hook;
};

// A function-local static, so registrations made from other static initialisers find the map
// already constructed.
std::map<QString, ClassEntry>& Registry() {
    static std::map<QString, ClassEntry> registry;
    return registry;
}

// Nested layouts deeper than this are a loop in the resource folder.
constexpr int kMaxIncludeDepth = 8;

}  // namespace

UiLoader::UiLoader(const UiResources& resources) : resources_(resources) {
    AccessibleRoles::Install();
    ReturnPressesButtons::Install();
}

// emplace does not overwrite: registering "CbImg" after "cbimg" returns false and keeps the first
// entry.
bool UiLoader::RegisterClass(const QString& elementName, Factory factory, AttributeHook hook) {
    return Registry()
        .emplace(elementName.toLower(), ClassEntry{std::move(factory), std::move(hook)})
        .second;
}

bool UiLoader::IsRegistered(const QString& elementName) {
    return Registry().count(elementName.toLower()) != 0;
}

void UiLoader::RegisterToolkitClasses() {
    RegisterClass("page2", [](QWidget* p) { return new QWidget(p); });
    RegisterClass("tabctrl2", [](QWidget* p) { return new QTabWidget(p); });
    RegisterClass("anmimg", [](QWidget* p) { return new QLabel(p); });
    RegisterClass("editex", [](QWidget* p) { return new EditEx(p); });
    RegisterClass("radioex", [](QWidget* p) { return new QRadioButton(p); });
    RegisterClass("checkex", [](QWidget* p) { return new QCheckBox(p); });
}

// Queued for RunHooks; a widget deleted before then leaves a null QPointer, which RunHooks skips.
QWidget* UiLoader::MakeRegistered(const QString& className, QWidget* parent) {
    const auto it = Registry().find(className.toLower());
    if (it == Registry().end()) return nullptr;
    QWidget* w = it->second.factory(parent);
    unhooked_.push_back({w, className.toLower()});
    return w;
}

QWidget* UiLoader::Build(const QByteArray& layout, const QDir& folder, QWidget* parent,
                         QString* error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(layout.constData(), static_cast<size_t>(layout.size()));
    if (!parsed) {
        if (error)
            *error = QStringLiteral("%1 at byte %2")
                         .arg(QString::fromUtf8(parsed.description()))
                         .arg(parsed.offset);
        return nullptr;
    }
    UiBuilder builder(
        [this](const QString& className, QWidget* p) { return MakeRegistered(className, p); },
        folder);
    return builder.Build(doc.child("ui"), parent, error);
}

QWidget* UiLoader::Load(const QByteArray& layout, QWidget* parent, QString* error) {
    // Relative paths resolve against the process's current folder, unlike LoadLayout, which uses
    // the layout file's own folder.
    QWidget* root = Build(layout, QDir::current(), parent, error);
    if (root) RunHooks(root);
    return root;
}

QString UiLoader::IncludeOf(const QWidget* holder) {
    return holder ? holder->property("include").toString() : QString();
}

bool UiLoader::IsDeferred(const QWidget* holder) {
    return holder && holder->property("deferred").toBool();
}

QWidget* UiLoader::LoadInclude(QWidget* holder, QString* error) {
    const QString include = IncludeOf(holder);
    if (include.isEmpty()) {
        if (error)
            *error = QStringLiteral("The widget %1 includes no layout.")
                         .arg(holder ? holder->objectName() : QString());
        return nullptr;
    }
    // Keeps the part after the first colon: "LAYOUT:ledmode" loads "ledmode"; an include with no
    // colon, or with nothing after it, is used whole.
    const QString nested = include.section(':', 1);
    QWidget* content = LoadLayout(nested.isEmpty() ? include : nested, holder, error);
    if (!content) return nullptr;
    // A holder without a layout gets a margin-free vertical box so the content fills it; an
    // existing layout receives the content at its end.
    if (!holder->layout()) {
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
    }
    holder->layout()->addWidget(content);
    holder->setProperty("included", true);
    return content;
}

bool UiLoader::IsIncluded(const QWidget* holder) {
    return holder && holder->property("included").toBool();
}

QWidget* UiLoader::LoadLayout(const QString& layoutName, QWidget* parent, QString* error) {
    const QString typeName = "LAYOUT:" + layoutName;
    const QString path = resources_.Path(typeName);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("The resource folder has no layout %1.").arg(typeName);
        return nullptr;
    }
    // depth_ is raised around the include loop below, so a layout that includes itself fails after
    // kMaxIncludeDepth nested loads instead of recursing without end.
    if (depth_ >= kMaxIncludeDepth) {
        if (error) *error = QStringLiteral("The layout %1 includes itself.").arg(typeName);
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The layout %1 (%2) cannot be read.").arg(typeName, path);
        return nullptr;
    }
    QString problem;
    QWidget* root = Build(file.readAll(), QFileInfo(path).absoluteDir(), parent, &problem);
    if (!root) {
        if (error) *error = QStringLiteral("The layout %1 is damaged: %2").arg(typeName, problem);
        return nullptr;
    }

    ++depth_;
    // findChildren is recursive, so holders at any depth are filled; the list is taken before any
    // content is added, so included content is not revisited here.
    for (QWidget* holder : root->findChildren<QWidget*>()) {
        if (IncludeOf(holder).isEmpty() || IsDeferred(holder)) continue;
        // On a failed include the whole tree is deleted and the inner load's error is kept.
        if (!LoadInclude(holder, error)) {
            --depth_;
            delete root;
            return nullptr;
        }
    }
    --depth_;

    WidgetTree::AssignIds(root);
    RunHooks(root);
    return root;
}

void UiLoader::RunHooks(QWidget* root) {
    // Hooks run once the widget's layout is complete (nested layouts load before their holder's).
    std::vector<Unhooked> outside;
    // Entries outside root stay queued for a later call, such as the outer layout's widgets while
    // a nested layout finishes; entries whose widget is gone are dropped.
    for (Unhooked& u : unhooked_) {
        if (!u.widget) continue;
        if (u.widget != root && !root->isAncestorOf(u.widget)) {
            outside.push_back(std::move(u));
            continue;
        }
        const auto it = Registry().find(u.className);
        if (it != Registry().end() && it->second.hook) it->second.hook(u.widget, resources_);
    }
    unhooked_ = std::move(outside);
}
