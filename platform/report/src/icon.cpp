// Icons (.ico): a directory of images, each PNG data or a bitmap without its
// file header whose height counts the colour rows and the transparency mask
// below them. The largest image is drawn: the one with most pixels, then the
// one with most bits per pixel.
#include <cstring>

#include "picture_formats.h"

namespace report::detail {
namespace {

unsigned U16(std::string_view s, size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

std::uint32_t U32(std::string_view s, size_t at) {
  return U16(s, at) | std::uint32_t(U16(s, at + 2)) << 16;
}

void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An icon's bitmap image: its colour rows through the bitmap decoder (as a
// bitmap file of half the stored height), then its transparency: the alpha
// bytes of a 32-bit image that has any, else the mask (1: transparent).
std::shared_ptr<const TBitmap> DecodeIconBitmap(std::string_view dib) {
  if (dib.size() < 40) InvalidPicture("icon image cut short");
  const std::uint32_t header = U32(dib, 0);
  const long width = static_cast<std::int32_t>(U32(dib, 4));
  const long height = static_cast<std::int32_t>(U32(dib, 8)) / 2;
  const unsigned bpp = U16(dib, 14);
  std::uint32_t colors = U32(dib, 32);
  if (header < 40 || header > dib.size())
    InvalidPicture("icon image header of an unsupported kind");
  if (width <= 0 || height <= 0) InvalidPicture("icon image of no size");
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  const size_t palette = bpp <= 8 ? size_t(colors) * 4 : 0;
  const size_t stride = ((size_t(bpp) * width + 31) / 32) * 4;
  const size_t pixels_at = header + palette;
  const size_t mask_stride = ((size_t(width) + 31) / 32) * 4;
  const size_t mask_at = pixels_at + stride * height;

  std::string file = "BM";
  Put32(file, static_cast<std::uint32_t>(14 + dib.size()));
  Put32(file, 0);
  Put32(file, static_cast<std::uint32_t>(14 + pixels_at));
  std::string info(dib.substr(0, header));
  const std::uint32_t half = static_cast<std::uint32_t>(height);
  std::memcpy(info.data() + 8, &half, 4);  // little-endian, as the format
  file += info;
  file += dib.substr(header);
  std::shared_ptr<const TBitmap> colour = DecodeBmp(file);
  auto out = std::make_shared<TBitmap>(*colour);

  auto set_alpha = [&](long x, long row, unsigned a) {
    std::uint32_t& p = out->pixels[size_t(height - 1 - row) * width + x];
    p = Pixel((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, a);
  };
  bool alpha = false;
  if (bpp == 32) {
    for (long row = 0; row < height && !alpha; ++row) {
      for (long x = 0; x < width && !alpha; ++x) {
        alpha = dib[pixels_at + stride * row + x * 4 + 3] != 0;
      }
    }
  }
  if (alpha) {
    for (long row = 0; row < height; ++row) {
      for (long x = 0; x < width; ++x) {
        set_alpha(x, row, static_cast<unsigned char>(dib[pixels_at + stride * row + x * 4 + 3]));
      }
    }
  } else if (mask_at + mask_stride * height <= dib.size()) {
    for (long row = 0; row < height; ++row) {
      for (long x = 0; x < width; ++x) {
        const unsigned char bits =
            static_cast<unsigned char>(dib[mask_at + mask_stride * row + x / 8]);
        if ((bits >> (7 - x % 8)) & 1) set_alpha(x, row, 0);
      }
    }
  }
  return out;
}

}  // namespace

std::shared_ptr<const TBitmap> DecodeIcon(std::string_view s) {
  if (s.size() < 6 || U16(s, 0) != 0 || U16(s, 2) != 1) InvalidPicture("not an icon");
  const unsigned count = U16(s, 4);
  if (count == 0) InvalidPicture("icon without images");
  if (6 + size_t(count) * 16 > s.size()) InvalidPicture("icon directory cut short");
  size_t best = 0;
  long best_pixels = -1;
  unsigned best_bits = 0;
  for (unsigned i = 0; i < count; ++i) {
    const size_t at = 6 + size_t(i) * 16;
    const long w = static_cast<unsigned char>(s[at]) == 0 ? 256 : static_cast<unsigned char>(s[at]);
    const long h =
        static_cast<unsigned char>(s[at + 1]) == 0 ? 256 : static_cast<unsigned char>(s[at + 1]);
    const unsigned bits = U16(s, at + 6);
    if (w * h > best_pixels || (w * h == best_pixels && bits > best_bits)) {
      best = at, best_pixels = w * h, best_bits = bits;
    }
  }
  const std::uint32_t size = U32(s, best + 8);
  const std::uint32_t offset = U32(s, best + 12);
  if (size_t(offset) + size > s.size()) InvalidPicture("icon image cut short");
  std::string_view image = s.substr(offset, size);
  if (image.substr(0, 8) == "\x89PNG\r\n\x1A\n") return DecodePng(image);
  return DecodeIconBitmap(image);
}

}  // namespace report::detail
