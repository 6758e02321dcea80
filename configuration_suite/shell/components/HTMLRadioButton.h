#pragma once
// The component pack's HTML radio button: its caption is an HTML text drawn
// as rich text beside the indicator; <IMG SRC="idx:N"> shows picture N of
// its image list.
#include <QList>
#include <QPixmap>
#include <QRadioButton>

class THTMLRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit THTMLRadioButton(QWidget* parent = nullptr);

    void SetImages(const QList<QPixmap>& images);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPixmap> images_;
};
