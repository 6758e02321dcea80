/*
 * Keeps the exact value the program set in two dynamic properties of the spin box, next to the
 * value the spin showed right after setting it. The exact value is handed back only while the
 * spin's value still equals that shown value.
 */
#include "configuration_suite/configuration/HeldSpinValue.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace {

constexpr const char* kHeld = "heldValue";
constexpr const char* kShown = "heldShownValue";

template <typename Spin, typename Value>
void SetHeld(Spin* spin, Value value) {
    spin->setValue(value);
    spin->setProperty(kHeld, value);
    spin->setProperty(kShown, spin->value());
}

template <typename Value, typename Spin>
Value Held(const Spin* spin) {
    const QVariant shown = spin->property(kShown);
    // Example: 21.456 set on a two-decimal spin shows 21.46. HeldValue returns 21.456 until the
    // user shows another value, then the spin's own value.
    if (!shown.isValid() || shown.value<Value>() != spin->value()) return spin->value();
    return spin->property(kHeld).template value<Value>();
}

}  // namespace

void SetHeldValue(QDoubleSpinBox* spin, double value) { SetHeld(spin, value); }
double HeldValue(const QDoubleSpinBox* spin) { return Held<double>(spin); }
void SetHeldValue(QSpinBox* spin, int value) { SetHeld(spin, value); }
int HeldValue(const QSpinBox* spin) { return Held<int>(spin); }
