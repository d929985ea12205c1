// Exact results at the limits between branches: the argument on each side of
// every comparison that picks a form, and at the limit itself, with the bits
// and the errno that the reviewed build gives. A change of branch at a limit
// moves a result by a few ulps at most, which no MPFR tolerance sees; these
// rows see one ulp. Each expected value is also held to the function's MPFR
// tolerance, so a row cannot record a wrong result.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "orv_kestle_math_c99l.h"
#include "support/fp_test.hpp"
#include "support/mpfr_oracle.hpp"

namespace {

using kestle_test::describe;
using kestle_test::from_encoding;

struct encoding {
  std::uint16_t sign_exponent;
  std::uint64_t significand;
  long double value() const { return from_encoding(sign_exponent, significand); }
};

// fn(x[, y]) gives `expected` and leaves `err` in errno (0: untouched). The
// integer results of lroundl and llroundl are the significand field.
struct limit {
  const char* fn;
  encoding x, y;
  encoding expected;
  int err;
};

// Grouped by limit: the comment says which forms meet there. Rows without a
// side are single arguments: a cut-off found by bisection, or a landmark.
const limit rows[] = {
    // erfl: 1e-10 as a double: the tiny form below it, the rational from it
    {"erfl", {0x3fdd, 0xdbe6fecebdedd7ff}, {}, {0x3fdd, 0xf8221996b40b0a02}, 0},  // below
    {"erfl", {0x3fdd, 0xdbe6fecebdedd800}, {}, {0x3fdd, 0xf8221996b40b0a02}, 0},  // at
    {"erfl", {0x3fdd, 0xdbe6fecebdedd801}, {}, {0x3fdd, 0xf8221996b40b0a03}, 0},  // above
    // erfl: 1e-10L, below the double: the tiny form
    {"erfl", {0x3fdd, 0xdbe6fecebdedd5bf}, {}, {0x3fdd, 0xf8221996b40b0778}, 0},
    // erfl: 0.5: rational in z*z below, [0.5, 1.5) from it
    {"erfl", {0x3ffd, 0xffffffffffffffff}, {}, {0x3ffe, 0x853f7ae0c76e915e}, 0},  // below
    {"erfl", {0x3ffe, 0x8000000000000000}, {}, {0x3ffe, 0x853f7ae0c76e915e}, 0},  // at
    {"erfl", {0x3ffe, 0x8000000000000001}, {}, {0x3ffe, 0x853f7ae0c76e9160}, 0},  // above
    // erfl: 1.5: [0.5, 1.5) | [1.5, 2.5)
    {"erfl", {0x3fff, 0xbfffffffffffffff}, {}, {0x3ffe, 0xf752aab89bd6fd8f}, 0},  // below
    {"erfl", {0x3fff, 0xc000000000000000}, {}, {0x3ffe, 0xf752aab89bd6fd8f}, 0},  // at
    {"erfl", {0x3fff, 0xc000000000000001}, {}, {0x3ffe, 0xf752aab89bd6fd90}, 0},  // above
    // erfl: 2.5: [1.5, 2.5) | [2.5, 4.5)
    {"erfl", {0x4000, 0x9fffffffffffffff}, {}, {0x3ffe, 0xffe5547a64df5362}, 0},  // below
    {"erfl", {0x4000, 0xa000000000000000}, {}, {0x3ffe, 0xffe5547a64df5362}, 0},  // at
    {"erfl", {0x4000, 0xa000000000000001}, {}, {0x3ffe, 0xffe5547a64df5362}, 0},  // above
    // erfl: 4.5: [2.5, 4.5) | [4.5, cut-off)
    {"erfl", {0x4001, 0x8fffffffffffffff}, {}, {0x3ffe, 0xffffffff27d180e9}, 0},  // below
    {"erfl", {0x4001, 0x9000000000000000}, {}, {0x3ffe, 0xffffffff27d180e9}, 0},  // at
    {"erfl", {0x4001, 0x9000000000000001}, {}, {0x3ffe, 0xffffffff27d180e9}, 0},  // above
    // erfl: -0.5: 1 + erf(0.5) | 2 - erfc
    {"erfl", {0xbffe, 0x8000000000000001}, {}, {0xbffe, 0x853f7ae0c76e9160}, 0},  // below
    {"erfl", {0xbffe, 0x8000000000000000}, {}, {0xbffe, 0x853f7ae0c76e915e}, 0},  // at
    {"erfl", {0xbffd, 0xffffffffffffffff}, {}, {0xbffe, 0x853f7ae0c76e915e}, 0},  // above
    // erfcl: 1e-10 as a double: the tiny form below it, the rational from it
    {"erfcl", {0x3fdd, 0xdbe6fecebdedd7ff}, {}, {0x3ffe, 0xffffffff83eef335}, 0},  // below
    {"erfcl", {0x3fdd, 0xdbe6fecebdedd800}, {}, {0x3ffe, 0xffffffff83eef335}, 0},  // at
    {"erfcl", {0x3fdd, 0xdbe6fecebdedd801}, {}, {0x3ffe, 0xffffffff83eef335}, 0},  // above
    // erfcl: 1e-10L, below the double: the tiny form
    {"erfcl", {0x3fdd, 0xdbe6fecebdedd5bf}, {}, {0x3ffe, 0xffffffff83eef335}, 0},
    // erfcl: 0.5: rational in z*z below, [0.5, 1.5) from it
    {"erfcl", {0x3ffd, 0xffffffffffffffff}, {}, {0x3ffd, 0xf5810a3e7122dd44}, 0},  // below
    {"erfcl", {0x3ffe, 0x8000000000000000}, {}, {0x3ffd, 0xf5810a3e7122dd43}, 0},  // at
    {"erfcl", {0x3ffe, 0x8000000000000001}, {}, {0x3ffd, 0xf5810a3e7122dd41}, 0},  // above
    // erfcl: 1.5: [0.5, 1.5) | [1.5, 2.5)
    {"erfcl", {0x3fff, 0xbfffffffffffffff}, {}, {0x3ffa, 0x8ad5547642902710}, 0},  // below
    {"erfcl", {0x3fff, 0xc000000000000000}, {}, {0x3ffa, 0x8ad554764290270b}, 0},  // at
    {"erfcl", {0x3fff, 0xc000000000000001}, {}, {0x3ffa, 0x8ad5547642902707}, 0},  // above
    // erfcl: 2.5: [1.5, 2.5) | [2.5, 4.5)
    {"erfcl", {0x4000, 0x9fffffffffffffff}, {}, {0x3ff3, 0xd55c2cd90564f320}, 0},  // below
    {"erfcl", {0x4000, 0xa000000000000000}, {}, {0x3ff3, 0xd55c2cd90564f313}, 0},  // at
    {"erfcl", {0x4000, 0xa000000000000001}, {}, {0x3ff3, 0xd55c2cd90564f2fe}, 0},  // above
    // erfcl: 4.5: [2.5, 4.5) | [4.5, cut-off)
    {"erfcl", {0x4001, 0x8fffffffffffffff}, {}, {0x3fde, 0xd82e7f174ca1a4f6}, 0},  // below
    {"erfcl", {0x4001, 0x9000000000000000}, {}, {0x3fde, 0xd82e7f174ca1a4bf}, 0},  // at
    {"erfcl", {0x4001, 0x9000000000000001}, {}, {0x3fde, 0xd82e7f174ca1a487}, 0},  // above
    // erfcl: -0.5: 1 + erf(0.5) | 2 - erfc
    {"erfcl", {0xbffe, 0x8000000000000001}, {}, {0x3fff, 0xc29fbd7063b748b0}, 0},  // below
    {"erfcl", {0xbffe, 0x8000000000000000}, {}, {0x3fff, 0xc29fbd7063b748af}, 0},  // at
    {"erfcl", {0xbffd, 0xffffffffffffffff}, {}, {0x3fff, 0xc29fbd7063b748af}, 0},  // above
    // erfl: 6.4f: erf's cut-off
    {"erfl", {0x4001, 0xccccccffffffffff}, {}, {0x3ffe, 0xfffffffffffffffd}, 0},  // below
    {"erfl", {0x4001, 0xcccccd0000000000}, {}, {0x3fff, 0x8000000000000000}, 0},  // at
    {"erfl", {0x4001, 0xcccccd0000000001}, {}, {0x3fff, 0x8000000000000000}, 0},  // above
    // erfl: -6.4f
    {"erfl", {0xc001, 0xcccccd0000000001}, {}, {0xbfff, 0x8000000000000000}, 0},  // below
    {"erfl", {0xc001, 0xcccccd0000000000}, {}, {0xbfff, 0x8000000000000000}, 0},  // at
    {"erfl", {0xc001, 0xccccccffffffffff}, {}, {0xbffe, 0xfffffffffffffffd}, 0},  // above
    // erfcl: 110: erfc's cut-off
    {"erfcl", {0x4005, 0xdbffffffffffffff}, {}, {0x0000, 0x0000000000000000}, ERANGE},  // below
    {"erfcl", {0x4005, 0xdc00000000000000}, {}, {0x0000, 0x0000000000000000}, 0},       // at
    {"erfcl", {0x4005, 0xdc00000000000001}, {}, {0x0000, 0x0000000000000000}, 0},       // above
    // tgammal: 0: pole; the denormals beside it overflow
    {"tgammal", {0x8000, 0x0000000000000001}, {}, {0xffff, 0x8000000000000000}, ERANGE},  // below
    {"tgammal", {0x0000, 0x0000000000000000}, {}, {0x7fff, 0xc000000000000000}, EDOM},    // at
    {"tgammal", {0x0000, 0x0000000000000001}, {}, {0x7fff, 0x8000000000000000}, ERANGE},  // above
    // tgammal: -0: pole
    {"tgammal", {0x8000, 0x0000000000000000}, {}, {0x7fff, 0xc000000000000000}, EDOM},
    // tgammal: sqrt(eps): 1/z - gamma_E below, Lanczos from it
    {"tgammal", {0x3fdf, 0xb504f333f9de6483}, {}, {0x401e, 0xb504f3336619fca3}, 0},  // below
    {"tgammal", {0x3fdf, 0xb504f333f9de6484}, {}, {0x401e, 0xb504f3336619fca9}, 0},  // at
    {"tgammal", {0x3fdf, 0xb504f333f9de6485}, {}, {0x401e, 0xb504f3336619fca8}, 0},  // above
    // tgammal: 2^-16384: 1/z overflows at and below
    {"tgammal", {0x0000, 0x1fffffffffffffff}, {}, {0x7fff, 0x8000000000000000}, ERANGE},  // below
    {"tgammal", {0x0000, 0x2000000000000000}, {}, {0x7fff, 0x8000000000000000}, ERANGE},  // at
    {"tgammal", {0x0000, 0x2000000000000001}, {}, {0x7ffe, 0xfffffffffffffff8}, 0},       // above
    // tgammal: -20: shifts above, reflection below
    {"tgammal", {0xc003, 0xa000000000000001}, {}, {0xbffc, 0xf2a15d20101127d7}, 0},     // below
    {"tgammal", {0xc003, 0xa000000000000000}, {}, {0x7fff, 0xc000000000000000}, EDOM},  // at
    {"tgammal", {0xc003, 0x9fffffffffffffff}, {}, {0x3ffc, 0xf2a15d2010112897}, 0},     // above
    // tgammal: -1
    {"tgammal", {0xbfff, 0x8000000000000001}, {}, {0x403d, 0xfffffffffffffffe}, 0},     // below
    {"tgammal", {0xbfff, 0x8000000000000000}, {}, {0x7fff, 0xc000000000000000}, EDOM},  // at
    {"tgammal", {0xbffe, 0xffffffffffffffff}, {}, {0xc03f, 0x8000000000000000}, 0},     // above
    // tgammal: 1: factorial table
    {"tgammal", {0x3ffe, 0xffffffffffffffff}, {}, {0x3fff, 0x8000000000000001}, 0},  // below
    {"tgammal", {0x3fff, 0x8000000000000000}, {}, {0x3fff, 0x8000000000000000}, 0},  // at
    {"tgammal", {0x3fff, 0x8000000000000001}, {}, {0x3ffe, 0xfffffffffffffffd}, 0},  // above
    // tgammal: 169: last factorial
    {"tgammal", {0x4006, 0xa8ffffffffffffff}, {}, {0x43eb, 0xbc997d3ce9d21381}, 0},  // below
    {"tgammal", {0x4006, 0xa900000000000000}, {}, {0x43eb, 0xbc997d3ce9d21747}, 0},  // at
    {"tgammal", {0x4006, 0xa900000000000001}, {}, {0x43eb, 0xbc997d3ce9d21b0d}, 0},  // above
    // tgammal: 170: Lanczos
    {"tgammal", {0x4006, 0xa9ffffffffffffff}, {}, {0x43f2, 0xf902a75a6cb75dbf}, 0},  // below
    {"tgammal", {0x4006, 0xaa00000000000000}, {}, {0x43f2, 0xf902a75a6cb762bc}, 0},  // at
    {"tgammal", {0x4006, 0xaa00000000000001}, {}, {0x43f2, 0xf902a75a6cb767b9}, 0},  // above
    // tgammal: last argument of the single power
    {"tgammal", {0x4009, 0xc11ef22a48e6b9ed}, {}, {0x7734, 0xb5bb13f3627d288f}, 0},
    // tgammal: first argument of the split power
    {"tgammal", {0x4009, 0xc11ef22a48e6b9ee}, {}, {0x7734, 0xb5bb13f3627d5241}, 0},
    // tgammal: largest argument with a finite result
    {"tgammal", {0x4009, 0xdb718c066b352e21}, {}, {0x7ffe, 0xffffffffffffff31}, 0},
    // tgammal: overflow from here
    {"tgammal", {0x4009, 0xdb718c066b352e22}, {}, {0x7fff, 0x8000000000000000}, ERANGE},
    // lgammal: -sqrt(eps): reflection at and below
    {"lgammal", {0xbfdf, 0xb504f333f9de6485}, {}, {0x4003, 0xaeac4f97f9100753}, 0},  // below
    {"lgammal", {0xbfdf, 0xb504f333f9de6484}, {}, {0x4003, 0xaeac4f97f9100753}, 0},  // at
    {"lgammal", {0xbfdf, 0xb504f333f9de6483}, {}, {0x4003, 0xaeac4f97f9100754}, 0},  // above
    // lgammal: sqrt(eps): rationals from here
    {"lgammal", {0x3fdf, 0xb504f333f9de6483}, {}, {0x4003, 0xaeac4f97ec007037}, 0},  // below
    {"lgammal", {0x3fdf, 0xb504f333f9de6484}, {}, {0x4003, 0xaeac4f97ec007037}, 0},  // at
    {"lgammal", {0x3fdf, 0xb504f333f9de6485}, {}, {0x4003, 0xaeac4f97ec007037}, 0},  // above
    // lgammal: 2^-16384: -ln z at and below
    {"lgammal", {0x0000, 0x1fffffffffffffff}, {}, {0x400c, 0xb17217f7d1cf79ac}, 0},  // below
    {"lgammal", {0x0000, 0x2000000000000000}, {}, {0x400c, 0xb17217f7d1cf79ac}, 0},  // at
    {"lgammal", {0x0000, 0x2000000000000001}, {}, {0x400c, 0xb17217f7d1cf79ac}, 0},  // above
    // lgammal: -2^-16384
    {"lgammal", {0x8000, 0x2000000000000001}, {}, {0x400c, 0xb17217f7d1cf79ac}, 0},  // below
    {"lgammal", {0x8000, 0x2000000000000000}, {}, {0x400c, 0xb17217f7d1cf79ac}, 0},  // at
    {"lgammal", {0x8000, 0x1fffffffffffffff}, {}, {0x400c, 0xb17217f7d1cf79ac}, 0},  // above
    // lgammal: 0: pole; the denormals beside it overflow
    {"lgammal", {0x8000, 0x0000000000000001}, {}, {0x400c, 0xb21b38b6aa03736c}, 0},     // below
    {"lgammal", {0x0000, 0x0000000000000000}, {}, {0x7fff, 0xc000000000000000}, EDOM},  // at
    {"lgammal", {0x0000, 0x0000000000000001}, {}, {0x400c, 0xb21b38b6aa03736c}, 0},     // above
    // lgammal: 1: exact zero, shift below
    {"lgammal", {0x3ffe, 0xffffffffffffffff}, {}, {0x3fbe, 0x93c467e37db0c7a5}, 0},  // below
    {"lgammal", {0x3fff, 0x8000000000000000}, {}, {0x0000, 0x0000000000000000}, 0},  // at
    {"lgammal", {0x3fff, 0x8000000000000001}, {}, {0xbfbf, 0x93c467e37db0c7a3}, 0},  // above
    // lgammal: 1.5: interval B at and below, C above
    {"lgammal", {0x3fff, 0xbfffffffffffffff}, {}, {0xbffb, 0xf75cad84a60c8a6a}, 0},  // below
    {"lgammal", {0x3fff, 0xc000000000000000}, {}, {0xbffb, 0xf75cad84a60c8a69}, 0},  // at
    {"lgammal", {0x3fff, 0xc000000000000001}, {}, {0xbffb, 0xf75cad84a60c8a68}, 0},  // above
    // lgammal: 2: exact zero, A above
    {"lgammal", {0x3fff, 0xffffffffffffffff}, {}, {0xbfbe, 0xd8773039049e70b5}, 0},  // below
    {"lgammal", {0x4000, 0x8000000000000000}, {}, {0x0000, 0x0000000000000000}, 0},  // at
    {"lgammal", {0x4000, 0x8000000000000001}, {}, {0x3fbf, 0xd8773039049e70b9}, 0},  // above
    // lgammal: 3: reduction into [2, 3)
    {"lgammal", {0x4000, 0xbfffffffffffffff}, {}, {0x3ffe, 0xb17217f7d1cf79a8}, 0},  // below
    {"lgammal", {0x4000, 0xc000000000000000}, {}, {0x3ffe, 0xb17217f7d1cf79ac}, 0},  // at
    {"lgammal", {0x4000, 0xc000000000000001}, {}, {0x3ffe, 0xb17217f7d1cf79b0}, 0},  // above
    // lgammal: 15: ln tgamma from here
    {"lgammal", {0x4002, 0xefffffffffffffff}, {}, {0x4003, 0xc9879ef8b15213c2}, 0},  // below
    {"lgammal", {0x4002, 0xf000000000000000}, {}, {0x4003, 0xc9879ef8b15213c4}, 0},  // at
    {"lgammal", {0x4002, 0xf000000000000001}, {}, {0x4003, 0xc9879ef8b15213c5}, 0},  // above
    // lgammal: 100: scaled Lanczos from here
    {"lgammal", {0x4005, 0xc7ffffffffffffff}, {}, {0x4007, 0xb3912da43ca3102c}, 0},  // below
    {"lgammal", {0x4005, 0xc800000000000000}, {}, {0x4007, 0xb3912da43ca3102d}, 0},  // at
    {"lgammal", {0x4005, 0xc800000000000001}, {}, {0x4007, 0xb3912da43ca3102e}, 0},  // above
    // lgammal: -1: pole
    {"lgammal", {0xbfff, 0x8000000000000001}, {}, {0x4004, 0xaeac4f97f2883bc5}, 0},     // below
    {"lgammal", {0xbfff, 0x8000000000000000}, {}, {0x7fff, 0xc000000000000000}, EDOM},  // at
    {"lgammal", {0xbffe, 0xffffffffffffffff}, {}, {0x4004, 0xb17217f7d1cf79ac}, 0},     // above
    // expm1l: 2^-63: x itself below, rational from here
    {"expm1l", {0x3fbf, 0xffffffffffffffff}, {}, {0x3fbf, 0xffffffffffffffff}, 0},  // below
    {"expm1l", {0x3fc0, 0x8000000000000000}, {}, {0x3fc0, 0x8000000000000000}, 0},  // at
    {"expm1l", {0x3fc0, 0x8000000000000001}, {}, {0x3fc0, 0x8000000000000001}, 0},  // above
    // expm1l: -2^-63
    {"expm1l", {0xbfc0, 0x8000000000000001}, {}, {0xbfc0, 0x8000000000000000}, 0},  // below
    {"expm1l", {0xbfc0, 0x8000000000000000}, {}, {0xbfbf, 0xffffffffffffffff}, 0},  // at
    {"expm1l", {0xbfbf, 0xffffffffffffffff}, {}, {0xbfbf, 0xffffffffffffffff}, 0},  // above
    // expm1l: 0.5: rational at and below, expl above
    {"expm1l", {0x3ffd, 0xffffffffffffffff}, {}, {0x3ffe, 0xa61298e1e069bc96}, 0},  // below
    {"expm1l", {0x3ffe, 0x8000000000000000}, {}, {0x3ffe, 0xa61298e1e069bc98}, 0},  // at
    {"expm1l", {0x3ffe, 0x8000000000000001}, {}, {0x3ffe, 0xa61298e1e069bc98}, 0},  // above
    // expm1l: -0.5
    {"expm1l", {0xbffe, 0x8000000000000001}, {}, {0xbffd, 0xc974d039069f6018}, 0},  // below
    {"expm1l", {0xbffe, 0x8000000000000000}, {}, {0xbffd, 0xc974d039069f6018}, 0},  // at
    {"expm1l", {0xbffd, 0xffffffffffffffff}, {}, {0xbffd, 0xc974d039069f6017}, 0},  // above
    // expm1l: 11357: overflow without expl
    {"expm1l", {0x400c, 0xb173ffffffffffff}, {}, {0x7fff, 0x8000000000000000}, ERANGE},  // below
    {"expm1l", {0x400c, 0xb174000000000000}, {}, {0x7fff, 0x8000000000000000}, ERANGE},  // at
    {"expm1l", {0x400c, 0xb174000000000001}, {}, {0x7fff, 0x8000000000000000}, ERANGE},  // above
    // expm1l: -11356: -1 at and below
    {"expm1l", {0xc00c, 0xb170000000000001}, {}, {0xbfff, 0x8000000000000000}, 0},  // below
    {"expm1l", {0xc00c, 0xb170000000000000}, {}, {0xbfff, 0x8000000000000000}, 0},  // at
    {"expm1l", {0xc00c, 0xb16fffffffffffff}, {}, {0xbfff, 0x8000000000000000}, 0},  // above
    // expm1l: largest argument with a finite result
    {"expm1l", {0x400c, 0xb17217f7d1cf79ab}, {}, {0x7ffe, 0xffffffffffffcd87}, 0},
    // expm1l: expl overflows from here
    {"expm1l", {0x400c, 0xb17217f7d1cf79ac}, {}, {0x7fff, 0x8000000000000000}, ERANGE},
    // log1pl: -1: pole, domain error below
    {"log1pl", {0xbfff, 0x8000000000000001}, {}, {0x7fff, 0xc000000000000000}, EDOM},    // below
    {"log1pl", {0xbfff, 0x8000000000000000}, {}, {0xffff, 0x8000000000000000}, ERANGE},  // at
    {"log1pl", {0xbffe, 0xffffffffffffffff}, {}, {0xc004, 0xb17217f7d1cf79ac}, 0},       // above
    // asinhl: sqrt(eps): x itself below
    {"asinhl", {0x3fdf, 0xb504f333f9de6483}, {}, {0x3fdf, 0xb504f333f9de6483}, 0},  // below
    {"asinhl", {0x3fdf, 0xb504f333f9de6484}, {}, {0x3fdf, 0xb504f333f9de6484}, 0},  // at
    {"asinhl", {0x3fdf, 0xb504f333f9de6485}, {}, {0x3fdf, 0xb504f333f9de6485}, 0},  // above
    // asinhl: eps^1/4: series below, log1p form from it
    {"asinhl", {0x3fef, 0x9837f0518db8a96e}, {}, {0x3fef, 0x9837f05169d7d4a2}, 0},  // below
    {"asinhl", {0x3fef, 0x9837f0518db8a96f}, {}, {0x3fef, 0x9837f05169d7d4a3}, 0},  // at
    {"asinhl", {0x3fef, 0x9837f0518db8a970}, {}, {0x3fef, 0x9837f05169d7d4a4}, 0},  // above
    // asinhl: 0.5: log form from it
    {"asinhl", {0x3ffd, 0xffffffffffffffff}, {}, {0x3ffd, 0xf661657628b04ca4}, 0},  // below
    {"asinhl", {0x3ffe, 0x8000000000000000}, {}, {0x3ffd, 0xf661657628b04ca6}, 0},  // at
    {"asinhl", {0x3ffe, 0x8000000000000001}, {}, {0x3ffd, 0xf661657628b04ca9}, 0},  // above
    // asinhl: 1/sqrt(eps): large form above
    {"asinhl", {0x401e, 0xb504f333f9de6484}, {}, {0x4003, 0xb437e057b116b793}, 0},  // below
    {"asinhl", {0x401e, 0xb504f333f9de6485}, {}, {0x4003, 0xb437e057b116b793}, 0},  // at
    {"asinhl", {0x401e, 0xb504f333f9de6486}, {}, {0x4003, 0xb437e057b116b792}, 0},  // above
    // asinhl: -eps^1/4
    {"asinhl", {0xbfef, 0x9837f0518db8a970}, {}, {0xbfef, 0x9837f05169d7d4a4}, 0},  // below
    {"asinhl", {0xbfef, 0x9837f0518db8a96f}, {}, {0xbfef, 0x9837f05169d7d4a3}, 0},  // at
    {"asinhl", {0xbfef, 0x9837f0518db8a96e}, {}, {0xbfef, 0x9837f05169d7d4a2}, 0},  // above
    // asinhl: -sqrt(eps)
    {"asinhl", {0xbfdf, 0xb504f333f9de6485}, {}, {0xbfdf, 0xb504f333f9de6485}, 0},  // below
    {"asinhl", {0xbfdf, 0xb504f333f9de6484}, {}, {0xbfdf, 0xb504f333f9de6484}, 0},  // at
    {"asinhl", {0xbfdf, 0xb504f333f9de6483}, {}, {0xbfdf, 0xb504f333f9de6483}, 0},  // above
    // acoshl: 1: domain error below
    {"acoshl", {0x3ffe, 0xffffffffffffffff}, {}, {0x7fff, 0xc000000000000000}, EDOM},  // below
    {"acoshl", {0x3fff, 0x8000000000000000}, {}, {0x0000, 0x0000000000000000}, 0},     // at
    {"acoshl", {0x3fff, 0x8000000000000001}, {}, {0x3fe0, 0x8000000000000000}, 0},     // above
    // acoshl: 1 + sqrt(eps): series below
    {"acoshl", {0x3fff, 0x80000000b504f333}, {}, {0x3fef, 0xd744fcca28ac1de0}, 0},  // below
    {"acoshl", {0x3fff, 0x80000000b504f334}, {}, {0x3fef, 0xd744fccac0e40e32}, 0},  // at
    {"acoshl", {0x3fff, 0x80000000b504f335}, {}, {0x3fef, 0xd744fccb591bfe83}, 0},  // above
    // acoshl: 1.5: log1p form below
    {"acoshl", {0x3fff, 0xbfffffffffffffff}, {}, {0x3ffe, 0xf661657628b04ca4}, 0},  // below
    {"acoshl", {0x3fff, 0xc000000000000000}, {}, {0x3ffe, 0xf661657628b04ca7}, 0},  // at
    {"acoshl", {0x3fff, 0xc000000000000001}, {}, {0x3ffe, 0xf661657628b04ca9}, 0},  // above
    // acoshl: 1/sqrt(eps): large form above
    {"acoshl", {0x401e, 0xb504f333f9de6484}, {}, {0x4003, 0xb437e057b116b793}, 0},  // below
    {"acoshl", {0x401e, 0xb504f333f9de6485}, {}, {0x4003, 0xb437e057b116b793}, 0},  // at
    {"acoshl", {0x401e, 0xb504f333f9de6486}, {}, {0x4003, 0xb437e057b116b792}, 0},  // above
    // atanhl: 1: pole, domain error above
    {"atanhl", {0x3ffe, 0xffffffffffffffff}, {}, {0x4003, 0xb437e057b116b793}, 0},       // below
    {"atanhl", {0x3fff, 0x8000000000000000}, {}, {0x7fff, 0x8000000000000000}, ERANGE},  // at
    {"atanhl", {0x3fff, 0x8000000000000001}, {}, {0x7fff, 0xc000000000000000}, EDOM},    // above
    // atanhl: -1
    {"atanhl", {0xbfff, 0x8000000000000001}, {}, {0x7fff, 0xc000000000000000}, EDOM},    // below
    {"atanhl", {0xbfff, 0x8000000000000000}, {}, {0xffff, 0x8000000000000000}, ERANGE},  // at
    {"atanhl", {0xbffe, 0xffffffffffffffff}, {}, {0xc003, 0xb437e057b116b793}, 0},       // above
    // atanhl: sqrt(eps): x itself below
    {"atanhl", {0x3fdf, 0xb504f333f9de6483}, {}, {0x3fdf, 0xb504f333f9de6483}, 0},  // below
    {"atanhl", {0x3fdf, 0xb504f333f9de6484}, {}, {0x3fdf, 0xb504f333f9de6484}, 0},  // at
    {"atanhl", {0x3fdf, 0xb504f333f9de6485}, {}, {0x3fdf, 0xb504f333f9de6485}, 0},  // above
    // atanhl: eps^1/4: series below
    {"atanhl", {0x3fef, 0x9837f0518db8a96e}, {}, {0x3fef, 0x9837f051d57a5307}, 0},  // below
    {"atanhl", {0x3fef, 0x9837f0518db8a96f}, {}, {0x3fef, 0x9837f051d57a5308}, 0},  // at
    {"atanhl", {0x3fef, 0x9837f0518db8a970}, {}, {0x3fef, 0x9837f051d57a530a}, 0},  // above
    // atanhl: 0.5: log1p difference below, quotient from it
    {"atanhl", {0x3ffd, 0xffffffffffffffff}, {}, {0x3ffe, 0x8c9f53d5681854bc}, 0},  // below
    {"atanhl", {0x3ffe, 0x8000000000000000}, {}, {0x3ffe, 0x8c9f53d5681854bc}, 0},  // at
    {"atanhl", {0x3ffe, 0x8000000000000001}, {}, {0x3ffe, 0x8c9f53d5681854bd}, 0},  // above
    // atanhl: -0.5
    {"atanhl", {0xbffe, 0x8000000000000001}, {}, {0xbffe, 0x8c9f53d5681854bd}, 0},  // below
    {"atanhl", {0xbffe, 0x8000000000000000}, {}, {0xbffe, 0x8c9f53d5681854bb}, 0},  // at
    {"atanhl", {0xbffd, 0xffffffffffffffff}, {}, {0xbffe, 0x8c9f53d5681854bc}, 0},  // above
    // cbrtl: smallest normal: denormals scaled by 2^192
    {"cbrtl", {0x0000, 0x7fffffffffffffff}, {}, {0x2aaa, 0xa14517cc6b945712}, 0},  // below
    {"cbrtl", {0x0001, 0x8000000000000000}, {}, {0x2aaa, 0xa14517cc6b945712}, 0},  // at
    {"cbrtl", {0x0001, 0x8000000000000001}, {}, {0x2aaa, 0xa14517cc6b945711}, 0},  // above
    // cbrtl: 2^16380: the no-cube step from here (frexp exponent 16381)
    {"cbrtl", {0x7ffa, 0xffffffffffffffff}, {}, {0x5552, 0xffffffffffffffff}, 0},  // below
    {"cbrtl", {0x7ffb, 0x8000000000000000}, {}, {0x5553, 0x8000000000000000}, 0},  // at
    {"cbrtl", {0x7ffb, 0x8000000000000001}, {}, {0x5553, 0x8000000000000000}, 0},  // above
    // cbrtl: 2^16379: frexp exponent 16380, the cube step
    {"cbrtl", {0x7ff9, 0xffffffffffffffff}, {}, {0x5552, 0xcb2ff529eb71e415}, 0},  // below
    {"cbrtl", {0x7ffa, 0x8000000000000000}, {}, {0x5552, 0xcb2ff529eb71e416}, 0},  // at
    {"cbrtl", {0x7ffa, 0x8000000000000001}, {}, {0x5552, 0xcb2ff529eb71e416}, 0},  // above
    // cbrtl: largest finite
    {"cbrtl", {0x7ffe, 0xffffffffffffffff}, {}, {0x5554, 0xa14517cc6b945711}, 0},
    // cbrtl: exponent 16380, where the no-cube step differs
    {"cbrtl", {0x7ffa, 0x862714dd5be6f527}, {}, {0x5552, 0xce6460d5089c305b}, 0},
    {"cbrtl", {0x7ffa, 0xd43cb2490efff222}, {}, {0x5552, 0xf07deb821ba00903}, 0},
    {"cbrtl", {0x7ffa, 0x8518a0934d2b13ab}, {}, {0x5552, 0xcdd950d8242cc154}, 0},
    // hypotl: s = L 2^-63: L itself
    {"hypotl", {0x3fff, 0x8000000000000000}, {0x3fc0, 0x8000000000000000}, {0x3fff, 0x8000000000000000}, 0},
    // hypotl: s just above L 2^-63: the quotient
    {"hypotl", {0x3fff, 0x8000000000000000}, {0x3fc0, 0x8000000000000001}, {0x3fff, 0x8000000000000000}, 0},
    // hypotl: swapped
    {"hypotl", {0x3fc0, 0x8000000000000000}, {0x3fff, 0x8000000000000000}, {0x3fff, 0x8000000000000000}, 0},
    // hypotl: inf wins over NaN
    {"hypotl", {0x7fff, 0x8000000000000000}, {0x7fff, 0xc000000000000000}, {0x7fff, 0x8000000000000000}, ERANGE},
    // hypotl: overflow in the final product
    {"hypotl", {0x7ffe, 0xffffffffffffffff}, {0x7ffe, 0xffffffffffffffff}, {0x7fff, 0x8000000000000000}, 0},
    // roundl: 0.5
    {"roundl", {0x3ffd, 0xffffffffffffffff}, {}, {0x0000, 0x0000000000000000}, 0},  // below
    {"roundl", {0x3ffe, 0x8000000000000000}, {}, {0x3fff, 0x8000000000000000}, 0},  // at
    {"roundl", {0x3ffe, 0x8000000000000001}, {}, {0x3fff, 0x8000000000000000}, 0},  // above
    // roundl: -0.5
    {"roundl", {0xbffe, 0x8000000000000001}, {}, {0xbfff, 0x8000000000000000}, 0},  // below
    {"roundl", {0xbffe, 0x8000000000000000}, {}, {0xbfff, 0x8000000000000000}, 0},  // at
    {"roundl", {0xbffd, 0xffffffffffffffff}, {}, {0x0000, 0x0000000000000000}, 0},  // above
    // roundl: 2^63
    {"roundl", {0x403d, 0xffffffffffffffff}, {}, {0x403e, 0x8000000000000000}, 0},  // below
    {"roundl", {0x403e, 0x8000000000000000}, {}, {0x403e, 0x8000000000000000}, 0},  // at
    {"roundl", {0x403e, 0x8000000000000001}, {}, {0x403e, 0x8000000000000001}, 0},  // above
    // roundl: -2^63
    {"roundl", {0xc03e, 0x8000000000000001}, {}, {0xc03e, 0x8000000000000001}, 0},  // below
    {"roundl", {0xc03e, 0x8000000000000000}, {}, {0xc03e, 0x8000000000000000}, 0},  // at
    {"roundl", {0xc03d, 0xffffffffffffffff}, {}, {0xc03e, 0x8000000000000000}, 0},  // above
    // roundl: 2^62 + 0.5
    {"roundl", {0x403d, 0x8000000000000000}, {}, {0x403d, 0x8000000000000000}, 0},  // below
    {"roundl", {0x403d, 0x8000000000000001}, {}, {0x403d, 0x8000000000000002}, 0},  // at
    {"roundl", {0x403d, 0x8000000000000002}, {}, {0x403d, 0x8000000000000002}, 0},  // above
    // roundl: largest finite
    {"roundl", {0x7ffe, 0xffffffffffffffff}, {}, {0x7ffe, 0xffffffffffffffff}, 0},
    // roundl: inf
    {"roundl", {0x7fff, 0x8000000000000000}, {}, {0x7ffe, 0xffffffffffffffff}, ERANGE},
    // truncl: 0.5
    {"truncl", {0x3ffd, 0xffffffffffffffff}, {}, {0x0000, 0x0000000000000000}, 0},  // below
    {"truncl", {0x3ffe, 0x8000000000000000}, {}, {0x0000, 0x0000000000000000}, 0},  // at
    {"truncl", {0x3ffe, 0x8000000000000001}, {}, {0x0000, 0x0000000000000000}, 0},  // above
    // truncl: -0.5
    {"truncl", {0xbffe, 0x8000000000000001}, {}, {0x8000, 0x0000000000000000}, 0},  // below
    {"truncl", {0xbffe, 0x8000000000000000}, {}, {0x8000, 0x0000000000000000}, 0},  // at
    {"truncl", {0xbffd, 0xffffffffffffffff}, {}, {0x8000, 0x0000000000000000}, 0},  // above
    // truncl: 2^63
    {"truncl", {0x403d, 0xffffffffffffffff}, {}, {0x403d, 0xfffffffffffffffe}, 0},  // below
    {"truncl", {0x403e, 0x8000000000000000}, {}, {0x403e, 0x8000000000000000}, 0},  // at
    {"truncl", {0x403e, 0x8000000000000001}, {}, {0x403e, 0x8000000000000001}, 0},  // above
    // truncl: -2^63
    {"truncl", {0xc03e, 0x8000000000000001}, {}, {0xc03e, 0x8000000000000001}, 0},  // below
    {"truncl", {0xc03e, 0x8000000000000000}, {}, {0xc03e, 0x8000000000000000}, 0},  // at
    {"truncl", {0xc03d, 0xffffffffffffffff}, {}, {0xc03d, 0xfffffffffffffffe}, 0},  // above
    // truncl: 2^62 + 0.5
    {"truncl", {0x403d, 0x8000000000000000}, {}, {0x403d, 0x8000000000000000}, 0},  // below
    {"truncl", {0x403d, 0x8000000000000001}, {}, {0x403d, 0x8000000000000000}, 0},  // at
    {"truncl", {0x403d, 0x8000000000000002}, {}, {0x403d, 0x8000000000000002}, 0},  // above
    // truncl: largest finite
    {"truncl", {0x7ffe, 0xffffffffffffffff}, {}, {0x7ffe, 0xffffffffffffffff}, 0},
    // truncl: inf
    {"truncl", {0x7fff, 0x8000000000000000}, {}, {0x7ffe, 0xffffffffffffffff}, ERANGE},
    // lroundl: 0.5
    {"lroundl", {0x3ffd, 0xffffffffffffffff}, {}, {0x0000, 0x0000000000000000}, 0},  // below
    {"lroundl", {0x3ffe, 0x8000000000000000}, {}, {0x0000, 0x0000000000000001}, 0},  // at
    {"lroundl", {0x3ffe, 0x8000000000000001}, {}, {0x0000, 0x0000000000000001}, 0},  // above
    // lroundl: -0.5
    {"lroundl", {0xbffe, 0x8000000000000001}, {}, {0x0000, 0xffffffffffffffff}, 0},  // below
    {"lroundl", {0xbffe, 0x8000000000000000}, {}, {0x0000, 0xffffffffffffffff}, 0},  // at
    {"lroundl", {0xbffd, 0xffffffffffffffff}, {}, {0x0000, 0x0000000000000000}, 0},  // above
    // lroundl: 2^63
    {"lroundl", {0x403d, 0xffffffffffffffff}, {}, {0x0000, 0x7fffffffffffffff}, ERANGE},  // below
    {"lroundl", {0x403e, 0x8000000000000000}, {}, {0x0000, 0x7fffffffffffffff}, ERANGE},  // at
    {"lroundl", {0x403e, 0x8000000000000001}, {}, {0x0000, 0x7fffffffffffffff}, ERANGE},  // above
    // lroundl: -2^63
    {"lroundl", {0xc03e, 0x8000000000000001}, {}, {0x0000, 0x8000000000000000}, ERANGE},  // below
    {"lroundl", {0xc03e, 0x8000000000000000}, {}, {0x0000, 0x8000000000000000}, 0},       // at
    {"lroundl", {0xc03d, 0xffffffffffffffff}, {}, {0x0000, 0x8000000000000000}, 0},       // above
    // lroundl: 2^62 + 0.5
    {"lroundl", {0x403d, 0x8000000000000000}, {}, {0x0000, 0x4000000000000000}, 0},  // below
    {"lroundl", {0x403d, 0x8000000000000001}, {}, {0x0000, 0x4000000000000001}, 0},  // at
    {"lroundl", {0x403d, 0x8000000000000002}, {}, {0x0000, 0x4000000000000001}, 0},  // above
    // lroundl: largest finite
    {"lroundl", {0x7ffe, 0xffffffffffffffff}, {}, {0x0000, 0x7fffffffffffffff}, ERANGE},
    // lroundl: inf
    {"lroundl", {0x7fff, 0x8000000000000000}, {}, {0x0000, 0x7fffffffffffffff}, ERANGE},
    // llroundl: 0.5
    {"llroundl", {0x3ffd, 0xffffffffffffffff}, {}, {0x0000, 0x0000000000000000}, 0},  // below
    {"llroundl", {0x3ffe, 0x8000000000000000}, {}, {0x0000, 0x0000000000000001}, 0},  // at
    {"llroundl", {0x3ffe, 0x8000000000000001}, {}, {0x0000, 0x0000000000000001}, 0},  // above
    // llroundl: -0.5
    {"llroundl", {0xbffe, 0x8000000000000001}, {}, {0x0000, 0xffffffffffffffff}, 0},  // below
    {"llroundl", {0xbffe, 0x8000000000000000}, {}, {0x0000, 0xffffffffffffffff}, 0},  // at
    {"llroundl", {0xbffd, 0xffffffffffffffff}, {}, {0x0000, 0x0000000000000000}, 0},  // above
    // llroundl: 2^63
    {"llroundl", {0x403d, 0xffffffffffffffff}, {}, {0x0000, 0x7fffffffffffffff}, ERANGE},  // below
    {"llroundl", {0x403e, 0x8000000000000000}, {}, {0x0000, 0x7fffffffffffffff}, ERANGE},  // at
    {"llroundl", {0x403e, 0x8000000000000001}, {}, {0x0000, 0x7fffffffffffffff}, ERANGE},  // above
    // llroundl: -2^63
    {"llroundl", {0xc03e, 0x8000000000000001}, {}, {0x0000, 0x8000000000000000}, ERANGE},  // below
    {"llroundl", {0xc03e, 0x8000000000000000}, {}, {0x0000, 0x8000000000000000}, 0},       // at
    {"llroundl", {0xc03d, 0xffffffffffffffff}, {}, {0x0000, 0x8000000000000000}, 0},       // above
    // llroundl: 2^62 + 0.5
    {"llroundl", {0x403d, 0x8000000000000000}, {}, {0x0000, 0x4000000000000000}, 0},  // below
    {"llroundl", {0x403d, 0x8000000000000001}, {}, {0x0000, 0x4000000000000001}, 0},  // at
    {"llroundl", {0x403d, 0x8000000000000002}, {}, {0x0000, 0x4000000000000001}, 0},  // above
    // llroundl: largest finite
    {"llroundl", {0x7ffe, 0xffffffffffffffff}, {}, {0x0000, 0x7fffffffffffffff}, ERANGE},
    // llroundl: inf
    {"llroundl", {0x7fff, 0x8000000000000000}, {}, {0x0000, 0x7fffffffffffffff}, ERANGE},
    // nextafterl: steps from the encoding limits, the scaled range and the ends
    {"nextafterl", {0x0001, 0x8000000000000000}, {0x7fff, 0x8000000000000000}, {0x0001, 0x8000000000000001}, 0},
    {"nextafterl", {0x0001, 0x8000000000000000}, {0xffff, 0x8000000000000000}, {0x0000, 0x7fffffffffffffff}, 0},
    {"nextafterl", {0x8001, 0x8000000000000000}, {0x7fff, 0x8000000000000000}, {0x8000, 0x7fffffffffffffff}, 0},
    {"nextafterl", {0x8001, 0x8000000000000000}, {0xffff, 0x8000000000000000}, {0x8001, 0x8000000000000001}, 0},
    {"nextafterl", {0x0002, 0x8000000000000000}, {0x7fff, 0x8000000000000000}, {0x0002, 0x8000000000000001}, 0},
    {"nextafterl", {0x0002, 0x8000000000000000}, {0xffff, 0x8000000000000000}, {0x0001, 0xffffffffffffffff}, 0},
    {"nextafterl", {0x8002, 0x8000000000000000}, {0x7fff, 0x8000000000000000}, {0x8001, 0xffffffffffffffff}, 0},
    {"nextafterl", {0x8002, 0x8000000000000000}, {0xffff, 0x8000000000000000}, {0x8002, 0x8000000000000001}, 0},
    {"nextafterl", {0x0001, 0xffffffffffffffff}, {0x7fff, 0x8000000000000000}, {0x0002, 0x8000000000000000}, 0},
    {"nextafterl", {0x0001, 0xffffffffffffffff}, {0xffff, 0x8000000000000000}, {0x0001, 0xfffffffffffffffe}, 0},
    {"nextafterl", {0x8001, 0xffffffffffffffff}, {0x7fff, 0x8000000000000000}, {0x8001, 0xfffffffffffffffe}, 0},
    {"nextafterl", {0x8001, 0xffffffffffffffff}, {0xffff, 0x8000000000000000}, {0x8002, 0x8000000000000000}, 0},
    {"nextafterl", {0x0042, 0x8000000000000000}, {0x7fff, 0x8000000000000000}, {0x0042, 0x8000000000000001}, 0},
    {"nextafterl", {0x0042, 0x8000000000000000}, {0xffff, 0x8000000000000000}, {0x0041, 0xffffffffffffffff}, 0},
    {"nextafterl", {0x8042, 0x8000000000000000}, {0x7fff, 0x8000000000000000}, {0x8041, 0xffffffffffffffff}, 0},
    {"nextafterl", {0x8042, 0x8000000000000000}, {0xffff, 0x8000000000000000}, {0x8042, 0x8000000000000001}, 0},
    {"nextafterl", {0x0041, 0xffffffffffffffff}, {0x7fff, 0x8000000000000000}, {0x0042, 0x8000000000000000}, 0},
    {"nextafterl", {0x0041, 0xffffffffffffffff}, {0xffff, 0x8000000000000000}, {0x0041, 0xfffffffffffffffe}, 0},
    {"nextafterl", {0x8041, 0xffffffffffffffff}, {0x7fff, 0x8000000000000000}, {0x8041, 0xfffffffffffffffe}, 0},
    {"nextafterl", {0x8041, 0xffffffffffffffff}, {0xffff, 0x8000000000000000}, {0x8042, 0x8000000000000000}, 0},
    {"nextafterl", {0x7ffe, 0xffffffffffffffff}, {0x7fff, 0x8000000000000000}, {0x7fff, 0x8000000000000000}, ERANGE},
    {"nextafterl", {0x7ffe, 0xffffffffffffffff}, {0xffff, 0x8000000000000000}, {0x7ffe, 0xfffffffffffffffe}, 0},
    {"nextafterl", {0xfffe, 0xffffffffffffffff}, {0x7fff, 0x8000000000000000}, {0xfffe, 0xfffffffffffffffe}, 0},
    {"nextafterl", {0xfffe, 0xffffffffffffffff}, {0xffff, 0x8000000000000000}, {0xffff, 0x8000000000000000}, ERANGE},
    {"nextafterl", {0x7ffe, 0xfffffffffffffffe}, {0x7fff, 0x8000000000000000}, {0x7ffe, 0xffffffffffffffff}, 0},
    {"nextafterl", {0x7ffe, 0xfffffffffffffffe}, {0xffff, 0x8000000000000000}, {0x7ffe, 0xfffffffffffffffd}, 0},
    {"nextafterl", {0xfffe, 0xfffffffffffffffe}, {0x7fff, 0x8000000000000000}, {0xfffe, 0xfffffffffffffffd}, 0},
    {"nextafterl", {0xfffe, 0xfffffffffffffffe}, {0xffff, 0x8000000000000000}, {0xfffe, 0xffffffffffffffff}, 0},
    {"nextafterl", {0x0000, 0x0000000000000001}, {0x7fff, 0x8000000000000000}, {0x0000, 0x0000000000000002}, 0},
    {"nextafterl", {0x0000, 0x0000000000000001}, {0xffff, 0x8000000000000000}, {0x0000, 0x0000000000000000}, 0},
    {"nextafterl", {0x8000, 0x0000000000000001}, {0x7fff, 0x8000000000000000}, {0x0000, 0x0000000000000000}, 0},
    {"nextafterl", {0x8000, 0x0000000000000001}, {0xffff, 0x8000000000000000}, {0x8000, 0x0000000000000002}, 0},
    {"nextafterl", {0x0000, 0x0000000000000000}, {0x7fff, 0x8000000000000000}, {0x0000, 0x0000000000000001}, 0},
    {"nextafterl", {0x0000, 0x0000000000000000}, {0xffff, 0x8000000000000000}, {0x8000, 0x0000000000000001}, 0},
    {"nextafterl", {0x8000, 0x0000000000000000}, {0x7fff, 0x8000000000000000}, {0x0000, 0x0000000000000001}, 0},
    {"nextafterl", {0x8000, 0x0000000000000000}, {0xffff, 0x8000000000000000}, {0x8000, 0x0000000000000001}, 0},
    {"nextafterl", {0x3fff, 0x8000000000000000}, {0x7fff, 0x8000000000000000}, {0x3fff, 0x8000000000000001}, 0},
    {"nextafterl", {0x3fff, 0x8000000000000000}, {0xffff, 0x8000000000000000}, {0x3ffe, 0xffffffffffffffff}, 0},
    {"nextafterl", {0xbfff, 0x8000000000000000}, {0x7fff, 0x8000000000000000}, {0xbffe, 0xffffffffffffffff}, 0},
    {"nextafterl", {0xbfff, 0x8000000000000000}, {0xffff, 0x8000000000000000}, {0xbfff, 0x8000000000000001}, 0},
};

int mpfr_lgamma_abs(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t rnd) {
  int sign;
  return mpfr_lgamma(r, &sign, x, rnd);
}
int mpfr_round_nearest(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t) { return mpfr_round(r, x); }
int mpfr_trunc_zero(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t) { return mpfr_trunc(r, x); }

using unary = long double (*)(long double) noexcept;
using binary = long double (*)(long double, long double) noexcept;
using integer = long long (*)(long double) noexcept;

long long lround_wide(long double x) noexcept { return orv_kestle_lroundl(x); }

// How a function is called and checked: its MPFR operation and the largest
// error its accuracy tests allow for the argument (ulps; lgamma near its
// roots allows an absolute error instead).
struct function {
  const char* name;
  unary u;
  binary b;
  integer i;
  kestle_test::mpfr_unary oracle;
  kestle_test::mpfr_binary oracle2;
  double (*tolerance)(long double x);
  bool integral = false;  // an integral result, or the extreme of its type on a rounding report
};

double exact(long double) { return 0; }

const function functions[] = {
    {"erfl", orv_kestle_erfl, nullptr, nullptr, mpfr_erf, nullptr, [](long double) { return 2.65; }},
    {"erfcl", orv_kestle_erfcl, nullptr, nullptr, mpfr_erfc, nullptr,
     [](long double z) {
       return z < 4.5L ? 18.5 : z < 10 ? 66.0 : z < 30 ? 520.0 : 8300.0;
     }},
    {"tgammal", orv_kestle_tgammal, nullptr, nullptr, mpfr_gamma, nullptr, [](long double) { return 18.1; }},
    {"lgammal", orv_kestle_lgammal, nullptr, nullptr, mpfr_lgamma_abs, nullptr, [](long double) { return 3.65; }},
    {"expm1l", orv_kestle_expm1l, nullptr, nullptr, mpfr_expm1, nullptr, [](long double) { return 2.15; }},
    {"log1pl", orv_kestle_log1pl, nullptr, nullptr, mpfr_log1p, nullptr, [](long double) { return 2.45; }},
    {"asinhl", orv_kestle_asinhl, nullptr, nullptr, mpfr_asinh, nullptr, [](long double) { return 2.6; }},
    {"acoshl", orv_kestle_acoshl, nullptr, nullptr, mpfr_acosh, nullptr, [](long double) { return 2.45; }},
    {"atanhl", orv_kestle_atanhl, nullptr, nullptr, mpfr_atanh, nullptr, [](long double) { return 2.6; }},
    {"cbrtl", orv_kestle_cbrtl, nullptr, nullptr, mpfr_cbrt, nullptr, [](long double) { return 3.15; }},
    {"hypotl", nullptr, orv_kestle_hypotl, nullptr, nullptr, mpfr_hypot, [](long double) { return 2.0; }},
    {"roundl", orv_kestle_roundl, nullptr, nullptr, mpfr_round_nearest, nullptr, exact, true},
    {"truncl", orv_kestle_truncl, nullptr, nullptr, mpfr_trunc_zero, nullptr, exact, true},
    {"lroundl", nullptr, nullptr, lround_wide, mpfr_round_nearest, nullptr, exact, true},
    {"llroundl", nullptr, nullptr, orv_kestle_llroundl, mpfr_round_nearest, nullptr, exact, true},
    // No MPFR operation: the platform's nextafterl is the peer, bit for bit.
    {"nextafterl", nullptr, orv_kestle_nextafterl, nullptr, nullptr, nullptr, nullptr},
};

const function& function_named(const char* name) {
  for (const function& f : functions) {
    if (std::strcmp(f.name, name) == 0) return f;
  }
  ADD_FAILURE() << "no function " << name;
  return functions[0];
}

std::string where(const limit& r) {
  std::string s = std::string(r.fn) + "(" + describe(r.x.value());
  if (function_named(r.fn).b) s += ", " + describe(r.y.value());
  return s + ")";
}

TEST(BranchLimits, EveryRowGivesItsBitsAndErrno) {
  for (const limit& r : rows) {
    SCOPED_TRACE(where(r));
    const function& f = function_named(r.fn);
    const long double x = r.x.value(), y = r.y.value();
    if (f.i) {
      const auto got = kestle_test::call_with_errno([&] { return f.i(x); });
      EXPECT_EQ(static_cast<std::uint64_t>(got.value), r.expected.significand);
      EXPECT_STREQ(kestle_test::errno_name(got.err), kestle_test::errno_name(r.err));
    } else {
      const auto got = kestle_test::call_with_errno([&] { return f.u ? f.u(x) : f.b(x, y); });
      EXPECT_SAME_BITS(got.value, r.expected.value());
      EXPECT_STREQ(kestle_test::errno_name(got.err), kestle_test::errno_name(r.err));
    }
  }
}

// The expected values themselves: within the function's tolerance of the
// exact value. Domain and pole reports give the report's NaN by the error
// policy, and a rounding report the integer type's extreme, so those rows are
// not compared with MPFR.
TEST(BranchLimits, ExpectedValuesAreWithinTheToleranceOfMpfr) {
  for (const limit& r : rows) {
    SCOPED_TRACE(where(r));
    const function& f = function_named(r.fn);
    const long double x = r.x.value(), y = r.y.value(), expected = r.expected.value();
    if (r.err == EDOM || (f.integral && r.err == ERANGE)) continue;
    if (!f.oracle && !f.oracle2) {
      // The same value; stepping onto zero from -2^-16445 gives +0 here, -0
      // there.
      EXPECT_EQ(expected, ::nextafterl(x, y)) << describe(expected);
      continue;
    }
    if (f.i) {
      const long double rounded = kestle_test::correctly_rounded(kestle_test::exact_of(f.oracle, x));
      EXPECT_EQ(static_cast<long long>(r.expected.significand), static_cast<long long>(rounded));
      continue;
    }
    const kestle_test::exact v = f.oracle ? kestle_test::exact_of(f.oracle, x) : kestle_test::exact_of(f.oracle2, x, y);
    const double e = std::fabs(kestle_test::ulp_error(expected, v));
    if (std::strcmp(f.name, "lgammal") == 0 && std::fabs(expected) < 0.125L && e > f.tolerance(x)) {
      // Next to the roots 1 and 2 the result is held to an absolute error.
      EXPECT_LE(kestle_test::abs_error(expected, v), 6.4e-18) << describe(expected);
      continue;
    }
    EXPECT_LE(e, f.tolerance(x)) << describe(expected);
  }
}

}  // namespace
