/*
 * Builds bit masks of the positions whose numbers pass a comparison, and sums the numbers at the
 * set positions. comparison_mask turns the runtime operator into a template argument once. fill
 * then writes one word per 64 positions, using AVX2 for whole words when the processor has it, and
 * a scalar loop otherwise and for the last partial word. masked_integer_sum makes the same
 * run-time choice between AVX2 and scalar code.
 */
#include "formula/position_masks.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quillo {

namespace {

// Each case uses the plain C++ operator, so a comparison with NaN is false for every operator
// except Ne.
template <CompareOp kOp>
bool passes(double v, double x) {
  switch (kOp) {
    case CompareOp::Le:
      return v <= x;
    case CompareOp::Ge:
      return v >= x;
    case CompareOp::Ne:
      return v != x;
    case CompareOp::Lt:
      return v < x;
    case CompareOp::Gt:
      return v > x;
    case CompareOp::Eq:
      return v == x;
  }
  return false;
}

// Bit b is set when v[b] passes. Bits from n upward stay clear, which keeps a partial tail word
// free of stray positions. n is at most 64.
template <CompareOp kOp>
std::uint64_t scalar_word(const double* v, std::size_t n, double x) {
  std::uint64_t bits = 0;
  for (std::size_t b = 0; b < n; ++b) bits |= std::uint64_t{passes<kOp>(v[b], x)} << b;
  return bits;
}

#if defined(__x86_64__)
// The ordered predicates are false for NaN; NEQ_UQ is true for it, as != is.
template <CompareOp kOp>
constexpr int avx_predicate() {
  switch (kOp) {
    case CompareOp::Le:
      return _CMP_LE_OQ;
    case CompareOp::Ge:
      return _CMP_GE_OQ;
    case CompareOp::Ne:
      return _CMP_NEQ_UQ;
    case CompareOp::Lt:
      return _CMP_LT_OQ;
    case CompareOp::Gt:
      return _CMP_GT_OQ;
    case CompareOp::Eq:
      return _CMP_EQ_OQ;
  }
  return _CMP_EQ_OQ;
}

// Each word takes 16 comparisons of four doubles. movemask yields one bit per lane, and the shift
// places those bits at b through b+3.
template <CompareOp kOp>
[[gnu::target("avx2")]] void full_words_avx2(const double* v, std::size_t words, double x,
                                             std::uint64_t* out) {
  // The comparison takes its predicate as an immediate; a constant makes it one even where
  // nothing is optimised.
  constexpr int kPredicate = avx_predicate<kOp>();
  const __m256d operand = _mm256_set1_pd(x);
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t bits = 0;
    const double* p = v + w * 64;
    for (std::size_t b = 0; b < 64; b += 4) {
      const __m256d cmp = _mm256_cmp_pd(_mm256_loadu_pd(p + b), operand, kPredicate);
      bits |= static_cast<std::uint64_t>(_mm256_movemask_pd(cmp)) << b;
    }
    out[w] = bits;
  }
}

// Queried once, on the first call, and kept for the life of the process.
bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// When AVX2 runs, it writes every whole word and the scalar loop does nothing. For count = 130,
// full is 2, covering positions 0 to 127, and out[2] holds positions 128 and 129 in bits 0 and 1.
template <CompareOp kOp>
void fill(const double* numbers, std::size_t count, double x, std::uint64_t* out) {
  const std::size_t full = count / 64;
  std::size_t w = 0;
#if defined(__x86_64__)
  if (has_avx2()) {
    full_words_avx2<kOp>(numbers, full, x, out);
    w = full;
  }
#endif
  for (; w < full; ++w) out[w] = scalar_word<kOp>(numbers + w * 64, 64, x);
  if (count % 64 != 0) out[full] = scalar_word<kOp>(numbers + full * 64, count % 64, x);
}

}  // namespace

void comparison_mask(const double* numbers, std::size_t count, CompareOp op, double operand,
                     std::vector<std::uint64_t>& mask) {
  // One word per 64 positions, rounded up, so 130 positions take 3 words. A count of 0 leaves the
  // mask empty.
  mask.resize((count + 63) / 64);
  std::uint64_t* out = mask.data();
  switch (op) {
    case CompareOp::Le:
      return fill<CompareOp::Le>(numbers, count, operand, out);
    case CompareOp::Ge:
      return fill<CompareOp::Ge>(numbers, count, operand, out);
    case CompareOp::Ne:
      return fill<CompareOp::Ne>(numbers, count, operand, out);
    case CompareOp::Lt:
      return fill<CompareOp::Lt>(numbers, count, operand, out);
    case CompareOp::Gt:
      return fill<CompareOp::Gt>(numbers, count, operand, out);
    case CompareOp::Eq:
      return fill<CompareOp::Eq>(numbers, count, operand, out);
  }
}

namespace {

#if defined(__x86_64__)
// Keeps four partial sums. Lane i collects the positions equal to i modulo 4, in ascending order,
// which is the same split the scalar path makes.
[[gnu::target("avx2")]] double masked_sum_avx2(const double* numbers,
                                               const std::vector<std::uint64_t>& mask) {
  // Lane i of a group of four takes bit i of the group's nibble.
  const __m256i lane_bits = _mm256_set_epi64x(8, 4, 2, 1);
  __m256d total = _mm256_setzero_pd();
  for (std::size_t w = 0; w < mask.size(); ++w) {
    const std::uint64_t word = mask[w];
    // Words and nibbles with no set bit are skipped without reading any numbers.
    if (word == 0) continue;
    const double* p = numbers + w * 64;
    for (std::size_t b = 0; b < 64; b += 4) {
      const auto nibble = static_cast<long long>((word >> b) & 15);
      if (nibble == 0) continue;
      // For nibble 5 (binary 0101), nibble AND {1,2,4,8} gives {1,0,4,0}. That equals lane_bits
      // only in lanes 0 and 2, so only those lanes are selected.
      const __m256i selected =
          _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(nibble), lane_bits), lane_bits);
      // Positions past the last one are never selected, and are not read.
      const __m256d values = _mm256_maskload_pd(p + b, selected);
      // Unselected lanes load as 0 and add nothing.
      total = _mm256_add_pd(total, values);
    }
  }
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, total);
  // The lanes are combined in the fixed order (0+1)+(2+3), matching the scalar path.
  return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}
#endif

}  // namespace

// numbers must hold an entry for every set bit of mask.
double masked_integer_sum(const double* numbers, const std::vector<std::uint64_t>& mask) {
#if defined(__x86_64__)
  if (has_avx2()) return masked_sum_avx2(numbers, mask);
#endif
  double sums[4] = {0, 0, 0, 0};
  for (std::size_t w = 0; w < mask.size(); ++w) {
    // Clearing the lowest set bit on each turn visits only the set positions, and ctz gives each
    // one's index within the word.
    for (std::uint64_t bits = mask[w]; bits != 0; bits &= bits - 1) {
      const std::size_t p = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
      sums[p % 4] += numbers[p];
    }
  }
  return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

}  // namespace quillo
