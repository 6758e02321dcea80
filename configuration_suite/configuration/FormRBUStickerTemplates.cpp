#include "configuration_suite/configuration/FormRBUStickerTemplates.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>

#include "configuration_suite/shell/SuiteHelpers.h"
#include "ui_FormRBUStickerTemplates.h"

TFormRBUStickerTemplates::TFormRBUStickerTemplates(QWidget* owner)
    : TApplyDialog(owner), OpenDlg(new QFileDialog(this)), ui_(std::make_unique<Ui::TFormRBUStickerTemplates>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    connect(ui_->btAdd, &QToolButton::clicked, this, &TFormRBUStickerTemplates::btAddClick);
    connect(ui_->btRemove, &QToolButton::clicked, this, &TFormRBUStickerTemplates::btRemoveClick);
    connect(ui_->btApply, &QToolButton::clicked, this, &TFormRBUStickerTemplates::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormRBUStickerTemplates::btCancelClick);
    OpenDlg->setObjectName(QStringLiteral("OpenDlg"));
    OpenDlg->setWindowTitle(QStringLiteral("Choose templates"));
    OpenDlg->setNameFilters({QStringLiteral("Codesoft labels (*.lab)"), QStringLiteral("All files (*)")});
    OpenDlg->setDefaultSuffix(QStringLiteral("lab"));
    OpenDlg->setFileMode(QFileDialog::ExistingFiles);
    // The delivered templates lie beside the program.
    OpenDlg->setDirectory(GetProgramFolder());
    OpenDlg->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog on every platform: the same behaviour everywhere, and tests can drive it.
    OpenDlg->setOption(QFileDialog::DontUseNativeDialog);
    // Enter on a typed name ends the file dialog while its name completion may
    // still be open; left open, that popup would take the next click.
    connect(OpenDlg, &QDialog::finished, this, [this] {
        for (QCompleter* completer : OpenDlg->findChildren<QCompleter*>())
            if (QAbstractItemView* popup = completer->popup()) popup->hide();
    });
}

TFormRBUStickerTemplates::~TFormRBUStickerTemplates() = default;

QStringList TFormRBUStickerTemplates::GetTemplateFiles() const {
    QStringList files;
    for (int row = 0; row < ui_->lbTemplates->count(); ++row) files.append(ui_->lbTemplates->item(row)->text());
    return files;
}

void TFormRBUStickerTemplates::btAddClick() {
    if (OpenDlg->exec() != QDialog::Accepted) return;
    for (const QString& file : OpenDlg->selectedFiles())
        if (ui_->lbTemplates->findItems(file, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            ui_->lbTemplates->addItem(file);
}

void TFormRBUStickerTemplates::btRemoveClick() {
    const QList<QListWidgetItem*> selected = ui_->lbTemplates->selectedItems();
    if (!selected.isEmpty()) delete selected.first();
}

void TFormRBUStickerTemplates::btApplyClick() { accept(); }
