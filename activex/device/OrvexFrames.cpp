// The device object's two M-Bus frame primitives.
#include "activex/device/Orvex.h"
#include "mbus/Variables.h"

namespace {

// The facade's receive error once the handed-over request has ended. Only
// the answer of the kind asked for counts as one: any other is a frame error.
TOrvexReceiveError ReceiveErrorAfter(TOrvex& orvex, TOrvexVariables& context, bool handedOver,
                                     int32_t expectedAnswer) {
    if (!handedOver || WaitForActionEnd(context) != EVENTSTATUS_DONE) return ERR_INTERNAL_ERROR;
    const auto error = static_cast<TOrvexReceiveError>(orvex.GetReceiveError());
    if (error == ERR_NOERROR && orvex.GetAnswerStatus() != expectedAnswer) return ERR_FRAME;
    return error;
}

}  // namespace

TOrvexReceiveError TOrvex::MBUS_SelectFrame(int32_t Frame) {
    const TCallLock lock = LockCalls();
    return ReceiveErrorAfter(*this, *Impl->Context, ApplicationReset(Frame), ANSWER_ACK);
}

TOrvexReceiveError TOrvex::MBUS_REQUD2() {
    const TCallLock lock = LockCalls();
    return ReceiveErrorAfter(*this, *Impl->Context, SendREQUD2(), ANSWER_DATA);
}
