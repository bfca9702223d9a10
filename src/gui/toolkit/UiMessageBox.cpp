/*
 * Fills the SYS_XML_MSGBOX dialog with a caption, text, kind icon and buttons, and maps its
 * commands and keys to ModalSeam answers. Setup must run before DoModal: it builds the layout and
 * records in defaultAnswer_ which answer Return gives. OnEvent and keyPressEvent then end the
 * dialog with IdOk or IdCancel.
 */
#include "toolkit/UiMessageBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "toolkit/UiLanguage.h"
#include "toolkit/UiResources.h"

UiMessageBox::UiMessageBox(QWidget* parent) : UiHostDialog("SYS_XML_MSGBOX", parent) {}

bool UiMessageBox::Setup(const UiResources& resources, const QString& text, const QString& caption,
                         ModalSeam::Buttons buttons, NoticeKind kind) {
    if (!Create(resources)) return false;
    auto* title = qobject_cast<QLabel*>(host().FindByName("msgtitle", "text"));
    auto* body = qobject_cast<QLabel*>(host().FindByName("msgtext", "text"));
    auto* ok = qobject_cast<QPushButton*>(host().FindByName("button1st", "button"));
    auto* cancel = qobject_cast<QAbstractButton*>(host().FindByName("button2nd", "button"));
    // Title, text and OK are required; a layout without the second button still works, with Cancel
    // reachable through Escape or btn_close.
    if (!title || !body || !ok) return false;
    if (auto* icon = qobject_cast<QLabel*>(host().FindByName("msgicon", "text"));
        icon && kind != NoticeKind::Warning) {
        // The layout shows the warning sign; the other kinds have their own beside it.
        const QPixmap pixmap(resources.folder() + "/image/icon_" + NoticeKindName(kind) + ".svg");
        if (!pixmap.isNull()) icon->setPixmap(pixmap);
    }
    // Exposes the kind's name as a dynamic property, which style sheets can select on.
    setProperty("kind", NoticeKindName(kind));
    title->setText(caption);
    body->setText(text);
    setWindowTitle(caption);
    if (cancel) cancel->setVisible(buttons != ModalSeam::Buttons::Ok);
    // Cancel is preferred only for OkCancelDefaultCancel and only when it is a push button;
    // otherwise OK is, so defaultAnswer_ always matches the button marked default.
    auto* preferred = buttons == ModalSeam::Buttons::OkCancelDefaultCancel
                          ? qobject_cast<QPushButton*>(cancel)
                          : ok;
    if (!preferred) preferred = ok;
    defaultAnswer_ = preferred == ok ? ModalSeam::IdOk : ModalSeam::IdCancel;
    preferred->setDefault(true);
    preferred->setFocus();
    adjustSize();
    return true;
}

bool UiMessageBox::OnEvent(UiEvent& event) {
    if (event.id != EventCmd) return false;
    if (event.senderName == "button1st") {
        EndDialog(ModalSeam::IdOk);
        return true;
    }
    // The window's own close button, btn_close, answers Cancel just as the second button does.
    if (event.senderName == "button2nd" || event.senderName == "btn_close") {
        EndDialog(ModalSeam::IdCancel);
        return true;
    }
    return false;
}

void UiMessageBox::keyPressEvent(QKeyEvent* event) {
    // Whatever has the focus inside the box (or nothing, when the window manager did not hand it
    // one), Return answers the default button and Escape answers Cancel.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: EndDialog(defaultAnswer_); return;
        case Qt::Key_Escape: EndDialog(ModalSeam::IdCancel); return;
        default: UiHostDialog::keyPressEvent(event);
    }
}
