// Reading the coded frame size from the container header.
#ifndef TRELVIK_CONTAINER_FRAME_SIZE_READER_H_
#define TRELVIK_CONTAINER_FRAME_SIZE_READER_H_

#include <cstdint>

#include "runtime/input_file.h"
#include "sizes.h"

namespace trelvik {

// The scan for the MPEG sequence header gives up at this file position.
constexpr uint32_t kMpegScanLimit = 16000;
// No read of the readers reaches this position: the scan ends at its limit,
// and a code found there is followed by the three bytes of the size.
constexpr uint32_t kFurthestRead = kMpegScanLimit + 3;

// The low 16 bits of dwWidth and dwHeight in the main AVI header (bytes 64,
// 65, 68 and 69), whatever else the file holds. Leaves the position at 70.
FrameSize ReadAviFrameSize(InputFile& file);

// horizontal_size_value and vertical_size_value of the first sequence header
// that ends before kMpegScanLimit, found by reading the raw bytes from the
// start one at a time (the 12-bit fields alone, no sequence extension). 0 by 0
// when the scan found no sequence header.
FrameSize ReadMpegFrameSize(InputFile& file);

}  // namespace trelvik

#endif  // TRELVIK_CONTAINER_FRAME_SIZE_READER_H_
