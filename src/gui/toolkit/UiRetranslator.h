#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <vector>

// Keeps the source texts a layout gave its widgets and applies them again, translated, when a
// widget hears of a language change (each widget as it hears it, so that a window's own
// handler, which runs before its children hear it, cannot be overwritten by the layout).
class UiRetranslator : public QObject {
    Q_OBJECT
public:
    UiRetranslator(QByteArray context, QObject* parent);

    // A property's text; index >= 0: the text of combo box item or tab page `index`.
    void Remember(QObject* target, const QByteArray& property, int index, QByteArray source,
                  QByteArray comment);
    QString Translate(const QByteArray& source, const QByteArray& comment) const;
    // Applies the target's texts again, translated (after the layout is complete, for the names
    // that depend on a neighbour's text).
    void Refresh(QObject* target) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Text {
        QByteArray property;
        int index;
        QByteArray source;
        QByteArray comment;
    };
    void Apply(QObject* target, const Text& text) const;
    QString WithGroupName(QObject* target, const QString& name) const;

    QByteArray context_;
    QHash<QObject*, std::vector<Text>> texts_;
};
