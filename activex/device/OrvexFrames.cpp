// The device object's two M-Bus frame primitives.
#include "activex/device/Orvex.h"

namespace {

// The facade's receive error once the handed-over request has ended.
TOrvexReceiveError ReceiveErrorAfter(TOrvex& orvex, TOrvexVariables& context, bool handedOver) {
    if (!handedOver) return ERR_INTERNAL_ERROR;
    WaitForActionEnd(context);
    return static_cast<TOrvexReceiveError>(orvex.GetReceiveError());
}

}  // namespace

TOrvexReceiveError TOrvex::MBUS_SelectFrame(int32_t Frame) {
    const TCallLock lock = LockCalls();
    return ReceiveErrorAfter(*this, *Impl->Context, ApplicationReset(Frame));
}

TOrvexReceiveError TOrvex::MBUS_REQUD2() {
    const TCallLock lock = LockCalls();
    return ReceiveErrorAfter(*this, *Impl->Context, SendREQUD2());
}
