// Files for tests: a temporary directory, whole-file reading and writing,
// and the date of a report masked.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace vorn_test {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// Every "Printed on:" line of a report (the words after blanks only) ends
// in "<date>" instead of the date.
inline std::string mask_dates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(0, end);
    std::size_t mark = line.find("Printed on: ");
    if (mark != std::string_view::npos && line.find_first_not_of(' ') == mark) {
      out.append(line.substr(0, mark + 12));
      out.append(line.back() == '\n' ? "<date>\n" : "<date>");
    } else {
      out.append(line);
    }
    text.remove_prefix(end);
  }
  return out;
}

// A fresh directory that other users can enter and read, removed at the end.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/vorn-test-XXXXXX";
    char* d = ::mkdtemp(tmpl);
    path_ = d != nullptr ? d : "";
    if (!path_.empty()) ::chmod(path_.c_str(), 0755);
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::string cmd = "chmod -R u+rwX '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace vorn_test
