/*
 * Turns termination signals into a Qt signal. The handler writes the signal number as one byte
 * into a non-blocking pipe. A socket notifier on the read end is enabled only once Received gets a
 * receiver, and it reads the bytes in the object's thread.
 */
#include "configuration_suite/shell/ShutdownSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QMetaMethod>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

TShutdownSignals* Current = nullptr;
int PipeEnds[2] = {-1, -1};
volatile sig_atomic_t SignalReceived = 0;

void OnSignal(int signal) {
    // A second signal ends the process with status 128 plus the signal number, e.g. SIGINT (2)
    // gives 130.
    if (SignalReceived != 0) _exit(128 + signal);
    SignalReceived = 1;
    // errno is saved around write, so the interrupted code sees it unchanged.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(PipeEnds[1], &byte, 1);
    errno = savedErrno;
}

void SetHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

TShutdownSignals::TShutdownSignals() {
    Current = this;
    // If the pipe cannot be made, no notifier and no handlers are set, so the signals keep their
    // default action.
    if (pipe2(PipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    Notifier = new QSocketNotifier(PipeEnds[0], QSocketNotifier::Read, this);
    Notifier->setEnabled(false);
    connect(Notifier, &QSocketNotifier::activated, this, &TShutdownSignals::ReadSignal);
    SetHandler(OnSignal);
}

TShutdownSignals::~TShutdownSignals() {
    Current = nullptr;
    if (Notifier == nullptr) return;
    SetHandler(SIG_DFL);
    close(PipeEnds[0]);
    close(PipeEnds[1]);
    PipeEnds[0] = PipeEnds[1] = -1;
}

TShutdownSignals* TShutdownSignals::Instance() { return Current; }

void TShutdownSignals::connectNotify(const QMetaMethod& signal) {
    if (Notifier != nullptr && signal == QMetaMethod::fromSignal(&TShutdownSignals::Received)) Notifier->setEnabled(true);
}

void TShutdownSignals::ReadSignal() {
    char byte = 0;
    while (read(PipeEnds[0], &byte, 1) == 1) emit Received(static_cast<unsigned char>(byte));
}
