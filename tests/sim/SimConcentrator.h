#pragma once
// A simulated M-Bus concentrator, reached in-process as a serial device: its
// escape-coded commands 01 to 41, login, a meter behind it for the forward
// and read commands, a scripted slave search, the slave list, canned setting
// texts and YModem-1K for the memory download (13) and upload (30), with
// faults on demand.
//
// Its answers come out as bursts: a read delivers the bytes of the current
// burst, then reports one silent read (after platform::sleepMs of the read
// time-out) before the next burst, so each receive of the library sees one
// burst. With a ManualClock installed, silence costs no real time.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/SerialDevice.h"
#include "tests/sim/SimMeter.h"
#include "tests/sim/SimYModem.h"

namespace sim {

struct ConcentratorFaults {
    int badCrcTransmissions = 0;  // download: the next N data blocks sent carry a wrong CRC
    int repeatBlock = 0;          // download: data block n is sent twice (as after a lost ACK)
    int withholdAckBlock = 0;     // upload: data block n is not acknowledged
};

// A slave as the concentrator lists it.
struct ConcentratorSlave {
    std::string address;         // up to 3 characters
    std::string identification;  // 8 characters
    std::string manufacturer;    // up to 4 characters
    std::string version;         // up to 4 characters
    std::string medium;          // up to 3 characters
    char baudCode = '2';
};

// One burst of the slave search, or a silence of so many ms.
struct SearchStep {
    Bytes bytes;
    int64_t silenceMs = 0;
};

class SimConcentrator {
public:
    SimConcentrator();
    explicit SimConcentrator(MeterConfig meter);

    // A factory of devices on this concentrator, for platform::setSerialDeviceFactory.
    static platform::SerialDeviceFactory factory(std::shared_ptr<SimConcentrator> concentrator);

    // Record texts and frames.
    static std::string slaveRecord(const ConcentratorSlave& slave);  // 30 characters
    static Bytes frame(uint8_t code, const std::string& payload, bool terminated = true);
    static Bytes busyFrame();
    static Bytes foundFrame(const ConcentratorSlave& slave);
    static Bytes endFrame();

    // Configuration.
    void setPassword(const std::string& digits);
    void setSlaves(std::vector<ConcentratorSlave> slaves);
    // Records per answer of the list, e.g. {2, 1}; the rest in one answer.
    // The end of the list follows the last record in the same answer unless
    // endInOwnAnswer.
    void setListChunks(std::vector<size_t> chunks, bool endInOwnAnswer = false);
    void setSearchScript(std::vector<SearchStep> steps);
    void setAnswersStop(bool answers);
    void setBaudCode(char digit);
    void setClockText(const std::string& text);
    void setParams(const std::string& first, const std::string& second);
    void setScheduleText(const std::string& text);
    void setOptions(const std::string& text);
    void setReaderPassword(const std::string& text);
    void setInfo(const std::string& text);
    void setMemoryImage(Bytes image);
    void setFaults(const ConcentratorFaults& faults);

    // What it heard and kept.
    std::vector<std::string> commands() const;  // each command as hex text
    std::string lastPayloadText(uint8_t code) const;
    int newBaudrate() const;
    Bytes uploadedFile() const;       // the data of the last upload, fill included
    std::string uploadedName() const;
    bool uploadComplete() const;
    int nakCount() const;             // NAKs the library sent during downloads
    bool cancelled() const;           // the library sent CAN
    bool slavesDeleted() const;
    bool allDeleted() const;

    // The device side.
    void write(const Bytes& bytes);
    // Up to `count` bytes of the current burst; 0 after sleeping `timeoutMs`
    // when a gap or silence is due.
    int read(uint8_t* buffer, int count, int timeoutMs);
    void purge();

private:
    enum class Mode { Command, DownloadWaitC, Download, Upload };
    struct Burst {
        Bytes bytes;
        int64_t silenceMs = 0;
    };

    void onByte(uint8_t byte);
    void onCommand(uint8_t code, const Bytes& payload);
    // The payload bytes a command needs after its code; -1 up to CR.
    int payloadLength(uint8_t code, const Bytes& soFar) const;
    void answer(const Bytes& bytes);
    void answerCommand(uint8_t code, const std::string& payload);
    Bytes meterAnswer(const Frame& frame);
    void startDownload();
    void sendDownloadItem();
    void onDownloadByte(uint8_t byte);
    void onUploadByte(uint8_t byte);

    mutable std::mutex mutex_;
    std::optional<MeterConfig> meterConfig_;
    std::unique_ptr<SimMeter> meter_;  // never started: its frame handling only
    std::deque<Burst> bursts_;
    size_t burstPos_ = 0;
    bool gapDue_ = false;

    Mode mode_ = Mode::Command;
    Bytes command_;
    std::vector<std::string> commands_;
    std::vector<std::pair<uint8_t, std::string>> payloads_;

    std::string password_ = "1234";
    std::vector<ConcentratorSlave> slaves_;
    std::vector<size_t> listChunks_;
    bool endInOwnAnswer_ = false;
    std::vector<SearchStep> search_;
    bool answersStop_ = true;
    char baudCode_ = '2';
    int newBaudrate_ = -1;
    std::string clockText_ = "12:34:56%07.08.09%6";
    std::string param1_ = "PARAM-ONE";
    std::string param2_ = "PARAM-TWO";
    std::string schedule_;
    std::string options_;
    std::string readerPassword_;
    std::string info_ = "CONCENTRATOR_V1.0_SERIAL";
    bool slavesDeleted_ = false;
    bool allDeleted_ = false;

    Bytes image_;
    std::vector<Bytes> downloadItems_;  // header, data blocks, EOT, end of batch
    size_t downloadIndex_ = 0;
    int nakCount_ = 0;
    bool repeated_ = false;
    bool cancelled_ = false;

    YModemReader reader_;
    Bytes uploaded_;
    std::string uploadedName_;
    bool uploadComplete_ = false;
    bool eotSeen_ = false;
    bool awaitingVerdict_ = false;  // the "30" after an upload asks for the verdict
    int lastUploadBlock_ = -1;
    bool withheld_ = false;
    ConcentratorFaults faults_;
};

// The serial device the library opens; all state lives in the concentrator.
class SimConcentratorDevice : public platform::SerialDevice {
public:
    explicit SimConcentratorDevice(std::shared_ptr<SimConcentrator> concentrator);

    bool open(const std::string& path) override;
    void close() override;
    bool isOpen() const override;
    std::string path() const override;
    bool getSettings(platform::LineSettings& settings) override;
    bool setSettings(const platform::LineSettings& settings) override;
    bool setReadTimeout(int milliseconds) override;
    int read(uint8_t* buffer, int count) override;
    int write(const uint8_t* buffer, int count) override;
    bool purge() override;
    bool clearErrors() override { return true; }
    bool clearBreak() override { return true; }
    platform::LineSignal setDtr(bool) override { return platform::LineSignal::NotAvailable; }
    platform::LineSignal setRts(bool) override { return platform::LineSignal::NotAvailable; }
    platform::LineSignal modemStatus(int& bits) override;

private:
    std::shared_ptr<SimConcentrator> concentrator_;
    bool open_ = false;
    std::string path_;
    platform::LineSettings settings_;
    int readTimeoutMs_ = 0;
};

}  // namespace sim
