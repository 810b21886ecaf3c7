// Our headers first: glib's TRUE/FALSE macros would break wintypes.h.
#include "platform/image/codec.h"
#include "platform/image/headers.h"
#include "platform/image/picture.h"
#include "platform/image/ximage.h"
#include "platform/paint/surface.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Rgb {
  int r, g, b;
};

fs::path TmpDir() {
  const char* t = std::getenv("FETTLE_TEST_TMP");
  fs::path p = fs::path(t ? t : "/tmp") / "image";
  fs::create_directories(p);
  return p;
}

std::u16string U16(const fs::path& p) { return platform::Utf8ToUtf16(p.string()); }

// Opening the stream truncates an existing file, so a loop can reuse one file name without
// leftovers from a longer case.
void WriteFile(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A picture given as a function of the pixel position.
using PixelFn = std::function<Rgb(int x, int y)>;

// The 3 × 2 test pattern: red, green, blue over white, black, dark blue-grey.
Rgb Pattern(int x, int y) {
  // Rows come first in the table: Pattern(2, 1) reads p[1][2], which is {10, 20, 30}. There is no
  // range check, so callers must stay within 3 × 2.
  static const Rgb p[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{255, 255, 255}, {0, 0, 0}, {10, 20, 30}}};
  return p[y][x];
}
// 32 × 16: left half red, right half blue; survives JPEG's colour sampling.
Rgb Halves(int x, int) { return x < 16 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; }

// Encodes through gdk-pixbuf, so the loaders are tested against files that our own encoder did not
// write. Returns an empty vector when the encoder fails.
Bytes SaveWithPixbuf(int w, int h, const PixelFn& fn, const char* type) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  guchar* px = gdk_pixbuf_get_pixels(pb);
  // Rows may be padded, so a pixel is found through the row stride and not through w × 3.
  const int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = fn(x, y);
      guchar* d = px + y * stride + x * 3;
      d[0] = guchar(c.r), d[1] = guchar(c.g), d[2] = guchar(c.b);
    }
  gchar* buf = nullptr;
  gsize size = 0;
  // The first null after type is the error slot and the last one ends the list of option names and
  // values. JPEG alone is given an option, a high quality that keeps flat colours close.
  gboolean ok = std::string(type) == "jpeg"
                    ? gdk_pixbuf_save_to_buffer(pb, &buf, &size, type, nullptr, "quality", "95", nullptr)
                    : gdk_pixbuf_save_to_buffer(pb, &buf, &size, type, nullptr, nullptr);
  g_object_unref(pb);
  Bytes out;
  // On failure buf is still null, which g_free accepts, so both outcomes share the same cleanup.
  if (ok) out.assign(buf, buf + size);
  g_free(buf);
  return out;
}

// Appends the low n bytes, least significant first: 54 as 4 bytes becomes 36 00 00 00 in hex. n
// must not exceed 4, since shifting a 32-bit value by 32 is undefined.
void Le(Bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A 24-bit bottom-up BMP written field by field.
Bytes MakeBmp(int w, int h, const PixelFn& fn) {
  // BMP rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and the row becomes 12.
  const int stride = (w * 3 + 3) / 4 * 4;
  Bytes b{'B', 'M'};
  // The rest of the 14-byte file header: total size, reserved bytes, and the pixel offset 54,
  // which is 14 plus the 40-byte info header.
  Le(b, 54 + stride * h, 4), Le(b, 0, 4), Le(b, 54, 4);
  Le(b, 40, 4), Le(b, w, 4), Le(b, h, 4), Le(b, 1, 2), Le(b, 24, 2);
  // Six zero fields of 4 bytes complete the 40-byte info header: compression, image size, two
  // resolutions and two palette counts.
  for (int i = 0; i < 6; ++i) Le(b, 0, 4);
  // A positive height means that the bottom row is stored first, so y counts down.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = fn(x, y);
      b.push_back(std::uint8_t(c.b)), b.push_back(std::uint8_t(c.g)), b.push_back(std::uint8_t(c.r));
    }
    b.resize(b.size() + (stride - w * 3), 0);
  }
  return b;
}

// A GIF of up to 4 colours. Every pixel code follows a clear code, so the
// LZW code width stays at 3 bits and no compressor is needed.
Bytes MakeGif(int w, int h, const std::vector<Rgb>& palette, const std::vector<int>& index, int transparent = -1) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  Le(b, w, 2), Le(b, h, 2);
  b.push_back(0x81), b.push_back(0), b.push_back(0);  // global table of 4 colours
  for (int i = 0; i < 4; ++i) {
    // The header promises four colours, so a shorter palette is filled up with black. A missing
    // entry would shift all the blocks after it.
    const Rgb c = i < int(palette.size()) ? palette[i] : Rgb{0, 0, 0};
    b.push_back(std::uint8_t(c.r)), b.push_back(std::uint8_t(c.g)), b.push_back(std::uint8_t(c.b));
  }
  if (transparent >= 0) {
    // The graphic control extension, with 4 bytes of content. Flag 1 marks the transparent index
    // as valid, and the delay is zero.
    const Bytes gce{0x21, 0xF9, 4, 1, 0, 0, std::uint8_t(transparent), 0};
    b.insert(b.end(), gce.begin(), gce.end());
  }
  // The image block covers the full screen from (0, 0). Its last byte says that there is no local
  // colour table and no interlacing.
  b.push_back(0x2C), Le(b, 0, 2), Le(b, 0, 2), Le(b, w, 2), Le(b, h, 2), b.push_back(0);
  b.push_back(2);  // minimum code size
  Bytes data;
  std::uint32_t acc = 0;
  int bits = 0;
  // Packs 3-bit codes into bytes, low bits first. Codes 4, 0, 4 make 4 + 0 × 8 + 4 × 64 = 260 in 9
  // bits, so byte 4 goes out and one bit with value 1 waits for the next code.
  auto put = [&](int code) {
    acc |= std::uint32_t(code) << bits;
    bits += 3;
    while (bits >= 8) data.push_back(std::uint8_t(acc)), acc >>= 8, bits -= 8;
  };
  // With a minimum code size of 2, code 4 clears the table and code 5 ends the data. Clearing
  // before each pixel keeps the decoder's table from growing and the codes from widening.
  for (int i : index) put(4), put(i);
  put(5);
  // The leftover bits still hold part of the end code, so they go out as a last byte with zero
  // bits on top.
  if (bits) data.push_back(std::uint8_t(acc));
  // GIF data travels in blocks of at most 255 bytes, each led by its length. The zero byte after
  // the loop ends the chain and 0x3B ends the file.
  for (std::size_t i = 0; i < data.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - i);
    b.push_back(std::uint8_t(n));
    b.insert(b.end(), data.begin() + long(i), data.begin() + long(i + n));
  }
  b.push_back(0), b.push_back(0x3B);
  return b;
}

// Four colours cannot hold the whole of Pattern, so the bottom row is white throughout. Tests
// using this GIF therefore have probes of their own.
Bytes PatternGif() {
  return MakeGif(3, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}, {0, 1, 2, 3, 3, 3});
}

Bytes MakePpm(int w, int h, const PixelFn& fn) {
  // For 3 × 2 the header takes 11 bytes. The raw samples follow directly as R, G, B with no row
  // padding.
  const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  Bytes b(head.begin(), head.end());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = fn(x, y);
      b.push_back(std::uint8_t(c.r)), b.push_back(std::uint8_t(c.g)), b.push_back(std::uint8_t(c.b));
    }
  return b;
}

// tol applies to each channel separately, and 0 asks for an exact match. A mismatch does not stop
// the test, so one run reports every wrong channel.
void ExpectPixel(const CxImage& img, int x, int y, Rgb want, int tol, const std::string& what) {
  const RGBQUAD q = img.GetPixelColor(x, y);
  EXPECT_NEAR(q.rgbRed, want.r, tol) << what << " at " << x << "," << y;
  EXPECT_NEAR(q.rgbGreen, want.g, tol) << what << " at " << x << "," << y;
  EXPECT_NEAR(q.rgbBlue, want.b, tol) << what << " at " << x << "," << y;
}

// make runs inside the test loop and not while the table is built. The probes list the positions
// worth checking, because a GIF and a JPEG cannot reproduce Pattern exactly.
struct FormatCase {
  const char* name;
  const char* ext;
  std::function<Bytes()> make;
  DWORD type;
  int w, h;
  std::vector<std::pair<POINT, Rgb>> probes;
  int tol;
};

std::vector<FormatCase> FormatCases() {
  const std::vector<std::pair<POINT, Rgb>> pattern = {
      {{0, 0}, {255, 0, 0}}, {{2, 0}, {0, 0, 255}}, {{1, 1}, {0, 0, 0}}, {{2, 1}, {10, 20, 30}}};
  // The probes stay well away from the seam at column 16, where JPEG mixes red and blue within a
  // block.
  const std::vector<std::pair<POINT, Rgb>> halves = {{{4, 8}, {255, 0, 0}}, {{27, 8}, {0, 0, 255}}};
  return {
      {"png", "png", [] { return SaveWithPixbuf(3, 2, Pattern, "png"); }, CXIMAGE_FORMAT_PNG, 3, 2, pattern, 0},
      {"bmp", "bmp", [] { return MakeBmp(3, 2, Pattern); }, CXIMAGE_FORMAT_BMP, 3, 2, pattern, 0},
      {"tiff", "tif", [] { return SaveWithPixbuf(3, 2, Pattern, "tiff"); }, CXIMAGE_FORMAT_TIF, 3, 2, pattern, 0},
      {"ico", "ico", [] { return SaveWithPixbuf(3, 2, Pattern, "ico"); }, CXIMAGE_FORMAT_ICO, 3, 2, pattern, 0},
      {"ppm", "ppm", [] { return MakePpm(3, 2, Pattern); }, CXIMAGE_FORMAT_PNM, 3, 2, pattern, 0},
      {"gif", "gif", PatternGif, CXIMAGE_FORMAT_GIF, 3, 2,
       {{{0, 0}, {255, 0, 0}}, {{1, 0}, {0, 255, 0}}, {{2, 0}, {0, 0, 255}}, {{1, 1}, {255, 255, 255}}}, 0},
      {"jpeg", "jpg", [] { return SaveWithPixbuf(32, 16, Halves, "jpeg"); }, CXIMAGE_FORMAT_JPG, 32, 16, halves, 24},
  };
}

TEST(ImageLoad, EachFormatFromFileAndMemory) {
  for (const auto& c : FormatCases()) {
    const Bytes data = c.make();
    // An encoder that is not available gives no bytes. Stopping here keeps that from looking like
    // a fault in the loader.
    ASSERT_FALSE(data.empty()) << c.name;
    const fs::path file = TmpDir() / (std::string("load.") + c.ext);
    WriteFile(file, data);

    CxImage fromFile;
    EXPECT_TRUE(fromFile.Load(U16(file).c_str())) << c.name;
    // The caller gives no format, so the type expected below must have been found from the bytes.
    CxImage fromMemory(data.data(), DWORD(data.size()), CXIMAGE_FORMAT_UNKNOWN);
    for (const CxImage* img : {&fromFile, &fromMemory}) {
      ASSERT_TRUE(img->IsValid()) << c.name;
      EXPECT_EQ(img->GetType(), c.type) << c.name;
      EXPECT_EQ(img->GetWidth(), DWORD(c.w)) << c.name;
      EXPECT_EQ(img->GetHeight(), DWORD(c.h)) << c.name;
      for (const auto& [pt, rgb] : c.probes) ExpectPixel(*img, pt.x, pt.y, rgb, c.tol, c.name);
    }
  }
}

TEST(ImageLoad, FormatComesFromContentNotName) {
  const Bytes png = SaveWithPixbuf(3, 2, Pattern, "png");
  const fs::path file = TmpDir() / "really-a-png.jpg";
  WriteFile(file, png);
  // Neither the name nor the caller's format number decides.
  CxImage img(U16(file).c_str(), CXIMAGE_FORMAT_JPG);
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(img.GetType(), DWORD(CXIMAGE_FORMAT_PNG));
  ExpectPixel(img, 2, 1, {10, 20, 30}, 0, "png named jpg");
  // A backslash in the path is a separator.
  std::u16string dosPath = U16(file);
  // Just the last slash is changed, so the path mixes both separators.
  dosPath[dosPath.rfind(u'/')] = u'\\';
  EXPECT_TRUE(CxImage(dosPath.c_str(), CXIMAGE_FORMAT_UNKNOWN).IsValid());
}

// The CRC that PNG uses, one bit at a time: start with all ones, invert at the end.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Makes a small PNG claim any size while its pixel data stays that of a 3 × 2 picture. This tests
// the size check without writing a huge file.
Bytes PngWithSize(std::uint32_t w, std::uint32_t h) {
  Bytes b = SaveWithPixbuf(3, 2, Pattern, "png");
  // Width and height are big-endian at bytes 16 and 20, after the 8-byte signature and the length
  // and type of the header chunk.
  for (int i = 0; i < 4; ++i) b[16 + i] = std::uint8_t(w >> (24 - 8 * i)), b[20 + i] = std::uint8_t(h >> (24 - 8 * i));
  // IHDR's CRC must match, or the decoder stops before it reads the size.
  const std::uint32_t crc = Crc32(b.data() + 12, 17);
  for (int i = 0; i < 4; ++i) b[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
  return b;
}

TEST(ImageLoad, BadInputGivesInvalidImage) {
  const Bytes png = SaveWithPixbuf(3, 2, Pattern, "png");
  const Bytes jpg = SaveWithPixbuf(32, 16, Halves, "jpeg");
  // Cut to 25 bytes in the table below, this GIF keeps its signature (6), screen descriptor (7)
  // and colour table (12) but has no image block.
  const Bytes gif = PatternGif();
  Bytes corruptPng = png;
  // Starting at byte 40 leaves the signature and the 33 bytes up to the header's end intact, so
  // the size check passes and the failure has to come from decoding. The last 12 bytes are the end
  // chunk.
  for (std::size_t i = 40; i < corruptPng.size() - 12; ++i) corruptPng[i] ^= 0x5A;
  Bytes zeroBmp = MakeBmp(3, 2, Pattern);
  // The width is a 4-byte field at 18. Its upper two bytes are already zero for a width of 3.
  zeroBmp[18] = zeroBmp[19] = 0;  // width 0
  const std::string text = "just some words, not a picture at all\n";
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"text", Bytes(text.begin(), text.end())},
      {"png cut in half", Bytes(png.begin(), png.begin() + long(png.size() / 2))},
      {"png signature only", Bytes(png.begin(), png.begin() + 8)},
      {"png with corrupt data", corruptPng},
      {"jpeg cut short", Bytes(jpg.begin(), jpg.begin() + long(jpg.size() * 2 / 3))},
      {"gif without image", Bytes(gif.begin(), gif.begin() + 25)},
      {"bmp of width 0", zeroBmp},
      {"png claiming 100000 x 100000", PngWithSize(100000, 100000)},
  };
  for (const auto& c : cases) {
    const fs::path file = TmpDir() / "bad.png";
    WriteFile(file, c.data);
    CxImage loaded;
    // Start from a valid picture. With an empty one, the checks below could not tell a failed Load
    // that clears from one that leaves the old state alone.
    ASSERT_TRUE(loaded.Decode(png.data(), DWORD(png.size())));
    EXPECT_FALSE(loaded.Load(U16(file).c_str())) << c.name;
    EXPECT_FALSE(loaded.IsValid()) << c.name;  // the previous picture is gone too
    EXPECT_EQ(loaded.GetWidth(), 0u) << c.name;
    EXPECT_FALSE(CxImage(c.data.data(), DWORD(c.data.size()), 0).IsValid()) << c.name;
  }
  EXPECT_FALSE(CxImage(u"/no/such/picture.png", 0).IsValid());
  EXPECT_FALSE(CxImage(TmpDir().u16string().c_str(), 0).IsValid());  // a folder
  EXPECT_FALSE(CxImage(nullptr, 0).IsValid());
  // A null pointer with a nonzero length must be refused before a byte is read.
  EXPECT_FALSE(CxImage(nullptr, 100, 0).IsValid());
}

// Checks the limit on both ways in, decoding and Create. A side of 16384 is the largest accepted,
// and the test pictures are one pixel thin so that the side limit is met without a large area. For
// the area, 16384 × 4096 is exactly 64 Mpixels, so one more row must fail.
TEST(ImageLoad, SizeCap) {
  struct Case {
    int w, h;
    bool ok;
  } sides[] = {{16384, 1, true}, {16385, 1, false}, {1, 16385, false}};
  for (const auto& c : sides) {
    const Bytes png = SaveWithPixbuf(c.w, c.h, [](int, int) { return Rgb{1, 2, 3}; }, "png");
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(CxImage(png.data(), DWORD(png.size()), 0).IsValid(), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(CxImage().Create(DWORD(c.w), DWORD(c.h)), c.ok) << c.w << "x" << c.h;
  }
  // The area is capped as well: 16384 x 4097 is past 64 Mpixels.
  EXPECT_FALSE(CxImage().Create(16384, 4097));
  EXPECT_FALSE(CxImage().Create(0, 5));
}

// ---- headers checked before the decoders see them ----

Bytes Hex(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

// The 33-byte BMP a fuzzer found: its data offset (0x8000000C) made the
// decoder ask for 2 GiB before any size check was reached.
Bytes FuzzedBmp() {
  return Hex({0x42, 0x4d, 0x00, 0xff, 0xde, 0x00, 0x00, 0x6b, 0xff, 0x9d, 0x0c, 0x00, 0x00, 0x80, 0x0c, 0x00,
              0x00, 0x00, 0x31, 0x00, 0x31, 0x07, 0x00, 0x04, 0x20, 0x00, 0x00, 0x00, 0x95, 0x00, 0x00, 0x00});
}

// Overwrites bytes in place and does not grow b, so at + n must lie inside it. With big set,
// 0x1234 in 2 bytes is stored as 12 34, otherwise as 34 12.
void Put(Bytes& b, std::size_t at, std::uint32_t v, int n, bool big = false) {
  for (int i = 0; i < n; ++i) b[at + i] = std::uint8_t(v >> (8 * (big ? n - 1 - i : i)));
}

// b is passed by value, so the good file stays unchanged and calls can be nested to damage two
// fields at once.
Bytes WithField(Bytes b, std::size_t at, std::uint32_t v, int n, bool big = false) {
  Put(b, at, v, n, big);
  return b;
}

// A JPEG header up to its first scan: `sof` 0xC0 (baseline) or 0xC2
// (progressive), three components without subsampling.
Bytes JpegHeader(int sof, int w, int h, int inScan) {
  // The frame header's length 0x11 is 17: 8 fixed bytes plus 3 for each of the three components.
  // Sizes go in as two bytes, high byte first, so 16384 becomes 0x40, 0x00.
  Bytes b = Hex({0xFF, 0xD8, 0xFF, sof, 0x00, 0x11, 0x08, h >> 8, h & 255, w >> 8, w & 255, 3, 1, 0x11, 0, 2,
                 0x11, 0, 3, 0x11, 0, 0xFF, 0xDA, 0, 6 + 2 * inScan, inScan});
  // A scan with fewer than three components means that others follow later. The decoder must then
  // hold the coefficients of the whole picture, as for a progressive file, instead of working row
  // by row. That is why the table below treats the two alike at 16384 x 4096.
  for (int c = 1; c <= inScan; ++c) b.push_back(std::uint8_t(c)), b.push_back(0);
  // The spectral range 0 to 63 and a zero closing byte, then two bytes in place of scan data. No
  // quantisation or Huffman tables are written, so the result serves to test headers and cannot be
  // decoded.
  for (int v : {0, 63, 0, 0x12, 0x34}) b.push_back(std::uint8_t(v));
  return b;
}

// An uncompressed (type 2) or run-length (type 10) 24-bit Targa.
Bytes MakeTga(int w, int h, int type, const Bytes& pixels) {
  // The 18-byte Targa header, with the size in little-endian order. The final 0x20 says that the
  // top row comes first.
  Bytes b = Hex({0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, w & 255, w >> 8, h & 255, h >> 8, 24, 0x20});
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A GIF of `frames` full-screen w × h frames, each a few bytes of LZW data.
Bytes ManyFrameGif(int w, int h, int frames) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  Le(b, w, 2), Le(b, h, 2);
  // Flag 0x80 announces a global table of two colours, so six bytes of black follow.
  b.push_back(0x80), b.push_back(0), b.push_back(0);
  for (int i = 0; i < 6; ++i) b.push_back(0);
  for (int f = 0; f < frames; ++f) {
    b.push_back(0x2C), Le(b, 0, 4), Le(b, w, 2), Le(b, h, 2), b.push_back(0);
    // Minimum code size 2, then a block of two bytes holding a clear code, one pixel and the end
    // code. A frame costs 15 bytes whatever size it claims, so 64 frames of 8192 x 8192 fit in
    // less than 1 KB.
    for (int v : {2, 2, 0x4C, 0x01, 0}) b.push_back(std::uint8_t(v));
  }
  b.push_back(0x3B);
  return b;
}

// A little-endian TIFF with one directory of (tag, type, count, value).
Bytes MakeTiff(const std::vector<std::array<std::uint32_t, 4>>& entries) {
  Bytes b{'I', 'I', 42, 0};
  // The directory starts at byte 8, right after the header, and begins with its entry count.
  Le(b, 8, 4), Le(b, std::uint32_t(entries.size()), 2);
  for (const auto& e : entries) Le(b, e[0], 2), Le(b, e[1], 2), Le(b, e[2], 4), Le(b, e[3], 4);
  Le(b, 0, 4);
  // The padding gives small offsets somewhere to point. With three entries the file is 50 + 64 =
  // 114 bytes, so a value offset of 100 is inside it and just the huge count is wrong.
  b.resize(b.size() + 64, 0);
  return b;
}

TEST(ImageLoad, HeadersAreCheckedBeforeDecoding) {
  const Bytes bmp = MakeBmp(3, 2, Pattern);
  const Bytes ico = SaveWithPixbuf(3, 2, Pattern, "ico");
  const Bytes tgaPixels(3 * 2 * 3, 0x80);
  // One run packet of 6 pixels.
  const Bytes tgaRle = MakeTga(3, 2, 10, Hex({0x85, 1, 2, 3}));
  // Claims 10000 × 10000 × 3 = 300 million bytes of samples but carries 64.
  const std::string ppmShort = "P6\n10000 10000\n255\n" + std::string(64, 'x');
  // The header fields share one line with the first separator a space, so the parser must accept
  // any white space and count samples as text, not as bytes.
  const std::string pgmAscii = "P2 3 2 255\n1 2 3 4 5 6\n";
  // Most bad cases change one field of a good file. In a BMP, 10 is the data offset, 14 the header
  // size, 18 and 22 width and height, 26 planes, 28 bits per pixel, 30 compression and 46 the
  // palette count. In an ICO, 4 is the entry count, and the first entry at 6 has its data size at
  // +8 and offset at +12. Example: 256 palette entries need 1024 bytes, but the BMP has 78.
  struct Case {
    const char* name;
    Bytes data;
    DWORD format;
    bool plausible;
  } cases[] = {
      {"fuzzed 33-byte bmp", FuzzedBmp(), CXIMAGE_FORMAT_BMP, false},
      {"bmp", bmp, CXIMAGE_FORMAT_BMP, true},
      {"bmp data offset past the end", WithField(bmp, 10, 0x7FFFFFF0, 4), CXIMAGE_FORMAT_BMP, false},
      {"bmp data offset inside the header", WithField(bmp, 10, 20, 4), CXIMAGE_FORMAT_BMP, false},
      {"bmp header size 2 GiB", WithField(bmp, 14, 0x7FFFFFFF, 4), CXIMAGE_FORMAT_BMP, false},
      {"bmp of 7 bits a pixel", WithField(bmp, 28, 7, 2), CXIMAGE_FORMAT_BMP, false},
      {"bmp of 2 planes", WithField(bmp, 26, 2, 2), CXIMAGE_FORMAT_BMP, false},
      {"bmp palette of 100000 colours", WithField(bmp, 46, 100000, 4), CXIMAGE_FORMAT_BMP, false},
      {"bmp palette past the end", WithField(WithField(bmp, 28, 8, 2), 46, 256, 4), CXIMAGE_FORMAT_BMP, false},
      {"bmp of unknown compression", WithField(bmp, 30, 9, 4), CXIMAGE_FORMAT_BMP, false},
      {"bmp 16384 x 4096 in 72 bytes", WithField(WithField(bmp, 18, 16384, 4), 22, 4096, 4), CXIMAGE_FORMAT_BMP,
       false},
      {"ico", ico, CXIMAGE_FORMAT_ICO, true},
      {"ico entry past the end", WithField(ico, 6 + 8, 0x40000000, 4), CXIMAGE_FORMAT_ICO, false},
      {"ico entry offset past the end", WithField(ico, 6 + 12, 0x40000000, 4), CXIMAGE_FORMAT_ICO, false},
      {"ico directory past the end", WithField(ico, 4, 60000, 2), CXIMAGE_FORMAT_ICO, false},
      {"gif", PatternGif(), CXIMAGE_FORMAT_GIF, true},
      {"gif of 64 frames of 8192 x 8192", ManyFrameGif(8192, 8192, 64), CXIMAGE_FORMAT_GIF, false},
      {"gif frame of 16384 x 16384", ManyFrameGif(16384, 16384, 1), CXIMAGE_FORMAT_GIF, false},
      {"gif of 3 frames", ManyFrameGif(64, 64, 3), CXIMAGE_FORMAT_GIF, true},
      {"png 100000 x 1", PngWithSize(100000, 1), CXIMAGE_FORMAT_PNG, false},
      {"png of bit depth 3", WithField(SaveWithPixbuf(3, 2, Pattern, "png"), 24, 3, 1), CXIMAGE_FORMAT_PNG, false},
      {"jpeg", SaveWithPixbuf(32, 16, Halves, "jpeg"), CXIMAGE_FORMAT_JPG, true},
      {"baseline jpeg 16384 x 4096", JpegHeader(0xC0, 16384, 4096, 3), CXIMAGE_FORMAT_JPG, true},
      {"progressive jpeg 16384 x 4096", JpegHeader(0xC2, 16384, 4096, 1), CXIMAGE_FORMAT_JPG, false},
      {"baseline jpeg 16384 x 4096 in 3 scans", JpegHeader(0xC0, 16384, 4096, 1), CXIMAGE_FORMAT_JPG, false},
      {"progressive jpeg 2048 x 2048", JpegHeader(0xC2, 2048, 2048, 1), CXIMAGE_FORMAT_JPG, true},
      {"jpeg 20000 x 10", JpegHeader(0xC0, 20000, 10, 3), CXIMAGE_FORMAT_JPG, false},
      {"tiff", SaveWithPixbuf(3, 2, Pattern, "tiff"), CXIMAGE_FORMAT_TIF, true},
      {"tiff tag values past the end", MakeTiff({{256, 3, 1, 8}, {257, 3, 1, 8}, {273, 4, 0x10000000, 100}}),
       CXIMAGE_FORMAT_TIF, false},
      {"tiff tile of 65536 x 65536",
       MakeTiff({{256, 3, 1, 8}, {257, 3, 1, 8}, {322, 4, 1, 65536}, {323, 4, 1, 65536}}), CXIMAGE_FORMAT_TIF,
       false},
      {"tiff of 1 x 0", MakeTiff({{256, 3, 1, 1}, {257, 3, 1, 0}}), CXIMAGE_FORMAT_TIF, false},
      {"tiff directory past the end", WithField(SaveWithPixbuf(3, 2, Pattern, "tiff"), 4, 0x7FFFFFF0, 4),
       CXIMAGE_FORMAT_TIF, false},
      {"tga", MakeTga(3, 2, 2, tgaPixels), CXIMAGE_FORMAT_TGA, true},
      {"tga run-length", tgaRle, CXIMAGE_FORMAT_TGA, true},
      {"tga cut short", MakeTga(3, 2, 2, Bytes(10, 0)), CXIMAGE_FORMAT_TGA, false},
      {"tga run-length 16384 x 4096 in 22 bytes", MakeTga(16384, 4096, 10, Hex({0xFF, 1, 2, 3})),
       CXIMAGE_FORMAT_TGA, false},
      {"tga colour map past the end", WithField(WithField(MakeTga(3, 2, 2, tgaPixels), 1, 1, 1), 5, 60000, 2),
       CXIMAGE_FORMAT_TGA, false},
      {"ppm", MakePpm(3, 2, Pattern), CXIMAGE_FORMAT_PNM, true},
      {"ppm 10000 x 10000 in 83 bytes", Bytes(ppmShort.begin(), ppmShort.end()), CXIMAGE_FORMAT_PNM, false},
      {"ascii pgm", Bytes(pgmAscii.begin(), pgmAscii.end()), CXIMAGE_FORMAT_PNM, true},
  };
  for (const auto& c : cases) {
    // Detection must succeed for damaged files too. Otherwise a refusal could come from an
    // unrecognised format and the header check would go untested.
    EXPECT_EQ(platform::image::DetectFormat(c.data.data(), c.data.size(), c.format), c.format) << c.name;
    EXPECT_EQ(platform::image::HeaderPlausible(c.format, c.data.data(), c.data.size()), c.plausible) << c.name;
    platform::image::Raster r;
    const bool decoded = platform::image::Decode(c.data.data(), c.data.size(), c.format, r);
    // Refused headers never decode; whole files with good headers still do.
    const bool headerOnly = c.data.size() < 80 && c.format == CXIMAGE_FORMAT_JPG;
    if (!c.plausible || !headerOnly) {
      EXPECT_EQ(decoded, c.plausible) << c.name;
    }
  }
  // Every cut of a good file is refused or decodes; none reads past the end.
  for (const Bytes& whole : {bmp, ico, PatternGif()})
    for (std::size_t n = 0; n < whole.size(); ++n) {
      // The result is ignored on purpose, since a cut near the end may still decode. The loop
      // fails by crashing or through a memory checker.
      platform::image::Raster r;
      platform::image::Decode(whole.data(), n, 0, r);
    }
}

// ---- saving ----

CxImage PatternImage() {
  const Bytes png = SaveWithPixbuf(3, 2, Pattern, "png");
  return CxImage(png.data(), DWORD(png.size()), 0);
}

TEST(ImageSave, RoundTripPerFormat) {
  struct Case {
    DWORD type;
    const char* ext;
    bool alpha;  // whether the alpha channel must survive
    int tol;
  } cases[] = {
      {CXIMAGE_FORMAT_BMP, "bmp", false, 0},
      {CXIMAGE_FORMAT_PNG, "png", true, 0},
      {CXIMAGE_FORMAT_TIF, "tif", false, 0},  // the TIFF reader premultiplies alpha
      {CXIMAGE_FORMAT_JPG, "jpg", false, 60},
  };
  for (const auto& c : cases) {
    CxImage img = PatternImage();
    ASSERT_TRUE(img.IsValid());
    // Setting one pixel creates the whole alpha channel. The other pixels must come out as opaque,
    // which the value 255 at (1, 0) confirms after loading.
    if (c.alpha) img.AlphaSet(0, 0, 100);
    const fs::path file = TmpDir() / (std::string("saved.") + c.ext);
    ASSERT_TRUE(img.Save(U16(file).c_str(), c.type)) << c.ext;
    CxImage back(U16(file).c_str(), 0);
    ASSERT_TRUE(back.IsValid()) << c.ext;
    EXPECT_EQ(back.GetType(), c.type) << c.ext;
    EXPECT_EQ(back.GetWidth(), 3u) << c.ext;
    EXPECT_EQ(back.GetHeight(), 2u) << c.ext;
    // Pixel (0, 1) is white and (1, 1) is black. They are neighbours, so JPEG blurs them, but a
    // gap of more than 100 in green must remain.
    if (c.type == CXIMAGE_FORMAT_JPG) {
      // Six pixels of six colours: only the brightness ordering is reliable.
      EXPECT_GT(back.GetPixelColor(0, 1).rgbGreen, back.GetPixelColor(1, 1).rgbGreen + 100) << c.ext;
      continue;
    }
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) ExpectPixel(back, x, y, Pattern(x, y), c.tol, c.ext);
    if (c.alpha) {
      EXPECT_TRUE(back.AlphaIsValid()) << c.ext;
      EXPECT_EQ(back.AlphaGet(0, 0), 100) << c.ext;
      EXPECT_EQ(back.AlphaGet(1, 0), 255) << c.ext;
    }
  }
}

TEST(ImageSave, BmpHeaderAndPadding) {
  struct Case {
    bool alpha;
    // Both strides are 12 for different reasons: 3 pixels of 3 bytes are padded from 9 to 12,
    // while 3 pixels of 4 bytes need no padding.
    int bpp, stride;
  } cases[] = {{false, 24, 12}, {true, 32, 12}};
  for (const auto& c : cases) {
    CxImage img = PatternImage();
    if (c.alpha) img.AlphaSet(200);
    std::vector<BYTE> b;
    ASSERT_TRUE(img.Encode(b, CXIMAGE_FORMAT_BMP));
    auto u32 = [&](int at) { return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
    // 54 header bytes plus two rows of 12 make 78.
    ASSERT_EQ(b.size(), std::size_t(54 + c.stride * 2));
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(2), b.size());  // file size
    EXPECT_EQ(u32(10), 54u);      // pixel offset
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);  // positive: bottom row first
    EXPECT_EQ(b[28], c.bpp);
    EXPECT_EQ(u32(34), std::uint32_t(c.stride * 2));
    // The first stored row is the picture's bottom row: white, as B, G, R.
    EXPECT_EQ(b[54], 255);
    // The third pixel of the bottom row starts at 54 + 6 = 60 with 24 bits and at 54 + 8 = 62 with
    // 32 bits.
    EXPECT_EQ(b[54 + 2 * (c.bpp / 8) + 0], 30);  // (10, 20, 30) stored blue first
    EXPECT_EQ(b[54 + 2 * (c.bpp / 8) + 2], 10);
    if (c.alpha) {
      EXPECT_EQ(b[54 + 3], 200);
    }
  }
  CxImage empty;
  std::vector<BYTE> out;
  EXPECT_FALSE(empty.Encode(out, CXIMAGE_FORMAT_BMP));
  // A valid picture in a format that Encode does not write must fail too, so the caller has to
  // check the result.
  EXPECT_FALSE(PatternImage().Encode(out, CXIMAGE_FORMAT_PCX));
}

// ---- geometry ----

// 4 × 4 in quadrants: red, green over blue, white.
CxImage Quadrants() {
  CxImage img;
  img.Create(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      img.SetPixelColor(x, y, x < 2 ? (y < 2 ? RGB(255, 0, 0) : RGB(0, 0, 255)) : (y < 2 ? RGB(0, 255, 0) : RGB(255, 255, 255)));
  return img;
}

TEST(ImageGeometry, Crop) {
  struct Case {
    RECT r;
    // When ok is false, w, h and topLeft describe the untouched 4 × 4 source. When true they
    // describe the cropped picture: {-5, 2, 100, 100} is clipped to {0, 2, 4, 4}, which is 4 × 2
    // and starts at the blue quadrant.
    bool ok;
    DWORD w, h;
    Rgb topLeft;
  } cases[] = {
      {{2, 0, 4, 2}, true, 2, 2, {0, 255, 0}},
      {{1, 1, 3, 4}, true, 2, 3, {255, 0, 0}},
      {{-5, 2, 100, 100}, true, 4, 2, {0, 0, 255}},  // clipped to the picture
      {{2, 2, 2, 4}, false, 4, 4, {255, 0, 0}},      // empty
      {{5, 5, 9, 9}, false, 4, 4, {255, 0, 0}},      // outside
  };
  for (const auto& c : cases) {
    CxImage img = Quadrants();
    EXPECT_EQ(img.Crop(c.r), c.ok);
    EXPECT_EQ(img.GetWidth(), c.w);
    EXPECT_EQ(img.GetHeight(), c.h);
    ExpectPixel(img, 0, 0, c.topLeft, 0, "crop");
  }
  // Into another image, leaving the source as it was.
  CxImage src = Quadrants(), dst;
  // Pixel (1, 1) of the copy is (3, 3) of the source, in the white quadrant.
  ASSERT_TRUE(src.Crop(2, 2, 4, 4, &dst));
  EXPECT_EQ(src.GetWidth(), 4u);
  EXPECT_EQ(dst.GetWidth(), 2u);
  ExpectPixel(dst, 1, 1, {255, 255, 255}, 0, "crop to other");
}

TEST(ImageGeometry, ResampleNearestAndSmooth) {
  CxImage img = Quadrants();
  // Mode 1 takes the nearest pixel. Each source pixel becomes a 2 × 2 block, so the border between
  // quadrants falls between 3 and 4 with no mixed colours.
  ASSERT_TRUE(img.Resample(8, 8, 1));
  ExpectPixel(img, 3, 3, {255, 0, 0}, 0, "nearest");
  ExpectPixel(img, 4, 3, {0, 255, 0}, 0, "nearest");
  ExpectPixel(img, 4, 4, {255, 255, 255}, 0, "nearest");

  // Black next to white, stretched: the smooth mode blends at the seam,
  // the nearest mode does not.
  CxImage bw;
  // The left pixel is not set, so the test relies on Create leaving it black.
  bw.Create(2, 1);
  bw.SetPixelColor(1, 0, RGB(255, 255, 255));
  CxImage nearest, smooth;
  ASSERT_TRUE(bw.Resample(8, 1, 1, &nearest));
  ASSERT_TRUE(bw.Resample(8, 1, 0, &smooth));
  EXPECT_EQ(nearest.GetPixelColor(3, 0).rgbRed, 0);
  EXPECT_EQ(nearest.GetPixelColor(4, 0).rgbRed, 255);
  // With linear blending, the centre of pixel 3 maps to 3.5 / 4 - 0.5 = 0.375 of the way from
  // black to white, about 96. The wide range leaves room for other smooth filters.
  const int seam = smooth.GetPixelColor(3, 0).rgbRed;
  EXPECT_GT(seam, 20);
  EXPECT_LT(seam, 235);
  EXPECT_EQ(smooth.GetPixelColor(0, 0).rgbRed, 0);

  // Transparent pixels do not darken their neighbours when smoothed.
  CxImage a;
  a.Create(2, 1);
  a.SetPixelColor(0, 0, RGB(255, 255, 255));
  a.AlphaSet(1, 0, 0);  // black but fully transparent
  // Colours must be weighted by alpha. The hidden black pixel then has no weight, and the one
  // beside it stays white and just fades.
  ASSERT_TRUE(a.Resample(8, 1, 0));
  EXPECT_GE(a.GetPixelColor(3, 0).rgbRed, 250);

  // Both requests are refused before anything is changed, so img keeps the width of 8 from the
  // first resample.
  EXPECT_FALSE(img.Resample(0, 5));
  EXPECT_FALSE(img.Resample(100000, 100000));
  EXPECT_EQ(img.GetWidth(), 8u);
}

TEST(ImageGeometry, ThumbnailFitsAndCentres) {
  struct Case {
    int w, h, boxW, boxH;
    // right and bottom are exclusive. 200 x 100 in a 100 x 100 box is halved to 100 x 50, which
    // leaves (100 - 50) / 2 = 25 rows of canvas above. 400 x 400 in 64 x 48 becomes 48 x 48 with 8
    // columns on each side.
    RECT content;  // where the picture lands on the canvas
  } cases[] = {
      {200, 100, 100, 100, {0, 25, 100, 75}},
      {50, 100, 100, 100, {25, 0, 75, 100}},
      {30, 20, 100, 100, {35, 40, 65, 60}},  // smaller: not enlarged
      {400, 400, 64, 48, {8, 0, 56, 48}},
      {100, 100, 100, 100, {0, 0, 100, 100}},
  };
  const RGBQUAD canvas = RGBtoRGBQUAD(RGB(255, 255, 0));
  for (const auto& c : cases) {
    CxImage img;
    ASSERT_TRUE(img.Create(DWORD(c.w), DWORD(c.h)));
    // One flat colour keeps smoothing from changing the inside, so a small tolerance is enough at
    // the corners of the picture.
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) img.SetPixelColor(x, y, RGB(0, 0, 200));
    ASSERT_TRUE(img.Thumbnail(c.boxW, c.boxH, canvas));
    ASSERT_EQ(img.GetWidth(), DWORD(c.boxW));
    ASSERT_EQ(img.GetHeight(), DWORD(c.boxH));
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    ExpectPixel(img, c.content.left, c.content.top, {0, 0, 200}, 2, what);
    ExpectPixel(img, c.content.right - 1, c.content.bottom - 1, {0, 0, 200}, 2, what);
    // The canvas directly beside the picture must be exact, so no scaled edge may bleed into it.
    if (c.content.left > 0) ExpectPixel(img, c.content.left - 1, c.boxH / 2, {255, 255, 0}, 0, what);
    if (c.content.top > 0) ExpectPixel(img, c.boxW / 2, c.content.top - 1, {255, 255, 0}, 0, what);
  }
  CxImage img = Quadrants();
  EXPECT_FALSE(img.Thumbnail(0, 10, canvas));
  // A picture that was never created has nothing to fit, so the call fails instead of returning an
  // empty canvas.
  CxImage none;
  EXPECT_FALSE(none.Thumbnail(10, 10, canvas));
}

TEST(ImageGeometry, ThumbnailFlattensAlphaButKeepsKeyColour) {
  CxImage img;
  // Both pixels are black, so alpha alone tells them apart: the first becomes canvas white and the
  // second must keep its exact colour.
  img.Create(2, 1, 32);
  img.AlphaSet(0, 0, 0);                  // transparent: becomes the canvas
  img.SetPixelColor(1, 0, RGB(0, 0, 0));  // black, the key colour
  img.SetTransIndex(0);
  img.SetTransColor(RGBtoRGBQUAD(RGB(0, 0, 0)));
  // The box equals the picture's size, so no scaling blurs the result and the colours can be
  // compared exactly.
  ASSERT_TRUE(img.Thumbnail(2, 1, RGBtoRGBQUAD(RGB(255, 255, 255))));
  ExpectPixel(img, 0, 0, {255, 255, 255}, 0, "flattened");
  ExpectPixel(img, 1, 0, {0, 0, 0}, 0, "key");
  EXPECT_FALSE(img.AlphaIsValid());
  // The alpha channel is gone after flattening, but the key colour stays switched on so that later
  // drawing can still leave those pixels out.
  EXPECT_EQ(img.GetTransIndex(), 0);
}

TEST(ImageLoad, ScaledJpegLoadCoversTheBox) {
  const Bytes jpg = SaveWithPixbuf(800, 400, [](int x, int) { return x < 400 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; },
                                   "jpeg");
  const fs::path file = TmpDir() / "big.jpg";
  WriteFile(file, jpg);
  CxImage img;
  ASSERT_TRUE(img.LoadScaled(U16(file).c_str(), 100, 100));
  // Fitted into 100 x 100, a picture of 800 x 400 becomes 100 x 50. The load may return more than
  // that but not less, or the thumbnail would have to be enlarged.
  EXPECT_GE(img.GetWidth(), 100u);
  EXPECT_GE(img.GetHeight(), 50u);
  EXPECT_EQ(img.GetWidth(), img.GetHeight() * 2);
#ifdef FETTLE_TEST_TURBOJPEG
  EXPECT_LT(img.GetWidth(), 800u);  // decoded at a reduced scale
#endif
  // Brings the loaded size down to the exact box. The picture fills rows 25 to 74, so (50, 10) is
  // canvas and the two points in row 50 fall in the red and blue halves.
  ASSERT_TRUE(img.Thumbnail(100, 100, RGBtoRGBQUAD(RGB(255, 255, 255))));
  ExpectPixel(img, 10, 50, {255, 0, 0}, 24, "scaled jpeg");
  ExpectPixel(img, 90, 50, {0, 0, 255}, 24, "scaled jpeg");
  ExpectPixel(img, 50, 10, {255, 255, 255}, 0, "scaled jpeg canvas");

  // Other formats load whole; bad requests fail.
  const fs::path png = TmpDir() / "scaled.png";
  WriteFile(png, SaveWithPixbuf(3, 2, Pattern, "png"));
  // The PNG is larger than the 1 x 1 box and still keeps its 3 columns, so callers must not expect
  // the result to fit the box.
  EXPECT_TRUE(img.LoadScaled(U16(png).c_str(), 1, 1));
  EXPECT_EQ(img.GetWidth(), 3u);
  EXPECT_FALSE(img.LoadScaled(U16(png).c_str(), 0, 10));
}

// ---- drawing ----

// A target surface and a DC on it.
struct Canvas {
  cairo_surface_t* s;
  HDC dc;
  // fill is a premultiplied ARGB word as cairo stores it. The stride comes in bytes and is divided
  // by 4 to step through words.
  Canvas(int w, int h, std::uint32_t fill) {
    s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto* d = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    const int stride = cairo_image_surface_get_stride(s) / 4;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) d[y * stride + x] = fill;
    // Cairo has to be told that the pixels were written behind its back, or it may go on using
    // older contents.
    cairo_surface_mark_dirty(s);
    dc = platform::paint::CreateSurfaceDC(s, POINT{0, 0}, nullptr, nullptr);
  }
  // The DC draws on the surface, so it goes first and the surface after it.
  ~Canvas() {
    platform::paint::DeleteSurfaceDC(dc);
    cairo_surface_destroy(s);
  }
  std::uint32_t At(int x, int y) {
    // Pending drawing must reach the memory before the pixel is read directly.
    cairo_surface_flush(s);
    auto* d = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    return d[y * (cairo_image_surface_get_stride(s) / 4) + x];
  }
};

// Words with alpha on top and red above blue. RGB() puts red in the lowest byte, so the two kinds
// of constant cannot be swapped.
constexpr std::uint32_t kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF,
                        kBlack = 0xFF000000;

TEST(ImageDraw, OwnSizeStretchedAndClipped) {
  CxImage img = Quadrants();
  {
    Canvas c(10, 10, kBlack);
    // Draw returns 1 on success. The 4 × 4 picture at (3, 2) covers columns 3 to 6 and rows 2 to
    // 5.
    ASSERT_EQ(img.Draw(c.dc, 3, 2), 1);
    EXPECT_EQ(c.At(3, 2), kRed);
    EXPECT_EQ(c.At(6, 5), kWhite);
    EXPECT_EQ(c.At(7, 5), kBlack);  // own size: nothing beyond
    EXPECT_EQ(c.At(2, 2), kBlack);
  }
  {
    Canvas c(10, 10, kBlack);
    // right and bottom are exclusive, so this is 8 × 8, twice the picture's size, and pixel (8, 8)
    // stays untouched.
    ASSERT_EQ(img.Draw(c.dc, RECT{0, 0, 8, 8}), 1);
    EXPECT_EQ(c.At(3, 3), kRed);
    EXPECT_EQ(c.At(4, 3), kGreen);
    EXPECT_EQ(c.At(7, 7), kWhite);
    EXPECT_EQ(c.At(8, 8), kBlack);
  }
  {
    Canvas c(10, 10, kBlack);
    const RECT clip{0, 0, 2, 10};
    // The clip cuts the output without changing the scale: columns 0 and 1 are painted, the rest
    // of the stretched picture is not.
    ASSERT_EQ(img.Draw(c.dc, 0, 0, 8, 8, &clip), 1);
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(5, 1), kBlack);  // outside the clip
  }
  Canvas c(4, 4, kBlack);
  EXPECT_EQ(img.Draw(c.dc, RECT{3, 3, 1, 1}), 0);  // an inverted rectangle draws nothing
  EXPECT_EQ(c.At(1, 1), kBlack);
  EXPECT_EQ(CxImage().Draw(c.dc, 0, 0), 0);
  EXPECT_EQ(img.Draw(nullptr, 0, 0), 0);
  EXPECT_EQ(img.Draw(reinterpret_cast<HDC>(std::uintptr_t(0x7777700)), 0, 0), 0);
}

TEST(ImageDraw, TransparentColourLeavesDestinationUnlessPlainCopy) {
  CxImage img;
  img.Create(2, 1);
  img.SetPixelColor(0, 0, RGB(255, 0, 0));  // (1, 0) stays black
  // The key needs both settings: an index of 0 or more switches it on, and the colour tells which
  // pixels to skip.
  img.SetTransIndex(0);
  img.SetTransColor(RGBtoRGBQUAD(RGB(0, 0, 0)));
  {
    Canvas c(2, 1, kBlue);
    ASSERT_EQ(img.Draw(c.dc, 0, 0), 1);
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(1, 0), kBlue);
  }
  {
    Canvas c(2, 1, kBlue);
    ASSERT_EQ(img.Draw2(c.dc, 0, 0), 1);
    EXPECT_EQ(c.At(1, 0), kBlue);
  }
  {
    Canvas c(2, 1, kBlue);
    // Stretch is the plain copy: it ignores the key and paints the black pixel over the blue.
    ASSERT_EQ(img.Stretch(c.dc, 0, 0, 2, 1), 1);
    EXPECT_EQ(c.At(1, 0), kBlack);
  }
  // An index of -1 switches the key off even though its colour is still set, so Draw now paints
  // the black pixel.
  img.SetTransIndex(-1);
  Canvas c(2, 1, kBlue);
  ASSERT_EQ(img.Draw(c.dc, 0, 0), 1);
  EXPECT_EQ(c.At(1, 0), kBlack);
}

TEST(ImageDraw, AlphaBlendsAndPlainCopyIsOpaque) {
  CxImage img;
  img.Create(1, 1);
  img.SetPixelColor(0, 0, RGB(255, 255, 255));
  // Without a position the value applies to the whole picture. It also creates the channel, and
  // the depth reported below becomes 32.
  img.AlphaSet(128);
  EXPECT_TRUE(img.AlphaIsValid());
  EXPECT_EQ(img.GetBpp(), 32);
  {
    Canvas c(1, 1, kBlack);
    ASSERT_EQ(img.Draw(c.dc, 0, 0), 1);
    // White at alpha 128 over black gives 255 × 128 / 255 = 128, and the target itself stays
    // opaque.
    const std::uint32_t p = c.At(0, 0);
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 2);
  }
  {
    Canvas c(1, 1, kBlack);
    // The plain copy ignores alpha, so the same pixel arrives as full white.
    ASSERT_EQ(img.Stretch(c.dc, RECT{0, 0, 1, 1}), 1);
    EXPECT_EQ(c.At(0, 0), kWhite);
    EXPECT_EQ(img.Stretch(c.dc, 0, 0, 1, 1, 0x00EE0086), 0);  // only SRCCOPY
  }
  img.AlphaDelete();
  EXPECT_FALSE(img.AlphaIsValid());
  // Without an alpha channel each pixel counts as opaque.
  EXPECT_EQ(img.AlphaGet(0, 0), 255);
}

TEST(ImageDraw, TileRepeatsFromTheRectangleCorner) {
  CxImage img;
  img.Create(2, 1);
  img.SetPixelColor(0, 0, RGB(255, 0, 0));
  img.SetPixelColor(1, 0, RGB(0, 255, 0));
  Canvas c(7, 2, kBlack);
  // Columns 1 to 5 are filled. The pattern starts at the rectangle's left edge and not at column
  // 0, and the third tile is cut after its red pixel. The picture is one row high, so it repeats
  // in row 1 as well.
  const RECT rc{1, 0, 6, 2};
  ASSERT_EQ(img.Tile(c.dc, &rc), 1);
  const std::uint32_t want[7] = {kBlack, kRed, kGreen, kRed, kGreen, kRed, kBlack};
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(c.At(x, 0), want[x]) << x;
    EXPECT_EQ(c.At(x, 1), want[x]) << x;
  }
  EXPECT_EQ(img.Tile(c.dc, nullptr), 0);
}

// ---- bitmaps ----

TEST(ImageBitmap, ToAndFromBitmap) {
  CxImage img = Quadrants();
  img.AlphaCreate();
  img.AlphaSet(0, 0, 0);
  img.SetTransIndex(0);
  img.SetTransColor(RGBtoRGBQUAD(RGB(0, 255, 0)));

  // By default neither alpha nor the key colour reaches the bitmap. The pixel with alpha 0 keeps
  // its red, and reading back finds no alpha channel.
  HBITMAP opaque = img.MakeBitmap();
  ASSERT_NE(opaque, nullptr);
  CxImage back;
  ASSERT_TRUE(back.CreateFromHBITMAP(opaque));
  EXPECT_EQ(back.GetWidth(), 4u);
  EXPECT_FALSE(back.AlphaIsValid());
  ExpectPixel(back, 0, 0, {255, 0, 0}, 0, "opaque bitmap");
  ExpectPixel(back, 2, 0, {0, 255, 0}, 0, "opaque bitmap");

  // With the second argument set, the key colour is turned into alpha 0 as well, so both kinds of
  // transparency end up in one channel.
  HBITMAP transparent = img.MakeBitmap(nullptr, true);
  ASSERT_TRUE(back.CreateFromHBITMAP(transparent));
  EXPECT_TRUE(back.AlphaIsValid());
  EXPECT_EQ(back.AlphaGet(0, 0), 0);
  EXPECT_EQ(back.AlphaGet(2, 0), 0);  // the key colour
  EXPECT_EQ(back.AlphaGet(0, 3), 255);
  ExpectPixel(back, 0, 3, {0, 0, 255}, 0, "transparent bitmap");

  DeleteObject(opaque);
  DeleteObject(transparent);
  ASSERT_TRUE(back.IsValid());
  // The handle was deleted above, so the conversion must fail without first clearing the picture
  // that back already holds. Load behaves differently and drops the old picture.
  EXPECT_FALSE(back.CreateFromHBITMAP(opaque));  // gone
  EXPECT_TRUE(back.IsValid());                   // a failed conversion changes nothing
  EXPECT_FALSE(back.CreateFromHBITMAP(reinterpret_cast<HBITMAP>(std::uintptr_t(0x4206))));
  EXPECT_FALSE(back.CreateFromHBITMAP(nullptr));
  EXPECT_EQ(CxImage().MakeBitmap(), nullptr);
}

TEST(ImageBitmap, UntouchedZeroAlphaBitmapIsOpaqueBlack) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);  // all zero
  HBITMAP b = platform::paint::BitmapFromSurface(s);
  // The bitmap is used after this, so it must not depend on the reference that is released here.
  cairo_surface_destroy(s);
  CxImage img;
  ASSERT_TRUE(img.CreateFromHBITMAP(b));
  // Plain GDI drawing often leaves the alpha byte at zero. A bitmap whose alpha is zero throughout
  // is therefore taken as having none; otherwise the whole picture would be invisible and the blue
  // would show.
  EXPECT_FALSE(img.AlphaIsValid());
  Canvas c(2, 2, kBlue);
  img.Draw(c.dc, 0, 0);
  EXPECT_EQ(c.At(1, 1), kBlack);
  DeleteObject(b);
}

// ---- picture loader ----

TEST(Picture, SizeInHimetricAndRender) {
  const Bytes gif = MakeGif(3, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}, {0, 1, 2, 3, 3, 3},
                            /*transparent=*/3);
  platform::image::Picture pic;
  ASSERT_TRUE(pic.LoadMemory(gif.data(), gif.size()));
  EXPECT_EQ(pic.Width(), 3);
  // A himetric unit is 0.01 mm and an inch has 2540 of them: 3 × 2540 / 96 = 79.4 gives 79, and 2
  // × 2540 / 96 = 52.9 gives 53.
  EXPECT_EQ(pic.HimetricWidth(), 79);   // 3 px at 96 dpi = 0.79 mm
  EXPECT_EQ(pic.HimetricHeight(), 53);
  // Rounding in both directions must bring back the pixel count: 53 × 96 / 2540 is just above 2.
  EXPECT_EQ(platform::image::HimetricToPixels(pic.HimetricHeight()), 2);
  const LONG hw = pic.HimetricWidth(), hh = pic.HimetricHeight();
  {
    // Upright, the usual call, doubled in size.
    Canvas c(6, 4, kBlack);
    // Source coordinates count upwards from the bottom edge. Starting at hh with height -hh
    // therefore reads from the top down and gives an upright picture.
    ASSERT_TRUE(pic.Render(c.dc, 0, 0, 6, 4, 0, hh, hw, -hh));
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(5, 0), kBlue);
    EXPECT_EQ(c.At(0, 3), kBlack);  // transparent index: the destination stays
  }
  {
    // A positive source height turns the picture upside down.
    Canvas c(3, 2, kBlack);
    // Starting at 0 and going up reads the bottom row first. Red from the top left lands in row 1,
    // and the transparent row leaves row 0 black.
    ASSERT_TRUE(pic.Render(c.dc, 0, 0, 3, 2, 0, 0, hw, hh));
    EXPECT_EQ(c.At(0, 1), kRed);
    EXPECT_EQ(c.At(0, 0), kBlack);
  }
  {
    // Only the right two thirds of the picture, from its top edge down.
    Canvas c(2, 1, kBlack);
    // hw / 3 is 26, about one pixel, so the source starts at column 1. Half the height, read
    // downwards from the top, is the first row: green, then blue.
    ASSERT_TRUE(pic.Render(c.dc, 0, 0, 2, 1, hw / 3, hh, hw - hw / 3, -hh / 2));
    EXPECT_EQ(c.At(0, 0), kGreen);
    EXPECT_EQ(c.At(1, 0), kBlue);
  }
  Canvas c(3, 2, kBlack);
  EXPECT_FALSE(pic.Render(c.dc, 0, 0, 0, 2, 0, hh, hw, -hh));
  EXPECT_FALSE(pic.Render(nullptr, 0, 0, 3, 2, 0, hh, hw, -hh));

  // A bitmap made this way takes a background colour for the transparent pixels, and the caller
  // has to delete it.
  HBITMAP b = pic.MakeBitmap(RGB(255, 255, 255));
  CxImage img;
  ASSERT_TRUE(img.CreateFromHBITMAP(b));
  ExpectPixel(img, 0, 1, {255, 255, 255}, 0, "filled");
  ExpectPixel(img, 2, 0, {0, 0, 255}, 0, "filled");
  DeleteObject(b);

  // Ten bytes end inside the GIF header. The failed load also drops the picture loaded before, so
  // pic is no longer valid.
  EXPECT_FALSE(pic.LoadMemory(gif.data(), 10));
  EXPECT_FALSE(pic.IsValid());
  EXPECT_FALSE(pic.LoadFile(u"/no/such.gif"));
}

}  // namespace
