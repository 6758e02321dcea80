#pragma once
// The simulated ADVANCED product meter with a full data-log ring and its
// error-log telegrams on a pseudo-terminal, at 19200 bit/s unless told, and a
// device object connected to it, the sample files as its map folder. Sleeps
// are cut short.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "activex/device/Orvex.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/RecordingClock.h"
#include "tests/sim/SimDatalog.h"
#include "tests/sim/SimErrorLog.h"
#include "tests/sim/SimProductMeter.h"

namespace ovtest {

constexpr int kRigPort = 13;
constexpr int kRigSpeed = 19200;
constexpr uint8_t kReadEepromCi = 0xA2;

struct ProductRig {
    static sim::ProductMeterConfig config(int speed, bool paced) {
        sim::ProductMeterConfig c = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "ADVANCED_10-21");
        c.baudrate = speed;
        c.paced = paced;
        c.datalogRing = true;
        c.telegrams = sim::errorLogTelegrams();
        return c;
    }

    // A paced meter answers no sooner than the wire at its speed.
    explicit ProductRig(int speed = kRigSpeed, bool paced = false) : meter(config(speed, paced)) {
        platform::setComPortPath(kRigPort, pty.slavePath());
        meter.start(pty.masterFd());
        orvex.SetMapFolder(OV_SAMPLE_PRODUCTS_DIR);
        EXPECT_EQ(orvex.CreateDirectConnection(speed, kRigPort), DIRECTCONNECTION_OK);
        EXPECT_EQ(orvex.Connect(254), CONNECT_OK);
    }
    ~ProductRig() {
        orvex.Disconnect();
        orvex.TerminateDirectConnection();
        meter.stop();
    }

    // The EEPROM reads heard so far: the user data after the CI (count, address low, high).
    std::vector<sim::Bytes> eepromReads() const {
        std::vector<sim::Bytes> reads;
        for (const sim::Bytes& raw : meter.receivedFrames()) {
            sim::FrameReader reader;
            for (uint8_t byte : raw)
                if (reader.feed(byte) == sim::FrameReader::Event::Frame && reader.frame().ci == kReadEepromCi)
                    reads.push_back(reader.frame().data);
        }
        return reads;
    }

    // Polls the status until it ends; every status seen, the end last. Each
    // look holds the call lock, so the download stands between two chunks.
    std::vector<int32_t> awaitEnd(std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::vector<int32_t> seen;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int32_t status;
            {
                const TOrvex::TCallLock lock = orvex.LockCalls();
                status = orvex.DATALOG_DownloadStatus();
            }
            if (seen.empty() || seen.back() != status) seen.push_back(status);
            if (status > DataLogRingRecords || std::chrono::steady_clock::now() > deadline) return seen;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    RecordingClock clock;
    platform::ScopedClock scopedClock{clock};
    PseudoTerminal pty;
    sim::SimProductMeter meter;
    TOrvex orvex;
};

}  // namespace ovtest
