#pragma once
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QString>
#include <functional>
#include <pugixml.hpp>
#include <vector>

class QBoxLayout;
class QLayout;
class QLayoutItem;
class QObject;
class QWidget;
class UiRetranslator;

// Builds a widget tree from a Qt Designer layout (.ui) document: the widgets and their
// properties, box and grid layouts with spacers and stretches, combo box items, tab pages,
// buddies and icons. Texts not marked notr="true" are translated in the context of the layout's
// <class> and translated again when the language changes.
//
// It reads the part of the format the program's layouts use, directly from the parsed document;
// an element it does not know is skipped, a widget class it cannot make is an error.
class UiBuilder {
public:
    // Makes the program's own classes (by the layout's class name); nullptr for any other.
    using CustomFactory = std::function<QWidget*(const QString& className, QWidget* parent)>;

    UiBuilder(CustomFactory custom, QDir workingDirectory);

    // The tree of the document's <widget> under parent; nullptr with the reason in `error`.
    QWidget* Build(const pugi::xml_node& ui, QWidget* parent, QString* error);

private:
    // False, with the reason, once the current nesting is deeper than the builder takes.
    bool WithinDepth();
    QWidget* MakeWidget(const pugi::xml_node& element, QWidget* parent);
    void ApplyProperties(QObject* target, const pugi::xml_node& element, bool isRoot);
    void ApplyProperty(QObject* target, const pugi::xml_node& property, bool isRoot);
    QLayout* MakeLayout(const pugi::xml_node& element, QWidget* owner, bool topLevel);
    void AddItems(QLayout* layout, const pugi::xml_node& element, QWidget* owner);
    void AddComboItems(QWidget* combo, const pugi::xml_node& element);
    void AddToContainer(QWidget* child, const pugi::xml_node& element, QWidget* parent);
    QString Text(QObject* target, const pugi::xml_node& string, const QByteArray& property,
                 int index = -1);
    QIcon Icon(const pugi::xml_node& iconset);

    CustomFactory custom_;
    QDir dir_;
    QHash<QString, QString> extends_;  // custom class -> the Qt class it stands for
    QByteArray context_;
    UiRetranslator* retranslator_ = nullptr;
    QWidget* root_ = nullptr;
    QString error_;
    int depth_ = 0;
    std::vector<std::pair<QWidget*, QString>> buddies_;
    std::vector<std::pair<QWidget*, int>> currentIndexes_;
    QHash<QString, QIcon> icons_;
};
