// The -l dialogue on a terminal: a key counts without Enter, the program
// echoes it once itself, and the terminal gets its mode back however the
// dialogue ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

#include "tests/support/files.h"

namespace {

// A guard against a hung program, not a measure of speed.
constexpr auto kPatience = std::chrono::seconds(20);

const char kWords[] = "int\nreturn\n";
const char kSource[] =
    "int total;\n"
    "int helper()\n"
    "{\n"
    "    return total;\n"
    "}\n"
    "int main()\n"
    "{\n"
    "    return helper();\n"
    "}\n";

// An ordinary line-editing terminal with echo.
struct termios cooked_mode() {
  struct termios t;
  std::memset(&t, 0, sizeof t);
  t.c_iflag = ICRNL | IXON;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  t.c_cc[VINTR] = 3;
  t.c_cc[VQUIT] = 28;
  t.c_cc[VERASE] = 127;
  t.c_cc[VKILL] = 21;
  t.c_cc[VEOF] = 4;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

using vorn_test::read_file;

class LearningOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn-pty-XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    std::ofstream(dir_ / "res_word.txt", std::ios::binary) << kWords;
    std::ofstream(dir_ / "a.c", std::ios::binary) << kSource;

    struct termios mode = cooked_mode();
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    std::string dir = dir_.string();
    pid_ = ::forkpty(&master_, nullptr, &mode, &size);
    if (pid_ < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      if (ignore_hangup_) ::signal(SIGHUP, SIG_IGN);  // as nohup starts it
      ::execl(VORN_BINARY, VORN_BINARY, "-l", "a.c", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Our own hold on the terminal's slave side, to look at its mode and to
    // keep it alive after the program is gone.
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
  }

  void TearDown() override {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Reads what the program writes until `text` has appeared; returns what
  // came after the last text found before, carriage returns dropped.
  std::string read_until(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (seen_.find(text, from_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) break;
      struct pollfd p = {master_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i)
        if (buf[i] != '\r') seen_ += buf[i];
    }
    std::size_t at = seen_.find(text, from_);
    if (at == std::string::npos) return seen_.substr(from_) + "<missing " + text + ">";
    std::string part = seen_.substr(from_, at + text.size() - from_);
    from_ = at + text.size();
    return part;
  }

  // Everything written after the last text found, once the program is gone.
  std::string read_rest() {
    for (;;) {
      struct pollfd p = {master_, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) break;
      char buf[512];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i)
        if (buf[i] != '\r') seen_ += buf[i];
    }
    return seen_.substr(from_);
  }

  struct termios mode() {
    struct termios t;
    std::memset(&t, 0, sizeof t);
    EXPECT_EQ(::tcgetattr(slave_, &t), 0);
    return t;
  }

  // Waits (bounded) until the program has switched the terminal to reading
  // single keys.
  bool wait_for_key_mode() {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if ((mode().c_lflag & ICANON) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  void press(char key) { ASSERT_EQ(::write(master_, &key, 1), 1); }

  int wait_for_exit() {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  void expect_mode_restored() {
    struct termios now = mode(), was = cooked_mode();
    EXPECT_EQ(now.c_lflag, was.c_lflag);
    EXPECT_EQ(now.c_iflag, was.c_iflag);
    EXPECT_EQ(now.c_oflag, was.c_oflag);
    EXPECT_EQ(now.c_cc[VMIN], was.c_cc[VMIN]);
    EXPECT_EQ(now.c_cc[VTIME], was.c_cc[VTIME]);
  }

  bool ignore_hangup_ = false;
  fs::path dir_;
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string seen_;
  std::size_t from_ = 0;
};

TEST_F(LearningOnTerminal, KeyWithoutEnterEchoedOnceThenQuit) {
  ASSERT_NE(read_until("helper?").find("To skip the word, press any other key."), std::string::npos);
  ASSERT_TRUE(wait_for_key_mode());
  EXPECT_EQ(mode().c_lflag & ECHO, 0u);
  press('a');  // no Enter
  EXPECT_EQ(read_until("main?"), "a\nmain?");
  ASSERT_TRUE(wait_for_key_mode());
  press('q');
  EXPECT_EQ(wait_for_exit(), 0);
  EXPECT_EQ(read_rest(), "q");
  expect_mode_restored();
  EXPECT_EQ(read_file(dir_ / "res_word.txt"), std::string(kWords) + "helper\n");
}

TEST_F(LearningOnTerminal, ModeRestoredAfterTheLastName) {
  const char* prompts[] = {"helper?", "main?", "total?"};
  for (const char* prompt : prompts) {
    read_until(prompt);
    ASSERT_TRUE(wait_for_key_mode()) << prompt;
    press('x');
  }
  EXPECT_EQ(wait_for_exit(), 0);
  EXPECT_EQ(read_rest(), "x");
  expect_mode_restored();
  EXPECT_EQ(read_file(dir_ / "res_word.txt"), kWords);
}

// Keys typed at once before the next prompts are kept for them: entering
// and leaving raw mode throws nothing away.
TEST_F(LearningOnTerminal, KeysTypedAheadAreKept) {
  read_until("helper?");
  ASSERT_TRUE(wait_for_key_mode());
  ASSERT_EQ(::write(master_, "xaq", 3), 3);
  EXPECT_EQ(wait_for_exit(), 0);
  EXPECT_EQ(read_rest(), "x\nmain?a\ntotal?q");
  expect_mode_restored();
  EXPECT_EQ(read_file(dir_ / "res_word.txt"), std::string(kWords) + "main\n");
}

TEST_F(LearningOnTerminal, ModeRestoredWhenInterrupted) {
  read_until("helper?");
  ASSERT_TRUE(wait_for_key_mode());
  press('\x03');  // the terminal's interrupt key
  EXPECT_NE(wait_for_exit(), -1);
  expect_mode_restored();
  EXPECT_EQ(read_file(dir_ / "res_word.txt"), kWords);
}

// A hangup the program was started to ignore stays ignored while a key is
// awaited: the dialogue goes on.
class LearningUnderNohup : public LearningOnTerminal {
 protected:
  LearningUnderNohup() { ignore_hangup_ = true; }
};

TEST_F(LearningUnderNohup, HangupIsStillIgnored) {
  read_until("helper?");
  ASSERT_TRUE(wait_for_key_mode());
  ASSERT_EQ(::kill(pid_, SIGHUP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  press('a');
  EXPECT_EQ(read_until("main?"), "a\nmain?");
  ASSERT_TRUE(wait_for_key_mode());
  press('q');
  EXPECT_EQ(wait_for_exit(), 0);
  expect_mode_restored();
  EXPECT_EQ(read_file(dir_ / "res_word.txt"), std::string(kWords) + "helper\n");
}

}  // namespace
