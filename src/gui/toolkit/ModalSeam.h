#pragma once
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "toolkit/NoticeKind.h"

class QWidget;

// Every modal question the program asks (message boxes, file dialogs) goes through here, so that
// tests can answer in advance and whole flows run without a person.
//
// Scripted mode (tests): nothing is shown. Each question is recorded and takes the next queued
// answer; with none queued a message box answers Cancel (OK when it only has OK) and a file
// dialog answers "" (cancelled).
// Normal mode: the message box of the resource folder (LAYOUT:SYS_XML_MSGBOX, else Qt's own) and
// Qt's file dialogs. On a platform without a screen (offscreen, minimal) nobody could answer, so
// the question is written to standard error and answered as in scripted mode.
class ModalSeam {
public:
    // OkCancelDefaultCancel: for questions whose OK loses something; Return answers Cancel.
    enum class Buttons { Ok, OkCancel, OkCancelDefaultCancel };
    static constexpr int IdOk = 1;
    static constexpr int IdCancel = 2;

    // kind: the box's icon; a question or warning unless said otherwise.
    static int MessageBox(QWidget* parent, const QString& text, const QString& caption,
                          Buttons buttons, NoticeKind kind = NoticeKind::Warning);
    // filter in Qt's form, e.g. "mcr文件(mcr) (*.mcr)" (filters separated by ";;"). start: the
    // folder the dialog opens in, or a file in it to suggest; empty opens in the current folder.
    static QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                                const QString& start = {});
    // The same for a file to write, completing a name typed without extension with defaultSuffix
    // ("mcr"). The caller asks before overwriting, in the program's language (Qt's own question
    // would be English).
    static QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                const QString& defaultSuffix, const QString& start = {});

    struct Question {
        QString kind;  // "message", "open", "save"
        QString caption;
        QString text;              // message text or file filter
        QString start;             // file dialogs: the folder or suggested file they open on
        int defaultAnswer = IdOk;  // message boxes: what Return answers
        NoticeKind notice = NoticeKind::Warning;  // message boxes: the icon
    };
    static void SetScripted(bool scripted);
    static bool IsScripted();
    static void QueueAnswer(int id);
    static void QueueFileName(const QString& path);
    // The questions asked since the last call, oldest first; clears the record.
    static std::vector<Question> TakeQuestions();
    // Scripted mode: called as each question is asked, before it is answered (what a test sees
    // while the question would be open).
    static void SetWatcher(std::function<void(const Question&)> watcher);
    // Forgets queued answers, recorded questions and the watcher.
    static void Reset();
};
