#pragma once
// The component pack's HTML check box: its caption is an HTML text drawn as
// rich text beside the indicator (class-library colour names as "clBlue"
// mapped); <IMG SRC="idx:N"> shows picture N of its image list.
#include <QCheckBox>
#include <QList>
#include <QPixmap>

class THTMLCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit THTMLCheckBox(QWidget* parent = nullptr);

    void SetImages(const QList<QPixmap>& images);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPixmap> images_;
};
