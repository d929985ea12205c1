// The function catalogue: its own consistency (what the symbol test, kestle,
// the fuzz corpus, the accuracy tool and the sweeps take from it must add
// up), and every list of the functions kept outside C++ against it: the
// source files, the linker version script, the public header's
// declarations, the C program that uses every declaration, the man pages,
// the reference's sections and the benchmark report's order. The files are
// read for function names only, so that their prose may change freely.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/catalogue.hpp"
#include "fixtures/fp_test.hpp"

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
    EXPECT_EQ(kestle_catalogue::find(f.stem), &f);
    EXPECT_EQ(kestle_catalogue::find(f.name), &f);
    EXPECT_EQ(kestle_catalogue::find(f.symbol), &f);
    // Measured functions have everything the sweep and the report need.
    const bool measured = f.measured();
    EXPECT_EQ(measured, f.exact != kestle_catalogue::oracle::none);
    // kestle's --compare calls the peer of every function but the templates.
    EXPECT_EQ(f.kind != result_kind::truth, f.platform != nullptr);
    EXPECT_EQ(f.kind != result_kind::truth, f.platform_name[0] != '\0');
    // Only the classification templates are left out of the timed reports;
    // the timed ones and the accuracy report's sections share the positions.
    EXPECT_EQ(f.position == 0, f.kind == result_kind::truth);
    if (f.position > 0) {
      EXPECT_TRUE(positions.insert(std::to_string(f.position)).second) << "two at " << f.position;
    }
    EXPECT_FALSE(f.returns_arguments() && f.writes_errno) << "an argument returned as it is reports nothing";
    EXPECT_FALSE(f.rounds_to_integer() && f.kind == result_kind::truth);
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

std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(KESTLE_SOURCE_DIR) + "/" + relative);
  EXPECT_TRUE(in.good()) << "cannot read " << relative;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every match of group 1 of `pattern` in `text`, in order.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1].str());
  }
  return out;
}

std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// The names a list uses for the catalogue's functions: the C symbols, and the
// templates by their bare name (isnan, ...).
std::set<std::string> c_symbols() {
  std::set<std::string> out;
  for (const function_entry& f : kestle_catalogue::functions) {
    if (f.kind != result_kind::truth) out.insert(f.symbol);
  }
  return out;
}
std::set<std::string> template_names() {
  std::set<std::string> out;
  for (const function_entry& f : kestle_catalogue::functions) {
    if (f.kind == result_kind::truth) out.insert(f.name);
  }
  return out;
}

// A C function's name where a list names one: orv_kestle_ and a word without
// a further underscore (orv_kestle_math_tr1, a page's name, is none).
const char* const c_name = R"(\b(orv_kestle_[a-z0-9]+)\b(?!_|::))";
// A template instantiated for long double, as the header, the version script
// and the reference write it.
const char* const template_instance = R"(\b([a-z]+)<long double>\(long double)";

std::string strip_c_comments(std::string text) {
  return std::regex_replace(text, std::regex(R"(/\*[\s\S]*?\*/)"), " ");
}

TEST(Catalogue, EverySourceFileDefinesAnEntry) {
  std::set<std::string> files;
  if (DIR* d = opendir((std::string(KESTLE_SOURCE_DIR) + "/src").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".cpp") == 0) files.insert(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  ASSERT_FALSE(files.empty());
  std::set<std::string> sources;
  for (const function_entry& f : kestle_catalogue::functions) sources.insert(f.source);
  EXPECT_EQ(files, sources);
}

TEST(Catalogue, VersionScriptExportsExactlyTheCatalogue) {
  const std::string map = strip_c_comments(source_file("cmake/orv_kestle_math_c99l.map"));
  std::set<std::string> c_names;
  for (const std::string& n : matches(map, R"(\b(orv_kestle_[a-z0-9]+)\s*;)")) c_names.insert(n);
  EXPECT_EQ(c_names, c_symbols());
  std::set<std::string> quoted = as_set(matches(map, R"xx("([^"]*<long double>\(long double\))")xx"));
  std::set<std::string> templates;
  for (const function_entry& f : kestle_catalogue::functions) {
    if (f.kind == result_kind::truth) templates.insert(f.symbol);
  }
  EXPECT_EQ(quoted, templates);
}

TEST(Catalogue, HeaderDeclaresExactlyTheCatalogue) {
  const std::string header = strip_c_comments(source_file("include/orv_kestle_math_c99l.h"));
  EXPECT_EQ(as_set(matches(header, std::string(c_name) + R"(\s*\()")), c_symbols());
  EXPECT_EQ(as_set(matches(header, template_instance)), template_names());
}

// tests/header/uses_header.c takes the address of every C declaration.
TEST(Catalogue, HeaderProgramUsesEveryDeclaration) {
  const std::string program = strip_c_comments(source_file("tests/header/uses_header.c"));
  EXPECT_EQ(as_set(matches(program, c_name)), c_symbols());
}

// man/pages.txt: "@page NAME", "@section N" (default 3) and "@names" with
// the names each page documents; man/generate.py links every name to its
// page. Every function has its name on the page the catalogue gives, and no
// page names a function the catalogue lacks.
TEST(Catalogue, ManPagesDocumentEveryFunction) {
  const std::string pages = source_file("man/pages.txt");
  std::map<std::string, std::set<std::string>> names_of;  // page -> names
  std::string page;
  std::istringstream lines(pages);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "@page") {
      words >> page;
      names_of[page];
    } else if (tag == "@names") {
      for (std::string n; words >> n;) names_of[page].insert(n);
    }
  }
  const std::string tr1_prefix = "orv_kestle::math::tr1::";
  for (const function_entry& f : kestle_catalogue::functions) {
    SCOPED_TRACE(f.name);
    const std::string name = f.kind == result_kind::truth ? tr1_prefix + f.name : f.symbol;
    ASSERT_TRUE(names_of.count(f.man_page)) << "no page " << f.man_page;
    EXPECT_TRUE(names_of[f.man_page].count(name)) << name << " is not linked to " << f.man_page;
  }
  for (const std::string& n : matches(pages, c_name)) {
    EXPECT_TRUE(c_symbols().count(n)) << "man/pages.txt names " << n;
  }
  for (const std::string& n : matches(pages, R"(orv_kestle::math::tr1::([a-z]+))")) {
    EXPECT_TRUE(template_names().count(n)) << "man/pages.txt names tr1::" << n;
  }
  // A page file or link named in the build rules: NAME.3 or NAME.3.gz.
  for (const std::string& n : matches(source_file("man/CMakeLists.txt"), R"(\b(orv_kestle_[a-z0-9]+)\.3\b)")) {
    EXPECT_TRUE(c_symbols().count(n)) << "man/CMakeLists.txt names the page " << n;
  }
}

// docs/reference.md: a section (a heading naming it) for every C function,
// the classification templates declared in theirs, and no section for a
// function the catalogue lacks.
TEST(Catalogue, ReferenceHasASectionForEveryFunction) {
  const std::string reference = source_file("docs/reference.md");
  std::set<std::string> headed;
  for (const std::string& heading : matches(reference, R"((?:^|\n)#+ ([^\n]*))")) {
    for (const std::string& n : matches(heading, c_name)) headed.insert(n);
  }
  EXPECT_EQ(headed, c_symbols());
  EXPECT_EQ(as_set(matches(reference, template_instance)), template_names());
}

// bench/performance_report.py orders its sections by FUNCTION_ORDER: the
// catalogue's C functions by position.
TEST(Catalogue, PerformanceReportFollowsThePositions) {
  const std::string script = source_file("bench/performance_report.py");
  const std::vector<std::string> list = matches(script, R"(FUNCTION_ORDER\s*=\s*\[([^\]]*)\])");
  ASSERT_EQ(list.size(), 1u) << "FUNCTION_ORDER not found";
  std::vector<const function_entry*> timed;
  for (const function_entry& f : kestle_catalogue::functions) {
    if (f.position > 0) timed.push_back(&f);
  }
  std::sort(timed.begin(), timed.end(), [](const function_entry* a, const function_entry* b) { return a->position < b->position; });
  std::vector<std::string> expected;
  for (const function_entry* f : timed) expected.push_back(f->name);
  EXPECT_EQ(matches(list[0], R"xx("([a-z0-9]+)")xx"), expected);
}

// Every family has its benchmark file.
TEST(Catalogue, EveryFamilyIsBenchmarked) {
  for (const function_entry& f : kestle_catalogue::functions) {
    EXPECT_TRUE(std::ifstream(std::string(KESTLE_SOURCE_DIR) + "/bench/bench_" + f.family + ".cpp").good())
        << f.name << ": no bench/bench_" << f.family << ".cpp";
  }
}

}  // namespace
