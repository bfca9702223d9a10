/*
 * Routes every modal question through one place that can record it and answer it from queues
 * instead of showing it. Module globals hold the scripted flag, the queues, the record and the
 * watcher; they persist until Reset or until the next take. In normal mode a message box uses the
 * resource folder's layout when there is one, else QMessageBox.
 */
#include "toolkit/ModalSeam.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

#include "toolkit/UiMessageBox.h"
#include "toolkit/UiResources.h"

namespace {
// Shared by all calls; answers and file names are consumed oldest first.
bool g_scripted = false;
std::deque<int> g_answers;
std::deque<QString> g_fileNames;
std::vector<ModalSeam::Question> g_questions;
std::function<void(const ModalSeam::Question&)> g_watcher;

// On these Qt platforms no window can be seen.
bool NobodyCanAnswer() {
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

// Answers from the queue; true when the question must not be shown.
bool Scripted(const ModalSeam::Question& q) {
    if (g_scripted) {
        g_questions.push_back(q);
        if (g_watcher) g_watcher(q);
        return true;
    }
    if (NobodyCanAnswer()) {
        std::fprintf(stderr, "kbdconf: %s: %s (no screen to ask on; answered no)\n",
                     q.caption.toUtf8().constData(), q.text.toUtf8().constData());
        return true;
    }
    return false;
}
}  // namespace

void ModalSeam::SetScripted(bool scripted) { g_scripted = scripted; }
bool ModalSeam::IsScripted() { return g_scripted; }
void ModalSeam::QueueAnswer(int id) { g_answers.push_back(id); }
void ModalSeam::QueueFileName(const QString& path) { g_fileNames.push_back(path); }

std::vector<ModalSeam::Question> ModalSeam::TakeQuestions() {
    std::vector<Question> out;
    out.swap(g_questions);
    return out;
}

void ModalSeam::SetWatcher(std::function<void(const Question&)> watcher) {
    g_watcher = std::move(watcher);
}

void ModalSeam::Reset() {
    g_watcher = nullptr;
    g_answers.clear();
    g_fileNames.clear();
    g_questions.clear();
}

int ModalSeam::MessageBox(QWidget* parent, const QString& text, const QString& caption,
                          Buttons buttons, NoticeKind kind) {
    // The answer when none is queued: an OK-only box answers IdOk, the others answer IdCancel.
    const int fallback = buttons == Buttons::Ok ? IdOk : IdCancel;
    const int defaultAnswer = buttons == Buttons::OkCancelDefaultCancel ? IdCancel : IdOk;
    if (Scripted({"message", caption, text, {}, defaultAnswer, kind})) {
        // Without a screen and outside scripted mode nothing is queued, so the fallback is
        // returned.
        if (!g_scripted || g_answers.empty()) return fallback;
        const int answer = g_answers.front();
        g_answers.pop_front();
        return answer;
    }
    if (const UiResources* res = UiResources::Current(); res && res->Has("LAYOUT:SYS_XML_MSGBOX")) {
        UiMessageBox box(parent);
        if (box.Setup(*res, text, caption, buttons, kind)) {
            const int result = box.DoModal();
            // Any result other than IdOk, such as closing the box, counts as Cancel.
            return result == IdOk ? IdOk : IdCancel;
        }
    }
    QMessageBox box(
        kind == NoticeKind::Error     ? QMessageBox::Critical
        : kind == NoticeKind::Warning ? QMessageBox::Warning
                                      : QMessageBox::Information,
        caption, text,
        buttons == Buttons::Ok ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(defaultAnswer == IdOk ? QMessageBox::Ok : QMessageBox::Cancel);
    const int answer = box.exec();
    return answer == QMessageBox::Ok ? IdOk : IdCancel;
}

namespace {
// An empty queue or non-scripted mode answers "", which means cancelled.
QString ScriptedFileName() {
    if (!g_scripted || g_fileNames.empty()) return {};
    QString path = g_fileNames.front();
    g_fileNames.pop_front();
    return path;
}
}  // namespace

QString ModalSeam::OpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                                const QString& start) {
    if (Scripted({"open", caption, filter, start})) return ScriptedFileName();
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QString ModalSeam::SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                const QString& defaultSuffix, const QString& start) {
    QString path;
    if (Scripted({"save", caption, filter, start})) {
        path = ScriptedFileName();
    } else {
        QFileDialog dialog(parent, caption, start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        path = dialog.selectedFiles().constFirst();
    }
    // A queued name is completed too. "keys" with suffix "mcr" becomes "keys.mcr", while
    // "keys.txt" is left as it is.
    if (!path.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += '.' + defaultSuffix;
    return path;
}
