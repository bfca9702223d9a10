/*
 * Cuts one named widget out of a Designer layout into a standalone layout, keeping the ui version
 * and custom widget declarations. Create hands that text to the builder for each row.
 */
#include "toolkit/ItemTemplate.h"

#include <QWidget>
#include <cstring>
#include <pugixml.hpp>

#include "base/XmlText.h"

namespace {

// Searches depth first: a child's subtree is searched before the child's next sibling, and the
// first "widget" element with the name is returned.
pugi::xml_node FindWidget(pugi::xml_node node, const char* name) {
    for (pugi::xml_node child : node.children()) {
        if (std::strcmp(child.name(), "widget") == 0 &&
            std::strcmp(child.attribute("name").value(), name) == 0)
            return child;
        if (pugi::xml_node found = FindWidget(child, name)) return found;
    }
    return {};
}

}  // namespace

ItemTemplate ItemTemplate::FromLayout(const QByteArray& layout, const QString& name,
                                      Builder builder) {
    pugi::xml_document source;
    // An unparsable document gives an invalid template, the same as a missing widget.
    if (!source.load_buffer(layout.constData(), static_cast<size_t>(layout.size()))) return {};
    const pugi::xml_node ui = source.child("ui");
    const QByteArray wanted = name.toUtf8();
    const pugi::xml_node widget = FindWidget(ui, wanted.constData());
    if (!widget) return {};

    // Builds the new document: a "ui" root with the source's version, a copy of the widget
    // subtree, and the source's customwidgets if it has them.
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("ui");
    root.append_attribute("version") = ui.attribute("version").value();
    root.append_copy(widget);
    if (pugi::xml_node custom = ui.child("customwidgets")) root.append_copy(custom);
    return ItemTemplate(QByteArray::fromStdString(XmlText(doc, "", pugi::format_raw)),
                        std::move(builder));
}

QWidget* ItemTemplate::Create(QWidget* parent) const {
    if (!IsValid()) return nullptr;
    return builder_(layout_, parent);
}
