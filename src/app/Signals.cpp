#include "app/Signals.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace brastok {

namespace {

// Written by the handler, read by the run's threads; a lock-free atomic is safe in both places.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RecordSignal(int signal) {
  int none = 0;
  caughtSignal.compare_exchange_strong(none, signal);  // the first signal is the one to end by
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

}  // namespace

void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the default action is back as soon as the handler runs. SA_RESTART: a system call
  // that the signal interrupts goes on instead of failing with EINTR.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (const int signal : kStopSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    if (::sigaction(signal, &action, nullptr) != 0) {
      throw std::runtime_error("cannot install the handler of signal " + std::to_string(signal) + ": " +
                               std::strerror(errno));
    }
  }
}

int InterruptingSignal() { return caughtSignal.load(); }

void EndBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);  // only reached if the signal did not end the process
}

}  // namespace brastok
