// Runs of characters passed sixteen at a time: the letters of a name, and
// what a block comment or a literal holds between the characters its steps
// act on. Only for the line's copy (LineText), whose NUL ends every run and
// whose buffer has room for a block (and one byte more) behind it.
#pragma once

#include <cstddef>

#include "scanner/char_class.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn {

#if defined(__SSE2__)
namespace char_runs {

inline __m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Bytes in [lo, lo + n), as a mask: the range is moved to the bottom of the
// signed bytes, where a signed compare tells it.
inline __m128i in_range(__m128i v, char lo, int n) {
  const __m128i moved = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo + 128)));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(n - 128)));
}

inline __m128i eq(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }

inline unsigned bits(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }

// The first of the blocks from p on in which stops(block) marks a byte:
// that byte.
template <class Stops>
inline const char* first_stop(const char* p, Stops stops) {
  for (;; p += 16) {
    const unsigned stop = stops(p);
    if (stop != 0) return p + __builtin_ctz(stop);
  }
}

}  // namespace char_runs
#endif

// The first character from p on that is no letter, digit or '_'
// (is_ident_char).
inline const char* skip_ident_chars(const char* p) {
#if defined(__SSE2__)
  using namespace char_runs;
  return first_stop(p, [](const char* q) {
    const __m128i v = load(q);
    const __m128i letter = in_range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
    const __m128i ident = _mm_or_si128(_mm_or_si128(letter, in_range(v, '0', 10)), eq(v, '_'));
    return ~bits(ident) & 0xFFFFu;
  });
#else
  while (is_ident_char(*p)) ++p;
  return p;
#endif
}

// ORDER: the stops below are the characters kNoop.comment and
// kNoop.literal leave out (scanner/char_class.h); in a comment, a '*' or a
// '/' only where the next character makes a pair with it.

// The first character from p on whose step in a block comment does
// anything: a '#', a '"', the comment's end, a "//" or a "/*", the NUL.
inline const char* skip_comment_noops(const char* p) {
#if defined(__SSE2__)
  using namespace char_runs;
  return first_stop(p, [](const char* q) {
    const __m128i v = load(q);
    const __m128i next = load(q + 1);
    const __m128i slash_next = eq(next, '/');
    const __m128i pair = _mm_or_si128(_mm_and_si128(eq(v, '*'), slash_next),
                                      _mm_and_si128(eq(v, '/'), _mm_or_si128(slash_next, eq(next, '*'))));
    return bits(_mm_or_si128(_mm_or_si128(eq(v, '#'), eq(v, '"')), _mm_or_si128(eq(v, '\0'), pair)));
  });
#else
  for (;; ++p) {
    if (!kNoop.comment[static_cast<unsigned char>(*p)]) {
      if (*p == '*' && p[1] != '/') continue;
      if (*p == '/' && p[1] != '/' && p[1] != '*') continue;
      return p;
    }
  }
#endif
}

// The first character from p on that a step in a literal looks at.
inline const char* skip_literal_noops(const char* p) {
#if defined(__SSE2__)
  using namespace char_runs;
  return first_stop(p, [](const char* q) {
    const __m128i v = load(q);
    return bits(_mm_or_si128(_mm_or_si128(_mm_or_si128(eq(v, '#'), eq(v, '/')), eq(v, '\\')),
                             _mm_or_si128(_mm_or_si128(eq(v, '"'), eq(v, '\'')), eq(v, '\0'))));
  });
#else
  while (kNoop.literal[static_cast<unsigned char>(*p)]) ++p;
  return p;
#endif
}

}  // namespace vorn
