/*
 * Forwards clicks and key presses to their handlers, skipping handlers that are not set.
 */
#include "activex/PushButton.h"

void TPushButton::Click() {
    if (OnClick) OnClick();
}

void TPushButton::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(key);
}
