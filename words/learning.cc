#include "words/learning.h"

#include <stdio_ext.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "platform/console_key.h"
#include "platform/output.h"

namespace vorn {

namespace {

bool ends_without_line_end(std::FILE* stream, const std::string& path) {
  struct stat st;
  if (::fstat(fileno(stream), &st) != 0 || st.st_size == 0) return false;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  bool open_line = std::fseek(in, -1, SEEK_END) == 0 && std::fgetc(in) != '\n';
  std::fclose(in);
  return open_line;
}

constexpr std::string_view kWriteFailure = "\n\a* * * File write error.\n* * * Terminating...\n";

}  // namespace

OfferResult offer_word(Output& out, std::string_view name, LearnStream& stream) {
  out.put('\n');
  out.put(name);
  out.put('?');
  out.flush();
  int key = read_console_key();
  if (key < 0) {
    // End of input acts as 'q'.
    std::fclose(stream.file);
    stream.file = nullptr;
    return OfferResult::quit;
  }
  out.put(static_cast<char>(key));
  out.flush();
  key = std::tolower(key);
  if (key == 'q') {
    const bool closed = std::fclose(stream.file) == 0;
    stream.file = nullptr;
    return closed ? OfferResult::quit : OfferResult::write_failed;
  }
  if (key == 'a') {
    if (stream.needs_line_end) {
      std::fputc('\n', stream.file);
      stream.needs_line_end = false;
    }
    std::fwrite(name.data(), 1, name.size(), stream.file);
    std::fputc('\n', stream.file);
    // Flushed at once, so that a failure shows at the name that caused it.
    if (std::fflush(stream.file) != 0 || std::ferror(stream.file)) return OfferResult::write_failed;
  }
  return OfferResult::next;
}

bool learn_words(Output& out, const std::vector<std::string_view>& names, const std::string& path,
                 std::string_view shown, std::string* error) {
  LearnStream stream;
  stream.file = std::fopen(path.c_str(), "a");
  if (stream.file == nullptr) {
    *error = "\n* * * Can't open ";
    *error += shown;
    *error += "\n* * * Terminating...\n";
    return false;
  }
  stream.needs_line_end = ends_without_line_end(stream.file, path);
  out.put("\nTo add a word to the reserved word file, press 'a'.\n");
  out.put("To quit, press 'q'.\n");
  out.put("To skip the word, press any other key.\n\n");
  for (std::string_view name : names) {
    switch (offer_word(out, name, stream)) {
      case OfferResult::next:
        continue;
      case OfferResult::quit:
        return true;
      case OfferResult::write_failed:
        if (stream.file != nullptr) {
          // What did not go out is dropped, not tried again on the way out.
          ::__fpurge(stream.file);
          std::fclose(stream.file);
        }
        *error = kWriteFailure;
        return false;
    }
  }
  if (std::fclose(stream.file) != 0) {
    *error = kWriteFailure;
    return false;
  }
  return true;
}

}  // namespace vorn
