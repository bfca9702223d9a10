/*
 * Turns a menu XML resource into a QMenu tree. Load checks the root element, decorates the top
 * menu and hands it to Fill, which walks the child elements recursively: sep adds a separator,
 * menu a decorated submenu and item an action. Each text keeps its untranslated source in a
 * property, so Retranslate can walk the actions and submenus and translate them again after a
 * language change.
 */
#include "toolkit/UiMenu.h"

#include <QAction>
#include <QMenu>
#include <QVariant>
#include <pugixml.hpp>

#include "toolkit/UiEventHub.h"
#include "toolkit/UiLanguage.h"
#include "toolkit/UiResources.h"
#include "toolkit/WidgetTree.h"

namespace {
// The same property name UiLanguage uses for widget sources.
constexpr const char* kSourceProperty = "kbd_tr_source";
// Submenus nested deeper than this are left out: no one opens them, and building them recurses,
// so a menu file nested thousands deep would overflow the stack.
constexpr int kMaxDepth = 8;

// Rounded corners need a see-through window behind them.
void Decorate(QMenu* menu) {
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint |
                         Qt::NoDropShadowWindowHint);
}

void Fill(QMenu* menu, const pugi::xml_node& node, const UiResources& resources,
          const UiMenu::CommandHandler& onCommand, UiEventHub* hub, int depth = 0) {
    // A menu element beyond kMaxDepth matches no branch and is skipped with all it contains; the
    // top menu is depth 0, so submenus reach eight levels.
    for (pugi::xml_node child : node.children()) {
        const std::string_view tag = child.name();
        if (tag == "sep") {
            menu->addSeparator();
        } else if (tag == "menu" && depth < kMaxDepth) {
            const QString source = QString::fromUtf8(child.attribute("text").value());
            QMenu* sub = menu->addMenu(UiLanguage::Tr(source.toUtf8().constData()));
            Decorate(sub);
            sub->menuAction()->setProperty(kSourceProperty, source);
            Fill(sub, child, resources, onCommand, hub, depth + 1);
        } else if (tag == "item") {
            // An item's text is its trimmed text content, whereas a submenu's comes from its text
            // attribute.
            const QString source = QString::fromUtf8(child.text().get()).trimmed();
            QAction* action = menu->addAction(UiLanguage::Tr(source.toUtf8().constData()));
            action->setProperty(kSourceProperty, source);
            if (const char* icon = child.attribute("icon").value(); *icon)
                action->setIcon(resources.Icon(QString::fromUtf8(icon)));
            const QString name = QString::fromUtf8(child.attribute("name").value());
            const int id = child.attribute("id").as_int(0);
            action->setObjectName(name);
            WidgetTree::SetId(action, id);
            // A named item reports only through the hub and its id is not connected to onCommand;
            // an unnamed item with id 0 or without a handler gets no connection here.
            if (!name.isEmpty()) {
                if (hub) hub->AttachAction(action);
            } else if (id != 0 && onCommand) {
                // The menu is the context object, so the connection ends when the menu is
                // destroyed.
                QObject::connect(action, &QAction::triggered, menu,
                                 [onCommand, id] { onCommand(id); });
            }
        }
    }
}
}  // namespace

QMenu* UiMenu::Load(const UiResources& resources, const QString& typeName, QWidget* parent,
                    CommandHandler onCommand, UiEventHub* hub) {
    pugi::xml_document doc;
    if (!resources.LoadXml(typeName, doc)) return nullptr;
    const pugi::xml_node root = doc.document_element();
    const std::string_view tag = root.name();
    if (tag != "menu" && tag != "menuRoot" && tag != "menuItem") return nullptr;
    auto* menu = new QMenu(parent);
    Decorate(menu);
    menu->setObjectName(QString::fromUtf8(root.attribute("name").value()));
    Fill(menu, root, resources, onCommand, hub);
    return menu;
}

void UiMenu::Retranslate(QMenu* menu) {
    if (!menu) return;
    for (QAction* action : menu->actions()) {
        const QVariant source = action->property(kSourceProperty);
        if (source.isValid())
            action->setText(UiLanguage::Tr(source.toString().toUtf8().constData()));
        // menu() is null for plain items, which the null check at the top absorbs; submenus are
        // reached through their menu actions.
        Retranslate(action->menu());
    }
}
