/*
 * Lists the stored templates by name and keeps their IDs in a parallel vector, so a selected row
 * maps back to its ID. Apply or a double-click accepts only when a row is selected.
 */
#include "configuration_suite/configuration/FormLoadTemplate.h"

#include "configuration_suite/configuration/TemplateList.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "ui_FormLoadTemplate.h"

TFormLoadTemplate::TFormLoadTemplate(QWidget* owner, TApplicationVariables* variables)
    : TApplyDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormLoadTemplate>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    connect(ui_->btApply, &QToolButton::clicked, this, &TFormLoadTemplate::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormLoadTemplate::btCancelClick);
    connect(ui_->lbTemplates, &QListWidget::itemDoubleClicked, this, &TFormLoadTemplate::lbTemplatesDblClick);
    // The list and TemplateIDs are filled in the same loop, so row i of lbTemplates is
    // TemplateIDs[i]. An empty query result leaves both empty.
    for (const TTemplateEntry& entry : ReadTemplateList(
             Variables, "SELECT USERCONFIG_ID as id,USERCONFIG_Name as name FROM UserConfigs ORDER BY USERCONFIG_Name")) {
        TemplateIDs.push_back(entry.ID);
        ui_->lbTemplates->addItem(entry.Name);
    }
}

TFormLoadTemplate::~TFormLoadTemplate() = default;

int TFormLoadTemplate::SelectedRow() const {
    const QList<QListWidgetItem*> selected = ui_->lbTemplates->selectedItems();
    return selected.isEmpty() ? -1 : ui_->lbTemplates->row(selected.first());
}

int TFormLoadTemplate::GetTemplateID() const {
    const int row = SelectedRow();
    // No selection (-1) becomes ID 0; otherwise the row indexes the parallel vector.
    return row < 0 ? 0 : TemplateIDs[static_cast<size_t>(row)];
}

QString TFormLoadTemplate::GetTemplateName() const {
    const int row = SelectedRow();
    return row < 0 ? QString() : ui_->lbTemplates->item(row)->text();
}

void TFormLoadTemplate::btApplyClick() {
    // Without a selection the error is shown and the dialog stays open for another choice.
    if (SelectedRow() < 0) {
        Variables->ErrorMessage(LoadStr(14045));
        return;
    }
    accept();
}

// A double-click goes through the same selection check as Apply.
void TFormLoadTemplate::lbTemplatesDblClick() { btApplyClick(); }
