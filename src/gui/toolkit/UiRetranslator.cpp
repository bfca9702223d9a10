#include "toolkit/UiRetranslator.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QTabWidget>

#include "toolkit/UiLanguage.h"

UiRetranslator::UiRetranslator(QByteArray context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {}

void UiRetranslator::Remember(QObject* target, const QByteArray& property, int index,
                              QByteArray source, QByteArray comment) {
    auto it = texts_.find(target);
    if (it == texts_.end()) {
        // A widget's texts are only made by the layout, so its entry lives as long as it does:
        // a widget destroyed never delivers an event here again.
        target->installEventFilter(this);
        it = texts_.insert(target, {});
    }
    it->push_back({property, index, std::move(source), std::move(comment)});
}

QString UiRetranslator::Translate(const QByteArray& source, const QByteArray& comment) const {
    return QCoreApplication::translate(context_.constData(), source.constData(),
                                       comment.isEmpty() ? nullptr : comment.constData());
}

bool UiRetranslator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        const auto it = texts_.constFind(watched);
        if (it != texts_.cend())
            for (const Text& text : *it) Apply(watched, text);
    }
    return QObject::eventFilter(watched, event);
}

void UiRetranslator::Refresh(QObject* target) const {
    const auto it = texts_.constFind(target);
    if (it != texts_.cend())
        for (const Text& text : *it) Apply(target, text);
}

// A button of a group marked "namePrefix" is named after the group's label too ("Zone 1: Red"):
// the label's own text, translated here, since the label may hear of the language change later.
QString UiRetranslator::WithGroupName(QObject* target, const QString& name) const {
    QObject* group = target->parent();
    if (!group || !group->property("namePrefix").toBool()) return name;
    QObject* label = group->findChild<QObject*>(group->property("groupLabel").toString(),
                                                Qt::FindDirectChildrenOnly);
    const auto it = label ? texts_.constFind(label) : texts_.cend();
    if (it == texts_.cend()) return name;
    for (const Text& text : *it)
        if (text.property == "text")
            return UiLanguage::Tr("%1: %2").arg(Translate(text.source, text.comment), name);
    return name;
}

void UiRetranslator::Apply(QObject* target, const Text& text) const {
    QString translated = Translate(text.source, text.comment);
    if (text.property == "accessibleName") translated = WithGroupName(target, translated);
    if (text.index < 0) {
        target->setProperty(text.property.constData(), translated);
    } else if (auto* combo = qobject_cast<QComboBox*>(target)) {
        if (text.index < combo->count()) combo->setItemText(text.index, translated);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(target)) {
        if (text.index < tabs->count()) tabs->setTabText(text.index, translated);
    }
}
