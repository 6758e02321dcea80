#pragma once
// Edits the list of sticker template files to print, starting empty. The
// product configuration form shows it modally (">>") and, on OK, replaces its
// sticker template list with GetTemplateFiles() in that order and shows it
// again; Cancel leaves the form's list as it was.
#include <memory>

#include <QStringList>

#include "configuration_suite/shell/ApplyDialog.h"

namespace Ui { class TFormRBUStickerTemplates; }
class QFileDialog;

class TFormRBUStickerTemplates : public TApplyDialog {
    Q_OBJECT
public:
    explicit TFormRBUStickerTemplates(QWidget* owner);
    ~TFormRBUStickerTemplates() override;

    // The full paths of the list, in order.
    QStringList GetTemplateFiles() const;

    // "Choose templates": several existing files, label files or all.
    QFileDialog* const OpenDlg;

public slots:
    // Appends each chosen file the list does not hold yet, in the dialog's order.
    void btAddClick();
    // Removes the selected entry, if any.
    void btRemoveClick();
    void btApplyClick() override;

private:
    std::unique_ptr<Ui::TFormRBUStickerTemplates> ui_;
};
