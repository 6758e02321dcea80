#pragma once
// The look the meter-value windows share: a fixed dialog with only the system
// menu, blue section titles over white boxes, white rounded buttons.
#include <initializer_list>

class QDialog;
class TBLVAdvToolButton;
class TBLVShadedShape;

void SetToolWindowLook(QDialog* window, std::initializer_list<TBLVShadedShape*> titles,
                       std::initializer_list<TBLVShadedShape*> boxes, std::initializer_list<TBLVAdvToolButton*> buttons);
