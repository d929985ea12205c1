// kestle: evaluate one of the library's functions from the command line.
//
//   kestle erfc 3
//   kestle nextafter 1 0x1p+1
//   kestle tgamma -0x1.8p+0
//   kestle classify 0x0000_8000000000000000
//
// Prints the result to 21 significant digits, its 80-bit encoding, what the
// call did to errno and the floating-point exception flags it raised.
// "classify" prints the class and the five predicates of the classification
// templates instead. An argument may also be given as an encoding in the form
// printed ("0xSEXP_SIGNIFICAND"), which reaches the encodings that no decimal
// or hex float names: pseudo-denormals, unnormals, pseudo-infinities and
// pseudo-NaNs.
// Exit status: 0 on a computed result (whatever it reported), 2 on a usage
// error.
#include <cerrno>
#include <cfenv>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orv_kestle_math_c99l.h"
#include "support/catalogue.hpp"

namespace {

using kestle_catalogue::function_entry;
using kestle_catalogue::result_kind;

// The functions kestle evaluates: the catalogue's, but for the classification
// templates, which "classify" shows together.
const function_entry* find(const char* name) {
  std::string n = name;
  if (n.rfind("orv_kestle_", 0) == 0) n = n.substr(11);
  const function_entry* f = kestle_catalogue::find(n.c_str());
  return f && f->kind != result_kind::truth ? f : nullptr;
}

// "0xSEXP_SIGNIFICAND": 4 and 16 hex digits, the form encoding() prints.
bool parse_encoding(const char* text, long double* out) {
  if (std::strlen(text) != 23 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || text[6] != '_') {
    return false;
  }
  for (int i = 2; i < 23; ++i) {
    if (i != 6 && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  const std::uint16_t se = static_cast<std::uint16_t>(std::strtoul(std::string(text + 2, 4).c_str(), nullptr, 16));
  const std::uint64_t significand = std::strtoull(text + 7, nullptr, 16);
  unsigned char raw[sizeof(long double)] = {};
  std::memcpy(raw, &significand, 8);
  std::memcpy(raw + 8, &se, 2);
  std::memcpy(out, raw, sizeof raw);
  return true;
}

bool parse(const char* text, long double* out) {
  if (parse_encoding(text, out)) return true;
  errno = 0;
  char* end = nullptr;
  const long double v = std::strtold(text, &end);
  if (end == text || *end != '\0') return false;
  *out = v;  // ERANGE from strtold only means the decimal value was rounded to 0 or inf
  return true;
}

std::string encoding(long double x) {
  unsigned char raw[sizeof x];
  std::memcpy(raw, &x, sizeof x);
  std::uint64_t significand;
  std::uint16_t se;
  std::memcpy(&significand, raw, 8);
  std::memcpy(&se, raw + 8, 2);
  char buf[64];
  std::snprintf(buf, sizeof buf, "0x%04" PRIx16 "_%016" PRIx64, se, significand);
  return buf;
}

const char* errno_name(int e) {
  switch (e) {
    case EDOM: return "EDOM";
    case ERANGE: return "ERANGE";
    default: return nullptr;
  }
}

std::string flag_names(int flags) {
  static const struct { int bit; const char* name; } names[] = {
      {FE_INVALID, "invalid"},     {FE_DIVBYZERO, "divbyzero"}, {FE_OVERFLOW, "overflow"},
      {FE_UNDERFLOW, "underflow"}, {FE_INEXACT, "inexact"},
  };
  std::string s;
  for (const auto& n : names) {
    if (flags & n.bit) s += s.empty() ? n.name : std::string(" ") + n.name;
  }
  return s.empty() ? "none" : s;
}

int usage(const char* message) {
  std::fprintf(stderr, "kestle: %s\n", message);
  std::fprintf(stderr,
               "usage: kestle FUNCTION X [Y]   (X, Y decimal or hex floats, inf, nan, or an\n"
               "                                encoding 0xSEXP_SIGNIFICAND)\n"
               "       kestle classify X\n");
  std::fprintf(stderr, "functions:");
  for (const function_entry& e : kestle_catalogue::functions) {
    if (e.kind != result_kind::truth) std::fprintf(stderr, " %s", e.stem);
  }
  std::fprintf(stderr, "\n");
  return 2;
}

const char* class_name(int c) {
  switch (c) {
    case FP_NAN: return "FP_NAN";
    case FP_INFINITE: return "FP_INFINITE";
    case FP_ZERO: return "FP_ZERO";
    case FP_SUBNORMAL: return "FP_SUBNORMAL";
    case FP_NORMAL: return "FP_NORMAL";
    default: return "unknown";
  }
}

// The class and the predicates of x, with errno and the flags the six calls
// left behind.
int classify(const char* text) {
  long double x = 0;
  if (!parse(text, &x)) {
    std::fprintf(stderr, "kestle: not a number: '%s'\n", text);
    return 2;
  }
  namespace tr1 = orv_kestle::math::tr1;
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  const int c = tr1::fpclassify(x);
  const bool nan = tr1::isnan(x), inf = tr1::isinf(x), finite = tr1::isfinite(x);
  const bool normal = tr1::isnormal(x), sign = tr1::signbit(x);
  const int err = errno;
  const int flags = std::fetestexcept(FE_ALL_EXCEPT);

  std::printf("classify(%s) = %s (%d)\n", text, class_name(c), c);
  std::printf("  value    %.20Le\n", x);
  std::printf("  encoding %s\n", encoding(x).c_str());
  std::printf("  isnan %d  isinf %d  isfinite %d  isnormal %d  signbit %d\n", nan, inf, finite, normal, sign);
  if (err == 0) std::printf("  errno    unchanged\n");
  else std::printf("  errno    %d (%s)\n", err, std::strerror(err));
  std::printf("  flags    %s\n", flag_names(flags).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage("no function named");
  if (std::strcmp(argv[1], "classify") == 0) {
    if (argc != 3) {
      std::fprintf(stderr, "kestle: classify takes 1 argument\n");
      return 2;
    }
    return classify(argv[2]);
  }
  const function_entry* f = find(argv[1]);
  if (!f) {
    std::fprintf(stderr, "kestle: unknown function '%s'\n", argv[1]);
    return 2;
  }
  if (argc - 2 != f->arity) {
    std::fprintf(stderr, "kestle: %s takes %d argument%s\n", f->stem, f->arity, f->arity == 1 ? "" : "s");
    return 2;
  }
  long double x = 0, y = 0;
  if (!parse(argv[2], &x)) {
    std::fprintf(stderr, "kestle: not a number: '%s'\n", argv[2]);
    return 2;
  }
  if (f->arity == 2 && !parse(argv[3], &y)) {
    std::fprintf(stderr, "kestle: not a number: '%s'\n", argv[3]);
    return 2;
  }

  // The library never writes 0 to errno, so 0 afterwards means untouched.
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  const kestle_catalogue::result_bits bits = f->call(x, y);
  const int err = errno;
  const int flags = std::fetestexcept(FE_ALL_EXCEPT);
  const bool integer_result = f->kind == result_kind::integer;
  const long double r = kestle_catalogue::real_of(bits);
  const long long ir = static_cast<long long>(bits.low);

  if (f->arity == 2) std::printf("%s(%s, %s) = ", f->stem, argv[2], argv[3]);
  else std::printf("%s(%s) = ", f->stem, argv[2]);
  if (integer_result) {
    std::printf("%lld\n", ir);
  } else {
    std::printf("%.20Le\n", r);  // 21 significant digits
    std::printf("  hex      %La\n", r);
    std::printf("  encoding %s\n", encoding(r).c_str());
  }
  if (err == 0) std::printf("  errno    unchanged\n");
  else if (errno_name(err)) std::printf("  errno    %s\n", errno_name(err));
  else std::printf("  errno    %d (%s)\n", err, std::strerror(err));
  std::printf("  flags    %s\n", flag_names(flags).c_str());
  return 0;
}
