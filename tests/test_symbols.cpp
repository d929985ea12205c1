// The shared object's dynamic symbol table: exactly the documented surface.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "orv_kestle_math_c99l.h"
#include "support/catalogue.hpp"

namespace {

// The C functions and the classification instantiations: the catalogue's
// entries (tests/test_catalogue.cpp checks the version script against them).
const auto& surface = kestle_catalogue::functions;

// Reads the names from the output of nm: -D picks the dynamic table, -C demangles, --defined-only
// drops imports. If popen or nm fails, the set comes back empty.
std::set<std::string> defined_dynamic_symbols() {
  std::set<std::string> names;
  const std::string command = std::string("nm -D -C --defined-only '") + KESTLE_LIBRARY_FILE + "'";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    // "<address> <type> <name>"
    const auto first = s.find(' ');
    // A missing first space is passed on as npos; searching from npos + 1 would wrap to 0 and scan
    // the line again.
    const auto second = first == std::string::npos ? first : s.find(' ', first + 1);
    if (second == std::string::npos) continue;
    // Demangled names may hold spaces, so all after the second space is kept: in "0000000000001120
    // T f(long double)" the spaces are at 16 and 18, and the name starts at 19.
    names.insert(s.substr(second + 1));
  }
  pclose(p);
  return names;
}

TEST(Symbols, OnlyTheDocumentedSurfaceIsExported) {
  const auto names = defined_dynamic_symbols();
  // An empty set would pass the loop below without checking anything.
  ASSERT_FALSE(names.empty()) << "could not read the dynamic symbols of " << KESTLE_LIBRARY_FILE;
  std::set<std::string> allowed;
  for (const auto& e : surface) allowed.insert(e.symbol);
  for (const auto& n : names) EXPECT_TRUE(allowed.count(n)) << "unexpected export: " << n;
}

// Every entry is exported, and nothing else: as many dynamic symbols as
// entries.
TEST(Symbols, EveryFunctionIsExported) {
  const auto names = defined_dynamic_symbols();
  for (const auto& e : surface) EXPECT_TRUE(names.count(e.symbol)) << "missing export: " << e.symbol;
  EXPECT_EQ(names.size(), std::size(surface));
}

TEST(Symbols, SonameIsTheFullVersionedName) {
  const std::string command = std::string("readelf -d '") + KESTLE_LIBRARY_FILE + "'";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  const std::string soname = "liborv_kestle_math_c99l.so." + std::to_string(ORV_KESTLE_MATH_C99L_VERSION_MAJOR) + "." +
                             std::to_string(ORV_KESTLE_MATH_C99L_VERSION_MINOR) + "." +
                             std::to_string(ORV_KESTLE_MATH_C99L_VERSION_PATCH);
  // The closing bracket makes the match exact: a soname ending in 1.2.30 does not pass for 1.2.3.
  EXPECT_NE(out.find("Library soname: [" + soname + "]"), std::string::npos) << out;
}

}  // namespace
