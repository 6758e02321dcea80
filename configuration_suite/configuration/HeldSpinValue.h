#pragma once
// A spin box shows a value rounded to its decimals and clamped to its range.
// A value the program puts into a spin (read from the product or taken from
// a template) is held exactly and handed back while the spin still shows it;
// once the user shows another value, the spin's own value counts.
class QDoubleSpinBox;
class QSpinBox;

void SetHeldValue(QDoubleSpinBox* spin, double value);
double HeldValue(const QDoubleSpinBox* spin);
void SetHeldValue(QSpinBox* spin, int value);
int HeldValue(const QSpinBox* spin);
