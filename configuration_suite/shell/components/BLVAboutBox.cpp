/*
 * Execute makes a fresh dialog each time, copies the public fields into its widgets and runs it
 * modally. The unique_ptr deletes the dialog on return, and form_ points at it only while exec
 * runs. Help clicks are forwarded as OnHelp, and OnClose follows once the dialog has ended.
 */
#include "configuration_suite/shell/components/BLVAboutBox.h"

#include <memory>

#include "configuration_suite/shell/components/AboutBoxForm.h"
#include "ui_AboutBoxForm.h"

TBLVAboutBox::TBLVAboutBox(QWidget* owner) : QObject(owner), owner_(owner) {}

void TBLVAboutBox::Execute() {
    const auto form = std::make_unique<TAboutBoxForm>(owner_);
    form_ = form.get();
    Ui::TAboutBoxForm* ui = form->ui();
    form->setWindowTitle(Caption);
    ui->SubBelvion1->setText(SubBelvion1);
    ui->SubBelvion2->setText(SubBelvion2);
    ui->btClose->setText(CloseCaption);
    ui->btHelp->setText(HelpCaption);
    ui->btHelp->setEnabled(HelpEnabled);
    ui->MoreInfo->setVisible(MoreInfoVisible);
    if (MoreInfoVisible) {
        // One memo line per item.
        ui->MoreInfo->setPlainText(moreInfoItems_.join(QLatin1Char('\n')));
    } else {
        // Without the memo, the height drops to 164 and the button panel moves up to 121; the
        // width is kept.
        form->resize(form->width(), kHeightWithoutMoreInfo);
        ui->PanelButtons->move(ui->PanelButtons->x(), kButtonsTopWithoutMoreInfo);
    }
    ui->AppImage->setVisible(ShowAppImage);
    if (ShowAppImage) ui->AppImage->setPixmap(appImage_);
    connect(form.get(), &TAboutBoxForm::HelpClicked, this, [this] { emit OnHelp(this); });
    if (owner_ != nullptr) {
        // The owner's centre minus the form's own centre gives the top-left corner that centres
        // the form on the owner.
        form->move(owner_->geometry().center() - form->rect().center());
    }
    form->exec();
    // Cleared before OnClose, so its handlers already see no form.
    form_ = nullptr;
    emit OnClose(this);
}
