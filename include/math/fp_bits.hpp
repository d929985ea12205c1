// Typed access to the x87 80-bit extended encoding, and the format's limits.
//
// Layout in memory (little endian, 10 significant bytes of the 16 that a
// long double occupies): bytes 0-7 the 64-bit significand with its explicit
// integer bit in bit 63; bytes 8-9 the sign (bit 15) and the biased 15-bit
// exponent. The padding bytes are never read.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace orv_kestle {
namespace math {
namespace fp {

static_assert(sizeof(long double) >= 10, "x87 extended long double expected");

// The magnitude of an encoding as one integer, the exponent field above the
// significand. Over the normal encodings (exponent field 1 to 0x7FFE, integer
// bit set) the order of the keys is the order of the magnitudes, so a
// comparison of |x| with a limit is one integer comparison, made before x is
// loaded into the x87 at all. (__extension__: the 128-bit integer is a GCC
// extension, which a caller's -Wpedantic would report.)
__extension__ typedef unsigned __int128 magnitude_key;

constexpr magnitude_key key_of(unsigned exponent, std::uint64_t significand) noexcept {
  return (magnitude_key(exponent) << 64) | significand;
}

struct x87_bits {
  std::uint64_t significand;    // integer bit (63) and 63 fraction bits
  std::uint16_t sign_exponent;  // sign (15) and biased exponent (14-0)

  static constexpr unsigned exponent_bias = 16383;  // the field of 1.0
  static constexpr unsigned max_exponent = 0x7FFF;  // all ones: infinities and NaNs
  static constexpr unsigned max_finite_exponent = 0x7FFE;
  static constexpr std::uint16_t sign_mask = 0x8000;
  static constexpr std::uint64_t integer_bit_mask = std::uint64_t(1) << 63;

  bool sign() const noexcept { return (sign_exponent >> 15) != 0; }
  unsigned exponent() const noexcept { return sign_exponent & max_exponent; }
  bool integer_bit() const noexcept { return (significand >> 63) != 0; }
  std::uint64_t fraction() const noexcept { return significand & ~integer_bit_mask; }

  // A nonzero exponent field with the integer bit clear (unnormals,
  // pseudo-infinities, pseudo-NaNs): the x87 arithmetic rejects these as
  // operands and gives its default NaN. A zero field with the integer bit set
  // (a pseudo-denormal) is accepted.
  bool is_rejected() const noexcept { return exponent() != 0 && !integer_bit(); }

  // A finite nonzero value in normal form: exponent field 1 to 0x7FFE with
  // the integer bit set.
  bool is_normal_encoding() const noexcept { return exponent() != 0 && exponent() != max_exponent && integer_bit(); }

  // +-0: every bit but the sign clear.
  bool is_zero() const noexcept { return exponent() == 0 && significand == 0; }
  // Exponent field 0 with a nonzero significand: a denormal (integer bit
  // clear) or a pseudo-denormal (integer bit set), which the x87 takes as the
  // value of a normal number. Either raises the denormal-operand flag as an
  // operand.
  bool is_denormal_or_pseudo() const noexcept { return exponent() == 0 && significand != 0; }
  bool is_pseudo_denormal() const noexcept { return exponent() == 0 && integer_bit(); }
  // Exponent all ones with the integer bit set: the infinities (no fraction
  // bit) and the NaNs. (With the integer bit clear the encoding is rejected.)
  bool is_infinity() const noexcept { return exponent() == max_exponent && significand == integer_bit_mask; }
  bool is_nan() const noexcept { return exponent() == max_exponent && integer_bit() && fraction() != 0; }
  // A NaN with the quiet bit (62) set, or clear (and so some lower bit set).
  bool is_quiet_nan() const noexcept { return exponent() == max_exponent && (significand >> 62) == 3; }
  bool is_signalling_nan() const noexcept { return is_nan() && ((significand >> 62) & 1) == 0; }

  // The magnitude key: the exponent field above the significand.
  magnitude_key key() const noexcept { return key_of(exponent(), significand); }
};

// Reads exactly the 8 significand bytes and the 2 sign-exponent bytes. A
// wider read (an 8-byte word at offset 8, which spans the padding) overlaps
// the caller's 10-byte store of the value only in part, so the processor
// cannot forward the store to it and waits for the cache instead. The
// compiler widens a plain 2-byte copy of a 16-byte object to such a word, so
// the sign-exponent read is written out: one movzwl, whose memory operand is
// those two bytes of x, so it is ordered after every store to them.
inline x87_bits to_bits(const long double& x) noexcept {
  x87_bits b;
  std::memcpy(&b.significand, &x, 8);
  unsigned se;
  // The operand is the two bytes at offset 8 themselves: "8+%1" on x's own
  // operand reads "8+(%rdi)" when x lies behind a pointer, which GNU as takes
  // with a warning and clang's assembler rejects.
  struct [[gnu::may_alias]] sign_exponent_bytes {
    unsigned char b[2];
  };
  const auto* field = reinterpret_cast<const sign_exponent_bytes*>(reinterpret_cast<const unsigned char*>(&x) + 8);
  __asm__("movzwl %1, %0" : "=r"(se) : "m"(*field));
  b.sign_exponent = static_cast<std::uint16_t>(se);
  return b;
}

// Builds the value in one 16-byte store (the padding zero) and loads it from
// there: the 10-byte load lies inside that one store and is forwarded from it,
// where two separate stores of 8 and 2 bytes could not both be forwarded. A
// plain two-word copy is compiled as two 8-byte stores, so the store is
// written as one SSE store of the pair.
inline long double from_bits(std::uint16_t sign_exponent, std::uint64_t significand) noexcept {
  alignas(16) unsigned char raw[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(raw),
                  _mm_set_epi64x(static_cast<long long>(sign_exponent), static_cast<long long>(significand)));
  long double x;
  std::memcpy(&x, raw, sizeof x);
  return x;
}

inline long double from_bits(x87_bits b) noexcept { return from_bits(b.sign_exponent, b.significand); }

// Limits of the format (64-bit significand, 15-bit exponent).
constexpr long double max_value = 1.18973149535723176502e+4932L;         // largest finite
constexpr long double min_normal = 3.36210314311209350626e-4932L;        // smallest normal
constexpr long double min_denormal = 0x1p-16445L;                        // smallest positive denormal
constexpr long double epsilon = 1.08420217248550443401e-19L;             // 2^-63
constexpr long double root_epsilon = 3.29272253991359623327e-10L;        // sqrt(2^-63)
constexpr long double fourth_root_epsilon = 1.81458605194506998701e-5L;  // (2^-63)^(1/4)
constexpr long double one_div_root_epsilon = 3.03700049997604969260e+9L;

// The NaN of the domain and pole reports: sign 0, exponent all ones, integer
// bit and top fraction bit set, every other bit 0.
constexpr long double quiet_nan = __builtin_nanl("");

// The key of an encoding (x87_bits::key()).
inline magnitude_key key_of(const x87_bits& b) noexcept { return b.key(); }

// The value of a normal key, for checking a limit's key against the constant
// it stands for: significand times 2^(exponent - 16383 - 63), each halving or
// doubling exact.
constexpr long double value_of(magnitude_key k) noexcept {
  long double v = static_cast<long double>(static_cast<std::uint64_t>(k));
  for (int e = int(k >> 64) - 16383 - 63; e < 0; ++e) v /= 2;
  for (int e = int(k >> 64) - 16383 - 63; e > 0; --e) v *= 2;
  return v;
}

}  // namespace fp
}  // namespace math
}  // namespace orv_kestle
