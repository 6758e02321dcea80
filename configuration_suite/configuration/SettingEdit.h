#pragma once
// The setting edit of the configuration frames: a read-only, right-aligned
// line edit with a 16-pixel "..." button at its right that opens the
// setting's menu of allowed values.
#include <QLineEdit>

class QToolButton;

class TSettingEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSettingEdit(QWidget* parent = nullptr);

    int ButtonWidth() const;
    // The background colour, kept when the edit has the focus.
    void SetBackground(const QColor& colour);
    QColor Background() const;

signals:
    void clickBtn();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* Button;
    QColor Colour;
};
