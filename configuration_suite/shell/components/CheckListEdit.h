#pragma once
// The component pack's check-list drop-down: a box that is not editable,
// whose drop-down lists items with a tick box each. A click on an item ticks
// or clears it and leaves the list open; the box shows the ticked items as
// "[" + their texts joined by "," + "]".
#include <QComboBox>
#include <QSize>

class TCheckListEdit : public QComboBox {
    Q_OBJECT
public:
    explicit TCheckListEdit(QWidget* parent = nullptr);

    // Appends an item, not ticked.
    void AddItem(const QString& text);
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    void SetAllChecked(bool checked);
    // What the box shows: "[]" when nothing is ticked.
    QString Text() const;

    void showPopup() override;

    static constexpr QSize DropDownSize{200, 400};

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
