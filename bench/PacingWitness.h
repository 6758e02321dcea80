#pragma once
// A benchmark's ratio against the wire holds only if its simulated peer was
// no faster than the wire: it sent bytes since the witness was made, every one
// of them paced, and its paced sends took at least those bytes' wire time at
// the benchmark's speed.
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "tests/sim/SimPeer.h"

namespace benchwire {

class TPacingWitness {
public:
    TPacingWitness(const sim::SimPeer& peer, int baudrate)
        : Peer(peer), Baudrate(baudrate), Sent(peer.bytesSent()), Paced(peer.pacedBytes()), Time(peer.pacedTime()) {}

    // True when the peer kept the wire; else says on stderr how it did not.
    bool Held(const char* what) const {
        const uint64_t sent = Peer.bytesSent() - Sent;
        const uint64_t paced = Peer.pacedBytes() - Paced;
        const auto taken = Peer.pacedTime() - Time;
        const auto wire = sim::SimPeer::wireTime(paced, Baudrate);
        if (sent == 0) {
            std::fprintf(stderr, "%s: the peer sent nothing; no ratio\n", what);
            return false;
        }
        if (paced == sent && taken >= wire) return true;
        std::fprintf(stderr,
                     "%s: the peer was faster than the wire at %d bit/s: %llu of %llu bytes paced in %.1f ms "
                     "against %.1f ms; no ratio\n",
                     what, Baudrate, static_cast<unsigned long long>(paced), static_cast<unsigned long long>(sent),
                     Ms(taken), Ms(wire));
        return false;
    }

private:
    static double Ms(std::chrono::nanoseconds time) { return std::chrono::duration<double, std::milli>(time).count(); }

    const sim::SimPeer& Peer;
    const int Baudrate;
    const uint64_t Sent;
    const uint64_t Paced;
    const std::chrono::nanoseconds Time;
};

}  // namespace benchwire
