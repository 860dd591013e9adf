// Pictures of the kinds a report reads, made byte by byte for tests: an icon
// around bitmap or PNG images, a placeable Windows metafile and an enhanced
// metafile, each a 100 x 50 pixel rectangle of one colour, and a TIFF file
// (which no picture type of the report reads).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace report::testing {

inline void Put16(std::string& s, unsigned v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// An icon's bitmap image: `side` x `side` pixels of 0xRRGGBB `rgb` in 24
// bits, its mask marking the bottom-left pixel (the first stored) as
// transparent.
inline std::string IconDib(int side, std::uint32_t rgb) {
  std::string s;
  Put32(s, 40);
  Put32(s, side);
  Put32(s, side * 2);
  Put16(s, 1);
  Put16(s, 24);
  for (int i = 0; i < 6; ++i) Put32(s, 0);
  const int stride = (side * 3 + 3) / 4 * 4;
  for (int y = 0; y < side; ++y) {
    std::string row;
    for (int x = 0; x < side; ++x) {
      row += char(rgb & 0xFF), row += char((rgb >> 8) & 0xFF), row += char((rgb >> 16) & 0xFF);
    }
    row.resize(stride, '\0');
    s += row;
  }
  const int mask_stride = (side + 31) / 32 * 4;
  for (int y = 0; y < side; ++y) {
    std::string row(mask_stride, '\0');
    if (y == 0) row[0] = char(0x80);
    s += row;
  }
  return s;
}

struct IconImage {
  int side;  // 256 is written as 0
  int bits;
  std::string data;  // a bitmap image without file header, or a PNG file
};

inline std::string Icon(const std::vector<IconImage>& images) {
  std::string s;
  Put16(s, 0);
  Put16(s, 1);
  Put16(s, static_cast<unsigned>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const IconImage& i : images) {
    s += char(i.side >= 256 ? 0 : i.side);
    s += char(i.side >= 256 ? 0 : i.side);
    s += char(0), s += char(0);
    Put16(s, 1);
    Put16(s, i.bits);
    Put32(s, static_cast<std::uint32_t>(i.data.size()));
    Put32(s, offset);
    offset += static_cast<std::uint32_t>(i.data.size());
  }
  for (const IconImage& i : images) s += i.data;
  return s;
}

// A placeable metafile at 96 units per inch: a red 100 x 50 rectangle.
inline std::string Wmf() {
  std::string s;
  Put32(s, 0x9AC6CDD7);
  Put16(s, 0);
  for (unsigned v : {0u, 0u, 100u, 50u}) Put16(s, v);
  Put16(s, 96);
  Put32(s, 0);
  unsigned checksum = 0;
  for (size_t i = 0; i < 20; i += 2) {
    checksum ^= static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1]) << 8;
  }
  Put16(s, checksum);
  auto record = [](std::string& out, unsigned function, std::vector<unsigned> params) {
    Put32(out, 3 + static_cast<std::uint32_t>(params.size()));
    Put16(out, function);
    for (unsigned p : params) Put16(out, p);
  };
  std::string records;
  record(records, 0x020B, {0, 0});             // SETWINDOWORG y, x
  record(records, 0x020C, {50, 100});          // SETWINDOWEXT y, x
  record(records, 0x02FC, {0, 0x00FF, 0, 0});  // CREATEBRUSHINDIRECT solid, COLORREF red
  record(records, 0x012D, {0});                // SELECTOBJECT 0
  record(records, 0x041B, {50, 100, 0, 0});    // RECTANGLE bottom, right, top, left
  record(records, 0x0000, {});                 // EOF
  Put16(s, 1);
  Put16(s, 9);
  Put16(s, 0x0300);
  Put32(s, static_cast<std::uint32_t>(9 + records.size() / 2));
  Put16(s, 1);
  Put32(s, 7);
  Put16(s, 0);
  return s + records;
}

// An enhanced metafile: a green 100 x 50 rectangle.
inline std::string Emf() {
  std::string records;
  auto record = [&](std::uint32_t type, std::vector<std::uint32_t> params) {
    Put32(records, type);
    Put32(records, 8 + 4 * static_cast<std::uint32_t>(params.size()));
    for (std::uint32_t p : params) Put32(records, p);
  };
  record(39, {1, 0, 0x0000FF00, 0});  // CREATEBRUSHINDIRECT 1: solid, COLORREF green
  record(37, {1});                    // SELECTOBJECT 1
  record(43, {0, 0, 99, 49});         // RECTANGLE
  record(14, {0, 16, 20});            // EOF
  std::string s;
  Put32(s, 1);
  Put32(s, 88);
  for (std::uint32_t v : {0u, 0u, 99u, 49u}) Put32(s, v);
  for (std::uint32_t v : {0u, 0u, 2645u, 1322u}) Put32(s, v);  // 0.01 mm at 96 dpi
  Put32(s, 0x464D4520);                                        // " EMF"
  Put32(s, 0x10000);
  Put32(s, static_cast<std::uint32_t>(88 + records.size()));
  Put32(s, 5);
  Put16(s, 2);
  Put16(s, 0);
  for (int i = 0; i < 3; ++i) Put32(s, 0);
  for (std::uint32_t v : {1024u, 768u, 270u, 203u}) Put32(s, v);
  return s + records;
}

// A bitmap file: `side` x `side` pixels of 0xRRGGBB `rgb` in 24 bits (the
// colour rows of an icon's image behind a file header).
inline std::string BitmapFile(int side, std::uint32_t rgb) {
  std::string dib = IconDib(side, rgb);
  dib.resize(40 + static_cast<size_t>((side * 3 + 3) / 4 * 4) * side);  // no mask
  dib[8] = char(side), dib[9] = dib[10] = dib[11] = 0;                  // the height itself
  std::string s = "BM";
  Put32(s, static_cast<std::uint32_t>(14 + dib.size()));
  Put32(s, 0);
  Put32(s, 54);
  return s + dib;
}

// A TIFF file's header with an empty directory.
inline std::string Tiff() { return std::string("II*\0\x08\0\0\0\0\0\0\0\0\0", 14); }

}  // namespace report::testing
