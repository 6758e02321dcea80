/*
 * Applies the shared tool-window style. It replaces all of the window's flags with a fixed-size
 * dialog that has only the system menu and close button, then styles the given titles, boxes and
 * buttons.
 */
#include "configuration_suite/tools/ToolWindowLook.h"

#include <QDialog>

#include "configuration_suite/shell/components/BLVAdvToolButton.h"
#include "configuration_suite/shell/components/BLVShadedShape.h"

void SetToolWindowLook(QDialog* window, std::initializer_list<TBLVShadedShape*> titles,
                       std::initializer_list<TBLVShadedShape*> boxes, std::initializer_list<TBLVAdvToolButton*> buttons) {
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    for (TBLVShadedShape* title : titles) title->SetShapeStyle(stBlue);
    for (TBLVShadedShape* box : boxes) box->SetShapeStyle(stWhite);
    for (TBLVAdvToolButton* button : buttons) {
        button->SetBLVTheme(btWhiteTheme);
        button->SetRounded(true);
    }
}
