// Writes the fuzz target's seed corpus: special values and non-canonical
// encodings, pairs for the two-argument functions, a few inputs with a control
// byte (flushing MXCSR settings, raised flags), and the regression inputs of
// tests/data/*.txt. One file per input, named after what it holds:
//   make_corpus TESTS_DATA_DIR OUTPUT_DIR
// A value is its 10 bytes in memory order (significand, sign and exponent);
// a pair is 20 bytes; a control byte makes 21 and an environment byte 22 (see
// fuzz_functions.cpp).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "math/fp_bits.hpp"
#include "support/catalogue.hpp"
#include "support/regression_file.hpp"

namespace {

namespace fs = std::filesystem;

using bytes = std::vector<unsigned char>;

// The object is larger than the 10 bytes that hold the value, and the bytes after them are padding
// with no defined content, so leaving them out makes the same value give the same seed on every
// run. 1.0L becomes seven bytes 00, then 80, FF, 3F. The bytes are copied, not computed, so a
// signalling NaN or an unnormal keeps its bits.
bytes encode(long double x) {
  unsigned char raw[sizeof x];
  std::memcpy(raw, &x, sizeof x);
  return bytes(raw, raw + 10);
}

// For encodings that no literal can produce. The sign is bit 15 of the first argument and the
// exponent field the 15 bits below it: 0xC000 is a negative number with field 0x4000.
long double encoding(std::uint16_t sign_exponent, std::uint64_t significand) {
  return orv_kestle::math::fp::from_bits(sign_exponent, significand);
}

// The order matters: x fills bytes 0 to 9 and y bytes 10 to 19, so swapping the arguments gives a
// different seed.
bytes pair(long double x, long double y) {
  bytes b = encode(x);
  const bytes c = encode(y);
  b.insert(b.end(), c.begin(), c.end());
  return b;
}

// Expects the 20 bytes of a pair, which puts the control byte at offset 20. The vector is taken by
// value, so the caller's copy keeps its length.
bytes with_control(bytes b, unsigned char control) {
  b.push_back(control);
  return b;
}

// The name is used unchanged as a file name, so it must be unique and hold no path separator: of
// two seeds with one name, the later would overwrite the earlier. The prefixes special-, pair-,
// control-, environment- and data- keep the groups apart.
struct seed {
  std::string name;
  bytes content;
};

namespace fp = orv_kestle::math::fp;
const long double inf = __builtin_infl();
constexpr long double max_value = fp::max_value;
constexpr long double min_normal = fp::min_normal;
constexpr long double min_denormal = fp::min_denormal;

std::vector<seed> special_seeds() {
  // Several values sit at a limit of the library's branches. 1e-10L, for example, is just under
  // the double 1e-10 at which erf leaves its tiny form, and 110 is the cut-off of erfc. The rows
  // built with encoding() cover what arithmetic does not return: integer bit clear under a nonzero
  // exponent field, or set under field 0.
  const struct {
    const char* name;
    long double x;
  } singles[] = {
      {"zero", 0.0L}, {"minus-zero", -0.0L}, {"one", 1.0L}, {"minus-one", -1.0L}, {"half", 0.5L},
      {"minus-half", -0.5L}, {"two", 2.0L}, {"three", 3.0L}, {"minus-twenty", -20.0L},
      {"minus-twenty-and-a-half", -20.5L}, {"minus-nineteen-and-a-half", -19.5L}, {"169", 169.0L},
      {"170", 170.0L}, {"1755.5", 1755.5L}, {"1756", 1756.0L}, {"minus-2000.5", -2000.5L},
      {"one-minus-2^-64", 1 - 0x1p-64L}, {"minus-one-plus-2^-64", -(1 - 0x1p-64L)}, {"one-plus-2^-63", 1 + 0x1p-63L},
      {"110", 110.0L}, {"minus-110", -110.0L}, {"11356", 11356.0L}, {"minus-11356", -11356.0L},
      {"1e-10", 1e-10L}, {"root-epsilon", fp::root_epsilon}, {"2^-16317", 0x1p-16317L},
      {"2^-16384", 0x1p-16384L}, {"2^63", 0x1p63L}, {"minus-2^63", -0x1p63L},
      {"2^63-half", 9223372036854775807.5L}, {"minus-2^63-half", -9223372036854775808.5L},
      {"min-denormal", min_denormal}, {"minus-min-denormal", -min_denormal},
      {"max-denormal", encoding(0x0000, 0x7FFFFFFFFFFFFFFFull)},
      {"minus-max-denormal", encoding(0x8000, 0x7FFFFFFFFFFFFFFFull)}, {"min-normal", min_normal},
      {"minus-min-normal", -min_normal}, {"max", max_value}, {"minus-max", -max_value}, {"inf", inf},
      {"minus-inf", -inf}, {"quiet-nan", encoding(0x7FFF, 0xC000000000000000ull)},
      {"minus-quiet-nan", encoding(0xFFFF, 0xC000000000000000ull)},
      {"nan-payload", encoding(0x7FFF, 0xC0000000DEADBEEFull)},
      {"signaling-nan", encoding(0x7FFF, 0x8000000000000001ull)},
      {"minus-signaling-nan", encoding(0xFFFF, 0xA000000000000000ull)},
      {"pseudo-denormal", encoding(0x0000, 0x8000000000000000ull)},
      {"pseudo-denormal-full", encoding(0x0000, 0xFFFFFFFFFFFFFFFFull)},
      {"minus-pseudo-denormal", encoding(0x8000, 0x8000000000000001ull)},
      {"unnormal-one-half", encoding(0x3FFF, 0x4000000000000000ull)},
      {"unnormal-smallest", encoding(0x0001, 0x0000000000000001ull)},
      {"unnormal-zero-significand", encoding(0x3FFF, 0x0000000000000000ull)},
      {"minus-unnormal", encoding(0xC000, 0x7FFFFFFFFFFFFFFFull)},
      {"pseudo-infinity", encoding(0x7FFF, 0x0000000000000000ull)},
      {"minus-pseudo-infinity", encoding(0xFFFF, 0x0000000000000000ull)},
      {"pseudo-nan", encoding(0x7FFF, 0x4000000000000000ull)},
      {"pseudo-nan-low", encoding(0x7FFF, 0x0000000000000001ull)},
  };
  // Some operands appear in both positions, such as the NaN with 1 and the two zeros, because a
  // two-argument function may treat its first and second argument differently.
  const struct {
    const char* name;
    long double x, y;
  } pairs[] = {
      {"one-two", 1.0L, 2.0L}, {"one-zero", 1.0L, 0.0L}, {"zero-minus-zero", 0.0L, -0.0L},
      {"minus-zero-zero", -0.0L, 0.0L}, {"max-inf", max_value, inf}, {"minus-max-minus-inf", -max_value, -inf},
      {"inf-zero", inf, 0.0L}, {"nan-one", __builtin_nanl(""), 1.0L}, {"one-nan", 1.0L, __builtin_nanl("")},
      {"min-denormal-minus-one", min_denormal, -1.0L}, {"min-normal-zero", min_normal, 0.0L},
      {"three-four", 3.0L, 4.0L}, {"inf-nan", inf, __builtin_nanl("")},
      {"min-denormals", min_denormal, min_denormal}, {"2^-16330-one", 0x1p-16330L, 1.0L},
      {"unnormal-one", encoding(0x3FFF, 0x4000000000000000ull), 1.0L},
      {"one-pseudo-nan", 1.0L, encoding(0x7FFF, 0x4000000000000000ull)},
      {"pseudo-denormal-zero", encoding(0x0000, 0x8000000000000000ull), 0.0L},
  };
  std::vector<seed> out;
  for (const auto& s : singles) out.push_back({std::string("special-") + s.name, encode(s.x)});
  for (const auto& p : pairs) out.push_back({std::string("pair-") + p.name, pair(p.x, p.y)});
  // Control byte: bits 0-4 raise flags, bit 5 flush-to-zero, bit 6 denormals-are-zero,
  // bit 7 53-bit x87 precision.
  out.push_back({"control-zero-one-ftz", with_control(pair(0.0L, 1.0L), 0x20)});
  out.push_back({"control-zero-minus-one-daz", with_control(pair(0.0L, -1.0L), 0x40)});
  // 0x60 is 0x20 + 0x40, both flushing modes at once. The neighbour of the smallest normal towards
  // zero is a denormal, the kind of number these modes act on.
  out.push_back({"control-min-normal-zero-ftz-daz", with_control(pair(min_normal, 0.0L), 0x60)});
  // 0x1F sets bits 0 to 4, so all five flags are raised beforehand and no mode is changed.
  out.push_back({"control-1756-all-flags", with_control(pair(1756.0L, 1756.0L), 0x1F)});
  // 0x30 is 0x20 + 0x10: flush-to-zero together with the flag of bit 4.
  out.push_back({"control-minus-2000.5-inexact-ftz", with_control(pair(-2000.5L, 1.0L), 0x30)});
  // Bit 7: x87 precision control at 53 bits.
  out.push_back({"control-minus-four-double-precision", with_control(pair(-4.0L, 1.0L), 0x80)});
  // 0x81 is 0x80 + 0x01: the narrowed precision together with the flag of bit 0.
  out.push_back({"control-five-and-a-half-double-precision", with_control(pair(5.5L, 0.25L), 0x81)});
  // Environment byte: bits 0-1 rounding direction (1 down, 2 up, 3 towards
  // zero), bit 2 24-bit precision, bits 3-5 the unmasked exception (1 invalid,
  // 2 divide-by-zero, 3 overflow, 4 underflow, 5 inexact).
  struct environment_seed {
    const char* name;
    long double x, y;
    // Kept in the order in which they are appended. The same number means different things in the
    // two: 0x20 is flush-to-zero in control but unmasked underflow in environment.
    unsigned char control, environment;
  };
  // Bits 3-5 hold a number, not a mask, so a seed unmasks at most one exception: 0x08 is 1 << 3,
  // invalid; 0x18 is 3 << 3, overflow; 0x20 is 4 << 3, underflow. The 53-bit precision of the last
  // row comes from its control byte, 0x80.
  const environment_seed environments[] = {
      {"minus-1e-4929-downward", -1e-4929L, 1.0L, 0, 0x01},
      {"minus-2^-16370-towards-zero", -0x1p-16370L, 1.0L, 0, 0x03},
      {"one-upward", 1.0L, 1.0L, 0, 0x02},
      {"min-denormal-minus-one-downward", min_denormal, -1.0L, 0, 0x01},
      {"minus-16838.9999999990686774-single-precision", -16838.9999999990686774L, 1.0L, 0, 0x04},
      {"3.49e17-single-precision", encoding(0x4039, 0x9b227992cd1f0e87ull), 1.0L, 0, 0x04},
      {"cbrt-hard-single-precision", 0xb.d66eae2475b672cp+12508L, 1.0L, 0, 0x04},
      {"nan-invalid-unmasked", __builtin_nanl(""), 1.0L, 0, 0x08},
      {"1e3000-overflow-unmasked", 1e3000L, 1e3000L, 0, 0x18},
      {"1e-4920-underflow-unmasked", 1e-4920L, 2e-4920L, 0, 0x20},
      {"minus-11355.99-underflow-unmasked", -11355.99L, 1.0L, 0, 0x20},
      {"min-denormal-zero-ftz", min_denormal, 0.0L, 0x20, 0x00},
      {"minus-4-downward-double-precision", -4.0L, 1.0L, 0x80, 0x01},
  };
  for (const environment_seed& s : environments) {
    // The control byte is written even when it is 0, since the environment byte has to land at
    // offset 21.
    bytes b = with_control(pair(s.x, s.y), s.control);
    b.push_back(s.environment);
    out.push_back({std::string("environment-") + s.name, b});
  }
  return out;
}

// tests/data/<stem>.txt, pairs for the two-argument functions of the
// catalogue.
std::vector<seed> regression_seeds(const fs::path& dir) {
  std::vector<seed> out;
  std::vector<fs::path> files;
  // Subdirectories are not searched. A directory that cannot be opened throws, which ends the
  // program before any seed is written.
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".txt") files.push_back(e.path());
  }
  // Directory iteration has no specified order. Sorting fixes the order of writing; the seed names
  // do not depend on it, as the index restarts for each file.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string name = file.stem().string();
    const kestle_catalogue::function_entry* f = kestle_catalogue::find(name.c_str());
    // A stem that the catalogue does not know is read as one-argument data.
    const int arity = f ? f->arity : 1;
    // The arity used for reading must be the one that picks the encoding below, or y would be lost
    // or meaningless.
    const auto inputs = kestle_catalogue::read_regression_inputs(file.string(), arity);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      char label[32];
      // Three digits are a minimum, not a limit: index 7 gives "-007" and 1000 gives "-1000". Even
      // a 20-digit index fits the buffer.
      std::snprintf(label, sizeof label, "-%03zu", i);
      out.push_back({"data-" + name + label, arity == 2 ? pair(inputs[i].x, inputs[i].y) : encode(inputs[i].x)});
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TESTS_DATA_DIR OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path out_dir = argv[2];
  // An existing directory is no error, and its files are not removed: seeds from an earlier run
  // whose names are no longer produced stay there.
  fs::create_directories(out_dir);
  std::vector<seed> seeds = special_seeds();
  // Kept apart from seeds and copied into it, so that the summary can still report how many came
  // from the data files.
  const std::vector<seed> data = regression_seeds(argv[1]);
  seeds.insert(seeds.end(), data.begin(), data.end());
  for (const seed& s : seeds) {
    std::ofstream f(out_dir / s.name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(s.content.data()), static_cast<std::streamsize>(s.content.size()));
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", (out_dir / s.name).c_str());
      return 1;
    }
  }
  std::printf("%zu seeds (%zu from %s) in %s\n", seeds.size(), data.size(), argv[1], argv[2]);
  return 0;
}
