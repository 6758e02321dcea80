/*
 * A borderless message dialog with three designed buttons, of which SetButtonCount shows one to
 * three. The buttons and Enter end exec with the selected position through done. Left and Right
 * move the selection, shown in bold, across the visible buttons. Dragging the title label moves
 * the form. resizeEvent keeps the background shape, glyph, separator and button panel anchored to
 * the right and bottom edges at their designed distances.
 */
#include "configuration_suite/shell/components/FormHTMLMessageDlg.h"

#include <QKeyEvent>
#include <algorithm>
#include <QMouseEvent>

#include "configuration_suite/shell/components/AdvToolButton.h"
#include "configuration_suite/shell/components/ImageStrip.h"
#include "ui_FormHTMLMessageDlg.h"

namespace {
// Distances of the bottom- and right-anchored parts from the designed edges.
constexpr int kSeparatorFromBottom = 150 - 115;
// Example: the panel was designed at y 120 in a form 150 high, so it sits 30 above the bottom; in
// a form 200 high it moves to y 170.
constexpr int kPanelFromBottom = 150 - 120;
// The glyph's left edge stays 36 pixels in from the right edge.
constexpr int kGlyphFromRight = 354 - 318;
constexpr int kButtonsMax = 3;
}  // namespace

TFormHTMLMessageDlg::TFormHTMLMessageDlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormHTMLMessageDlg>()) {
    ui_->setupUi(this);
    // Without a frame, lblTitle acts as the title bar through eventFilter.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Shape1 covers the whole form, so it lets mouse events through to the controls under it.
    ui_->Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui_->lblTitle->installEventFilter(this);
    buttonImages_ = LoadImageStrip(QStringLiteral(":/images/dialog_buttons.png"), 16);
    buttonHotImages_ = LoadImageStrip(QStringLiteral(":/images/dialog_buttons_hot.png"), 16);
    glyphs_ = LoadImageStrip(QStringLiteral(":/images/dialog_glyphs.png"), 32);
    connect(ui_->bt1, &QToolButton::clicked, this, &TFormHTMLMessageDlg::bt1Click);
    connect(ui_->bt2, &QToolButton::clicked, this, &TFormHTMLMessageDlg::bt2Click);
    connect(ui_->bt3, &QToolButton::clicked, this, &TFormHTMLMessageDlg::bt3Click);
    // The first button starts selected, shown in bold.
    Select(1);
}

TFormHTMLMessageDlg::~TFormHTMLMessageDlg() = default;

TAdvToolButton* TFormHTMLMessageDlg::Button(int position) const {
    switch (position) {
        case 1: return ui_->bt1;
        case 2: return ui_->bt2;
        case 3: return ui_->bt3;
        // Any other position gives null; Select only loops over 1 to 3.
        default: return nullptr;
    }
}

void TFormHTMLMessageDlg::SetTitle(const QString& title) {
    ui_->lblTitle->setText(title);
    setWindowTitle(title);
}

void TFormHTMLMessageDlg::SetButtonCount(int count) {
    // Example: 5 becomes 3 and 0 becomes 1. If button 3 was selected and the count becomes 2,
    // button 2 is selected.
    buttonCount_ = std::clamp(count, 1, kButtonsMax);
    ui_->bt1->setVisible(true);
    ui_->bt2->setVisible(buttonCount_ >= 2);
    ui_->bt3->setVisible(buttonCount_ >= 3);
    Select(std::min(selected_, buttonCount_));
}

void TFormHTMLMessageDlg::Select(int position) {
    // There is no range check here; a position outside 1 to 3 leaves no button bold.
    selected_ = position;
    for (int i = 1; i <= kButtonsMax; ++i) {
        QFont font = Button(i)->font();
        font.setBold(i == selected_);
        Button(i)->setFont(font);
    }
}

// The button's position becomes the result of exec.
void TFormHTMLMessageDlg::bt1Click() { done(1); }
void TFormHTMLMessageDlg::bt2Click() { done(2); }
void TFormHTMLMessageDlg::bt3Click() { done(3); }

void TFormHTMLMessageDlg::keyPressEvent(QKeyEvent* event) { FormKeyDown(event); }

void TFormHTMLMessageDlg::FormKeyDown(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter returns the bolded position.
            done(selected_);
            break;
        case Qt::Key_Left:
            if (selected_ > 1) Select(selected_ - 1);
            break;
        case Qt::Key_Right:
            if (selected_ < buttonCount_) Select(selected_ + 1);
            break;
        default:
            // All other keys are ignored and passed on, Escape included, because the base handler
            // is never called.
            event->ignore();
            return;
    }
    event->accept();
}

void TFormHTMLMessageDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The background shape follows the form size.
    ui_->Shape1->setGeometry(rect());
    ui_->imgGlyph->move(width() - kGlyphFromRight, ui_->imgGlyph->y());
    ui_->BtnSeparation->move(ui_->BtnSeparation->x(), height() - kSeparatorFromBottom);
    ui_->panelBtn->move(ui_->panelBtn->x(), height() - kPanelFromBottom);
}

bool TFormHTMLMessageDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->lblTitle) {
        switch (event->type()) {
            // Returning true keeps the label from handling the mouse itself.
            case QEvent::MouseButtonPress: lblTitleMouseDown(static_cast<QMouseEvent*>(event)); return true;
            case QEvent::MouseMove: lblTitleMouseMove(static_cast<QMouseEvent*>(event)); return true;
            case QEvent::MouseButtonRelease: lblTitleMouseUp(static_cast<QMouseEvent*>(event)); return true;
            default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormHTMLMessageDlg::lblTitleMouseDown(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    // Example: press at (500,300) with the form at (400,280); moving to (530,310) places the form
    // at (430,290).
    dragCursorStart_ = event->globalPosition().toPoint();
    dragFormStart_ = pos();
}

void TFormHTMLMessageDlg::lblTitleMouseMove(QMouseEvent* event) {
    if (!dragging_) return;
    move(dragFormStart_ + event->globalPosition().toPoint() - dragCursorStart_);
}

void TFormHTMLMessageDlg::lblTitleMouseUp(QMouseEvent* event) {
    // Releasing another button leaves the drag going.
    if (event->button() == Qt::LeftButton) dragging_ = false;
}
