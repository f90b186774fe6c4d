// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/interrupt_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace lumvault {
namespace {

// Every signal that can be caught and whose default ends the program: any of them may arrive
// while a file is pending (SIGQUIT from the keyboard, SIGPIPE from a closed reader, SIGXFSZ
// from a size limit...).
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGALRM,
                            SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGXFSZ};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// What the handler may touch: a fixed buffer and a flag, nothing that allocates or locks.
char gPath[PATH_MAX + 1];
volatile sig_atomic_t gArmed = 0;

struct sigaction gPrevious[kSignalCount];
bool gInstalled[kSignalCount];
std::mutex gOneAtATime;

void RemoveAndDie(int signal) {
    if (gArmed) ::unlink(gPath);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);  // delivered with the default action once this handler returns
}

}  // namespace

RemovedOnInterrupt::RemovedOnInterrupt(const std::string& path) {
    gOneAtATime.lock();
    // A longer path cannot be created either, so there is nothing to guard.
    if (path.size() < sizeof gPath) {
        std::memcpy(gPath, path.c_str(), path.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        gArmed = 1;
    }
    struct sigaction handler {};
    handler.sa_handler = RemoveAndDie;
    // One handler at a time, whichever signals arrive together.
    ::sigemptyset(&handler.sa_mask);
    for (const int signal : kSignals) ::sigaddset(&handler.sa_mask, signal);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], nullptr, &gPrevious[i]);
        gInstalled[i] = gPrevious[i].sa_handler != SIG_IGN;  // nohup's SIGHUP stays ignored
        if (gInstalled[i]) ::sigaction(kSignals[i], &handler, nullptr);
    }
}

void RemovedOnInterrupt::Disarm() {
    gArmed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

RemovedOnInterrupt::~RemovedOnInterrupt() {
    Disarm();
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (gInstalled[i]) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
    gOneAtATime.unlock();
}

}  // namespace lumvault
