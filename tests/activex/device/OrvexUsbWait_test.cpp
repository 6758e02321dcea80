// The byte time-out of a USB adapter: a product whose answers halt after their
// first byte for longer than a serial port allows between bytes, but shorter
// than a USB adapter does, connects with the USB setting on and not with it off.
#include <gtest/gtest.h>

#include <optional>

#include "activex/device/Orvex.h"
#include "platform/SerialDevice.h"
#include "tests/activex/device/ProductBench.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimProductMeter.h"

namespace {

constexpr int kPort = 11;
constexpr int kSpeed = 19200;
// Above the 20 ms between bytes of a serial port, below the 550 ms of a USB adapter.
constexpr int kHaltMs = 200;

// The product meter's answers, each halted after its first byte.
class HaltingProduct : public sim::SimPeer {
public:
    explicit HaltingProduct(const sim::ProductMeterConfig& config) : product_(config) {}
    ~HaltingProduct() override { stop(); }

protected:
    void onByte(uint8_t byte, int64_t /*quietMs*/) override {
        if (reader_.feed(byte) != sim::FrameReader::Event::Frame) return;
        const std::optional<sim::Bytes> answer = product_.answerFrame(reader_.frame());
        if (!answer || answer->empty()) return;
        send(sim::Bytes(answer->begin(), answer->begin() + 1));
        if (answer->size() > 1 && pause(kHaltMs)) send(sim::Bytes(answer->begin() + 1, answer->end()));
    }

private:
    sim::SimProductMeter product_;
    sim::FrameReader reader_;
};

TEST(OrvexUsbWaitTest, AnswersHaltedMidFrameNeedTheUsbSetting) {
    struct Case {
        bool usb;
        TConnectStatus status;
    };
    const Case cases[] = {{true, CONNECT_OK}, {false, CONNECT_NO_ANSWER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usb);
        ovtest::RecordingClock clock(ovtest::RecordingClock::Time::Stepped);
        const platform::ScopedClock scopedClock(clock);
        ovtest::PseudoTerminal pty;
        sim::ProductMeterConfig config = ovtest::sampleProduct("ADVANCED_10-21");
        config.baudrate = kSpeed;
        HaltingProduct product(config);
        platform::setComPortPath(kPort, pty.slavePath());
        product.start(pty.masterFd());
        TOrvex orvex;
        orvex.SetMapFolder(ovtest::kSampleProducts);
        if (c.usb) orvex.SetUSB(true);
        ASSERT_EQ(orvex.CreateDirectConnection(kSpeed, kPort), DIRECTCONNECTION_OK);
        EXPECT_EQ(orvex.Connect(254), c.status);
        orvex.TerminateDirectConnection();
    }
}

}  // namespace
