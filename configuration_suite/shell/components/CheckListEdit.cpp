/*
 * A combo box that does not accept typing; each item in the list has a tick box. Items live in the
 * combo's standard model, with their check state in Qt::CheckStateRole. Filters on the list view
 * and its viewport toggle items on a mouse release or Space and swallow those events, so the list
 * stays open. paintEvent draws the combo with Text() in place of a current item.
 */
#include "configuration_suite/shell/components/CheckListEdit.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

TCheckListEdit::TCheckListEdit(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    QPalette colours = view()->palette();
    // Gives the drop-down list a light blue background.
    colours.setColor(QPalette::Base, QColor(0xC1, 0xEB, 0xFF));
    view()->setPalette(colours);
    // Ahead of the drop-down's own filter, which would close it on a click.
    view()->viewport()->installEventFilter(this);
    // The view itself receives key presses, so Space is caught here.
    view()->installEventFilter(this);
}

void TCheckListEdit::AddItem(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // QComboBox's default model is a QStandardItemModel.
    qobject_cast<QStandardItemModel*>(model())->appendRow(item);
}

bool TCheckListEdit::Checked(int index) const {
    // The check state is stored as an int and compared with Qt::Checked.
    return itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TCheckListEdit::SetChecked(int index, bool checked) {
    setItemData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    update();
}

void TCheckListEdit::SetAllChecked(bool checked) {
    for (int i = 0; i < count(); ++i) SetChecked(i, checked);
}

QString TCheckListEdit::Text() const {
    QStringList ticked;
    for (int i = 0; i < count(); ++i)
        if (Checked(i)) ticked << itemText(i);
    // Example: items A, B, C with A and C ticked gives "[A,C]".
    return QLatin1Char('[') + ticked.join(QLatin1Char(',')) + QLatin1Char(']');
}

void TCheckListEdit::showPopup() {
    QComboBox::showPopup();
    // Resizes the popup window after Qt has placed it, so the list is always DropDownSize whatever
    // the box width.
    view()->window()->resize(DropDownSize);
}

void TCheckListEdit::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Shows the ticked summary instead of the current item's text and icon.
    option.currentText = Text();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool TCheckListEdit::eventFilter(QObject* watched, QEvent* event) {
    // Toggles the row under the release point. Returning true also swallows a release over empty
    // space, so the combo neither selects an item nor closes.
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid()) SetChecked(index.row(), !Checked(index.row()));
        return true;
    }
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Space toggles the current row; when there is no current row, row is -1 and nothing
        // changes.
        const int row = view()->currentIndex().row();
        if (row >= 0) SetChecked(row, !Checked(row));
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}
