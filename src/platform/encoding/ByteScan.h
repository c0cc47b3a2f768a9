#pragma once
// Scans and copies that run over every byte of a large text, sixteen bytes at a
// time where the processor has SSE2 (every x86-64 does), else one byte or word
// at a time. The reversed load runs these once per line of the file, so a
// library call per line costs more than the work itself.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vcl::bytescan {

// The first byte in [p, end) equal to a, b or c, or end.
inline const char* FindAnyOf3(const char* p, const char* end, char a, char b, char c) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc));
    if (int mask = _mm_movemask_epi8(hits)) return p + std::countr_zero(static_cast<unsigned>(mask));
  }
#endif
  for (; p < end; ++p)
    if (*p == a || *p == b || *p == c) return p;
  return end;
}

// The first `a` in [p, end), or end.
inline const char* FindByte(const char* p, const char* end, char a) { return FindAnyOf3(p, end, a, a, a); }

// The first byte in [p, end) that is `a` or has its top bit set, or end: the
// end of a run of ASCII without that byte.
inline const char* FindByteOrNonAscii(const char* p, const char* end, char a) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (int mask = _mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, va)))
      return p + std::countr_zero(static_cast<unsigned>(mask));
  }
#endif
  for (; p < end; ++p)
    if (*p == a || (static_cast<unsigned char>(*p) & 0x80)) return p;
  return end;
}

// True when none of the 16 bytes at p has its top bit set.
inline bool IsAscii16(const std::uint8_t* p) {
#if defined(__SSE2__)
  return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) == 0;
#else
  std::uint64_t lo, hi;
  std::memcpy(&lo, p, 8);
  std::memcpy(&hi, p + 8, 8);
  return ((lo | hi) & 0x8080808080808080ull) == 0;
#endif
}

// Copies the 16 bytes at `in` to `out` in reverse order.
inline void Reverse16(const std::uint8_t* in, std::uint8_t* out) {
#if defined(__SSE2__)
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));     // swap the halves
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));   // reverse the words of each half
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));  // swap the bytes of each word
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
#else
  for (int i = 0; i < 16; ++i) out[15 - i] = in[i];
#endif
}

// Fills out[0, size) with the bytes of in[0, size) in reverse order.
inline void ReverseCopy(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  std::uint8_t* o = out + size;
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    o -= 16;
    Reverse16(in + i, o);
  }
  for (; i < size; ++i) *--o = in[i];
}

}  // namespace vcl::bytescan
