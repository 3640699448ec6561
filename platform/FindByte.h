// The first place of a byte in a run of bytes, as memchr finds it. The C runtime the Windows
// build links (msvcrt) is, under Wine, a loop over single bytes, some ten times slower than
// the vector search of glibc; the Windows build looks sixteen bytes at a time with SSE2
// (every x86-64 processor has it) and the others keep their runtime's memchr.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VANDREL_HAS_SSE2 1
#endif

namespace platform {

#if defined(VANDREL_HAS_SSE2)
// Sixteen bytes at a time, unaligned loads that never read past the run.
inline const char* FindByteSse2(const char* at, char byte, std::size_t count) {
  const __m128i wanted = _mm_set1_epi8(byte);
  for (; count >= 16; at += 16, count -= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
    if (found != 0) return at + std::countr_zero(found);
  }
  for (; count > 0; ++at, --count)
    if (*at == byte) return at;
  return nullptr;
}
#endif

// The first `byte` among the `count` bytes from `at`, or nullptr.
inline const char* FindByte(const char* at, char byte, std::size_t count) {
#if defined(_WIN32) && defined(VANDREL_HAS_SSE2)
  return FindByteSse2(at, byte, count);
#else
  return static_cast<const char*>(std::memchr(at, byte, count));
#endif
}

}  // namespace platform
