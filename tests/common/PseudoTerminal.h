#pragma once
// A pseudo-terminal pair for tests: the product opens slavePath() as its
// serial port, the test plays the far end on the master side.
#include <cstdint>
#include <string>
#include <vector>

namespace ovtest {

class PseudoTerminal {
public:
    // Creates the pair in raw mode; throws std::runtime_error when it can't.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    int masterFd() const { return masterFd_; }

    // Writes all bytes to the master side (they arrive at the slave).
    void writeMaster(const std::vector<uint8_t>& bytes);
    // Waits up to timeoutMs for bytes sent by the slave side and returns
    // what is there then (empty when nothing came).
    std::vector<uint8_t> readMaster(int timeoutMs);
    // Gathers bytes until at least `count` have come or timeoutMs passed
    // without a new one.
    std::vector<uint8_t> readMasterExactly(size_t count, int timeoutMs);
    // The line speed set by whoever opened the slave. Linux keeps one termios
    // per pair, the slave's, which tcgetattr on the master returns.
    int masterBaudrate() const;

private:
    int masterFd_ = -1;
    // Held open for the pair's lifetime, so that the master never sees a
    // hang-up (EIO) while the product has the slave closed.
    int slaveFd_ = -1;
    std::string slavePath_;
};

}  // namespace ovtest
