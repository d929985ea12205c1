// The binaries are hardened as Debian builds shared libraries and programs:
// full RELRO (a GNU_RELRO segment, and BIND_NOW so that every relocation is
// resolved at load and then made read-only), no executable stack, no text
// relocations, and -fcf-protection's endbr64 at the entry of every exported
// function. kestle also calls the fortified C library functions.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// A 64-bit little-endian ELF file read whole, with the views the checks need.
class elf_file {
 public:
  explicit elf_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    valid_ = bytes_.size() >= sizeof(Elf64_Ehdr) && std::memcmp(bytes_.data(), ELFMAG, SELFMAG) == 0 &&
             bytes_[EI_CLASS] == ELFCLASS64;
    if (valid_) std::memcpy(&header_, bytes_.data(), sizeof header_);
  }
  bool valid() const { return valid_; }

  std::vector<Elf64_Phdr> segments() const { return table<Elf64_Phdr>(header_.e_phoff, header_.e_phnum); }
  std::vector<Elf64_Shdr> sections() const { return table<Elf64_Shdr>(header_.e_shoff, header_.e_shnum); }

  // The entries of the dynamic section, up to DT_NULL.
  std::vector<Elf64_Dyn> dynamic() const {
    for (const Elf64_Phdr& p : segments()) {
      if (p.p_type != PT_DYNAMIC) continue;
      std::vector<Elf64_Dyn> all = table<Elf64_Dyn>(p.p_offset, p.p_filesz / sizeof(Elf64_Dyn));
      std::vector<Elf64_Dyn> out;
      for (const Elf64_Dyn& d : all) {
        if (d.d_tag == DT_NULL) break;
        out.push_back(d);
      }
      return out;
    }
    return {};
  }

  // Defined, default-visibility function symbols of .dynsym with their file
  // offsets, and the names of the undefined ones.
  void dynamic_symbols(std::vector<std::pair<std::string, std::uint64_t>>* defined,
                       std::set<std::string>* undefined) const {
    const std::vector<Elf64_Shdr> all = sections();
    for (const Elf64_Shdr& s : all) {
      if (s.sh_type != SHT_DYNSYM || s.sh_link >= all.size()) continue;
      const Elf64_Shdr& strings = all[s.sh_link];
      for (const Elf64_Sym& sym : table<Elf64_Sym>(s.sh_offset, s.sh_size / sizeof(Elf64_Sym))) {
        if (sym.st_name == 0 || sym.st_name >= strings.sh_size) continue;
        const std::string name(reinterpret_cast<const char*>(bytes_.data()) + strings.sh_offset + sym.st_name);
        if (sym.st_shndx == SHN_UNDEF) {
          undefined->insert(name);
        } else if (ELF64_ST_TYPE(sym.st_info) == STT_FUNC) {
          defined->emplace_back(name, file_offset(sym.st_value));
        }
      }
    }
  }

  bool has_bytes_at(std::uint64_t offset, const unsigned char* want, std::size_t n) const {
    return offset + n <= bytes_.size() && std::memcmp(bytes_.data() + offset, want, n) == 0;
  }

 private:
  template <class T>
  std::vector<T> table(std::uint64_t offset, std::uint64_t count) const {
    std::vector<T> out;
    if (offset > bytes_.size() || count > (bytes_.size() - offset) / sizeof(T)) return out;
    out.resize(count);
    if (count) std::memcpy(out.data(), bytes_.data() + offset, count * sizeof(T));
    return out;
  }

  std::uint64_t file_offset(std::uint64_t address) const {
    for (const Elf64_Phdr& p : segments()) {
      if (p.p_type == PT_LOAD && address >= p.p_vaddr && address < p.p_vaddr + p.p_filesz) {
        return address - p.p_vaddr + p.p_offset;
      }
    }
    return UINT64_MAX;
  }

  std::vector<unsigned char> bytes_;
  Elf64_Ehdr header_{};
  bool valid_ = false;
};

// Full RELRO, a non-executable stack and no text relocations.
void expect_relro_now(const char* path) {
  SCOPED_TRACE(path);
  const elf_file elf(path);
  ASSERT_TRUE(elf.valid());
  bool relro = false, stack = false, executable_stack = false;
  for (const Elf64_Phdr& p : elf.segments()) {
    if (p.p_type == PT_GNU_RELRO) relro = true;
    if (p.p_type == PT_GNU_STACK) {
      stack = true;
      executable_stack = (p.p_flags & PF_X) != 0;
    }
  }
  EXPECT_TRUE(relro) << "no GNU_RELRO segment (link with -z relro)";
  EXPECT_TRUE(stack && !executable_stack) << "the stack is executable or unmarked";

  bool bind_now = false, textrel = false;
  for (const Elf64_Dyn& d : elf.dynamic()) {
    if (d.d_tag == DT_BIND_NOW) bind_now = true;
    if (d.d_tag == DT_FLAGS && (d.d_un.d_val & DF_BIND_NOW)) bind_now = true;
    if (d.d_tag == DT_FLAGS_1 && (d.d_un.d_val & DF_1_NOW)) bind_now = true;
    if (d.d_tag == DT_TEXTREL || (d.d_tag == DT_FLAGS && (d.d_un.d_val & DF_TEXTREL))) textrel = true;
  }
  EXPECT_TRUE(bind_now) << "no BIND_NOW in the dynamic section (link with -z now)";
  EXPECT_FALSE(textrel) << "text relocations";
}

TEST(Hardening, LibraryHasFullRelro) { expect_relro_now(KESTLE_LIBRARY_FILE); }

TEST(Hardening, EveryExportedFunctionStartsWithEndbr64) {
  const elf_file elf(KESTLE_LIBRARY_FILE);
  ASSERT_TRUE(elf.valid());
  std::vector<std::pair<std::string, std::uint64_t>> defined;
  std::set<std::string> undefined;
  elf.dynamic_symbols(&defined, &undefined);
  static const unsigned char endbr64[] = {0xf3, 0x0f, 0x1e, 0xfa};
  int exported = 0;
  for (const auto& [name, offset] : defined) {
    ++exported;
    EXPECT_TRUE(elf.has_bytes_at(offset, endbr64, sizeof endbr64)) << name << " (compile with -fcf-protection)";
  }
  EXPECT_EQ(exported, 26);
}

#ifdef KESTLE_TOOL_FILE
TEST(Hardening, KestleHasFullRelroAndFortifiedCalls) {
  expect_relro_now(KESTLE_TOOL_FILE);
  const elf_file elf(KESTLE_TOOL_FILE);
  ASSERT_TRUE(elf.valid());
  std::vector<std::pair<std::string, std::uint64_t>> defined;
  std::set<std::string> undefined;
  elf.dynamic_symbols(&defined, &undefined);
  if (!KESTLE_TOOL_FORTIFIED) GTEST_SKIP() << "not fortified in this build (Debug, or not g++)";
  // kestle formats its output with printf and snprintf; fortified, they are
  // the checking variants.
  EXPECT_TRUE(undefined.count("__printf_chk") && undefined.count("__snprintf_chk"))
      << "printf/snprintf are not fortified (compile with -D_FORTIFY_SOURCE=2 and optimisation)";
}
#endif

}  // namespace
