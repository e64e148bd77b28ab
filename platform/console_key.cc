#include "platform/console_key.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace vorn {

namespace {

struct termios saved_mode;
volatile sig_atomic_t mode_changed = 0;

// TCSANOW both ways: keys typed ahead stay queued for the next prompts
// (TCSAFLUSH would throw them away).
void restore_mode() {
  if (mode_changed) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    mode_changed = 0;
  }
}

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Put the terminal back, then die of the signal as if we had not caught it.
void on_signal(int sig) {
  restore_mode();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

int read_console_key() {
  bool tty = ::isatty(STDIN_FILENO) == 1;
  struct sigaction old_actions[sizeof kEndingSignals / sizeof kEndingSignals[0]];
  if (tty && ::tcgetattr(STDIN_FILENO, &saved_mode) == 0) {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    // A signal the program was started to ignore (SIGHUP under nohup)
    // stays ignored: it would not end the dialogue.
    for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
      if (::sigaction(kEndingSignals[i], nullptr, &old_actions[i]) == 0 && old_actions[i].sa_handler != SIG_IGN)
        ::sigaction(kEndingSignals[i], &sa, nullptr);
    struct termios raw = saved_mode;
    // Signals stay on, so Ctrl-C still ends the program (with the mode restored).
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    mode_changed = 1;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  } else {
    tty = false;
  }
  unsigned char c = 0;
  ssize_t n;
  do {
    n = ::read(STDIN_FILENO, &c, 1);
  } while (n < 0 && errno == EINTR);
  if (tty) {
    restore_mode();
    for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
      ::sigaction(kEndingSignals[i], &old_actions[i], nullptr);
  }
  return n == 1 ? c : -1;
}

}  // namespace vorn
