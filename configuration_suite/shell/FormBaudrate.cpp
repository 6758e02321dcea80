/*
 * Sets up four radio buttons, one per M-Bus rate, each showing a bar picture drawn at run time,
 * and maps the checked button to its TBaudrate code. Buttons, kRates and pictures share one index
 * order from 0 to 3. The apply button is enabled by any toggle that leaves a button checked.
 */
#include "configuration_suite/shell/FormBaudrate.h"

#include <QButtonGroup>
#include <QPainter>

#include "ui_FormBaudrate.h"

namespace {

struct TRate {
    int Speed;
    TBaudrate Code;
};
// In the order of the image list.
constexpr TRate kRates[] = {{300, BAUDRATE_300}, {1200, BAUDRATE_1200}, {2400, BAUDRATE_2400}, {9600, BAUDRATE_9600}};

// The image list: 22 x 25 pictures, one to four rising bars.
QList<QPixmap> RatePictures() {
    QList<QPixmap> pictures;
    // Picture n has its first n bars orange and the rest grey. Bar heights start at 6 and grow by
    // 5, so bar 3 is 21 pixels tall, and every bar ends at y 24.
    for (int level = 1; level <= 4; ++level) {
        QPixmap picture(22, 25);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        for (int bar = 0; bar < 4; ++bar) {
            const int height = 6 + bar * 5;
            painter.fillRect(1 + bar * 5, 24 - height, 4, height, bar < level ? QColor(0xFF, 0x66, 0x00) : QColor(0xD2, 0xD3, 0xD8));
        }
        pictures.append(picture);
    }
    return pictures;
}

}  // namespace

TFormBaudrate::TFormBaudrate(QWidget* owner) : TApplyDialog(owner), ui_(std::make_unique<Ui::TFormBaudrate>()) {
    ui_->setupUi(this);
    const QList<QPixmap> pictures = RatePictures();
    THTMLRadioButton* buttons[] = {ui_->rb300, ui_->rb1200, ui_->rb2400, ui_->rb9600};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->SetImages(pictures);
        // The text refers to a picture by index. Button 0 shows picture idx:0, with one bar, for
        // 300 bit/s.
        buttons[i]->setText(QStringLiteral("<IMG SRC=\"idx:%1\">").arg(i));
        // A toggle fires for both the check and the uncheck. Baudrate decides from the state after
        // it.
        connect(buttons[i], &QRadioButton::toggled, ui_->btApply, [this] { ui_->btApply->setEnabled(Baudrate() >= 0); });
    }
    // Starts disabled, as no button is checked yet. SetSpeed enables it through the toggle when it
    // checks a button.
    ui_->btApply->setEnabled(false);
    connect(ui_->btApply, &QToolButton::clicked, this, &TFormBaudrate::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormBaudrate::btCancelClick);
}

TFormBaudrate::~TFormBaudrate() = default;

void TFormBaudrate::SetSpeed(int speed) {
    THTMLRadioButton* buttons[] = {ui_->rb300, ui_->rb1200, ui_->rb2400, ui_->rb9600};
    for (int i = 0; i < 4; ++i)
        if (kRates[i].Speed == speed) buttons[i]->setChecked(true);
}

int TFormBaudrate::Baudrate() const {
    const THTMLRadioButton* buttons[] = {ui_->rb300, ui_->rb1200, ui_->rb2400, ui_->rb9600};
    for (int i = 0; i < 4; ++i)
        if (buttons[i]->isChecked()) return kRates[i].Code;
    return -1;
}

void TFormBaudrate::btApplyClick() {
    // Checked again because Enter reaches btApplyClick through the key handler even while the
    // button is disabled.
    if (Baudrate() >= 0) accept();
}
