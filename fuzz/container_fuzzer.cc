// libFuzzer target for the container sniff and the frame size readers, run
// on the input bytes through an in-memory file, with a plain model of the
// two header layouts as the judge.
//
// A short read would end the program in the run-time error stop, which a
// fuzzer cannot survive; here the bytes past the end read as zeros instead,
// and the model reads them the same way. The stop itself is covered by the
// end-to-end runs on every prefix of the real files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "captured_console.h"
#include "container/frame_size_reader.h"
#include "container/sniff.h"
#include "container_model.h"
#include "memory_file.h"

namespace trelvik {
namespace {

using tests::MemoryFile;

void Fail(const char* what) {
  std::fprintf(stderr, "container_fuzzer: %s\n", what);
  std::abort();
}

// The model: the same layouts, read straight off the byte string.
struct Model {
  explicit Model(const uint8_t* data, size_t size)
      : bytes(reinterpret_cast<const char*>(data), size) {
    bytes.resize(std::max<size_t>(size, 16010), '\0');
  }
  uint8_t At(size_t i) const { return static_cast<uint8_t>(bytes[i]); }

  ContainerKind Kind() const {
    if (bytes.compare(8, 8, "AVI LIST") == 0) return kAvi;
    if (bytes.compare(0, 4, std::string("\0\0\1\xBA", 4)) == 0) return kMpg;
    return kAvi;  // not recognised, read as AVI
  }
  FrameSize Avi() const {
    return {static_cast<uint16_t>(At(64) | At(65) << 8),
            static_cast<uint16_t>(At(68) | At(69) << 8)};
  }
  // The three bytes after the sequence header code that the scan finds.
  FrameSize Mpeg() const {
    const size_t code = tests::SequenceHeaderFound(bytes);
    if (code == std::string::npos) return {};
    return {static_cast<uint16_t>(At(code + 4) << 4 | At(code + 5) >> 4),
            static_cast<uint16_t>((At(code + 5) & 0x0F) << 8 | At(code + 6))};
  }

  std::string bytes;
};

}  // namespace
}  // namespace trelvik

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trelvik;
  tests::CapturedConsole console;
  MemoryFile file(std::string(reinterpret_cast<const char*>(data), size),
                  MemoryFile::PastTheEnd::kZeros);
  const Model model(data, size);

  const ContainerKind kind = SniffContainer(file);
  if (kind != model.Kind()) Fail("the sniff disagrees with the model");
  const FrameSize frame =
      kind == kMpg ? ReadMpegFrameSize(file) : ReadAviFrameSize(file);
  const FrameSize expected = kind == kMpg ? model.Mpeg() : model.Avi();
  if (frame.width != expected.width || frame.height != expected.height)
    Fail("the frame size disagrees with the model");
  // The scan stops at 16000 and reads three bytes after a code found there.
  if (file.furthest() > kFurthestRead) Fail("read beyond the scan limit");
  return 0;
}
