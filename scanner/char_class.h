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

// Characters whose character step does nothing but step over them, by what
// the scanner is inside. The line end, the terminator and every character
// any test of the step looks at are excluded.
struct NoopTable {
  bool code[256] = {};
  bool comment[256] = {};
  bool literal[256] = {};
  // --modern: a block comment looks only for its end, a literal for its
  // quote and escapes.
  bool modern_comment[256] = {};
  bool modern_literal[256] = {};
  constexpr NoopTable() {
    for (int c = 1; c < 256; ++c) {
      code[c] = comment[c] = literal[c] = true;
    }
    // In code: directive mark, comments, literals, escapes, "::", names,
    // braces, and everything the declaration state reacts to.
    for (unsigned char c : "#/\"\'\\:{}()[];=,\n") code[c] = false;
    for (int c = 0; c < 256; ++c)
      if (kCharClass.bits[c] & (kLetter | kUnderscore)) code[c] = false;
    // In a block comment only its end, a new "//" or "/*", a '#' and a '"'
    // (which may end it) are looked at.
    for (unsigned char c : "#/*\"") comment[c] = false;
    // In a literal: '#', "//" and "/*", the escape and the quotes.
    for (unsigned char c : "#/\\\"\'") literal[c] = false;
    for (int c = 1; c < 256; ++c) modern_comment[c] = modern_literal[c] = true;
    modern_comment[static_cast<int>('*')] = false;
    for (unsigned char c : "\\\"\'") modern_literal[c] = false;
    code[0] = comment[0] = literal[0] = modern_comment[0] = modern_literal[0] = false;
  }
};

inline constexpr NoopTable kNoop{};

inline bool is_digit(char c) { return kCharClass.bits[static_cast<unsigned char>(c)] & kDigit; }
inline bool is_ident_start(char c) { return kCharClass.bits[static_cast<unsigned char>(c)] & (kLetter | kUnderscore); }
inline bool is_ident_char(char c) { return kCharClass.bits[static_cast<unsigned char>(c)] != 0; }
inline bool is_alnum(char c) { return kCharClass.bits[static_cast<unsigned char>(c)] & (kLetter | kDigit); }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace vorn
