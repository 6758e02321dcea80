/*
 * Lets the user either name a new configuration template or pick a stored one to overwrite, and
 * reports the choice through IsCreate, GetTemplateName and GetTemplateID. The constructor fills
 * the combo box and TemplateIDs in step from one UserConfigs query, so combo index i always maps
 * to TemplateIDs[i]. The two radio buttons keep exactly one of the two inputs enabled.
 */
#include "configuration_suite/configuration/FormTemplateName.h"

#include "configuration_suite/configuration/TemplateList.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "ui_FormTemplateName.h"

TFormTemplateName::TFormTemplateName(QWidget* owner, TApplicationVariables* variables)
    : TApplyDialog(owner), ui_(std::make_unique<Ui::TFormTemplateName>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    connect(ui_->btApply, &QToolButton::clicked, this, &TFormTemplateName::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormTemplateName::btCancelClick);
    connect(ui_->rbCreate, &QRadioButton::clicked, this, &TFormTemplateName::rbCreateClick);
    // Both radio buttons share one handler, which reads the checked state rather than which button
    // was clicked.
    connect(ui_->rbReplace, &QRadioButton::clicked, this, &TFormTemplateName::rbCreateClick);
    ui_->editTemplateName->setFocus();
    for (const TTemplateEntry& entry :
         ReadTemplateList(variables, "SELECT USERCONFIG_ID as id,USERCONFIG_Name as name FROM UserConfigs")) {
        TemplateIDs.push_back(entry.ID);
        ui_->cboTemplateList->addItem(entry.Name);
    }
    // No entry is preselected, so replacing needs an explicit pick.
    ui_->cboTemplateList->setCurrentIndex(-1);
    // Syncs the enabled inputs with the radio button that the form opens with.
    rbCreateClick();
}

TFormTemplateName::~TFormTemplateName() = default;

bool TFormTemplateName::IsCreate() const { return ui_->rbCreate->isChecked(); }

QString TFormTemplateName::GetTemplateName() const {
    return IsCreate() ? ui_->editTemplateName->text() : ui_->cboTemplateList->currentText();
}

int TFormTemplateName::GetTemplateID() const {
    const int index = ui_->cboTemplateList->currentIndex();
    // A negative index means no entry is chosen; it yields 0 like creating, instead of indexing
    // TemplateIDs.
    if (IsCreate() || index < 0) return 0;
    return TemplateIDs[static_cast<size_t>(index)];
}

void TFormTemplateName::btApplyClick() {
    // OK is ignored while the active input is empty, so the dialog never accepts without a usable
    // name or ID.
    if (IsCreate() ? ui_->editTemplateName->text().isEmpty() : ui_->cboTemplateList->currentIndex() < 0) return;
    accept();
}

void TFormTemplateName::rbCreateClick() {
    ui_->editTemplateName->setEnabled(IsCreate());
    ui_->cboTemplateList->setEnabled(!IsCreate());
}
