/*
 * Simulates a concentrator behind a serial device. SimConcentratorDevice forwards writes and reads
 * to a shared SimConcentrator, which parses escape-prefixed commands byte by byte and queues its
 * answers as bursts. In command mode, each complete command goes to onCommand, which logs it and
 * then answers directly, asks the embedded SimMeter, or switches to a YModem download or upload
 * run by onDownloadByte and onUploadByte. read hands out one burst at a time, then returns 0 once,
 * or for as long as a scripted silence lasts, after sleeping the read time-out. Setters,
 * inspectors and the device side all share state under one mutex.
 */
#include "tests/sim/SimConcentrator.h"

#include <algorithm>

#include "platform/Clock.h"

namespace sim {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kReqUd2 = 0x7B;
constexpr uint8_t kSndUd = 0x53;
constexpr uint8_t kCiSelect = 0x52;

// Cuts or pads with spaces to exactly width: "AB" at 4 becomes "AB  ".
std::string padRight(const std::string& text, size_t width) {
    std::string result = text.substr(0, width);
    result.resize(width, ' ');
    return result;
}

// Right-aligns: "5" at 3 becomes "  5". Longer text is first cut to width, so the subtraction
// cannot underflow.
std::string padLeft(const std::string& text, size_t width) {
    const std::string cut = text.substr(0, width);
    return std::string(width - cut.size(), ' ') + cut;
}

// Eight uppercase hex digits, most significant first, with leading zeros: 0x4711 gives "00004711".
// The 0x15 command payload is compared against this text.
std::string idHex(uint32_t identification) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 28; shift >= 0; shift -= 4) text += digits[(identification >> shift) & 0xF];
    return text;
}


}  // namespace

SimConcentrator::SimConcentrator() = default;

// Only this constructor creates the meter. With the default constructor, meter_ and meterConfig_
// stay empty and the meter commands get no answer.
SimConcentrator::SimConcentrator(MeterConfig meter) : meterConfig_(std::move(meter)) {
    meter_ = std::make_unique<SimMeter>(*meterConfig_);
}

// Every device made shares the same concentrator, so its state survives devices being opened and
// closed.
platform::SerialDeviceFactory SimConcentrator::factory(std::shared_ptr<SimConcentrator> concentrator) {
    return [concentrator] { return std::make_unique<SimConcentratorDevice>(concentrator); };
}

// The fields fill 23 characters: a right-aligned address of 3, then 8, 4, 4 and 3 left-aligned,
// and the one-character baud code. The record is then padded to 30.
std::string SimConcentrator::slaveRecord(const ConcentratorSlave& s) {
    std::string record = padLeft(s.address, 3) + padRight(s.identification, 8) + padRight(s.manufacturer, 4) +
                         padRight(s.version, 4) + padRight(s.medium, 3) + s.baudCode;
    return padRight(record, 30);
}

// Three ESC bytes, the code and the payload characters, followed by CR unless terminated is false.
// The reservation covers the 4 prefix bytes plus the CR.
Bytes SimConcentrator::frame(uint8_t code, const std::string& payload, bool terminated) {
    Bytes bytes;
    bytes.reserve(payload.size() + 5);
    bytes.assign({kEsc, kEsc, kEsc, code});
    for (char c : payload) bytes.push_back(static_cast<uint8_t>(c));
    if (terminated) bytes.push_back(kCr);
    return bytes;
}

Bytes SimConcentrator::busyFrame() { return frame(0x10, std::string(1, '\0')); }

// Carries a leading 02 and only the first 23 characters of the record, leaving out the padding.
Bytes SimConcentrator::foundFrame(const ConcentratorSlave& slave) {
    return frame(0x10, std::string(1, '\x02') + slaveRecord(slave).substr(0, 23));
}

Bytes SimConcentrator::endFrame() { return frame(0x10, std::string(1, '\x03')); }

// ------------------------------------------------------------ configuration

void SimConcentrator::setPassword(const std::string& digits) {
    // Setters and inspectors take mutex_, the same lock write and read hold, so configuring never
    // interleaves with parsing or burst delivery.
    std::lock_guard lock(mutex_);
    password_ = digits;
}

void SimConcentrator::setSlaves(std::vector<ConcentratorSlave> slaves) {
    std::lock_guard lock(mutex_);
    slaves_ = std::move(slaves);
}

void SimConcentrator::setListChunks(std::vector<size_t> chunks, bool endInOwnAnswer) {
    std::lock_guard lock(mutex_);
    listChunks_ = std::move(chunks);
    endInOwnAnswer_ = endInOwnAnswer;
}

void SimConcentrator::setSearchScript(std::vector<SearchStep> steps) {
    std::lock_guard lock(mutex_);
    search_ = std::move(steps);
}

void SimConcentrator::setAnswersStop(bool answers) {
    std::lock_guard lock(mutex_);
    answersStop_ = answers;
}

void SimConcentrator::setBaudCode(char digit) {
    std::lock_guard lock(mutex_);
    baudCode_ = digit;
}

void SimConcentrator::setClockText(const std::string& text) {
    std::lock_guard lock(mutex_);
    clockText_ = text;
}

void SimConcentrator::setParams(const std::string& first, const std::string& second) {
    std::lock_guard lock(mutex_);
    param1_ = first;
    param2_ = second;
}

void SimConcentrator::setScheduleText(const std::string& text) {
    std::lock_guard lock(mutex_);
    schedule_ = text;
}

void SimConcentrator::setOptions(const std::string& text) {
    std::lock_guard lock(mutex_);
    options_ = text;
}

void SimConcentrator::setReaderPassword(const std::string& text) {
    std::lock_guard lock(mutex_);
    readerPassword_ = text;
}

void SimConcentrator::setInfo(const std::string& text) {
    std::lock_guard lock(mutex_);
    info_ = text;
}

void SimConcentrator::setMemoryImage(Bytes image) {
    std::lock_guard lock(mutex_);
    image_ = std::move(image);
}

void SimConcentrator::setFaults(const ConcentratorFaults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

// ------------------------------------------------------------- inspection

std::vector<std::string> SimConcentrator::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

// Searches newest first, so the latest payload for a code wins; an empty string also results for a
// code never received.
std::string SimConcentrator::lastPayloadText(uint8_t code) const {
    std::lock_guard lock(mutex_);
    for (auto it = payloads_.rbegin(); it != payloads_.rend(); ++it)
        if (it->first == code) return it->second;
    return {};
}

int SimConcentrator::newBaudrate() const {
    std::lock_guard lock(mutex_);
    return newBaudrate_;
}

Bytes SimConcentrator::uploadedFile() const {
    std::lock_guard lock(mutex_);
    return uploaded_;
}

std::string SimConcentrator::uploadedName() const {
    std::lock_guard lock(mutex_);
    return uploadedName_;
}

bool SimConcentrator::uploadComplete() const {
    std::lock_guard lock(mutex_);
    return uploadComplete_;
}

int SimConcentrator::nakCount() const {
    std::lock_guard lock(mutex_);
    return nakCount_;
}

bool SimConcentrator::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool SimConcentrator::slavesDeleted() const {
    std::lock_guard lock(mutex_);
    return slavesDeleted_;
}

bool SimConcentrator::allDeleted() const {
    std::lock_guard lock(mutex_);
    return allDeleted_;
}

// ------------------------------------------------------------ device side

void SimConcentrator::write(const Bytes& bytes) {
    // A whole write is parsed under one lock, so all answers it causes are queued before any read
    // can take them.
    std::lock_guard lock(mutex_);
    for (uint8_t b : bytes) onByte(b);
}

// A burst with no silence left is copied out in pieces of up to count bytes, and its last byte
// sets gapDue_ so the next call sleeps and returns 0. A silence instead sleeps at most the
// time-out and deducts it: 250 ms with a 100 ms time-out takes reads of 100, 100 and 50, then the
// entry is removed.
int SimConcentrator::read(uint8_t* buffer, int count, int timeoutMs) {
    std::unique_lock lock(mutex_);
    // At least 1 ms, so a zero time-out still sleeps rather than spinning.
    int64_t sleepMs = std::max(timeoutMs, 1);
    if (!gapDue_ && !bursts_.empty()) {
        Burst& burst = bursts_.front();
        if (burst.silenceMs <= 0) {
            const size_t n = std::min(static_cast<size_t>(count), burst.bytes.size() - burstPos_);
            std::copy_n(burst.bytes.begin() + static_cast<std::ptrdiff_t>(burstPos_), n, buffer);
            burstPos_ += n;
            if (burstPos_ == burst.bytes.size()) {
                bursts_.pop_front();
                burstPos_ = 0;
                gapDue_ = true;
            }
            return static_cast<int>(n);
        }
        sleepMs = std::min(sleepMs, burst.silenceMs);
        burst.silenceMs -= sleepMs;
        if (burst.silenceMs <= 0) bursts_.pop_front();
    }
    gapDue_ = false;
    // Released before sleeping so writes and setters are not held up during a silence.
    lock.unlock();
    platform::sleepMs(sleepMs);
    return 0;
}

// Drops pending answers and any partly read burst; the mode and any half-parsed command are left
// as they are.
void SimConcentrator::purge() {
    std::lock_guard lock(mutex_);
    bursts_.clear();
    burstPos_ = 0;
    gapDue_ = false;
}

// Callers already hold mutex_. Empty answers are skipped, so they never create a burst or the gap
// that follows one.
void SimConcentrator::answer(const Bytes& bytes) {
    if (!bytes.empty()) bursts_.push_back({bytes, 0});
}

// ---------------------------------------------------------------- commands

void SimConcentrator::onByte(uint8_t byte) {
    // Outside command mode the bytes belong to YModem; while waiting, only the CRC request starts
    // the download and anything else is dropped.
    switch (mode_) {
    case Mode::DownloadWaitC:
        if (byte == kYCrcRequest) startDownload();
        return;
    case Mode::Download:
        onDownloadByte(byte);
        return;
    case Mode::Upload:
        onUploadByte(byte);
        return;
    case Mode::Command:
        break;
    }
    if (command_.empty() && byte != kEsc) return;  // noise between commands
    command_.push_back(byte);
    // Each command begins with three ESC bytes, so a non-ESC among the first three discards the
    // partial command.
    if (command_.size() <= 3) {
        if (byte != kEsc) command_.clear();
        return;
    }
    const uint8_t code = command_[3];
    Bytes payload(command_.begin() + 4, command_.end());
    bool complete;
    // Code 01 has no payload and completes on its code byte.
    if (code == 0x01) {
        complete = true;
    } else {
        const int need = payloadLength(code, payload);
        // Fixed lengths need their payload plus one more byte; other codes end at the first CR. A
        // trailing CR is then stripped from the payload.
        complete = need >= 0 ? payload.size() >= static_cast<size_t>(need) + 1 : byte == kCr;
        if (complete && !payload.empty() && payload.back() == kCr) payload.pop_back();
    }
    if (!complete) return;
    // Logged with its ESC prefix and CR, before the buffer is cleared for the next command.
    commands_.push_back(toHex(command_));
    command_.clear();
    onCommand(code, payload);
}

// For 0x16 and 0x37 the first payload byte gives the length. Until it arrives 1 is returned; a
// length byte of 5 then needs 7 payload bytes in all: the length, five data bytes and the CR.
int SimConcentrator::payloadLength(uint8_t code, const Bytes& soFar) const {
    switch (code) {
    case 0x10:
    case 0x14:
    case 0x31:
        return 1;
    case 0x15:
        return 8;
    case 0x16:
    case 0x37:
        return soFar.empty() ? 1 : 1 + soFar[0];
    default:
        return -1;
    }
}

// A select is answered here by comparing only its four identification bytes with the configured
// identification; the other fields are not checked. Every other request goes to the meter's own
// frame handling.
Bytes SimConcentrator::meterAnswer(const Frame& request) {
    if (!meter_) return {};
    if (request.kind == Frame::Kind::Long && request.c == kSndUd && request.ci == kCiSelect && request.data.size() >= 4) {
        uint32_t id = 0;
        // Least significant first: data 78 56 34 12 gives 0x12345678.
        for (int i = 3; i >= 0; --i) id = (id << 8) | request.data[static_cast<size_t>(i)];
        if (id != meterConfig_->identification) return {};
        meter_->setSelected(true);
        return Bytes{kAck};
    }
    const std::optional<Bytes> answer = meter_->answerTo(request);
    return answer ? *answer : Bytes{};
}

void SimConcentrator::onCommand(uint8_t code, const Bytes& payloadBytes) {
    const std::string payload(payloadBytes.begin(), payloadBytes.end());
    // Every payload is kept for lastPayloadText, including codes with no case below.
    payloads_.emplace_back(code, payload);
    switch (code) {
    case 0x01:
    case 0x03:
        answer(frame(code, ""));
        break;
    case 0x02: {
        std::string digits;
        for (uint8_t b : payloadBytes) digits += static_cast<char>(b);
        // A wrong password is answered with code F2 instead of 02.
        answer(frame(digits == password_ ? 0x02 : 0xF2, ""));
        break;
    }
    case 0x10:
        // Payload 01 starts the scripted search: the echo, then each step queued behind it.
        // Payload 03 is echoed only while answersStop_ is set, and any other payload gets no
        // answer.
        if (payload == std::string(1, '\x01')) {
            answer(frame(0x10, payload));
            for (const SearchStep& step : search_) bursts_.push_back({step.bytes, step.silenceMs});
        } else if (payload == std::string(1, '\x03') && answersStop_) {
            answer(frame(0x10, payload));
        }
        break;
    case 0x13:
        answer(frame(0x13, ""));
        // The echo goes out now, and the first C from the library then starts the download.
        mode_ = Mode::DownloadWaitC;
        break;
    case 0x14:
    case 0x15: {
        // 0x14 reads the meter at the address in its one payload byte. 0x15 uses the configured
        // primary address and answers only if its payload equals idHex of the configured
        // identification.
        if (!meterConfig_ || payloadBytes.empty()) break;
        Frame request;
        request.c = kReqUd2;
        request.a = code == 0x14 ? payloadBytes[0] : meterConfig_->primaryAddress;
        if (code == 0x15 && payload != idHex(meterConfig_->identification)) break;
        const Bytes meter = meterAnswer(request);
        if (meter.empty()) break;
        // The reply is the code and payload without CR, one length byte, the meter's answer, then
        // CR.
        Bytes reply = frame(code, payload, false);
        reply.push_back(static_cast<uint8_t>(meter.size()));
        reply.insert(reply.end(), meter.begin(), meter.end());
        reply.push_back(kCr);
        answer(reply);
        break;
    }
    case 0x16: {
        FrameReader reader;
        FrameReader::Event event = FrameReader::Event::None;
        // Skips the length byte and parses the rest as a meter frame; if no complete frame
        // results, nothing is answered.
        for (size_t i = 1; i < payloadBytes.size(); ++i) event = reader.feed(payloadBytes[i]);
        if (event != FrameReader::Event::Frame) break;
        const Bytes meter = meterAnswer(reader.frame());
        if (meter.empty()) break;
        Bytes reply = frame(0x16, "", false);
        reply.push_back(static_cast<uint8_t>(meter.size()));
        reply.insert(reply.end(), meter.begin(), meter.end());
        reply.push_back(kCr);
        answer(reply);
        break;
    }
    case 0x20: {
        if (slaves_.empty()) {
            answer(frame(0x20, "No list available"));
            break;
        }
        // Records collect into one burst, which is queued each time a chunk count is reached. With
        // four slaves and {2, 1} the bursts hold 2, then 1, then the remaining 1 with the end
        // frame.
        Bytes burst;
        size_t chunk = 0;
        size_t inChunk = 0;
        for (const ConcentratorSlave& slave : slaves_) {
            const Bytes record = frame(0x20, slaveRecord(slave), false);
            burst.insert(burst.end(), record.begin(), record.end());
            if (chunk < listChunks_.size() && ++inChunk == listChunks_[chunk]) {
                answer(burst);
                burst.clear();
                ++chunk;
                inChunk = 0;
            }
        }
        const Bytes end = frame(0x20, "End of list");
        // If the chunks used up every record, the burst is empty and answer drops it, leaving the
        // end frame alone.
        if (endInOwnAnswer_) {
            answer(burst);
            answer(end);
        } else {
            burst.insert(burst.end(), end.begin(), end.end());
            answer(burst);
        }
        break;
    }
    case 0x21:
        answer(frame(0x21, std::string(1, baudCode_)));
        break;
    case 0x23:
        answer(frame(0x23, clockText_));
        break;
    case 0x24: {
        // Both parameter frames go back in one burst.
        Bytes reply = frame(0x24, param1_);
        const Bytes second = frame(0x24, param2_);
        reply.insert(reply.end(), second.begin(), second.end());
        answer(reply);
        break;
    }
    case 0x25:
        answer(frame(0x25, schedule_));
        break;
    case 0x26:
        answer(frame(0x26, options_));
        break;
    case 0x27:
        answer(frame(0x27, readerPassword_));
        break;
    case 0x28:
        answer(frame(0x28, info_));
        break;
    case 0x30:
        // The first 30 starts an upload. The 30 that follows its end or cancellation asks for the
        // verdict: an empty payload on success, ERROR otherwise.
        if (awaitingVerdict_) {
            awaitingVerdict_ = false;
            answer(frame(0x30, uploadComplete_ ? "" : "ERROR"));
        } else {
            Bytes reply = frame(0x30, "");
            reply.push_back(kYCrcRequest);
            answer(reply);
            mode_ = Mode::Upload;
            // The upload state is reset so nothing of an earlier upload carries over.
            reader_ = YModemReader();
            uploaded_.clear();
            uploadedName_.clear();
            uploadComplete_ = false;
            eotSeen_ = false;
            lastUploadBlock_ = -1;
            withheld_ = false;
        }
        break;
    case 0x31:
        // Keeps the raw first payload byte, or -1 if there is none.
        newBaudrate_ = payloadBytes.empty() ? -1 : payloadBytes[0];
        answer(frame(0x31, ""));
        break;
    case 0x33:
        clockText_ = payload;
        answer(frame(0x33, ""));
        break;
    case 0x35:
        schedule_ = payload;
        answer(frame(0x35, ""));
        break;
    case 0x36:
        options_ = payload;
        answer(frame(0x36, ""));
        break;
    case 0x37:
        // The first byte is the length prefix that payloadLength reads, so it is dropped; min
        // keeps substr valid for an empty payload.
        readerPassword_ = payload.substr(std::min<size_t>(1, payload.size()));
        answer(frame(0x37, ""));
        break;
    case 0x40:
        slaves_.clear();
        slavesDeleted_ = true;
        answer(frame(0x40, ""));
        break;
    case 0x41:
        // Only the exact text 864K counts; anything else answers "?" and clears allDeleted_.
        allDeleted_ = payload == "864K";
        answer(frame(0x41, allDeleted_ ? "" : "?"));
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------- download

void SimConcentrator::startDownload() {
    // Builds the whole transfer up front: a header naming memory.bin with the image size, the data
    // blocks, EOT and the end-of-batch block. downloadIndex_ steps through them on each ACK.
    downloadItems_.clear();
    downloadItems_.push_back(ymodemHeader("memory.bin", image_.size()));
    for (Bytes& block : ymodemDataBlocks(image_)) downloadItems_.push_back(std::move(block));
    downloadItems_.push_back(Bytes{kYEot});
    downloadItems_.push_back(ymodemEndOfBatch());
    downloadIndex_ = 0;
    repeated_ = false;
    mode_ = Mode::Download;
    sendDownloadItem();
}

void SimConcentrator::sendDownloadItem() {
    Bytes item = downloadItems_[downloadIndex_];
    // Only STX blocks are corrupted, by inverting the last byte, and only while the counter lasts.
    // The stored item is untouched, so a resend after NAK goes out intact.
    if (item[0] == kYStx && faults_.badCrcTransmissions > 0) {
        --faults_.badCrcTransmissions;
        item.back() ^= 0xFF;
    }
    answer(item);
}

void SimConcentrator::onDownloadByte(uint8_t byte) {
    if (byte == kYCan) {
        cancelled_ = true;
        mode_ = Mode::Command;
        return;
    }
    if (byte == kYNak) {
        ++nakCount_;
        sendDownloadItem();
        return;
    }
    // Other bytes, such as the C that follows an ACK, are ignored.
    if (byte != kYAck) return;  // the "C" after an ACK
    const Bytes& item = downloadItems_[downloadIndex_];
    // item[1] is the block number. On the first ACK of block repeatBlock the same block is sent
    // again instead of advancing.
    if (item[0] == kYStx && item[1] == faults_.repeatBlock && !repeated_) {
        repeated_ = true;
        answer(item);  // as if the ACK had been lost
        return;
    }
    if (++downloadIndex_ < downloadItems_.size()) {
        sendDownloadItem();
        return;
    }
    // Once the end-of-batch block is acknowledged, a closing 13 frame is sent and command mode
    // resumes.
    mode_ = Mode::Command;
    answer(frame(0x13, ""));
}

// --------------------------------------------------------------- upload

void SimConcentrator::onUploadByte(uint8_t byte) {
    // Only complete blocks, EOT and CAN are acted on; other reader events wait for more bytes.
    switch (reader_.feed(byte)) {
    case YModemReader::Event::Eot:
        eotSeen_ = true;
        // EOT is acknowledged, followed by C to ask for the end-of-batch block.
        answer(Bytes{kYAck, kYCrcRequest});
        return;
    case YModemReader::Event::Cancel:
        cancelled_ = true;
        mode_ = Mode::Command;
        awaitingVerdict_ = true;
        return;
    case YModemReader::Event::Block:
        break;
    default:
        return;
    }
    // A failed CRC gets NAK, so the sender repeats the block.
    if (!reader_.crcOk()) {
        answer(Bytes{kYNak});
        return;
    }
    const Bytes& block = reader_.block();
    const Bytes payload = reader_.payload();
    // Block 0 is either the header, whose payload starts with the file name, or an empty block
    // ending the batch; the first payload byte tells them apart.
    if (block[0] == kYSoh && block[1] == 0) {
        if (payload[0] != 0) {  // header
            // The name runs up to the first zero byte of the payload.
            uploadedName_ = std::string(reinterpret_cast<const char*>(payload.data()));
            lastUploadBlock_ = 0;
            answer(Bytes{kYAck, kYCrcRequest});
        } else {  // end of the batch
            // The upload counts as complete only if an EOT came before the end block.
            uploadComplete_ = eotSeen_;
            mode_ = Mode::Command;
            awaitingVerdict_ = true;
            answer(Bytes{kYAck});
        }
        return;
    }
    // The chosen data block is swallowed once without an ACK, so it has to be sent again.
    if (block[1] == faults_.withholdAckBlock && !withheld_) {
        withheld_ = true;
        return;
    }
    // A block whose number repeats the last one is not appended twice; the resend of a withheld
    // block is appended, because the withheld copy never was.
    if (block[1] != lastUploadBlock_) uploaded_.insert(uploaded_.end(), payload.begin(), payload.end());
    lastUploadBlock_ = block[1];
    answer(Bytes{kYAck});
}

// ---------------------------------------------------------------- device

SimConcentratorDevice::SimConcentratorDevice(std::shared_ptr<SimConcentrator> concentrator)
    : concentrator_(std::move(concentrator)) {}

// Always succeeds and remembers the path; nothing is opened.
bool SimConcentratorDevice::open(const std::string& path) {
    open_ = true;
    path_ = path;
    return true;
}

void SimConcentratorDevice::close() { open_ = false; }

bool SimConcentratorDevice::isOpen() const { return open_; }

std::string SimConcentratorDevice::path() const { return path_; }

// Settings are only stored; the result reports whether the device is open.
bool SimConcentratorDevice::getSettings(platform::LineSettings& settings) {
    settings = settings_;
    return open_;
}

bool SimConcentratorDevice::setSettings(const platform::LineSettings& settings) {
    settings_ = settings;
    return open_;
}

bool SimConcentratorDevice::setReadTimeout(int milliseconds) {
    readTimeoutMs_ = milliseconds;
    return open_;
}

// -1 when closed; otherwise a burst read with the stored time-out, returning 0 during a gap.
int SimConcentratorDevice::read(uint8_t* buffer, int count) {
    if (!open_) return -1;
    return concentrator_->read(buffer, count, readTimeoutMs_);
}

// The whole buffer is taken at once and count is returned.
int SimConcentratorDevice::write(const uint8_t* buffer, int count) {
    if (!open_) return -1;
    concentrator_->write(Bytes(buffer, buffer + count));
    return count;
}

// Clears the concentrator's queue even when the device is closed.
bool SimConcentratorDevice::purge() {
    concentrator_->purge();
    return open_;
}

// There are no modem lines: bits is zeroed and NotAvailable is returned.
platform::LineSignal SimConcentratorDevice::modemStatus(int& bits) {
    bits = 0;
    return platform::LineSignal::NotAvailable;
}

}  // namespace sim
