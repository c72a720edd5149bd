// pe_manifest FILE: prints the processor that a Windows program's image is
// built for (its COFF machine: x86, amd64 or arm64) on the first line, then
// the application manifest built into it (resource type 24, RT_MANIFEST,
// id 1) as it stands, so that a check can read what Windows reads when it
// loads the program, not the template it was made from. Built for the build
// host, unlike the other programs here.
//
// Exit code 0, or 1 with a message when the file is no PE image or holds no
// manifest.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::optional<uint32_t> Little(const Bytes& bytes, uint64_t at, int size) {
  if (at + static_cast<uint64_t>(size) > bytes.size()) return std::nullopt;
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value =
        (value << 8) | bytes[static_cast<size_t>(at) + static_cast<size_t>(i)];
  return value;
}

struct Section {
  uint32_t rva, size, file_offset;
};

struct Image {
  const Bytes& bytes;
  std::vector<Section> sections;

  // The file offset of an RVA, through the section that holds it.
  std::optional<uint64_t> Offset(uint32_t rva) const {
    for (const Section& s : sections)
      if (rva >= s.rva && rva - s.rva < s.size)
        return uint64_t{s.file_offset} + (rva - s.rva);
    return std::nullopt;
  }
};

// In the resource directory at directory (an offset from the resource
// section's start, base), the entry with this id; its offset field.
std::optional<uint32_t> Entry(const Bytes& bytes, uint64_t base,
                              uint32_t directory, uint32_t id) {
  const auto named = Little(bytes, base + directory + 12, 2);
  const auto ids = Little(bytes, base + directory + 14, 2);
  if (!named || !ids) return std::nullopt;
  for (uint32_t i = 0; i < *named + *ids; ++i) {
    const uint64_t entry = base + directory + 16 + 8 * uint64_t{i};
    const auto name = Little(bytes, entry, 4);
    const auto offset = Little(bytes, entry + 4, 4);
    if (!name || !offset) return std::nullopt;
    if (*name == id) return *offset;
  }
  return std::nullopt;
}

const char* MachineName(uint32_t machine) {
  switch (machine) {
    case 0x014C:
      return "x86";
    case 0x8664:
      return "amd64";
    case 0xAA64:
      return "arm64";
    default:
      return "unknown";
  }
}

int Fail(const char* what) {
  std::fprintf(stderr, "pe_manifest: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: pe_manifest FILE");
  std::ifstream file(argv[1], std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(file)),
                    std::istreambuf_iterator<char>());
  const auto pe = Little(bytes, 0x3C, 4);
  if (!pe || Little(bytes, *pe, 4) != 0x00004550u) return Fail("no PE image");
  const uint64_t coff = *pe + 4;
  const auto machine = Little(bytes, coff, 2);
  const auto section_count = Little(bytes, coff + 2, 2);
  const auto optional_size = Little(bytes, coff + 16, 2);
  const uint64_t optional = coff + 20;
  const auto magic = Little(bytes, optional, 2);
  if (!machine || !section_count || !optional_size || !magic)
    return Fail("a cut PE header");
  // The data directories follow the fields that PE32 (0x10B) and PE32+
  // (0x20B) lay out differently; the resource table is the third.
  const uint64_t directories = optional + (*magic == 0x20B ? 112 : 96);
  const auto resource_rva = Little(bytes, directories + 2 * 8, 4);
  if (!resource_rva || *resource_rva == 0) return Fail("no resource table");

  Image image{bytes, {}};
  const uint64_t table = optional + *optional_size;
  for (uint32_t i = 0; i < *section_count; ++i) {
    const uint64_t at = table + 40 * uint64_t{i};
    const auto size = Little(bytes, at + 8, 4);
    const auto rva = Little(bytes, at + 12, 4);
    const auto raw = Little(bytes, at + 20, 4);
    if (!size || !rva || !raw) return Fail("a cut section table");
    image.sections.push_back({*rva, *size, *raw});
  }
  const auto base = image.Offset(*resource_rva);
  if (!base) return Fail("the resource table lies in no section");

  // Type 24, then id 1, then the first language; each level's offset has
  // its top bit set while it names a directory below.
  constexpr uint32_t kDirectory = 0x80000000;
  const auto by_type = Entry(bytes, *base, 0, 24);
  if (!by_type || !(*by_type & kDirectory)) return Fail("no RT_MANIFEST");
  const auto by_id = Entry(bytes, *base, *by_type & ~kDirectory, 1);
  if (!by_id || !(*by_id & kDirectory)) return Fail("no manifest of id 1");
  const uint32_t languages = *by_id & ~kDirectory;
  const auto first = Little(bytes, *base + languages + 16 + 4, 4);
  if (!first || (*first & kDirectory)) return Fail("no manifest data");
  const auto data_rva = Little(bytes, *base + *first, 4);
  const auto data_size = Little(bytes, *base + *first + 4, 4);
  if (!data_rva || !data_size) return Fail("a cut resource entry");
  const auto data = image.Offset(*data_rva);
  if (!data || *data + *data_size > bytes.size())
    return Fail("the manifest lies outside the file");

  std::printf("machine: %s\n", MachineName(*machine));
  std::fwrite(bytes.data() + *data, 1, *data_size, stdout);
  return 0;
}
