#include "platform/render/device/render_blend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace pf {

// Premultiplied "over", channel by channel with exact rounding of x * a / 255 and a
// saturating add: the very sums pixman (cairo's rasteriser) makes, so blending here or
// through cairo gives the same bytes.
uint32_t OverPixel(uint32_t src, uint32_t dst) {
  const uint32_t ia = 255 - (src >> 24);
  auto mulAdd = [ia](uint32_t d, uint32_t s) {  // two channels at once, 0x00XX00YY
    uint32_t t = d * ia + 0x00800080u;
    t = ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    t += s;
    t |= 0x10000100u - ((t >> 8) & 0x00ff00ffu);
    return t & 0x00ff00ffu;
  };
  return mulAdd(dst & 0x00ff00ffu, src & 0x00ff00ffu) | (mulAdd((dst >> 8) & 0x00ff00ffu, (src >> 8) & 0x00ff00ffu) << 8);
}

uint32_t SolidPixelOf(double r, double g, double b, double a) {
  auto clamp = [](double v) { return v >= 0 ? (v <= 1 ? v : 1.0) : 0.0; };  // NaN: 0
  a = clamp(a);
  auto byte = [](double v) { return static_cast<uint32_t>(v * 65535.0 + 0.5) >> 8; };
  return byte(a) << 24 | byte(clamp(r) * a) << 16 | byte(clamp(g) * a) << 8 | byte(clamp(b) * a);
}

uint32_t ScalePixel(uint32_t px, uint32_t m) {
  auto mul = [m](uint32_t v) {  // two channels at once, 0x00XX00YY
    uint32_t t = v * m + 0x00800080u;
    return ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
  };
  return mul(px & 0x00ff00ffu) | (mul((px >> 8) & 0x00ff00ffu) << 8);
}

namespace {

#if defined(__SSE2__)
// Four pixels of the same "over", as pixman's SSE2 code does it.
inline __m128i Over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), k80 = _mm_set1_epi16(0x80), k101 = _mm_set1_epi16(0x101);
  const __m128i k255 = _mm_set1_epi16(255);
  __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  // Each pixel's 255 - alpha in all four of its lanes.
  __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  alo = _mm_sub_epi16(k255, alo);
  ahi = _mm_sub_epi16(k255, ahi);
  __m128i dlo = _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), alo), k80), k101);
  __m128i dhi = _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ahi), k80), k101);
  return _mm_adds_epu8(s, _mm_packus_epi16(dlo, dhi));
}
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PF_FILL_AVX2 1
// Eight pixels at a time: the same sums as Over4 (all of AVX2's steps here work within
// 128-bit halves, pixel by pixel).
__attribute__((target("avx2"))) void FillOverAvx2(uint32_t* p, uint32_t* end, uint32_t color) {
  const __m256i s = _mm256_set1_epi32(static_cast<int>(color));
  const __m256i zero = _mm256_setzero_si256(), k80 = _mm256_set1_epi16(0x80), k101 = _mm256_set1_epi16(0x101);
  const __m256i ia = _mm256_set1_epi16(static_cast<short>(255 - (color >> 24)));
  for (; p + 8 <= end; p += 8) {
    __m256i* at = reinterpret_cast<__m256i*>(p);
    __m256i d = _mm256_loadu_si256(at);
    __m256i lo = _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ia), k80), k101);
    __m256i hi = _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), ia), k80), k101);
    _mm256_storeu_si256(at, _mm256_adds_epu8(s, _mm256_packus_epi16(lo, hi)));
  }
  for (; p < end; ++p) *p = OverPixel(color, *p);
}
#endif

}  // namespace

// dst[i] = src[i] over dst[i]; transparent sources leave the pixel as it was.
void BlendOver(uint32_t* dst, const uint32_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i* d = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(d, Over4(s, _mm_loadu_si128(d)));
  }
#endif
  for (; i < n; ++i) dst[i] = OverPixel(src[i], dst[i]);
}

void FillOver(uint32_t* p, uint32_t* end, uint32_t color) {
  if ((color >> 24) == 255) {
    std::fill(p, end, color);
    return;
  }
  if (color == 0) return;
#if defined(PF_FILL_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    FillOverAvx2(p, end, color);
    return;
  }
#endif
#if defined(__SSE2__)
  const __m128i s = _mm_set1_epi32(static_cast<int>(color));
  for (; p + 4 <= end; p += 4) {
    __m128i* d = reinterpret_cast<__m128i*>(p);
    _mm_storeu_si128(d, Over4(s, _mm_loadu_si128(d)));
  }
#endif
  for (; p < end; ++p) *p = OverPixel(color, *p);
}

}  // namespace pf
