// What a picture's header declares, checked before a third-party decoder
// sees the bytes: the decoders size their buffers from these fields (header
// and data offsets, dimensions, palette and table lengths), so a forged one
// in a few bytes could make them ask for gigabytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/image/codec.h"

namespace platform::image {

// True when every offset and length the header of a `format` file declares
// lies inside its `size` bytes, the dimensions are within the caps
// (SizeAllowed), the depth, palette and table sizes are ones the format
// defines, and, where the format stores pixels with a bounded compression
// ratio, the file holds enough bytes for the pixels it declares. Formats
// without a check here (unknown ones) give true.
bool HeaderPlausible(DWORD format, const std::uint8_t* data, std::size_t size);

// The most a decoder may set aside for its own working tables (the
// coefficients of a multi-scan JPEG, 2 bytes a sample): half what the
// largest picture allowed takes decoded, so table and picture together stay
// within what a picture at the caps needs.
inline constexpr std::uint64_t kMaxDecoderWorkBytes = std::uint64_t(kMaxPixels) * 2;

}  // namespace platform::image
