#include "driver/source_names.h"

#include <cstring>

#include "platform/list_file.h"

namespace vorn {

std::string split_list(std::vector<char>& text, std::vector<const char*>& specs) {
  if (text.empty()) return std::string();
  char* const begin = text.data();
  char* const end = begin + text.size();
  if (const void* nul = std::memchr(begin, '\0', text.size())) {
    std::size_t line = 1;
    for (const char* p = begin; p != nul; ++p) line += *p == '\n';
    // No name holds a NUL: a list of names ended by NULs (find -print0) is
    // refused whole, not read as a few names run together.
    return "line " + std::to_string(line) + " holds a NUL byte (the list takes one name a line)";
  }
  // Room for the NUL after a last line without a line end.
  text.push_back('\0');
  char* line = text.data();
  char* const stop = line + (end - begin);
  while (line < stop) {
    char* eol = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(stop - line)));
    if (eol == nullptr) eol = stop;
    char* cut = eol;
    if (cut > line && cut[-1] == '\r' && cut != stop) --cut;
    *cut = '\0';
    if (cut > line) specs.push_back(line);
    line = eol + 1;
  }
  return std::string();
}

std::string FileSpecs::add_list(const std::string& path) {
  std::vector<char> text;
  std::string error = read_list_file(path, text);
  if (error.empty()) error = split_list(text, specs_);
  if (!error.empty()) return "vorn: --files-from '" + path + "': " + error;
  lists_.push_back(std::move(text));
  return std::string();
}

}  // namespace vorn
