// The HTML check box and the HTML item delegate: captions and items drawn as
// HTML with the class library's colour names.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>

#include "configuration_suite/shell/components/HTMLCheckBox.h"
#include "configuration_suite/shell/components/HTMLItemDelegate.h"
#include "configuration_suite/shell/components/HTMLRadioButton.h"

namespace {

const QString BlueText = QStringLiteral("<FONT color=\"clBlue\"><B>WWWW</B></FONT>");

// The leftmost column holding a blue pixel; -1 when none.
int FirstBlueColumn(const QImage& image) {
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 80 && c.green() < 80) return x;
        }
    return -1;
}

TEST(HTMLCheckBox, DrawsItsCaptionAsHTMLBesideTheIndicator) {
    THTMLCheckBox box;
    box.setText(BlueText);
    box.resize(box.sizeHint());
    const int caption = FirstBlueColumn(box.grab().toImage());
    EXPECT_GT(caption, 8) << "the caption follows the indicator, in clBlue";
    // As wide as the radio button with the same caption.
    THTMLRadioButton radio;
    radio.setText(BlueText);
    EXPECT_EQ(box.sizeHint().height(), radio.sizeHint().height());
    box.setText(BlueText + BlueText);
    EXPECT_GT(box.sizeHint().width(), box.size().width());
    // It toggles as a check box.
    box.click();
    EXPECT_TRUE(box.isChecked());
}

TEST(HTMLItemDelegate, DrawsItemsAsHTMLAndKeepsTheCheckBoxes) {
    QListWidget list;
    list.setItemDelegate(new THTMLItemDelegate(&list));
    list.resize(300, 120);
    auto* plain = new QListWidgetItem(BlueText, &list);
    auto* checkable = new QListWidgetItem(BlueText, &list);
    checkable->setFlags(checkable->flags() | Qt::ItemIsUserCheckable);
    checkable->setCheckState(Qt::Checked);
    list.show();
    const QImage image = list.viewport()->grab().toImage();
    const QRect plainRect = list.visualItemRect(plain);
    const QRect checkRect = list.visualItemRect(checkable);
    const int plainText = FirstBlueColumn(image.copy(plainRect));
    const int checkText = FirstBlueColumn(image.copy(checkRect));
    ASSERT_GE(plainText, 0) << "clBlue mapped";
    EXPECT_GT(checkText, plainText + 8) << "the text follows the check box";
    EXPECT_GT(list.itemDelegate()->sizeHint(QStyleOptionViewItem(), list.indexFromItem(checkable)).width(),
              list.itemDelegate()->sizeHint(QStyleOptionViewItem(), list.indexFromItem(plain)).width());
}

}  // namespace
