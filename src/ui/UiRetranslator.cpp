/*
 * Records, for each object, the untranslated texts set on it: a property, or an item or tab at an
 * index. When that object receives a LanguageChange event, their translations in context_ are
 * applied again. The first Remember for an object installs this as its event filter, so only
 * remembered objects are watched.
 */
#include "ui/UiRetranslator.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QTabWidget>

UiRetranslator::UiRetranslator(QByteArray context, QObject* parent) : QObject(parent), context_(std::move(context)) {}

void UiRetranslator::Remember(QObject* target, const QByteArray& property, int index, QByteArray source,
                              QByteArray comment) {
    // Later calls for the same object append to its list, so a widget's texts are reapplied in the
    // order they were remembered.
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
    // An empty comment is passed as a null disambiguation.
    return QCoreApplication::translate(context_.constData(), source.constData(),
                                       comment.isEmpty() ? nullptr : comment.constData());
}

bool UiRetranslator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        const auto it = texts_.constFind(watched);
        if (it != texts_.cend())
            for (const Text& text : *it) Apply(watched, text);
    }
    // The event always passes on, so the widget still handles LanguageChange itself.
    return QObject::eventFilter(watched, event);
}

void UiRetranslator::Apply(QObject* target, const Text& text) const {
    const QString translated = Translate(text.source, text.comment);
    // A negative index means a plain property. Otherwise the index picks a combo item or a tab.
    // Other types given an index are left alone, as are indexes past the count, such as index 3 of
    // a 3-item combo.
    if (text.index < 0) {
        target->setProperty(text.property.constData(), translated);
    } else if (auto* combo = qobject_cast<QComboBox*>(target)) {
        if (text.index < combo->count()) combo->setItemText(text.index, translated);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(target)) {
        if (text.index < tabs->count()) tabs->setTabText(text.index, translated);
    }
}
