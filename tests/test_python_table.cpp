// The Python package's table of its functions (python/ext/functions.def,
// from which the package's loops, ufuncs, exports, docstrings and test lists
// are built) against the catalogue: the same functions, each with the
// catalogue's arity and kind of result. A function added to the catalogue
// fails here until the package has a row for it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/catalogue.hpp"

namespace {

using kestle_catalogue::function_entry;
using kestle_catalogue::result_kind;

struct package_row {
  const char* stem;
  int arity;
  result_kind kind;
  bool selects;  // a KESTLE_PY_SELECT row: loops that keep no errno, and float32 and float64 loops
};

#define KESTLE_PY_REAL(stem, arity, check, identity) {#stem, arity, result_kind::real, false},
#define KESTLE_PY_SELECT(stem, identity) {#stem, 2, result_kind::real, true},
#define KESTLE_PY_INTEGER(stem, c_type, npy_type) {#stem, 1, result_kind::integer, false},
#define KESTLE_PY_CLASSIFY(stem, c_type, npy_type) {#stem, 1, result_kind::truth, false},
const package_row package[] = {
#include "functions.def"
};

TEST(PythonTable, HasEveryCatalogueFunctionOnceWithItsShape) {
  std::set<const function_entry*> covered;
  std::set<std::string> stems;
  for (const package_row& row : package) {
    SCOPED_TRACE(row.stem);
    EXPECT_TRUE(stems.insert(row.stem).second) << "a second row";
    const function_entry* f = kestle_catalogue::find(row.stem);
    ASSERT_NE(f, nullptr) << "not in the catalogue";
    // The ufunc is named by the stem: the C name without its l suffix, or
    // the classification template's own name.
    const std::string name = f->name;
    EXPECT_EQ(name, f->kind == result_kind::truth ? std::string(row.stem) : row.stem + std::string("l"));
    EXPECT_EQ(row.arity, f->arity);
    EXPECT_EQ(row.kind, f->kind);
    // The selecting loops neither keep errno nor look at it, and select
    // float32 and float64 arguments by their encodings: right only for a
    // function that returns an argument as it is and never writes errno.
    if (row.selects) {
      EXPECT_TRUE(f->returns_arguments() && !f->writes_errno);
    }
    covered.insert(f);
  }
  std::vector<std::string> missing;
  for (const function_entry& f : kestle_catalogue::functions) {
    if (!covered.count(&f)) missing.push_back(f.name);
  }
  EXPECT_TRUE(missing.empty()) << "in the catalogue, not in python/ext/functions.def: " << ::testing::PrintToString(missing);
}

}  // namespace
