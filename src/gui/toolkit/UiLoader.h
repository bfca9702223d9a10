#pragma once
#include <QByteArray>
#include <QDir>
#include <QPointer>
#include <QString>
#include <functional>
#include <pugixml.hpp>
#include <vector>

class UiResources;

// Builds windows from the layouts of the resource folder (Qt Designer .ui files listed in the
// index as LAYOUT:name).
//
// Besides Qt's own classes it creates the program's widget classes, registered by their layout
// element name (compared in lower case; a layout writes them as custom widgets, e.g.
// <widget class="cbimg">). After building a layout it:
//  - loads nested layouts: a widget with the property include="LAYOUT:ledmode" receives that
//    layout as its content; with deferred=true as well it stays empty until LoadInclude is
//    called for it (parts of a window that are seldom shown need not delay its first paint);
//  - gives every widget its id (WidgetTree::AssignIds);
//  - runs each registered class's attribute hook on its widgets, which turns the layout's
//    properties (images by resource name, file names) into what the widget needs.
// Loaded texts follow UiLanguage::Install (see UiBuilder).
class UiLoader {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;
    using AttributeHook = std::function<void(QWidget* widget, const UiResources& resources)>;

    explicit UiLoader(const UiResources& resources);

    // Adds a class; an element name that is already registered keeps its first class (false).
    static bool RegisterClass(const QString& elementName, Factory factory, AttributeHook hook = {});
    static bool IsRegistered(const QString& elementName);
    // The toolkit's widget classes this layer supplies itself (editex, radioex, checkex, page2,
    // tabctrl2, anmimg); the program adds shellnotifyicon and cbimg in front of them.
    static void RegisterToolkitClasses();

    // Builds LAYOUT:<layoutName> under parent. nullptr, with the reason in `error`, when the index
    // has no such layout or the file cannot be read.
    QWidget* LoadLayout(const QString& layoutName, QWidget* parent, QString* error = nullptr);

    // Loads the layout a holder names in its include property into it, as for a nested layout.
    QWidget* LoadInclude(QWidget* holder, QString* error = nullptr);
    static QString IncludeOf(const QWidget* holder);
    static bool IsDeferred(const QWidget* holder);
    // Whether the holder has received its layout.
    static bool IsIncluded(const QWidget* holder);

    // Builds a layout given as bytes (a part of a layout file, such as a list row's template)
    // under parent, with paths relative to the current folder; no nested layouts, no ids.
    QWidget* Load(const QByteArray& layout, QWidget* parent, QString* error = nullptr);

private:
    QWidget* Build(const QByteArray& layout, const QDir& folder, QWidget* parent, QString* error);
    QWidget* MakeRegistered(const QString& className, QWidget* parent);
    void RunHooks(QWidget* root);

    // The program's own widgets made so far whose attribute hook has not run yet.
    struct Unhooked {
        QPointer<QWidget> widget;
        QString className;
    };

    const UiResources& resources_;
    int depth_ = 0;
    std::vector<Unhooked> unhooked_;
};
