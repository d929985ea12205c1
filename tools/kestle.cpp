// kestle: evaluate one of the library's functions from the command line.
//
//   kestle erfc 3
//   kestle nextafter 1 0x1p+1
//   kestle tgamma -0x1.8p+0
//   kestle classify 0x0000_8000000000000000
//   kestle --compare lgamma -2.5
//   printf '0.5\n1\n' | kestle -q erf
//
// Prints the result to 21 significant digits, its 80-bit encoding, what the
// call did to errno and the floating-point exception flags it raised.
// "classify" prints the class and the five predicates of the classification
// templates instead. An argument may also be given as an encoding in the form
// printed ("0xSEXP_SIGNIFICAND"), which reaches the encodings that no decimal
// or hex float names: pseudo-denormals, unnormals, pseudo-infinities and
// pseudo-NaNs.
//
// With no argument after the function, or "-", the arguments are read from
// standard input, one (or one pair) a line, and each line gets one line of
// output; errors on a line go to standard error with its number and the
// other lines are still evaluated. -q prints the value only; --compare adds
// the platform C library's result and the distance between the two in ulps.
//
// A decimal or hex literal outside the range of long double is evaluated at
// the value it rounds to (inf or 0), which is shown in its place with a
// warning. A line holding a NUL byte is a bad line. Messages quote what they
// echo so that control characters and bytes that are not UTF-8 reach the
// terminal as escapes (quoted below). Exit statuses: see exit_statuses below.
#include <cerrno>
#include <cfenv>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "math/fp_bits.hpp"
#include "orv_kestle_math_c99l.h"
#include "support/catalogue.hpp"

namespace {

using kestle_catalogue::function_entry;
using kestle_catalogue::result_bits;
using kestle_catalogue::result_kind;

// Exit statuses.
constexpr int exit_result = 0;       // every result was printed, whatever the calls reported
constexpr int exit_write_error = 1;  // the output could not be written or the input read
constexpr int exit_usage = 2;        // unknown function or option, wrong arguments
constexpr int exit_bad_line = 3;     // an input line could not be evaluated; the others were

struct options {
  bool quiet = false;    // -q: the value only
  bool compare = false;  // --compare: the platform's result beside ours
};

// The functions kestle evaluates: the catalogue's, but for the classification
// templates, which "classify" shows together.
const function_entry* find(const char* name) {
  std::string n = name;
  if (n.rfind("orv_kestle_", 0) == 0) n = n.substr(11);
  const function_entry* f = kestle_catalogue::find(n.c_str());
  return f && f->kind != result_kind::truth ? f : nullptr;
}

// "0xSEXP_SIGNIFICAND": 4 and 16 hex digits, the form encoding() prints.
bool parse_encoding(const std::string& text, long double* out) {
  if (text.size() != 23 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || text[6] != '_') return false;
  for (int i = 2; i < 23; ++i) {
    if (i != 6 && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  result_bits b;
  b.high = static_cast<std::uint16_t>(std::strtoul(text.substr(2, 4).c_str(), nullptr, 16));
  b.low = std::strtoull(text.c_str() + 7, nullptr, 16);
  *out = kestle_catalogue::real_of(b);
  return true;
}

// An argument as given (without surrounding white space) and the value it
// stands for. A literal beyond the range of long double overflows to inf or
// underflows to 0; the value used is then shown in place of the literal.
struct argument {
  std::string text;
  long double value = 0;
  bool out_of_range = false;
};

std::string shown(const argument& a) {
  if (!a.out_of_range) return a.text;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.20Le", a.value);
  return buf;
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Where a message is about: nothing for the command line, "line N: " for a
// line of standard input.
std::string place(long line) { return line > 0 ? "line " + std::to_string(line) + ": " : std::string(); }

// The length of the UTF-8 sequence of a printable character at s[i], or 0
// where the bytes there are a control character (C0, DEL, C1) or not valid
// UTF-8 (a stray continuation byte, an overlong form, a surrogate, a code
// point above U+10FFFF, a sequence cut short).
std::size_t printable_at(const std::string& s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned b = byte(i);
  if (b < 0x80) return b >= 0x20 && b != 0x7F ? 1 : 0;
  std::size_t n;
  unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80) return 0;
  }
  // U+0080 to U+009F, the C1 controls (0xC2 0x80 to 0xC2 0x9F).
  if (b == 0xC2 && byte(i + 1) < 0xA0) return 0;
  return n;
}

// Text from the command line or from standard input as a message shows it:
// in single quotes where it is printable text (ASCII or UTF-8) without a
// quote, otherwise shell-quoted as $'...', as coreutils show a file name:
// control characters and bytes that are not UTF-8 become escapes (\n, \t,
// ..., octal \ooo), so that a message can neither drive the terminal (an
// escape sequence) nor be cut short (a NUL byte), and either form, pasted
// into a shell, stands for the same bytes.
std::string quoted(const std::string& s) {
  bool plain = true;
  for (std::size_t i = 0; i < s.size() && plain;) {
    const std::size_t n = printable_at(s, i);
    plain = n > 0 && s[i] != '\'';
    i += n;
  }
  if (plain) return "'" + s + "'";
  std::string out = "$'";
  for (std::size_t i = 0; i < s.size();) {
    if (const std::size_t n = printable_at(s, i)) {
      if (s[i] == '\\' || s[i] == '\'') out += '\\';
      out.append(s, i, n);
      i += n;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c >= 7 && c <= 13) {  // \a \b \t \n \v \f \r
      out += '\\';
      out += "abtnvfr"[c - 7];
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "'";
}

bool parse_number(const std::string& raw, argument* out) {
  out->text = trimmed(raw);
  out->out_of_range = false;
  // strtold would stop at a NUL byte and take what stands before it.
  if (out->text.empty() || out->text.find('\0') != std::string::npos) return false;
  if (parse_encoding(out->text, &out->value)) return true;
  errno = 0;
  char* end = nullptr;
  const long double v = std::strtold(out->text.c_str(), &end);
  if (end == out->text.c_str() || *end != '\0') return false;
  out->value = v;
  // strtold reports ERANGE for a literal that overflowed to inf or fell to 0,
  // and also for one that became an inexact denormal: that one is in range
  // (rounded like any other literal), the first two are not.
  out->out_of_range = errno == ERANGE && (v == 0 || std::isinf(v));
  return true;
}

// A number, or an error message on standard error.
bool parse(const std::string& raw, argument* out, long line) {
  if (!parse_number(raw, out)) {
    std::fprintf(stderr, "kestle: %snot a number: %s\n", place(line).c_str(), quoted(trimmed(raw)).c_str());
    return false;
  }
  if (out->out_of_range) {
    std::fprintf(stderr, "kestle: %swarning: %s is out of the range of long double; using %s (%La)\n",
                 place(line).c_str(), quoted(out->text).c_str(), shown(*out).c_str(), out->value);
  }
  return true;
}

std::string encoding(long double x) {
  const result_bits b = kestle_catalogue::bits_of(x);
  char buf[64];
  std::snprintf(buf, sizeof buf, "0x%04" PRIx16 "_%016" PRIx64, b.high, b.low);
  return buf;
}

// The C library's printf reads a pseudo-denormal (exponent field 0, integer
// bit set) without its integer bit, a value 2^63 times smaller at least than
// the one the x87 arithmetic and %La take: 2^-16382 times the significand
// over 2^63, the value of the normal encoding with exponent field 1 and the
// same significand. That encoding is printed in its place.
std::string decimal(long double x) {
  namespace fp = orv_kestle::math::fp;
  const fp::x87_bits b = fp::to_bits(x);
  if (b.is_pseudo_denormal()) x = fp::from_bits(static_cast<std::uint16_t>(b.sign_exponent | 1u), b.significand);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.20Le", x);  // 21 significant digits: every long double apart
  return buf;
}

std::string hex(long double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", x);
  return buf;
}

// The library never writes 0 to errno, so 0 afterwards means untouched.
std::string errno_text(int e) {
  if (e == 0) return "unchanged";
  if (e == EDOM) return "EDOM";
  if (e == ERANGE) return "ERANGE";
  return std::to_string(e) + " (" + std::strerror(e) + ")";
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

// A call and what it left: its result, errno and the flags it raised, each
// from a clean start.
struct outcome {
  result_bits bits;
  int err = 0;
  int flags = 0;
};

template <class Call>
outcome observe(Call call) {
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  outcome o;
  o.bits = call();
  o.err = errno;
  o.flags = std::fetestexcept(FE_ALL_EXCEPT);
  return o;
}

// Wide enough for the distance between any two long doubles (2^79 steps)
// and between any two 64-bit integers.
__extension__ typedef __int128 wide;
__extension__ typedef unsigned __int128 unsigned_wide;

std::string wide_text(wide v) {
  const bool negative = v < 0;
  unsigned_wide u = negative ? -static_cast<unsigned_wide>(v) : static_cast<unsigned_wide>(v);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u != 0);
  return (negative ? "-" : v > 0 ? "+" : "") + digits;
}

// The position of a long double among all of them, in steps of one ulp:
// consecutive values differ by 1, +0 and -0 are both 0, an infinity lies one
// step beyond the largest finite value. False for a NaN and for an encoding
// the x87 rejects, which have no place.
bool ordinal(const result_bits& b, wide* out) {
  const unsigned exponent = b.high & 0x7FFFu;
  const bool integer_bit = (b.low >> 63) != 0;
  if (exponent != 0 && !integer_bit) return false;
  if (exponent == 0x7FFF && (b.low << 1) != 0) return false;
  // A denormal (or pseudo-denormal) is its significand; a normal number its
  // exponent times 2^63 plus its 63 fraction bits.
  const wide magnitude = exponent == 0 ? static_cast<wide>(b.low)
                                       : (static_cast<wide>(exponent) << 63) + (b.low & 0x7FFFFFFFFFFFFFFFull);
  *out = (b.high & 0x8000u) ? -magnitude : magnitude;
  return true;
}

// Ours minus the platform's, in ulps (integers: their difference).
std::string distance(const function_entry& f, const result_bits& ours, const result_bits& theirs) {
  if (f.kind == result_kind::integer) {
    return wide_text(static_cast<wide>(static_cast<long long>(ours.low)) -
                     static_cast<wide>(static_cast<long long>(theirs.low)));
  }
  wide a = 0, b = 0;
  const bool a_placed = ordinal(ours, &a), b_placed = ordinal(theirs, &b);
  if (!a_placed || !b_placed) {
    if (a_placed == b_placed) return ours == theirs ? "0 (the same NaN)" : "n/a (two NaNs)";
    return "n/a (one NaN)";
  }
  std::string s = wide_text(a - b);
  // One place, two encodings: +0 and -0, or a pseudo-denormal and the normal
  // encoding of its value.
  if (a == b && ours != theirs) s += a == 0 ? " (zeros of opposite signs)" : " (the same value in two encodings)";
  return s;
}

std::string value_text(const function_entry& f, const result_bits& r) {
  if (f.kind == result_kind::integer) return std::to_string(static_cast<long long>(r.low));
  return decimal(kestle_catalogue::real_of(r));
}

// A result's report as (label, text) fields, printed one a line under the
// call ("  label    text") or all on the call's line ("  label text"); a
// field without a label is its text alone.
using fields = std::vector<std::pair<std::string, std::string>>;

void print_report(const std::string& head, const fields& fs, bool one_line) {
  std::string out = head;
  for (const auto& f : fs) {
    if (f.first.empty()) {
      out += (one_line ? "  " : "\n  ") + f.second;
    } else if (one_line) {
      out += "  " + f.first + " " + f.second;
    } else {
      std::string label = f.first;
      label.resize(8, ' ');
      out += "\n  " + label + " " + f.second;
    }
  }
  std::printf("%s\n", out.c_str());
}

// One evaluation of f, printed in the chosen form.
void evaluate(const function_entry& f, const argument& ax, const argument& ay, const options& opt, bool one_line) {
  const long double x = ax.value, y = ay.value;
  const outcome ours = observe([&] { return f.call(x, y); });
  // The platform C library's function of the same name (the catalogue's peer).
  outcome theirs;
  if (opt.compare) theirs = observe([&] { return f.platform(x, y); });
  if (opt.quiet) {
    std::string line = value_text(f, ours.bits);
    if (opt.compare) line += " " + value_text(f, theirs.bits) + " " + distance(f, ours.bits, theirs.bits);
    std::printf("%s\n", line.c_str());
    return;
  }
  const bool real = f.kind == result_kind::real;
  std::string head = std::string(f.stem) + "(" + shown(ax) + (f.arity == 2 ? ", " + shown(ay) : "") + ") = " +
                     value_text(f, ours.bits);
  fields fs;
  if (real) {
    fs.emplace_back("hex", hex(kestle_catalogue::real_of(ours.bits)));
    fs.emplace_back("encoding", encoding(kestle_catalogue::real_of(ours.bits)));
  }
  fs.emplace_back("errno", errno_text(ours.err));
  fs.emplace_back("flags", flag_names(ours.flags));
  if (opt.compare) {
    std::string t = std::string(f.platform_name) + " = " + value_text(f, theirs.bits) + " (";
    if (real) t += encoding(kestle_catalogue::real_of(theirs.bits)) + ", ";
    t += "errno " + errno_text(theirs.err) + ", flags " + flag_names(theirs.flags) + ")";
    fs.emplace_back("libm", t);
    fs.emplace_back("ulps", distance(f, ours.bits, theirs.bits));
  }
  print_report(head, fs, one_line);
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

// The class and the five predicates of a value, with the flags their calls
// raised and the errno they left.
struct classes {
  int c = 0;
  bool nan = false, inf = false, finite = false, normal = false, sign = false;
  int err = 0, flags = 0;
  std::string predicates() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "isnan %d  isinf %d  isfinite %d  isnormal %d  signbit %d", nan, inf, finite,
                  normal, sign);
    return buf;
  }
};

template <class Classify>
classes observe_classes(Classify classify) {
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  classes k = classify();
  k.err = errno;
  k.flags = std::fetestexcept(FE_ALL_EXCEPT);
  return k;
}

void classify(const argument& a, const options& opt, bool one_line) {
  const long double x = a.value;
  const classes ours = observe_classes([&] {
    namespace tr1 = orv_kestle::math::tr1;
    classes k;
    k.c = tr1::fpclassify(x);
    k.nan = tr1::isnan(x), k.inf = tr1::isinf(x), k.finite = tr1::isfinite(x);
    k.normal = tr1::isnormal(x), k.sign = tr1::signbit(x);
    return k;
  });
  classes theirs;
  if (opt.compare) {
    theirs = observe_classes([&] {
      classes k;
      k.c = std::fpclassify(x);
      k.nan = std::isnan(x), k.inf = std::isinf(x), k.finite = std::isfinite(x);
      k.normal = std::isnormal(x), k.sign = std::signbit(x);
      return k;
    });
  }
  if (opt.quiet) {
    std::printf("%s%s%s\n", class_name(ours.c), opt.compare ? " " : "", opt.compare ? class_name(theirs.c) : "");
    return;
  }
  const std::string head = "classify(" + shown(a) + ") = " + class_name(ours.c) + " (" + std::to_string(ours.c) + ")";
  fields fs = {{"value", decimal(x)}, {"encoding", encoding(x)}, {"", ours.predicates()},
               {"errno", errno_text(ours.err)}, {"flags", flag_names(ours.flags)}};
  if (opt.compare) {
    fs.emplace_back("<cmath>", std::string(class_name(theirs.c)) + " (" + std::to_string(theirs.c) + "), " +
                                   theirs.predicates() + ", flags " + flag_names(theirs.flags));
  }
  print_report(head, fs, one_line);
}

void print_usage(FILE* out) {
  std::fprintf(out,
               "usage: kestle [-q] [--compare] FUNCTION X [Y]   (X, Y decimal or hex floats, inf, nan,\n"
               "                                               or an encoding 0xSEXP_SIGNIFICAND)\n"
               "       kestle [-q] [--compare] FUNCTION [-]     (X, or X Y, from each line of standard input)\n"
               "       kestle [-q] [--compare] classify X | classify [-]\n"
               "       kestle --help | --version\n");
  std::fprintf(out, "functions:");
  for (const function_entry& e : kestle_catalogue::functions) {
    if (e.kind != result_kind::truth) std::fprintf(out, " %s", e.stem);
  }
  std::fprintf(out, "\n");
}

int usage(const std::string& message) {
  std::fprintf(stderr, "kestle: %s\n", message.c_str());
  print_usage(stderr);
  return exit_usage;
}

void print_help() {
  std::printf("kestle: evaluates a function of liborv_kestle_math_c99l and prints the result\n"
              "(21 significant digits, hex float, 80-bit encoding), the errno report and the\n"
              "floating-point exception flags the call raised.\n\n");
  print_usage(stdout);
  std::printf("\noptions:\n"
              "  -q, --quiet  print the value only (classify: the class)\n"
              "  --compare    also print the platform C library's result, errno and flags (classify:\n"
              "               <cmath>'s), and how many ulps ours lies above it (-q: both values and\n"
              "               that distance)\n\n"
              "With no X, or with -, each line of standard input holds X (or X and Y, separated by\n"
              "white space) and gets one line of output; blank lines and '#' comments are\n"
              "skipped. An error on a line is reported on standard error with the line's number,\n"
              "and the other lines are still evaluated.\n\n"
              "A literal outside the range of long double is used at the value it rounds to\n"
              "(inf or 0), shown in its place, with a warning on standard error.\n\n"
              "exit status:\n"
              "  %d  every result was printed (whatever errno report the calls made)\n"
              "  %d  the output could not be written or the input could not be read\n"
              "  %d  usage error: unknown function or option, wrong number of arguments, not a number\n"
              "  %d  a line of standard input could not be evaluated (the others were)\n",
              exit_result, exit_write_error, exit_usage, exit_bad_line);
}

// Everything printed must have reached standard output.
int finish(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "kestle: write error: %s\n", std::strerror(errno));
    return exit_write_error;
  }
  return status;
}

// What to evaluate: a function of the catalogue, or the classification.
struct target {
  const function_entry* f = nullptr;  // nullptr: classify
  int arity() const { return f ? f->arity : 1; }
  const char* name() const { return f ? f->stem : "classify"; }
};

// Parses the arguments of one evaluation and runs it; false if one is not a
// number (reported).
bool run(const target& t, const std::vector<std::string>& args, const options& opt, bool one_line, long line) {
  argument ax, ay;
  if (!parse(args[0], &ax, line)) return false;
  if (t.arity() == 2 && !parse(args[1], &ay, line)) return false;
  if (t.f) evaluate(*t.f, ax, ay, opt, one_line);
  else classify(ax, opt, one_line);
  return true;
}

std::string arity_text(const target& t) {
  return std::string(t.name()) + " takes " + std::to_string(t.arity()) + " argument" + (t.arity() == 1 ? "" : "s");
}

// Standard input, one evaluation a line.
int run_lines(const target& t, const options& opt) {
  bool failed = false;
  std::string text;
  long number = 0;
  int c;
  bool more = true;
  while (more) {
    text.clear();
    while ((c = std::getchar()) != EOF && c != '\n') text += static_cast<char>(c);
    more = c != EOF;
    if (!more && text.empty()) break;
    ++number;
    // A NUL byte is no part of any number, and C strings would end at it:
    // the whole line is bad, wherever the byte stands.
    if (text.find('\0') != std::string::npos) {
      std::fprintf(stderr, "kestle: %sa NUL byte in the line: %s\n", place(number).c_str(),
                   quoted(trimmed(text)).c_str());
      failed = true;
      continue;
    }
    const std::size_t hash = text.find('#');
    if (hash != std::string::npos) text.erase(hash);
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
      while (i < text.size() && is_space(text[i])) ++i;
      std::size_t j = i;
      while (j < text.size() && !is_space(text[j])) ++j;
      if (j > i) words.push_back(text.substr(i, j - i));
      i = j;
    }
    if (words.empty()) continue;
    if (static_cast<int>(words.size()) != t.arity()) {
      std::fprintf(stderr, "kestle: %s%s, found %zu\n", place(number).c_str(), arity_text(t).c_str(), words.size());
      failed = true;
      continue;
    }
    if (!run(t, words, opt, true, number)) failed = true;
  }
  if (std::ferror(stdin)) {
    std::fprintf(stderr, "kestle: read error: %s\n", std::strerror(errno));
    finish(exit_write_error);
    return exit_write_error;
  }
  return finish(failed ? exit_bad_line : exit_result);
}

// An argument that can only be meant as an option: "--anything", or "-" and a
// letter, unless it is a number ("-inf", "-nan").
bool looks_like_option(const std::string& a) {
  if (a.size() < 2 || a[0] != '-') return false;
  if (a[1] != '-' && !std::isalpha(static_cast<unsigned char>(a[1]))) return false;
  argument unused;
  return !parse_number(a, &unused);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  for (const std::string& a : all) {
    if (a == "--help" || a == "-h" || a == "--version") {
      if (all.size() != 1) return usage(a + " takes no other arguments");
      if (a == "--version") {
        std::printf("kestle (liborv_kestle_math_c99l) %d.%d.%d\n", ORV_KESTLE_MATH_C99L_VERSION_MAJOR,
                    ORV_KESTLE_MATH_C99L_VERSION_MINOR, ORV_KESTLE_MATH_C99L_VERSION_PATCH);
      } else {
        print_help();
      }
      return finish(exit_result);
    }
  }
  options opt;
  std::vector<std::string> words;
  for (const std::string& a : all) {
    if (a == "-q" || a == "--quiet") opt.quiet = true;
    else if (a == "--compare") opt.compare = true;
    else if (looks_like_option(a)) return usage("unknown option " + quoted(a));
    else words.push_back(a);
  }
  if (words.empty()) return usage("no function named");
  target t;
  if (words[0] != "classify") {
    t.f = find(words[0].c_str());
    if (!t.f) {
      std::fprintf(stderr, "kestle: unknown function %s (kestle --help lists them)\n", quoted(words[0]).c_str());
      return exit_usage;
    }
  }
  words.erase(words.begin());
  if (words.empty() || (words.size() == 1 && words[0] == "-")) return run_lines(t, opt);
  if (static_cast<int>(words.size()) != t.arity()) {
    std::fprintf(stderr, "kestle: %s\n", arity_text(t).c_str());
    return exit_usage;
  }
  if (!run(t, words, opt, false, 0)) return exit_usage;
  return finish(exit_result);
}
