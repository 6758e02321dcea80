#pragma once
// The component pack's HTML popup: a small always-on-top notice at the bottom
// right of the screen, its height fitted to its text, shaded from light blue
// to white.
#include <QLabel>
#include <QString>
#include <QWidget>

class THTMLPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kBorder = 8;
    static constexpr int kMargin = 4;

    explicit THTMLPopup(QWidget* parent = nullptr);

    QString Text() const { return label_->text(); }
    void SetText(const QString& html);
    void ShowPopup();
    void HidePopup();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
};
