#pragma once
// A push button with a picture that, when AutoSize is on, fits itself to its
// caption and picture.
#include <QPixmap>
#include <QPushButton>
#include <QSize>
#include <QString>

class QAction;

// The size of an auto-sized button with a caption of `text` pixels and a
// picture of `glyph` pixels.
QSize BitBtnAutoSize(QSize text, QSize glyph);

class TBlvBitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TBlvBitBtn(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    QAction* GetAction() const { return action_; }
    // The button takes the action's text and runs it when clicked.
    void SetAction(QAction* action);
    const QPixmap& Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap& glyph);

    // Fits the button to its caption and glyph in its own font.
    bool ResizeComponent();

private:
    void ResizeWhenAuto();

    bool autoSize_ = false;
    QAction* action_ = nullptr;
    QPixmap glyph_;
};
