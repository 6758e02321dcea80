#pragma once
// Chooses a stored configuration template ("Load" of the product
// configuration form), listed by name. The form shows it modally and, on OK,
// reads the template row GetTemplateID() into its template row object and
// shows GetTemplateName() as the active template. The dialog itself writes
// nothing.
#include <memory>
#include <vector>

#include <QString>

#include "configuration_suite/shell/ApplyDialog.h"

namespace Ui { class TFormLoadTemplate; }
class TApplicationVariables;

class TFormLoadTemplate : public TApplyDialog {
    Q_OBJECT
public:
    TFormLoadTemplate(QWidget* owner, TApplicationVariables* variables);
    ~TFormLoadTemplate() override;

    // The USERCONFIG_ID and the name of the selected entry; 0 and empty when none.
    int GetTemplateID() const;
    QString GetTemplateName() const;

    TApplicationVariables* const Variables;
    // The USERCONFIG_ID of each entry of lbTemplates, in the same order.
    std::vector<int> TemplateIDs;

public slots:
    // Without a selection: "Please select a template" and the dialog stays.
    void btApplyClick() override;
    void lbTemplatesDblClick();

private:
    int SelectedRow() const;

    std::unique_ptr<Ui::TFormLoadTemplate> ui_;
};
