// The function catalogue's own consistency: what the symbol test, kestle, the
// fuzz corpus, the accuracy tool and the sweeps take from it must add up.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "support/catalogue.hpp"
#include "fixtures/fp_test.hpp"
#include "support/sampling.hpp"

namespace {

using kestle_catalogue::formed;
using kestle_catalogue::function_entry;
using kestle_catalogue::regime;
using kestle_catalogue::result_kind;

TEST(Catalogue, EntriesAreComplete) {
  std::set<std::string> stems, positions;
  for (const function_entry& f : kestle_catalogue::functions) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(f.arity == 1 || f.arity == 2);
    EXPECT_TRUE(stems.insert(f.stem).second) << "two entries for " << f.stem;
    if (f.kind != result_kind::truth) {
      EXPECT_EQ(std::string(f.symbol), std::string("orv_kestle_") + f.name);
    }
    EXPECT_EQ(kestle_catalogue::find(f.stem), &f);
    EXPECT_EQ(kestle_catalogue::find(f.name), &f);
    EXPECT_EQ(kestle_catalogue::find(f.symbol), &f);
    // Measured functions have everything the sweep and the report need.
    const bool measured = f.regime_count > 0;
    EXPECT_EQ(measured, f.exact != kestle_catalogue::oracle::none);
    EXPECT_EQ(measured, f.platform != nullptr);
    EXPECT_EQ(measured, f.report_position > 0);
    if (measured) {
      EXPECT_TRUE(positions.insert(std::to_string(f.report_position)).second);
    }
  }
  EXPECT_EQ(kestle_catalogue::find("nosuch"), nullptr);
}

TEST(Catalogue, RegimesAreWellFormed) {
  for (const function_entry& f : kestle_catalogue::functions) {
    std::set<std::string> names;
    for (const regime& r : f) {
      SCOPED_TRACE(std::string(f.stem) + " " + r.name);
      EXPECT_TRUE(names.insert(r.name).second) << "the name seeds the arguments: it must be unique";
      EXPECT_LT(r.lo, r.hi);
      if (r.how != kestle_catalogue::distribution::uniform) {
        EXPECT_GT(r.lo, 0);
      }
      EXPECT_EQ(r.x == formed::ratio, f.arity == 2);
      // Every regime but a documented flush is held to a tolerance.
      if (r.headline || r.absolute) {
        EXPECT_GT(r.tolerance, 0);
        EXPECT_GT(r.test_samples, 0);
      }
      EXPECT_TRUE(r.reported || r.test_samples > 0) << "neither reported nor swept";
    }
  }
}

}  // namespace
