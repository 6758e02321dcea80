// The check-list drop-down: its text, a click ticking an item with the list
// left open, the list's size and colour, the keyboard's Space.
#include "configuration_suite/shell/components/CheckListEdit.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>

TEST(CheckListEdit, ClicksTickItemsAndTheListStaysOpen) {
    TCheckListEdit box;
    for (const char* name : {"Default Frame", "Time in error Frame", "Tariff Frame"}) box.AddItem(name);
    box.resize(200, 24);
    box.show();
    EXPECT_FALSE(box.isEditable());
    // Text lists the ticked items in brackets, comma-separated; with none ticked it is [].
    EXPECT_EQ(box.Text(), "[]");

    box.showPopup();
    QAbstractItemView* list = box.view();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->window()->size(), TCheckListEdit::DropDownSize);
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(0xC1, 0xEB, 0xFF));
    const auto click = [&](int row) {
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    // Row 2 is ticked before row 0, yet Text follows the list's order, not the click order.
    click(2);
    click(0);
    // The popup stays open after each click.
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(box.Text(), "[Default Frame,Tariff Frame]");
    click(0);
    EXPECT_EQ(box.Text(), "[Tariff Frame]");
    list->setCurrentIndex(list->model()->index(1, 0));
    // Space toggles the current row, here row 1, which then takes its place in list order.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(box.Text(), "[Time in error Frame,Tariff Frame]");
    box.hidePopup();

    // SetAllChecked sets every item at once, in both directions.
    box.SetAllChecked(true);
    EXPECT_EQ(box.Text(), "[Default Frame,Time in error Frame,Tariff Frame]");
    box.SetAllChecked(false);
    EXPECT_EQ(box.Text(), "[]");
    EXPECT_FALSE(box.Checked(1));
}
