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
// A decimal or hex literal outside the range of long double is evaluated at
// the value it rounds to (inf, 0 or a denormal), which is shown in its place
// with a warning. Exit statuses: see exit_statuses below.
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

// An argument as given and the value it stands for. A literal beyond the
// range of long double overflows to inf or underflows to 0 or a denormal; the
// value used is then shown in place of the literal.
struct argument {
  const char* text;
  long double value;
  bool out_of_range;
};

std::string shown(const argument& a) {
  if (!a.out_of_range) return a.text;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.20Le", a.value);
  return buf;
}

bool parse(const char* text, argument* out) {
  out->text = text;
  out->out_of_range = false;
  if (parse_encoding(text, &out->value)) return true;
  errno = 0;
  char* end = nullptr;
  const long double v = std::strtold(text, &end);
  if (end == text || *end != '\0') return false;
  out->value = v;
  // strtold reports ERANGE when the literal overflowed to inf or underflowed
  // to 0 or an inexact denormal.
  if (errno == ERANGE) {
    out->out_of_range = true;
    std::fprintf(stderr, "kestle: warning: '%s' is out of the range of long double; using %s (%La)\n", text,
                 shown(*out).c_str(), v);
  }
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

// Exit statuses.
constexpr int exit_result = 0;       // the result was printed, whatever the call reported
constexpr int exit_write_error = 1;  // the output could not be written
constexpr int exit_usage = 2;        // unknown function, wrong arguments

void print_usage(FILE* out) {
  std::fprintf(out,
               "usage: kestle FUNCTION X [Y]   (X, Y decimal or hex floats, inf, nan, or an\n"
               "                                encoding 0xSEXP_SIGNIFICAND)\n"
               "       kestle classify X\n"
               "       kestle --help | --version\n");
  std::fprintf(out, "functions:");
  for (const function_entry& e : kestle_catalogue::functions) {
    if (e.kind != result_kind::truth) std::fprintf(out, " %s", e.stem);
  }
  std::fprintf(out, "\n");
}

int usage(const char* message) {
  std::fprintf(stderr, "kestle: %s\n", message);
  print_usage(stderr);
  return exit_usage;
}

void print_help() {
  std::printf("kestle: evaluates a function of liborv_kestle_math_c99l and prints the result\n"
              "(21 significant digits, hex float, 80-bit encoding), the errno report and the\n"
              "floating-point exception flags the call raised.\n\n");
  print_usage(stdout);
  std::printf("\nA literal outside the range of long double is used at the value it rounds to\n"
              "(inf, 0 or a denormal), shown in its place, with a warning on standard error.\n\n"
              "exit status:\n"
              "  %d  the result was printed (whatever errno report the call made)\n"
              "  %d  the output could not be written\n"
              "  %d  usage error: unknown function, wrong number of arguments, not a number\n",
              exit_result, exit_write_error, exit_usage);
}

// Everything printed must have reached standard output.
int finish(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "kestle: write error: %s\n", std::strerror(errno));
    return exit_write_error;
  }
  return status;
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
  argument a;
  if (!parse(text, &a)) {
    std::fprintf(stderr, "kestle: not a number: '%s'\n", text);
    return exit_usage;
  }
  const long double x = a.value;
  namespace tr1 = orv_kestle::math::tr1;
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  const int c = tr1::fpclassify(x);
  const bool nan = tr1::isnan(x), inf = tr1::isinf(x), finite = tr1::isfinite(x);
  const bool normal = tr1::isnormal(x), sign = tr1::signbit(x);
  const int err = errno;
  const int flags = std::fetestexcept(FE_ALL_EXCEPT);

  std::printf("classify(%s) = %s (%d)\n", shown(a).c_str(), class_name(c), c);
  std::printf("  value    %.20Le\n", x);
  std::printf("  encoding %s\n", encoding(x).c_str());
  std::printf("  isnan %d  isinf %d  isfinite %d  isnormal %d  signbit %d\n", nan, inf, finite, normal, sign);
  if (err == 0) std::printf("  errno    unchanged\n");
  else std::printf("  errno    %d (%s)\n", err, std::strerror(err));
  std::printf("  flags    %s\n", flag_names(flags).c_str());
  return exit_result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage("no function named");
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    print_help();
    return finish(exit_result);
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("kestle (liborv_kestle_math_c99l) %d.%d.%d\n", ORV_KESTLE_MATH_C99L_VERSION_MAJOR,
                ORV_KESTLE_MATH_C99L_VERSION_MINOR, ORV_KESTLE_MATH_C99L_VERSION_PATCH);
    return finish(exit_result);
  }
  if (std::strcmp(argv[1], "classify") == 0) {
    if (argc != 3) {
      std::fprintf(stderr, "kestle: classify takes 1 argument\n");
      return exit_usage;
    }
    return finish(classify(argv[2]));
  }
  const function_entry* f = find(argv[1]);
  if (!f) {
    std::fprintf(stderr, "kestle: unknown function '%s' (kestle --help lists them)\n", argv[1]);
    return exit_usage;
  }
  if (argc - 2 != f->arity) {
    std::fprintf(stderr, "kestle: %s takes %d argument%s\n", f->stem, f->arity, f->arity == 1 ? "" : "s");
    return exit_usage;
  }
  argument ax{}, ay{};
  if (!parse(argv[2], &ax)) {
    std::fprintf(stderr, "kestle: not a number: '%s'\n", argv[2]);
    return exit_usage;
  }
  if (f->arity == 2 && !parse(argv[3], &ay)) {
    std::fprintf(stderr, "kestle: not a number: '%s'\n", argv[3]);
    return exit_usage;
  }
  const long double x = ax.value, y = ay.value;

  // The library never writes 0 to errno, so 0 afterwards means untouched.
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  const kestle_catalogue::result_bits bits = f->call(x, y);
  const int err = errno;
  const int flags = std::fetestexcept(FE_ALL_EXCEPT);
  const bool integer_result = f->kind == result_kind::integer;
  const long double r = kestle_catalogue::real_of(bits);
  const long long ir = static_cast<long long>(bits.low);

  if (f->arity == 2) std::printf("%s(%s, %s) = ", f->stem, shown(ax).c_str(), shown(ay).c_str());
  else std::printf("%s(%s) = ", f->stem, shown(ax).c_str());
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
  return finish(exit_result);
}
