/*
 * Tests the YModem layer at three levels. First come the pure functions, the CRC and block
 * classification. Next, one side runs against a scripted serial line under a manual clock. Last,
 * two live peers talk over a pseudo-terminal: either two instances of the layer, or the layer and
 * the lrzsz rz or sz programs. Each Side owns its TVariables, serial layer and YModem, so two
 * sides in one test keep separate port handles and traces. In the pseudo-terminal tests one side
 * sits on the master through MasterSideDevice, and the other side or a child process sits on the
 * slave; the tests that need rz or sz are skipped when the program is missing.
 */
#include "mbus/concentrator/YModem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mbus/CommLayer.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/common/TempFolder.h"
#include "tests/sim/SimYModem.h"

namespace {

namespace fs = std::filesystem;
using ovtest::TempFolder;
using sim::Bytes;

// A serial device on the master side of a pseudo-terminal.
class MasterSideDevice : public platform::SerialDevice {
public:
    // Wraps a descriptor that is already open. The device never opens or closes it, so the
    // descriptor must stay open for as long as the device is used.
    explicit MasterSideDevice(int fd) : fd_(fd) {}
    // Opening, line settings and errors are no-ops on the master side, and DTR, RTS and modem
    // status report no lines.
    bool open(const std::string&) override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    std::string path() const override { return "master"; }
    bool getSettings(platform::LineSettings&) override { return true; }
    bool setSettings(const platform::LineSettings&) override { return true; }
    bool setReadTimeout(int milliseconds) override {
        timeoutMs_ = milliseconds;
        return true;
    }
    // Waits up to the last read timeout for input; a timeout gives 0 and a failed read gives -1.
    // With the initial timeout of 0, poll returns at once.
    int read(uint8_t* buffer, int count) override {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs_) <= 0) return 0;
        const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(count));
        return n < 0 ? -1 : static_cast<int>(n);
    }
    // Loops because write may accept fewer bytes than asked. Any error returns -1 and discards the
    // count already written.
    int write(const uint8_t* buffer, int count) override {
        int done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd_, buffer + done, static_cast<size_t>(count - done));
            if (n < 0) return -1;
            done += static_cast<int>(n);
        }
        return done;
    }
    // TCIFLUSH discards unread input only; output already written stays queued.
    bool purge() override { return ::tcflush(fd_, TCIFLUSH) == 0; }
    bool clearErrors() override { return true; }
    bool clearBreak() override { return true; }
    platform::LineSignal setDtr(bool) override { return platform::LineSignal::NotAvailable; }
    platform::LineSignal setRts(bool) override { return platform::LineSignal::NotAvailable; }
    platform::LineSignal modemStatus(int& bits) override {
        bits = 0;
        return platform::LineSignal::NotAvailable;
    }

private:
    int fd_;
    int timeoutMs_ = 0;
};

// One end of a transfer: its own shared record, serial layer and YModem.
struct Side {
    // Declared before comm and ymodem, which take its address during construction.
    TVariables v;
    TBlvMBus_CommLayer comm{&v};
    TBlvMBus_YModem ymodem{&v, &comm};
    std::vector<std::string> traces;
    Side() {
        ymodem.SetMonitorSink([this](const std::string& t) { traces.push_back(t); });
    }
};

// One end on a scripted line under a manual clock, with a folder for its files.
struct ScriptedRig {
    // The clock precedes scopedClock, which binds to it. The side comes last, so it is built after
    // the scripted serial and the folder and is destroyed before them.
    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    ovtest::ScopedScriptedSerial serial;
    TempFolder dir;
    Side side;
};

// Byte i is (7i + i/256) mod 256, so the sequence does not repeat every 256 bytes: byte 0 is 0 but
// byte 256 is (1792 + 1) & 0xFF = 1. A misplaced or repeated block therefore changes the
// comparison.
Bytes pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rounds the size up to whole blocks with the YModem fill byte: 1500 bytes in 1024-byte blocks
// become 2048, and an empty vector stays empty.
Bytes padded(Bytes bytes, size_t block) {
    bytes.resize((bytes.size() + block - 1) / block * block, sim::kYFill);
    return bytes;
}

// ------------------------------------------------------------------ blocks

TEST(YModemBlocks, CrcCheckValue) {
    const std::string text = "123456789";
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    // 0x31C3 is the standard check value of the XMODEM CRC-16. Library and simulator agree on it,
    // so simulated blocks pass the library's check.
    EXPECT_EQ(TBlvMBus_YModem::ComputeCRC(data, text.size()), 0x31C3);
    EXPECT_EQ(sim::ymodemCrc(data, text.size()), 0x31C3);
}

TEST(YModemBlocks, Classification) {
    // Flipping the low bit of the last byte spoils only the CRC and leaves size and numbering
    // intact.
    Bytes badCrc = sim::ymodemBlock(1, Bytes(1024, 0x55));
    badCrc.back() ^= 1;
    // Block 0 with an empty name but a size field holding "1" still counts as the end of the
    // batch.
    Bytes emptyNameWithSize = sim::ymodemBlock(0, [] {
        Bytes p(128, 0);
        p[1] = '1';
        return p;
    }());
    // A 128-byte block 0 with complement 00 instead of FF and an all-zero payload is the same
    // block the sender test expects as the final header.
    Bytes ourFinal{1, 0, 0};
    ourFinal.resize(131, 0);
    const uint16_t crc = TBlvMBus_YModem::ComputeCRC(ourFinal.data() + 3, 128);
    ourFinal.push_back(static_cast<uint8_t>(crc >> 8));
    ourFinal.push_back(static_cast<uint8_t>(crc));
    struct Case {
        const char* name;
        Bytes block;
        int cls;
    };
    // A lone EOT byte is EOT, but a lone ACK, an empty buffer and a block shorter than its start
    // byte announces are all bad.
    const std::vector<Case> cases = {
        {"header", sim::ymodemHeader("a.bin", 10), YMODEM_BLOCK_HEADER},
        {"standard end of batch (00 FF)", sim::ymodemEndOfBatch(), YMODEM_BLOCK_FINAL_HEADER},
        {"our final header (00 00)", ourFinal, YMODEM_BLOCK_FINAL_HEADER},
        {"empty name, other bytes set", emptyNameWithSize, YMODEM_BLOCK_FINAL_HEADER},
        {"1K data", sim::ymodemBlock(1, Bytes(1024, 0x55)), YMODEM_BLOCK_DATA},
        {"128-byte data numbered 3", sim::ymodemBlock(3, Bytes(128, 0)), YMODEM_BLOCK_DATA},
        {"end of transmission", Bytes{4}, YMODEM_BLOCK_EOT},
        {"bad CRC", badCrc, YMODEM_BLOCK_BAD},
        {"empty", Bytes{}, YMODEM_BLOCK_BAD},
        {"a lone ACK", Bytes{6}, YMODEM_BLOCK_BAD},
        {"cut short", Bytes{2, 1, 0xFE, 5}, YMODEM_BLOCK_BAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TBlvMBus_YModem::ClassifyBlock(c.block), c.cls);
    }
}

// ------------------------------------------------------ sender, scripted

struct SenderCase {
    const char* name;
    size_t size;
    // Hex reply to the EOT byte.
    std::string eotAnswer;
    int failAt;  // write index left unanswered, -1 none
    int result;
};

TEST(YModemSender, BlocksAndResults) {
    // For 1500 bytes the writes are the header (0), blocks 1 and 2 (1, 2), EOT (3) and the final
    // header (4), so failAt 0, 2 and 4 leave exactly those unanswered. ACK alone, without C, after
    // EOT is reported as not answered.
    const std::vector<SenderCase> cases = {
        {"1500 bytes", 1500, "0643", -1, YMODEM_SEND_OK},
        {"exactly 1024 bytes", 1024, "0643", -1, YMODEM_SEND_OK},
        {"empty file", 0, "0643", -1, YMODEM_SEND_OK},
        {"EOT answered with ACK alone", 1500, "06", -1, YMODEM_SEND_EOT_NOT_ANSWERED},
        {"header not acknowledged", 1500, "0643", 0, YMODEM_SEND_HEADER_NOT_ACKNOWLEDGED},
        {"data block not acknowledged", 1500, "0643", 2, YMODEM_SEND_BLOCK_NOT_ACKNOWLEDGED},
        {"final header not acknowledged", 1500, "0643", 4, YMODEM_SEND_FINAL_NOT_ACKNOWLEDGED},
    };
    for (const SenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRig rig;
        const Bytes content = pattern(c.size);
        writeFile(rig.dir / "list.BIN", content);
        ASSERT_EQ(rig.side.comm.OpenPort(), OPENPORT_SUCCESS);
        int writes = 0;
        rig.serial.line().setResponder([&](const ovtest::ScriptedWrite& w) -> std::vector<uint8_t> {
            const int index = writes++;
            if (index == c.failAt) return {};
            if (w.bytes.size() == 1 && w.bytes[0] == sim::kYEot) return ovtest::hexBytes(c.eotAnswer);
            return {sim::kYAck};
        });
        EXPECT_EQ(rig.side.ymodem.SendFile((rig.dir / "list.BIN").string()), c.result);

        const std::vector<ovtest::ScriptedWrite> sent = rig.serial.line().writes();
        ASSERT_FALSE(sent.empty());
        const Bytes& header = sent[0].bytes;
        ASSERT_EQ(header.size(), 133u);
        // The header names the file slavlist.bin whatever the local name is, followed by NUL, the
        // decimal size and a space. The rest of the payload up to the CRC must be zero.
        const std::string expectedName = std::string("slavlist.bin") + '\0' + std::to_string(c.size) + ' ';
        EXPECT_EQ(std::string(header.begin() + 3, header.begin() + 3 + static_cast<long>(expectedName.size())), expectedName);
        EXPECT_TRUE(std::all_of(header.begin() + 3 + static_cast<long>(expectedName.size()), header.end() - 2,
                                [](uint8_t b) { return b == 0; }));
        // Each failing case ends with a CAN as its last write.
        if (c.result != YMODEM_SEND_OK) {
            EXPECT_EQ(sent.back().hex(), "18");
            continue;
        }
        // Data blocks, EOT, final header; the data is the file filled with 1A.
        const size_t blocks = c.size / 1024 + 1;
        ASSERT_EQ(sent.size(), 1 + blocks + 2);
        Bytes data;
        for (size_t i = 1; i <= blocks; ++i) {
            const Bytes& b = sent[i].bytes;
            ASSERT_EQ(b.size(), 1029u);
            EXPECT_EQ(b[0], sim::kYStx);
            EXPECT_EQ(b[1], static_cast<uint8_t>(i));
            EXPECT_EQ(b[2], static_cast<uint8_t>(0xFF - i));
            // Rebuilding the block from its number and payload must reproduce it byte for byte,
            // which also checks the CRC.
            EXPECT_EQ(sim::ymodemBlock(b[1], Bytes(b.begin() + 3, b.end() - 2)), b);
            data.insert(data.end(), b.begin() + 3, b.end() - 2);
        }
        Bytes expected = content;
        expected.resize(blocks * 1024, sim::kYFill);
        EXPECT_EQ(data, expected);
        EXPECT_EQ(sent[1 + blocks].hex(), "04");
        Bytes finalHeader{1, 0, 0};
        finalHeader.resize(131, 0);
        finalHeader.push_back(0);
        finalHeader.push_back(0);  // the CRC of 128 zero bytes is 0000
        EXPECT_EQ(sent[2 + blocks].bytes, finalHeader);
    }
}

TEST(YModemSender, TracesAndAMissingFile) {
    ScriptedRig rig;
    writeFile(rig.dir / "f", pattern(1500));
    ASSERT_EQ(rig.side.comm.OpenPort(), OPENPORT_SUCCESS);
    // The EOT, the only single-byte write, gets ACK and C in one reply, which the sender needs in
    // order to report success.
    rig.serial.line().setResponder([](const ovtest::ScriptedWrite& w) -> std::vector<uint8_t> {
        if (w.bytes.size() == 1) return {sim::kYAck, sim::kYCrcRequest};
        return {sim::kYAck};
    });
    EXPECT_EQ(rig.side.ymodem.SendFile((rig.dir / "f").string()), YMODEM_SEND_OK);
    // Each data block's trace carries the block number after the semicolon.
    EXPECT_EQ(rig.side.traces, (std::vector<std::string>{"25", "26;1", "26;2", "27", "28"}));

    rig.serial.line().clearWrites();
    // A missing file fails as a header failure without any write, not even a CAN.
    EXPECT_EQ(rig.side.ymodem.SendFile((rig.dir / "missing").string()), YMODEM_SEND_HEADER_NOT_ACKNOWLEDGED);
    EXPECT_TRUE(rig.serial.line().writes().empty());
}

// ---------------------------------------------------- receiver, scripted

// Plays a sender: each answer of the receiver (ACK or NAK) gets the next
// transmission of the script.
struct ScriptedSender {
    std::deque<Bytes> items;
    Bytes current;
    int naks = 0;
    bool cancelled = false;
    // Returns the bytes queued for the receiver in reply to its write.
    std::vector<uint8_t> onWrite(const ovtest::ScriptedWrite& w) {
        if (w.bytes.empty()) return {};
        if (w.bytes[0] == sim::kYCan) {
            cancelled = true;
            return {};
        }
        // A NAK is counted but still advances the script, so each resend has to be written into
        // items, as the bad-block cases do.
        if (w.bytes[0] == sim::kYNak) ++naks;
        // Once something has been sent, further C requests get no reply, so the receiver's
        // repeated C while it waits cannot skip items.
        if (w.bytes[0] == sim::kYCrcRequest && !current.empty()) return {};
        if (items.empty()) return {};
        current = items.front();
        items.pop_front();
        return current;
    }
};

struct ReceiverCase {
    const char* name;
    std::vector<Bytes> items;
    bool result;
    bool fileExists;
    Bytes content;
    int naks;
};

TEST(YModemReceiver, Transfers) {
    const Bytes content = pattern(1500);
    const std::vector<Bytes> data = sim::ymodemDataBlocks(content);
    Bytes bad = data[1];
    bad[100] ^= 0x40;
    const Bytes eot{sim::kYEot};
    const Bytes small = pattern(200);
    // In the last case the receiver NAKs four bad blocks and answers the fifth with CAN. In the
    // 128-byte case, 200 bytes of content arrive padded to 256.
    const std::vector<ReceiverCase> cases = {
        {"header, two blocks, EOT, end", {sim::ymodemHeader("m", 1500), data[0], data[1], eot, sim::ymodemEndOfBatch()},
         true, true, padded(content, 1024), 0},
        {"a block repeated after a lost ACK is kept once",
         {sim::ymodemHeader("m", 1500), data[0], data[0], data[1], eot, sim::ymodemEndOfBatch()}, true, true,
         padded(content, 1024), 0},
        {"128-byte blocks numbered above 0",
         {sim::ymodemHeader("m", 200), sim::ymodemBlock(1, Bytes(small.begin(), small.begin() + 128)),
          sim::ymodemBlock(2, padded(Bytes(small.begin() + 128, small.end()), 128)), eot, sim::ymodemEndOfBatch()},
         true, true, padded(small, 128), 0},
        {"a bad block is answered with NAK and sent again",
         {sim::ymodemHeader("m", 1500), data[0], bad, data[1], eot, sim::ymodemEndOfBatch()}, true, true,
         padded(content, 1024), 1},
        {"five bad blocks end in CAN and delete the file",
         {sim::ymodemHeader("m", 1500), data[0], bad, bad, bad, bad, bad}, false, false, {}, 4},
    };
    for (const ReceiverCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRig rig;
        ASSERT_EQ(rig.side.comm.OpenPort(), OPENPORT_SUCCESS);
        ScriptedSender sender;
        sender.items.assign(c.items.begin(), c.items.end());
        rig.serial.line().setResponder([&](const ovtest::ScriptedWrite& w) { return sender.onWrite(w); });
        // The first C is fed to the script by hand and its reply, the header, is queued before
        // ReceiveFile runs. This sets current, so the receiver's own C gets no second reply.
        rig.serial.line().queueBytes(sender.onWrite({{sim::kYCrcRequest}, {}}));
        const fs::path file = rig.dir / "image.BIN";
        EXPECT_EQ(rig.side.ymodem.ReceiveFile(file.string()), c.result);
        EXPECT_EQ(fs::exists(file), c.fileExists);
        if (c.fileExists) {
            EXPECT_EQ(readFile(file), c.content);
        }
        EXPECT_EQ(sender.naks, c.naks);
        // A CAN goes out in exactly the cases where the receive fails.
        EXPECT_EQ(sender.cancelled, !c.result);
    }
}

TEST(YModemReceiver, NothingComesAndACancel) {
    ScriptedRig rig;
    ASSERT_EQ(rig.side.comm.OpenPort(), OPENPORT_SUCCESS);
    // Silence: ten "C" per attempt, five attempts, then CAN; no file is made.
    EXPECT_FALSE(rig.side.ymodem.ReceiveFile((rig.dir / "x").string()));
    const std::vector<ovtest::ScriptedWrite> writes = rig.serial.line().writes();
    EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [](const auto& w) { return w.hex() == "43"; }), 50);
    EXPECT_EQ(writes.back().hex(), "18");
    EXPECT_FALSE(fs::exists(rig.dir / "x"));

    // With CancelInProgress set the receive fails; the writes of this call are not checked.
    rig.side.v.CancelInProgress = true;
    EXPECT_FALSE(rig.side.ymodem.ReceiveFile((rig.dir / "x").string()));
}

// ------------------------------------------------ over a pseudo-terminal

bool haveProgram(const char* name) {
    // Relies on the shell's command -v against the PATH the test runs with; all output is
    // discarded.
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs `argv` in `dir` with stdin and stdout on the pseudo-terminal's slave.
pid_t spawnOnSlave(const std::string& slavePath, const fs::path& dir, std::vector<std::string> argv) {
    // The argument array is built before fork, so the child only opens, changes directory,
    // duplicates descriptors and execs. The pointers into argv stay valid in the child until exec
    // replaces it.
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const std::string directory = dir.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // O_NOCTTY keeps the slave from becoming the child's controlling terminal. Stderr goes to
        // /dev/null, and exit status 127 marks a failed open, chdir or exec.
        const int fd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
        const int null = ::open("/dev/null", O_WRONLY);
        if (fd < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(null, 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Waits until `pid` sleeps in a read of its standard input; false when it
// does not within 30 s.
bool awaitReadOfInput(pid_t pid) {
    // The file starts with the number of the system call the process is blocked in, then its first
    // argument in hex, so SYS_read with 0x0 is a read of stdin. It is polled every millisecond,
    // 30000 times.
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    for (int i = 0; i < 30000; ++i) {
        std::ifstream file(path);
        long number = -1;
        std::string fd;
        if (file >> number >> fd && number == SYS_read && fd == "0x0") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The exit status, or -1 when it had to be killed after `seconds`.
int waitFor(pid_t pid, int seconds) {
    // Polls every 50 ms, seconds × 20 times; a process ended by a signal also gives -1. After the
    // timeout the child is killed and reaped, so no zombie remains.
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

TEST(YModemOverPty, OurSenderToOurReceiver) {
    ovtest::PseudoTerminal pty;
    TempFolder dir;
    const Bytes content = pattern(1500);
    writeFile(dir / "list.BIN", content);
    Side sender;
    // The sender uses the platform's termios device on the slave and the receiver the master. The
    // sender runs on its own thread, and sent is read only after join.
    sender.v.s_PortHandle = platform::createTermiosDevice();
    ASSERT_TRUE(sender.v.s_PortHandle->open(pty.slavePath()));
    Side receiver;
    receiver.v.s_PortHandle = std::make_unique<MasterSideDevice>(pty.masterFd());

    int sent = -1;
    std::thread senderThread([&] { sent = sender.ymodem.SendFile((dir / "list.BIN").string()); });
    const bool received = receiver.ymodem.ReceiveFile((dir / "copy.BIN").string());
    senderThread.join();
    EXPECT_EQ(sent, YMODEM_SEND_OK);
    EXPECT_TRUE(received);
    // 1500 bytes travel as two 1K blocks, so the copy is 2048 bytes ending in fill.
    EXPECT_EQ(readFile(dir / "copy.BIN"), padded(content, 1024));
    EXPECT_EQ(receiver.traces, (std::vector<std::string>{"29", "30", "30", "31", "32"}));
}

// How a standard peer ends the batch, and what each side then reports.
struct PeerCase {
    const char* name;
    size_t size;
};

TEST(YModemOverPty, OurSenderToRz) {
    if (!haveProgram("rz")) GTEST_SKIP() << "lrzsz is not installed";
    // rz answers EOT with ACK and sends its "C" for the next header only
    // about a second later; our sender wants ACK and "C" in one answer (read
    // until 300 ms of silence), so it sees ACK alone, cancels and reports the
    // end of transmission as not answered. rz has closed the file by then,
    // at the size of the header, byte for byte.
    const std::vector<PeerCase> cases = {{"1500 bytes", 1500}};
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ovtest::PseudoTerminal pty;
        TempFolder dir;
        const Bytes content = pattern(c.size);
        writeFile(dir / "upload.BIN", content);
        fs::create_directory(dir / "rx");
        const pid_t rz = spawnOnSlave(pty.slavePath(), dir / "rx", {"rz", "--ymodem"});
        // The receiver asks with "C" once it set up its line, then discards
        // its input: the header may go once it waits in a read again.
        std::vector<uint8_t> first;
        // Waits up to 100 × 100 ms for rz's first output, whose last byte must be the C request.
        for (int i = 0; i < 100 && first.empty(); ++i) first = pty.readMaster(100);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.back(), sim::kYCrcRequest);
        ASSERT_TRUE(awaitReadOfInput(rz));
        Side side;
        // The port handle is set directly, so no OpenPort is needed.
        side.v.s_PortHandle = std::make_unique<MasterSideDevice>(pty.masterFd());
        const int result = side.ymodem.SendFile((dir / "upload.BIN").string());
        EXPECT_EQ(result, YMODEM_SEND_EOT_NOT_ANSWERED);
        // The last received frame is the lone ACK that made the sender give up.
        EXPECT_EQ(side.v.s_ReceivedFrameHex, "06");
        // Its late "C" shows that rz closed the file; it would then wait long for a header.
        for (int i = 0; i < 30; ++i)
            if (!pty.readMaster(100).empty()) break;
        ::kill(rz, SIGKILL);
        // rz is killed after up to 3 s of waiting for its late C, then reaped.
        waitFor(rz, 5);
        // rz names the file after the header, not after the local upload.BIN.
        EXPECT_EQ(readFile(dir / "rx" / "slavlist.bin"), content);
    }
}

TEST(YModemOverPty, SzToOurReceiver) {
    if (!haveProgram("sz")) GTEST_SKIP() << "lrzsz is not installed";
    // sz ends the batch with block 0 numbered 00 FF and sends short tails in
    // 128-byte blocks; our receiver keeps the 1A fill of the last block.
    const std::vector<PeerCase> cases = {{"1500 bytes", 1500}, {"exactly 1024 bytes", 1024}, {"100 bytes", 100}};
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ovtest::PseudoTerminal pty;
        TempFolder dir;
        const Bytes content = pattern(c.size);
        writeFile(dir / "image.bin", content);
        // -k has sz send 1024-byte blocks; it runs in the folder holding image.bin and sends the
        // file by that name.
        const pid_t sz = spawnOnSlave(pty.slavePath(), dir.path(), {"sz", "--ymodem", "-k", "image.bin"});
        Side side;
        side.v.s_PortHandle = std::make_unique<MasterSideDevice>(pty.masterFd());
        // The first C goes out before ReceiveFile starts.
        ASSERT_TRUE(side.comm.SendHex("43"));
        const bool received = side.ymodem.ReceiveFile((dir / "received.BIN").string());
        // sz must exit with status 0 within 30 s, or it is killed and the check fails.
        EXPECT_EQ(waitFor(sz, 30), 0);
        EXPECT_TRUE(received);
        const Bytes got = readFile(dir / "received.BIN");
        // The received file must hold the content followed only by fill bytes, fewer than one 1K
        // block of them.
        ASSERT_GE(got.size(), content.size());
        EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(content.size())), content);
        EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(content.size()), got.end(),
                                [](uint8_t b) { return b == sim::kYFill; }));
        EXPECT_LT(got.size() - content.size(), 1024u);
    }
}

}  // namespace
