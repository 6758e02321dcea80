#pragma once
// Names a new configuration template or chooses a stored one to replace
// ("Save as ..." of the product configuration form). The form shows it
// modally and, on OK, stores the template: inserted under GetTemplateName()
// when IsCreate(), otherwise written over the row GetTemplateID() without a
// question. The dialog itself writes nothing.
#include <memory>
#include <vector>

#include <QString>

#include "configuration_suite/shell/ApplyDialog.h"

namespace Ui { class TFormTemplateName; }
class TApplicationVariables;

class TFormTemplateName : public TApplyDialog {
    Q_OBJECT
public:
    // Lists the stored templates in the server's order.
    TFormTemplateName(QWidget* owner, TApplicationVariables* variables);
    ~TFormTemplateName() override;

    bool IsCreate() const;
    // The typed name when creating, the chosen entry's when replacing.
    QString GetTemplateName() const;
    // 0 when creating, else the USERCONFIG_ID of the chosen entry.
    int GetTemplateID() const;

    // The USERCONFIG_ID of each entry of cboTemplateList, in the same order.
    std::vector<int> TemplateIDs;

public slots:
    // OK only with a name to create or an entry to replace.
    void btApplyClick() override;
    void rbCreateClick();

private:
    std::unique_ptr<Ui::TFormTemplateName> ui_;
};
