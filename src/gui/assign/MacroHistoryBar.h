#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "macro/MacroLibraryHistory.h"

class QAbstractButton;
class QLabel;
class QWidget;
class UiHost;

// The assignment dialog's undo and redo: the buttons macroUndo and macroRedo, the keys Ctrl+Z,
// Ctrl+Shift+Z and Ctrl+Y (which a recording takes for the macro instead, as it takes every key),
// and the notice that says what a destructive step did, with an Undo at hand.
class MacroHistoryBar : public QObject {
    Q_OBJECT
public:
    // Called before a step is taken back or repeated (to end a recording), and after it with the
    // result (to show the library again).
    using Before = std::function<void()>;
    using After = std::function<void(const MacroLibraryHistory::Result&)>;

    MacroHistoryBar(QWidget* dialog, const UiHost& host, MacroLibraryHistory& history,
                    Before before, After after);
    ~MacroHistoryBar() override;

    void Undo();
    void Redo();
    // Buttons enabled as the history allows, with the step in their tooltips.
    void Update();
    // "<what happened> — Undo" in the notice line: the translation of source with %1 replaced by
    // name. A null source clears it.
    void Notify(const char* source, const QString& name = {});
    // The notice and the tooltips in the current language.
    void Retranslate();

protected:
    // The name and delay cells would take Ctrl+Z for their own text; their edits are steps of the
    // library, so the library's undo has the keys there too.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Take(bool undo);

    QWidget* dialog_;
    MacroLibraryHistory& history_;
    Before before_;
    After after_;
    QPointer<QAbstractButton> undoButton_;
    QPointer<QAbstractButton> redoButton_;
    QPointer<QLabel> notice_;
    const char* noticeSource_ = nullptr;
    QString noticeName_;
};
