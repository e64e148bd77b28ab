// Runs a command and writes its wall time, user time, system time (seconds),
// peak resident set size (KiB) and exit status on one line to RESULT_FILE.
//
//   measure RESULT_FILE STDOUT_FILE STDERR_FILE COMMAND [ARG...]
//
// GNU time rounds to hundredths of a second, too coarse for the small trees;
// this takes the child's usage from wait4 directly. Built by peers.sh.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: measure RESULT STDOUT STDERR COMMAND [ARG...]\n");
    return 2;
  }
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0) {
    std::perror("measure: output file");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("measure: fork");
    return 2;
  }
  if (pid == 0) {
    dup2(out, 1);
    dup2(err, 2);
    execvp(argv[4], argv + 4);
    std::perror("measure: exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  std::FILE* r = std::fopen(argv[1], "w");
  if (r == nullptr) return 2;
  std::fprintf(r, "%.4f %.4f %.4f %ld %d\n", wall, secs(usage.ru_utime), secs(usage.ru_stime), usage.ru_maxrss, code);
  return std::fclose(r) == 0 ? 0 : 2;
}
