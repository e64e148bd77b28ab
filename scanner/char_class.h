// Character classes of the scanner: ASCII letters, digits and '_' only.
#pragma once

#include <cstdint>

namespace vorn {

enum : uint8_t { kLetter = 1, kDigit = 2, kUnderscore = 4 };

struct CharClassTable {
  uint8_t bits[256] = {};
  constexpr CharClassTable() {
    for (int c = 'a'; c <= 'z'; ++c) bits[c] = kLetter;
    for (int c = 'A'; c <= 'Z'; ++c) bits[c] = kLetter;
    for (int c = '0'; c <= '9'; ++c) bits[c] = kDigit;
    bits[static_cast<int>('_')] = kUnderscore;
  }
};

inline constexpr CharClassTable kCharClass{};

inline bool is_digit(char c) { return kCharClass.bits[static_cast<unsigned char>(c)] & kDigit; }
inline bool is_ident_start(char c) { return kCharClass.bits[static_cast<unsigned char>(c)] & (kLetter | kUnderscore); }
inline bool is_ident_char(char c) { return kCharClass.bits[static_cast<unsigned char>(c)] != 0; }
inline bool is_alnum(char c) { return kCharClass.bits[static_cast<unsigned char>(c)] & (kLetter | kDigit); }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace vorn
