// The Lanczos approximation of the gamma function for the 64-bit significand.
//
// Method
//   With zgh = (z + g) - 0.5, for z > 0:
//     Gamma(z)    ~ lanczos_sum(z) * zgh^(z - 0.5) / e^zgh
//     ln Gamma(z) ~ ln(lanczos_sum_expG_scaled(z)) + (ln(zgh) - 1) * (z - 0.5)
//   Each sum is a ratio of two degree-16 polynomials. The denominator is
//   z(z + 1)...(z + 15), so the sum stays smooth and positive on z > 0 and the
//   poles of Gamma are left to the factor in front. The scaled sum is the
//   plain sum times e^-g (its numerator multiplied by e^-g, each coefficient
//   rounded), so ln Gamma never forms e^zgh, which overflows from about
//   z = 11356. Both are evaluated by the rational scheme of tools.hpp, which
//   turns to powers of 1/z above 1, so no power of a large z is formed.
#pragma once

#include "math/load_time.hpp"
#include "math/runtime_table.hpp"
#include "math/tools.hpp"

namespace orv_kestle {
namespace math {
namespace lanczos {

namespace detail {
// Numerator of lanczos_sum, coefficient of z^k. z > 0, variable z: with the
// denominator below, Gamma(z) e^zgh / zgh^(z - 0.5) ~ num(z)/denom(z), within
// 2^-65.3 relative (the error tends to that as z grows).
struct lanczos17m64_sum_num {
  static constexpr long double values[17] = {
      5.53681095419291969219e+17L, 7.31918863887667017250e+17L, 4.53393234285807339469e+17L,
      1.74701893724452790359e+17L, 4.68661259952347238281e+16L, 9.28128067593321516895e+15L,
      1.40360089415667455103e+15L, 1.65345984157572730530e+14L, 1.53336298426773153181e+13L,
      1.12315292796395662618e+12L, 6.47631274379232901856e+10L, 2.90883036265752778295e+9L,
      9.97647005699985672982e+7L,  2.52579160488613995994e+6L,  4.45169403497016782865e+4L,
      4.88006356752000573035e+2L,  2.50662827463100050247e+0L,
  };
};

// Numerator of lanczos_sum_expG_scaled: the numerator above times e^-g, each
// coefficient rounded. z > 0, variable z: Gamma(z) e^(zgh - g) / zgh^(z - 0.5)
// ~ num(z)/denom(z), within 2^-64.5 relative (at worst as z tends to 0).
struct lanczos17m64_sum_expG_scaled_num {
  static constexpr long double values[17] = {
      2.71589465832771737766e+12L, 3.59017952609791210508e+12L, 2.22396659973781496930e+12L,
      8.56940834518956248164e+11L, 2.29885871668749072939e+11L, 4.55261716875461081564e+10L,
      6.88488771316517878463e+9L,  8.11048596140753186482e+8L,  7.52139159654082231427e+7L,
      5.50924541722426515162e+6L,  3.17673536843541912674e+5L,  1.42682798984503552013e+4L,
      4.89361872040326367023e+2L,  1.23894133003845444930e+1L,  2.18362738950461496393e-1L,
      2.39374952205844918674e-3L,  1.22954140890943521281e-5L,
  };
};
}  // namespace detail

class lanczos17m64 {
 public:
  // The shift of the Lanczos approximation, exactly 0x1.8735065p+3.
  static double g() noexcept { return 12.2252227365970611572265625; }

  template <class T>
  static T lanczos_sum(const T& z) {
    const auto& num = tools::runtime_table<detail::lanczos17m64_sum_num>::get();
    const auto& denom = denominator();
    return tools::evaluate_rational(num, denom, z);
  }

  template <class T>
  static T lanczos_sum_expG_scaled(const T& z) {
    const auto& num = tools::runtime_table<detail::lanczos17m64_sum_expG_scaled_num>::get();
    const auto& denom = denominator();
    return tools::evaluate_rational(num, denom, z);
  }

 // Fills the two run-time numerator tables, lanczos_sum's first, without
  // evaluating either sum.
  static void fill_tables() noexcept {
    tools::runtime_table<detail::lanczos17m64_sum_num>::get();
    tools::runtime_table<detail::lanczos17m64_sum_expG_scaled_num>::get();
  }

 private:
  // The denominator of both sums, z(z + 1)(z + 2)...(z + 15), coefficient of
  // z^k; all integers, held exactly. Constant data.
  static const long double (&denominator() noexcept)[17] {
    static constexpr long double denom[17] = {
        0.0L,
        1307674368000.0L,
        4339163001600.0L,
        6165817614720.0L,
        5056995703824.0L,
        2706813345600.0L,
        1009672107080.0L,
        272803210680.0L,
        54631129553.0L,
        8207628000.0L,
        928095740.0L,
        78558480.0L,
        4899622.0L,
        218400.0L,
        6580.0L,
        120.0L,
        1.0L,
    };
    return denom;
  }
};

// Every source file of the library requests this one: the Lanczos tables are
// filled while the library loads.
template <class Lanczos, class T>
struct lanczos_initializer : math::detail::initializer_base<lanczos_initializer<Lanczos, T>> {
  static void do_init() noexcept { Lanczos::fill_tables(); }
};

}  // namespace lanczos
}  // namespace math
}  // namespace orv_kestle
