/*
 * Builds the dialog's named layout through its UiHost and routes every hooked event to the virtual
 * OnEvent, which by default claims none.
 */
#include "toolkit/UiHostDialog.h"

UiHostDialog::UiHostDialog(QString layoutName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      layoutName_(std::move(layoutName)),
      host_(this) {}

bool UiHostDialog::Create(const UiResources& resources, QString* error) {
    return host_.Load(
        resources, layoutName_, [this](UiEvent& e) { return OnEvent(e); }, error);
}

bool UiHostDialog::OnEvent(UiEvent&) { return false; }
