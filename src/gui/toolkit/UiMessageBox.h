#pragma once
#include "toolkit/ModalSeam.h"
#include "toolkit/UiHostDialog.h"

// The program's message box, from the layout SYS_XML_MSGBOX: caption in `msgtitle`, text in
// `msgtext`, the kind's icon in `msgicon`, OK on `button1st`, Cancel on `button2nd` (hidden for OK-only boxes). Closing it
// answers Cancel, and so does Escape; Return answers the default button (OK, or Cancel for
// Buttons::OkCancelDefaultCancel). Reached through ModalSeam::MessageBox.
class UiMessageBox : public UiHostDialog {
    Q_OBJECT
public:
    explicit UiMessageBox(QWidget* parent = nullptr);
    bool Setup(const UiResources& resources, const QString& text, const QString& caption,
               ModalSeam::Buttons buttons, NoticeKind kind = NoticeKind::Warning);

protected:
    bool OnEvent(UiEvent& event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int defaultAnswer_ = ModalSeam::IdOk;
};
