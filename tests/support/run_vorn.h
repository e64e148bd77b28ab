// Runs the built program as a child process, also under conditions that make
// it fail: closed or full standard output, a bad TMPDIR, an address space
// limit, another user's permissions.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/files.h"

namespace vorn_test {

// reader: standard output goes through a pipe to ChildSetup::read_stdout,
// in pieces, for outputs too large to keep.
enum class StdoutTo { file, closed, dev_full, broken_pipe, reader };

struct ChildSetup {
  StdoutTo stdout_to = StdoutTo::file;
  // TMPDIR of the child, when set_tmpdir is true.
  std::string tmpdir;
  bool set_tmpdir = false;
  // RLIMIT_AS and RLIMIT_STACK in bytes; 0 for none.
  rlim_t address_space = 0;
  rlim_t stack = 0;
  // StdoutTo::reader: called with each piece of standard output read.
  std::function<void(std::string_view)> read_stdout;
  // Run as user and group 65534 (nobody) when the test runs as root.
  bool as_nobody = false;
  // Run as this user and group (not 0) when the test runs as root.
  uid_t as_user = 0;
  // RLIMIT_NPROC and RLIMIT_FSIZE (bytes); 0 for none.
  rlim_t processes = 0;
  rlim_t file_size = 0;
  // SIGXFSZ ignored, as `trap '' XFSZ` leaves it.
  bool ignore_xfsz = false;
  // Standard input: this text through a pipe (at most 64 KB), when set.
  bool stdin_piped = false;
  std::string stdin_text;
  // NAME=VALUE entries added to the environment.
  std::vector<std::string> env;
  // Where the program runs, when not in the folder given (which keeps its
  // standard output and error all the same).
  std::string cwd;
  // The child is killed after this many seconds (0: never): a guard
  // against a hang, not a measure of speed.
  int patience_s = 0;
};

struct ChildResult {
  int status = -1;      // exit status, or -1 when killed by a signal
  int signal = 0;
  std::string out;      // standard output (StdoutTo::file only)
  std::string err;
  long peak_kb = 0;     // the child's peak resident set
  bool timed_out = false;
};

// Exit code of the child when the setup itself failed (not the program).
constexpr int kSetupFailed = 125;

// Starts the program in dir with args. while_running, when given, runs in the
// parent after the fork, before waiting for the child.
inline ChildResult run_vorn(const TempDir& dir, const std::vector<std::string>& args, const ChildSetup& setup = {},
                            const std::function<void(pid_t)>& while_running = nullptr) {
  const std::string out_path = dir / ".stdout";
  const std::string err_path = dir / ".stderr";
  int pipe_fds[2] = {-1, -1};
  const bool piped = setup.stdout_to == StdoutTo::broken_pipe || setup.stdout_to == StdoutTo::reader;
  if (piped && ::pipe(pipe_fds) != 0) return {};
  // Nobody reads a broken pipe, from before the child starts: a reading end
  // the parent closed only after the fork let a small report go into the
  // pipe's buffer first, and succeed.
  if (setup.stdout_to == StdoutTo::broken_pipe) {
    ::close(pipe_fds[0]);
    pipe_fds[0] = -1;
  }
  int in_fds[2] = {-1, -1};
  if (setup.stdin_piped) {
    if (setup.stdin_text.size() > 65536 || ::pipe(in_fds) != 0) return {};
    if (::write(in_fds[1], setup.stdin_text.data(), setup.stdin_text.size()) !=
        static_cast<ssize_t>(setup.stdin_text.size()))
      return {};
    ::close(in_fds[1]);
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(setup.cwd.empty() ? dir.path().c_str() : setup.cwd.c_str()) != 0) ::_exit(kSetupFailed);
    int in = setup.stdin_piped ? in_fds[0] : ::open("/dev/null", O_RDONLY);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(err, 2) < 0) ::_exit(kSetupFailed);
    switch (setup.stdout_to) {
      case StdoutTo::file: {
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || ::dup2(out, 1) < 0) ::_exit(kSetupFailed);
        ::close(out);
        break;
      }
      case StdoutTo::closed:
        ::close(1);
        break;
      case StdoutTo::dev_full: {
        int out = ::open("/dev/full", O_WRONLY);
        if (out < 0 || ::dup2(out, 1) < 0) ::_exit(kSetupFailed);
        ::close(out);
        break;
      }
      case StdoutTo::broken_pipe:
        // Nobody will read: the reading end is closed, and SIGPIPE is
        // ignored, so writes fail with EPIPE.
        if (::dup2(pipe_fds[1], 1) < 0) ::_exit(kSetupFailed);
        ::close(pipe_fds[1]);
        ::signal(SIGPIPE, SIG_IGN);
        break;
      case StdoutTo::reader:
        ::close(pipe_fds[0]);
        if (::dup2(pipe_fds[1], 1) < 0) ::_exit(kSetupFailed);
        ::close(pipe_fds[1]);
        break;
    }
    ::close(in);
    ::close(err);
    if (setup.set_tmpdir) ::setenv("TMPDIR", setup.tmpdir.c_str(), 1);
    for (const std::string& e : setup.env) ::putenv(::strdup(e.c_str()));
    if (setup.as_nobody && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kSetupFailed);
    }
    if (setup.processes != 0) {
      struct rlimit lim = {setup.processes, setup.processes};
      if (::setrlimit(RLIMIT_NPROC, &lim) != 0) ::_exit(kSetupFailed);
    }
    if (setup.as_user != 0) {
      if (::geteuid() != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(setup.as_user) != 0 ||
          ::setuid(setup.as_user) != 0)
        ::_exit(kSetupFailed);
    }
    if (setup.file_size != 0) {
      struct rlimit lim = {setup.file_size, setup.file_size};
      if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(kSetupFailed);
    }
    if (setup.ignore_xfsz) ::signal(SIGXFSZ, SIG_IGN);
    if (setup.address_space != 0) {
      struct rlimit lim = {setup.address_space, setup.address_space};
      if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(kSetupFailed);
    }
    if (setup.stack != 0) {
      struct rlimit lim = {setup.stack, setup.stack};
      if (::setrlimit(RLIMIT_STACK, &lim) != 0) ::_exit(kSetupFailed);
    }
    std::vector<char*> argv;
    std::string program = VORN_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(kSetupFailed);
  }
  ChildResult r;
  if (setup.stdout_to == StdoutTo::reader) {
    ::close(pipe_fds[1]);
    if (pid >= 0) {
      std::vector<char> piece(std::size_t{1} << 16);
      for (;;) {
        ssize_t n = ::read(pipe_fds[0], piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        setup.read_stdout(std::string_view(piece.data(), static_cast<std::size_t>(n)));
      }
    }
    ::close(pipe_fds[0]);
  } else if (pipe_fds[1] >= 0) {
    if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
  }
  if (in_fds[0] >= 0) ::close(in_fds[0]);
  if (pid < 0) return r;
  if (while_running) while_running(pid);
  int wstatus = 0;
  struct rusage usage {};
  if (setup.patience_s > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(setup.patience_s);
    for (;;) {
      pid_t done = ::wait4(pid, &wstatus, WNOHANG, &usage);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) break;
      if (std::chrono::steady_clock::now() > deadline) {
        r.timed_out = true;
        ::kill(pid, SIGKILL);
        while (::wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
        }
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  } else {
    while (::wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
    }
  }
  r.peak_kb = usage.ru_maxrss;
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  return r;
}

// Runs the program with VORN_THREADS=threads, killed after patience_s
// seconds.
inline ChildResult run_vorn_at(const TempDir& dir, const std::vector<std::string>& args, int threads, int patience_s,
                               ChildSetup setup = {}) {
  setup.env.push_back("VORN_THREADS=" + std::to_string(threads));
  setup.patience_s = patience_s;
  return run_vorn(dir, args, setup);
}

// The reserved words the fixtures need.
inline void write_words(const TempDir& dir) {
  write_file(dir / "res_word.txt", "int\nchar\nvoid\nreturn\ninclude\nfor\n");
}

}  // namespace vorn_test
