// The shared object's dynamic symbol table: exactly the documented surface.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "support/catalogue.hpp"

namespace {

// The 20 C functions and the six classification instantiations, with the
// source file that defines each: the catalogue's entries.
const auto& surface = kestle_catalogue::functions;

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
    const auto second = first == std::string::npos ? first : s.find(' ', first + 1);
    if (second == std::string::npos) continue;
    names.insert(s.substr(second + 1));
  }
  pclose(p);
  return names;
}

bool source_exists(const char* name) {
  return std::ifstream(std::string(KESTLE_SOURCE_DIR) + "/src/" + name + ".cpp").good();
}

TEST(Symbols, OnlyTheDocumentedSurfaceIsExported) {
  const auto names = defined_dynamic_symbols();
  ASSERT_FALSE(names.empty()) << "could not read the dynamic symbols of " << KESTLE_LIBRARY_FILE;
  std::set<std::string> allowed;
  for (const auto& e : surface) allowed.insert(e.symbol);
  for (const auto& n : names) EXPECT_TRUE(allowed.count(n)) << "unexpected export: " << n;
}

TEST(Symbols, EveryBuiltFunctionIsExported) {
  const auto names = defined_dynamic_symbols();
  std::size_t built = 0;
  for (const auto& e : surface) {
    if (!source_exists(e.source)) continue;
    ++built;
    EXPECT_TRUE(names.count(e.symbol)) << "missing export: " << e.symbol;
  }
  EXPECT_GT(built, 0u);
  // Once every source file exists the table must be exactly the 26 names.
  if (built == std::size(surface)) {
    EXPECT_EQ(names.size(), std::size(surface));
  }
}

TEST(Symbols, SonameIsTheFullVersionedName) {
  const std::string command = std::string("readelf -d '") + KESTLE_LIBRARY_FILE + "'";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  EXPECT_NE(out.find("Library soname: [liborv_kestle_math_c99l.so.1.57.0]"), std::string::npos) << out;
}

}  // namespace
