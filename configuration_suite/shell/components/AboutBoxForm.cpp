/*
 * A frameless about dialog whose buttons are connected in the constructor. Close and Escape accept
 * the dialog, and Help only emits HelpClicked for the owner to handle. Shape1 is kept covering the
 * whole dialog and lets mouse events through.
 */
#include "configuration_suite/shell/components/AboutBoxForm.h"

#include <QKeyEvent>

#include "ui_AboutBoxForm.h"

TAboutBoxForm::TAboutBoxForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TAboutBoxForm>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Shape1 covers the whole form, so without this it would take the clicks meant for the
    // buttons.
    ui_->Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(ui_->btClose, &QToolButton::clicked, this, &TAboutBoxForm::btCloseClick);
    connect(ui_->btHelp, &QToolButton::clicked, this, &TAboutBoxForm::btHelpClick);
}

TAboutBoxForm::~TAboutBoxForm() = default;

void TAboutBoxForm::btCloseClick() { accept(); }

void TAboutBoxForm::btHelpClick() { emit HelpClicked(); }

void TAboutBoxForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBoxForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Runs on every resize so the shape always matches the dialog's size.
    ui_->Shape1->setGeometry(rect());
}
