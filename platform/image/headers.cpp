/*
 * Reads just enough of a picture file to tell whether its declared sizes stay within the caps and,
 * where it can be worked out, whether enough data follows, so a decoder is not led into huge
 * buffers by a small file. HeaderPlausible wraps the bytes in a bounds-checked view and picks the
 * checker for the format. The checkers rely on DetectFormat having matched the signature already
 * and do not all test it again. A pass means the decoder may try, not that the picture will
 * decode.
 */
#include "platform/image/headers.h"

#include <algorithm>
#include <cstring>

namespace platform::image {

namespace {

using u64 = std::uint64_t;

// Bounds-checked field reads: a field past the end reads as absent.
struct Bytes {
  const std::uint8_t* d;
  std::size_t n;
  // Written as a subtraction so that a huge `off` or `len` cannot wrap around. With n = 10, (8, 2)
  // fits, (8, 3) does not, and (11, 0) does not either.
  bool Has(u64 off, u64 len) const { return off <= n && len <= n - off; }
  unsigned U8(u64 off) const { return Has(off, 1) ? d[off] : 0; }
  std::uint32_t Le16(u64 off) const { return Has(off, 2) ? std::uint32_t(d[off] | d[off + 1] << 8) : 0; }
  // Made of two 16-bit reads, so a field cut off in the middle keeps its present half and reads 0
  // for the other. Callers for whom that matters use Has first.
  std::uint32_t Le32(u64 off) const { return Le16(off) | Le16(off + 2) << 16; }
  std::uint32_t Be16(u64 off) const { return Has(off, 2) ? std::uint32_t(d[off] << 8 | d[off + 1]) : 0; }
  std::uint32_t Be32(u64 off) const { return Be16(off) << 16 | Be16(off + 2); }
};

bool BppKnown(unsigned bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// A device-independent bitmap's info header at `at` (after a file header,
// or inside an icon). `icon` doubles the height (colour rows and mask rows).
// On success `tableEnd` is where its colour table ends.
bool DibPlausible(const Bytes& b, u64 at, bool icon, u64& tableEnd, u64& w, u64& h, unsigned& bpp,
                  std::uint32_t& compression) {
  const std::uint32_t hs = b.Le32(at);
  // The known header lengths. 12 is the old core header with 16-bit sizes; the others share the
  // 32-bit layout, and the shorter of them end before some fields.
  if (hs != 12 && hs != 16 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124) return false;
  if (!b.Has(at, hs)) return false;
  std::int64_t sw, sh;
  unsigned planes;
  std::uint32_t colours = 0;
  compression = 0;
  if (hs == 12) {
    sw = b.Le16(at + 4), sh = b.Le16(at + 6), planes = b.Le16(at + 8), bpp = b.Le16(at + 10);
  } else {
    // Signed, because a negative height means rows stored top first. Held in 64 bits, so even the
    // lowest 32-bit value can be negated below.
    sw = std::int32_t(b.Le32(at + 4)), sh = std::int32_t(b.Le32(at + 8));
    planes = b.Le16(at + 12), bpp = b.Le16(at + 14);
    // A 16-byte header ends before these fields, so they keep 0: uncompressed, default palette.
    if (hs >= 20) compression = b.Le32(at + 16);
    if (hs >= 36) colours = b.Le32(at + 32);
  }
  if (planes != 1 || !BppKnown(bpp)) return false;
  // Uncompressed, run-length (8 or 4 bits) or bit fields (16 or 32 bits).
  if (!(compression == 0 || (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4) ||
        (compression == 3 && (bpp == 16 || bpp == 32))))
    return false;
  // Must come before the halving and the zero test: a 32 × 32 icon declares height 64, and a
  // declared height of 1 halves to 0 and is refused below.
  if (icon && (sh <= 0 || compression == 1 || compression == 2)) return false;
  if (icon) sh /= 2;
  if (sw <= 0 || sh == 0) return false;
  w = u64(sw), h = u64(sh < 0 ? -sh : sh);
  if (!SizeAllowed(std::int64_t(w), std::int64_t(h))) return false;
  // The colour count sizes the palette the decoder reads.
  if (colours > 256) return false;
  // A count of 0 means the full palette for depths up to 8 bits and none above. An 8-bit BMP with
  // a 40-byte header at 14 has its table end at 14 + 40 + 256 × 4 = 1078.
  const u64 entries = colours ? colours : bpp <= 8 ? 1u << bpp : 0;
  // With a 40-byte header the three 4-byte bit-field masks follow it; longer headers hold them
  // inside.
  const u64 masks = compression == 3 && hs == 40 ? 12 : 0;
  tableEnd = at + hs + masks + entries * (hs == 12 ? 3 : 4);
  return b.Has(0, tableEnd);
}

// Rows of `bpp` bits padded to 4 bytes; the last row need not be padded.
u64 DibPixelBytes(u64 w, u64 h, unsigned bpp) { return (w * bpp + 31) / 32 * 4 * (h - 1) + (w * bpp + 7) / 8; }

bool BmpPlausible(const Bytes& b) {
  // The 14-byte file header plus the 4-byte length that opens the info header.
  if (!b.Has(0, 18)) return false;
  u64 tableEnd = 0, w = 0, h = 0;
  unsigned bpp = 0;
  std::uint32_t compression = 0;
  if (!DibPlausible(b, 14, false, tableEnd, w, h, bpp, compression)) return false;
  // The pixel data's offset must lie inside the file, past the info header.
  const u64 data = b.Le32(10);
  if (data < 14 + b.Le32(14) || data >= b.n) return false;
  // Run-length data has no size that follows from the dimensions, so only the first two-byte code
  // must be present.
  if (compression == 1 || compression == 2) return b.Has(data, 2);
  return b.Has(data, DibPixelBytes(w, h, bpp));
}

bool PngHeaderPlausible(const Bytes& b, u64 at) {
  // 33 bytes are the signature (8) and the whole IHDR chunk: length, type, 13 data bytes and
  // checksum. `at` is not 0 for a PNG stored inside an icon.
  if (!b.Has(at, 33) || std::memcmp(b.d + at, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
  if (b.Be32(at + 8) != 13 || std::memcmp(b.d + at + 12, "IHDR", 4) != 0) return false;
  const std::uint32_t w = b.Be32(at + 16), h = b.Be32(at + 20);
  const unsigned depth = b.U8(at + 24), type = b.U8(at + 25);
  // The bit depths PNG allows for each colour type.
  const bool depthOk = type == 0   ? depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16
                       : type == 3 ? depth == 1 || depth == 2 || depth == 4 || depth == 8
                       : type == 2 || type == 4 || type == 6 ? depth == 8 || depth == 16
                                                             : false;
  return depthOk && SizeAllowed(w, h);
}

bool IcoPlausible(const Bytes& b) {
  // Read before the length check on purpose: in a file too short to hold it the count comes back
  // as 0 and is refused.
  const unsigned count = b.Le16(4);
  if (!b.Has(0, 6) || b.Le16(0) != 0 || (b.Le16(2) != 1 && b.Le16(2) != 2) || count == 0) return false;
  // A 6-byte header and 16 bytes an entry, so two pictures end the directory at 38. Picture data
  // may not start before that.
  const u64 dir = 6 + 16ull * count;
  if (!b.Has(0, dir)) return false;
  // The decoder buffers each entry by its declared size and offset.
  for (unsigned i = 0; i < count; ++i) {
    const u64 e = 6 + 16ull * i, size = b.Le32(e + 8), off = b.Le32(e + 12);
    if (off < dir || size < 8 || !b.Has(off, size)) return false;
    // 0x89 opens a PNG; a bitmap entry starts with its header length instead, and none of the
    // accepted lengths has that low byte.
    if (b.U8(off) == 0x89) {
      if (!PngHeaderPlausible(b, off)) return false;
      continue;
    }
    u64 tableEnd = 0, w = 0, h = 0;
    unsigned bpp = 0;
    std::uint32_t compression = 0;
    // Keeping tableEnd within the entry also keeps the subtraction below from wrapping. A 32 × 32
    // icon at 32 bits then needs 4096 colour bytes and 128 mask bytes.
    if (!DibPlausible(b, off, true, tableEnd, w, h, bpp, compression) || tableEnd > off + size) return false;
    // Colour rows, then the 1-bit mask rows.
    if (DibPixelBytes(w, h, bpp) + DibPixelBytes(w, h, 1) > off + size - tableEnd) return false;
  }
  return true;
}

bool GifPlausible(const Bytes& b) {
  if (!b.Has(0, 13)) return false;
  const u64 sw = b.Le16(6), sh = b.Le16(8);
  const unsigned flags = b.U8(10);
  // Signature and screen descriptor take 13 bytes. The low three flag bits size the global colour
  // table: 7 means 256 colours, or 768 bytes.
  u64 pos = 13 + ((flags & 0x80) ? 3ull * (2u << (flags & 7)) : 0);
  if (!b.Has(0, pos)) return false;
  // Every frame is kept, so their areas together are held to the caps.
  u64 area = 0, frames = 0;
  // Steps over a chain of data blocks, each led by its length, and then over the zero that ends
  // it. In a cut-off file `pos` lands past the end and the main loop stops.
  auto skipBlocks = [&] {
    while (b.Has(pos, 1) && b.d[pos] != 0) pos += 1 + b.d[pos];
    ++pos;
  };
  while (b.Has(pos, 1)) {
    const unsigned kind = b.d[pos];
    if (kind == 0x3B) break;
    if (kind == 0x21) {
      pos += 2;
      skipBlocks();
    } else if (kind == 0x2C) {
      if (!b.Has(pos, 11)) break;
      const u64 fx = b.Le16(pos + 1), fy = b.Le16(pos + 3), fw = b.Le16(pos + 5), fh = b.Le16(pos + 7);
      const unsigned lflags = b.U8(pos + 9);
      // A frame may reach beyond the declared screen, so the area covering both is what must fit
      // the caps.
      if (!SizeAllowed(std::int64_t(std::max(sw, fx + fw)), std::int64_t(std::max(sh, fy + fh)))) return false;
      // With frames of 1000 × 1000, 67 pass and the 68th takes the sum over kMaxPixels.
      area += fw * fh;
      if (area > u64(kMaxPixels)) return false;
      ++frames;
      pos += 10 + ((lflags & 0x80) ? 3ull * (2u << (lflags & 7)) : 0);
      const unsigned codeSize = b.U8(pos);
      // The first LZW codes are one bit wider than this value and GIF codes stop at 12 bits, hence
      // 11 as the upper end.
      if (!b.Has(pos, 1) || codeSize < 1 || codeSize > 11) return false;
      ++pos;
      skipBlocks();
    } else {
      break;  // not a block: the decoder stops here
    }
  }
  // One frame is enough, so a file cut off after it still passes and is left to the decoder.
  return frames > 0;
}

// Walks the marker segments up to the first scan, remembering the frame header on the way, and
// judges the memory need there. Running out of data before a scan gives false.
bool JpegPlausible(const Bytes& b) {
  u64 pos = 2;
  u64 w = 0, h = 0;
  unsigned components = 0, hmax = 1, vmax = 1;
  unsigned hs[4] = {}, vs[4] = {};
  bool progressive = false, frame = false;
  while (b.Has(pos, 4)) {
    if (b.d[pos] != 0xFF) return false;
    const unsigned m = b.d[pos + 1];
    if (m == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // These markers stand alone, with no length field to skip by.
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (m == 0xD9) return false;
    // The length counts its own two bytes but not the marker, hence the step of 2 + len at the end
    // of the loop.
    const u64 len = b.Be16(pos + 2);
    if (len < 2 || !b.Has(pos + 2, len)) return false;
    const u64 p = pos + 4;
    // The frame headers; C4, C8 and CC share the range but mean other things.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      if (frame || len < 8) return false;
      frame = true;
      progressive = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
      const unsigned precision = b.U8(p);
      h = b.Be16(p + 1), w = b.Be16(p + 3), components = b.U8(p + 5);
      if ((precision != 8 && precision != 12) || components < 1 || components > 4 || len < 8 + 3ull * components)
        return false;
      // A height of 0 would come later (DNL); the decoders refuse it anyway.
      if (!SizeAllowed(std::int64_t(w), std::int64_t(h))) return false;
      for (unsigned c = 0; c < components; ++c) {
        // Sampling factors, horizontal in the high half of the byte and vertical in the low half.
        // The limit of 4 components above keeps the index inside the arrays.
        hs[c] = b.U8(p + 7 + 3 * c) >> 4, vs[c] = b.U8(p + 7 + 3 * c) & 15;
        if (hs[c] < 1 || hs[c] > 4 || vs[c] < 1 || vs[c] > 4) return false;
        hmax = std::max(hmax, hs[c]), vmax = std::max(vmax, vs[c]);
      }
    } else if (m == 0xDA) {
      if (!frame) return false;
      // A picture in several scans is decoded through whole-picture
      // coefficient buffers (64 coefficients of 2 bytes per 8 × 8 block).
      const unsigned inScan = b.U8(p);
      if (progressive || inScan < components) {
        // Counts of sampling units, rounded up. For 4000 × 3000 with luma at 2 × 2 and two chroma
        // parts at 1 × 1 this is 250 × 188 units, and the buffers come to 36,096,000 bytes.
        const u64 mcuW = (w + 8 * hmax - 1) / (8 * hmax), mcuH = (h + 8 * vmax - 1) / (8 * vmax);
        u64 bytes = 0;
        for (unsigned c = 0; c < components; ++c) bytes += mcuW * hs[c] * mcuH * vs[c] * 128;
        if (bytes > kMaxDecoderWorkBytes) return false;
      }
      return true;
    }
    pos += 2 + len;
  }
  return false;
}

bool TiffPlausible(const Bytes& b) {
  const bool le = b.U8(0) == 'I';
  auto u16 = [&](u64 off) { return le ? b.Le16(off) : b.Be16(off); };
  auto u32 = [&](u64 off) { return le ? b.Le32(off) : b.Be32(off); };
  const u64 ifd = u32(4);
  const u64 count = u16(ifd);
  // The directory must lie past the 8-byte file header and be wholly present: a count, 12 bytes an
  // entry and the offset of the next directory. Only this first one is examined.
  if (ifd < 8 || count == 0 || !b.Has(ifd, 2 + 12 * count + 4)) return false;
  u64 w = 0, h = 0, spp = 1, tileW = 0, tileH = 0;
  bool tiled = false;
  for (u64 i = 0; i < count; ++i) {
    const u64 e = ifd + 2 + 12 * i;
    const unsigned tag = u16(e), type = u16(e + 2);
    const u64 n = u32(e + 4);
    // Bytes a value takes, indexed by TIFF field type; 0 marks numbers that are not a type.
    static constexpr unsigned kTypeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    const unsigned size = type < std::size(kTypeSize) ? kTypeSize[type] : 0;
    if (size == 0) continue;  // a type the reader skips
    // The reader allocates every tag's values by its count.
    if (n * size > 4 && !b.Has(u32(e + 8), n * size)) return false;
    // A 16-bit value sits in the first half of the 4-byte field. Reading big-endian 100 as 32 bits
    // would give 6,553,600.
    const u64 value = type == 3 ? u16(e + 8) : u32(e + 8);
    switch (tag) {
      case 256: w = value; break;
      case 257: h = value; break;
      case 258:
        // Values of more than 4 bytes are stored elsewhere and `value` is then their offset, so
        // bit depths are checked only when they sit in the entry. Three 16-bit depths take 6
        // bytes.
        if (n * size <= 4 && (value == 0 || value > 64)) return false;
        break;
      case 277: spp = value; break;
      // If only one tile side is given, the other stays 0 and SizeAllowed refuses the file at the
      // end.
      case 322: tileW = value, tiled = true; break;
      case 323: tileH = value, tiled = true; break;
      default: break;
    }
  }
  if (!SizeAllowed(std::int64_t(w), std::int64_t(h)) || spp == 0 || spp > 16) return false;
  // A tile is buffered whole, however little of it the picture covers.
  return !tiled || (tileW % 16 == 0 && tileH % 16 == 0 && SizeAllowed(std::int64_t(tileW), std::int64_t(tileH)));
}

bool TgaPlausible(const Bytes& b) {
  if (!b.Has(0, 18)) return false;
  const unsigned idLen = b.U8(0), mapType = b.U8(1), type = b.U8(2), mapDepth = b.U8(7), depth = b.U8(16);
  const u64 mapLen = b.Le16(5), w = b.Le16(12), h = b.Le16(14);
  // Types 1 and 9 are colour-mapped and mean nothing without a map.
  if (mapType > 1 || ((type == 1 || type == 9) && mapType != 1)) return false;
  if (mapType == 1 && mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32) return false;
  if (!SizeAllowed(std::int64_t(w), std::int64_t(h))) return false;
  // Pixels follow the header, the id text and the map, whose entries take whole bytes: 15 bits
  // need 2.
  const u64 start = 18 + idLen + (mapType ? mapLen * ((mapDepth + 7) / 8) : 0);
  if (!b.Has(0, start)) return false;
  // `start` was just checked against the file, so the subtraction cannot wrap. The packet count is
  // rounded up: 10 bytes left with 3-byte pixels allow 13 / 4 = 3 packets, so at most 384 pixels.
  const u64 pixel = (depth + 7) / 8, left = b.n - start;
  if (pixel == 0) return false;
  // Raw pixels must all be there; a run-length packet (a byte and one
  // pixel at least) covers at most 128 pixels.
  if (type >= 9) return w * h <= (left + pixel) / (1 + pixel) * 128;
  return w * h * pixel <= left;
}

bool PnmPlausible(const Bytes& b) {
  const unsigned kind = b.U8(1) - '0';
  u64 pos = 2;
  // Reads one decimal header field and leaves `pos` just after its last digit. Fails when no digit
  // is found or the value passes 2^30, long before the sum could overflow.
  auto number = [&](u64& out) {
    for (;;) {  // white space and comments
      while (b.Has(pos, 1) && (b.d[pos] == ' ' || (b.d[pos] >= '\t' && b.d[pos] <= '\r'))) ++pos;
      if (!b.Has(pos, 1) || b.d[pos] != '#') break;
      while (b.Has(pos, 1) && b.d[pos] != '\n' && b.d[pos] != '\r') ++pos;
    }
    if (!b.Has(pos, 1) || b.d[pos] < '0' || b.d[pos] > '9') return false;
    out = 0;
    while (b.Has(pos, 1) && b.d[pos] >= '0' && b.d[pos] <= '9') {
      out = out * 10 + (b.d[pos++] - '0');
      if (out > 1u << 30) return false;
    }
    return true;
  };
  u64 w = 0, h = 0, maxval = 1;
  // The bitmap kinds 1 and 4 carry no maximum value, so theirs stays 1.
  if (!number(w) || !number(h) || (kind != 1 && kind != 4 && !number(maxval))) return false;
  if (!SizeAllowed(std::int64_t(w), std::int64_t(h)) || maxval == 0 || maxval > 65535) return false;
  // One white-space byte separates the header from the samples. The min keeps the result at 0, not
  // wrapped, when the file ends with the header.
  const u64 left = b.n - std::min<u64>(b.n, pos + 1);
  const u64 samples = w * h * (kind == 3 || kind == 6 ? 3 : 1);
  // The least bytes each kind can need. Text samples in 2 and 3 take a digit and a separator,
  // except the last: 5 bytes hold 3 samples. Kind 4 packs 8 pixels a byte with each row starting
  // afresh, so 10 pixels take 2 bytes. Binary samples double in size above 255.
  switch (kind) {
    case 1: return samples <= left;  // digits need no separators here
    case 2:
    case 3: return samples <= (left + 1) / 2;
    case 4: return (w + 7) / 8 * h <= left;
    default: return samples * (maxval > 255 ? 2 : 1) <= left;
  }
}

}  // namespace

// A format without a checker passes, so true must not be read as a sign that the format is
// supported.
bool HeaderPlausible(DWORD format, const std::uint8_t* data, std::size_t size) {
  if (!data) return false;
  const Bytes b{data, size};
  switch (format) {
    case CXIMAGE_FORMAT_BMP: return BmpPlausible(b);
    case CXIMAGE_FORMAT_PNG: return PngHeaderPlausible(b, 0);
    case CXIMAGE_FORMAT_ICO: return IcoPlausible(b);
    case CXIMAGE_FORMAT_GIF: return GifPlausible(b);
    case CXIMAGE_FORMAT_JPG: return JpegPlausible(b);
    case CXIMAGE_FORMAT_TIF: return TiffPlausible(b);
    case CXIMAGE_FORMAT_TGA: return TgaPlausible(b);
    case CXIMAGE_FORMAT_PNM: return PnmPlausible(b);
    default: return true;
  }
}

}  // namespace platform::image
