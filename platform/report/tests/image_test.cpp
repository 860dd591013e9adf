// Picture decoding: each supported type from bytes made in the test, the
// type chosen by extension or signature, and bad data refused.
#include "report/image.h"

#include <cairo.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstring>

#include "rtl/exceptions.h"
#include "sample_pictures.h"

namespace report {
namespace {

// Builds small picture files in memory and checks the pixels DecodePicture makes of them. The
// bitmap is laid out by hand, while the PNG, JPEG and GIF are written by cairo, libjpeg and giflib
// into a std::string, through a callback or a memory buffer. Decoded pixels are compared as
// 0xAARRGGBB with colour premultiplied by alpha, top row first. The tests then cover the choice
// among an icon's images, metafile sizes, type detection by extension and signature, and the start
// of the message raised for bad data.
void Put16(std::string& s, unsigned v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
// Low half first, so 40 is written as 28 00 00 00, the byte order bitmap headers use on any host.
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A bitmap file: 14-byte file header, 40-byte info header, palette, rows.
std::string Bmp(int width, int height, int bpp, const std::string& palette,
                const std::string& rows) {
  std::string s = "BM";
  // Pixel data starts after both headers and the palette: a two-entry palette of 8 bytes gives 62,
  // none gives 54.
  std::uint32_t offset = 54 + palette.size();
  Put32(s, offset + rows.size());
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, 40);
  Put32(s, width);
  // A positive height means the rows are stored bottom-up, so callers pass the bottom row first.
  Put32(s, height);
  Put16(s, 1);
  Put16(s, bpp);
  Put32(s, 0);
  Put32(s, rows.size());
  Put32(s, 2835);
  Put32(s, 2835);
  // Palette entries take four bytes each, so 8 bytes count as 2 colours and a 24-bit file counts
  // 0.
  Put32(s, palette.size() / 4);
  Put32(s, 0);
  return s + palette + rows;
}

// cairo may deliver the file in several chunks, so each is appended; the closure is the string
// given to cairo_surface_write_to_png_stream.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string Png() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
  // cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards, or
  // it may work from stale contents.
  cairo_surface_flush(s);
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  px[0] = 0xFF0000FF;  // opaque blue
  px[1] = 0x80400000;  // half-transparent red, premultiplied
  cairo_surface_mark_dirty(s);
  std::string out;
  // PNG stores colour unpremultiplied, so red 0x40 at alpha 0x80 goes out as about 0x80 and is
  // multiplied back on decoding; the rounding may shift it by one.
  cairo_surface_write_to_png_stream(s, Append, &out);
  cairo_surface_destroy(s);
  return out;
}

std::string Jpeg() {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself; the pointer and size are final once
  // jpeg_finish_compress has run, and the caller frees the buffer.
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = 16;
  c.image_height = 8;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so they are set after it and before the quality.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  unsigned char row[16 * 3];
  for (int x = 0; x < 16; ++x) row[x * 3] = 250, row[x * 3 + 1] = 10, row[x * 3 + 2] = 10;
  // jpeg_write_scanlines advances next_scanline, so the same row is written 8 times.
  while (c.next_scanline < c.image_height) {
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

// giflib takes a return value other than the length asked for as a write error.
int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

std::string Gif() {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  GifColorType colors[2] = {{0, 255, 0}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  // The version goes out with the header in EGifPutScreenDesc, so it is chosen before; graphics
  // control extensions belong to GIF89a.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 2, 1, 1, 0, map);
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = 1;
  GifByteType ext[4];
  size_t n = EGifGCBToExtension(&gcb, ext);
  // A graphics control block applies to the image that follows it, so it precedes the image
  // descriptor.
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
  EGifPutImageDesc(gif, 0, 0, 2, 1, false, nullptr);
  GifPixelType line[2] = {0, 1};
  EGifPutLine(gif, line, 2);
  EGifCloseFile(gif, &error);
  // EGifPutScreenDesc works on its own copy of the map, so this one is still to be freed here.
  GifFreeMapObject(map);
  return out;
}

TEST(Image, DecodesEverySupportedType) {
  // 24 bits, 2 x 2, rows bottom-up padded to 4 bytes: bottom blue, white; top red, black.
  std::string rows24 = std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8) +
                       std::string("\x00\x00\xFF\x00\x00\x00\x00\x00", 8);
  // Pixels are stored blue, green, red, and two of them take 6 bytes, padded to 8. The first
  // stored row must come out as pixels[2] and pixels[3].
  auto bmp = DecodePicture(Bmp(2, 2, 24, "", rows24));
  ASSERT_EQ(bmp->width, 2);
  EXPECT_EQ(bmp->pixels[0], 0xFFFF0000u);  // top left red
  EXPECT_EQ(bmp->pixels[2], 0xFF0000FFu);  // bottom left blue
  EXPECT_EQ(bmp->pixels[3], 0xFFFFFFFFu);

  std::string palette("\x00\x00\x00\x00\x00\xFF\x00\x00", 8);  // black, green
  // The row holds the indices 1 and 0 and two padding bytes; the explicit length keeps the zero
  // bytes, at which a plain literal would end.
  auto bmp8 = DecodePicture(Bmp(2, 1, 8, palette, std::string("\x01\x00\x00\x00", 4)));
  EXPECT_EQ(bmp8->pixels[0], 0xFF00FF00u);
  EXPECT_EQ(bmp8->pixels[1], 0xFF000000u);

  auto png = DecodePicture(Png(), TPictureType::Png);
  ASSERT_EQ(png->width, 2);
  EXPECT_EQ(png->pixels[0], 0xFF0000FFu);
  EXPECT_EQ(png->pixels[1] >> 24, 0x80u);
  EXPECT_NEAR(double((png->pixels[1] >> 16) & 0xFF), 0x40, 1);

  auto jpeg = DecodePicture(Jpeg());
  ASSERT_EQ(jpeg->width, 16);
  ASSERT_EQ(jpeg->height, 8);
  std::uint32_t p = jpeg->pixels[5];
  // JPEG is lossy, so the 250, 10, 10 that went in is checked against bounds.
  EXPECT_GT((p >> 16) & 0xFF, 230u);
  EXPECT_LT(p & 0xFF, 30u);

  auto gif = DecodePicture(Gif());
  ASSERT_EQ(gif->width, 2);
  EXPECT_EQ(gif->pixels[0], 0xFF00FF00u);
  EXPECT_EQ(gif->pixels[1], 0u);  // transparent
}

// The colour of the pixel at x, y.
std::uint32_t At(const TBitmap& b, int x, int y) { return b.pixels[size_t(y) * b.width + x]; }

TEST(Image, IconsDrawTheirLargestImage) {
  using testing::Icon;
  using testing::IconDib;
  // A 2 x 2 bitmap image beside a 4 x 4 one: the larger is drawn, its
  // masked pixel (bottom left) transparent.
  auto icon = DecodePicture(Icon({{2, 24, IconDib(2, 0x0000FF)}, {4, 24, IconDib(4, 0xFF0000)}}),
                            TPictureType::Icon);
  ASSERT_EQ(icon->width, 4);
  ASSERT_EQ(icon->height, 4);
  EXPECT_EQ(At(*icon, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(At(*icon, 0, 3), 0u);
  // A PNG image is the PNG's picture; the signature tells an icon.
  const std::string png_icon = Icon({{1, 24, IconDib(1, 0x00FF00)}, {2, 32, Png()}});
  // The second icon's larger entry holds PNG data, yet the whole file must still be detected as an
  // icon.
  EXPECT_EQ(DetectPictureType(png_icon), TPictureType::Icon);
  auto png = DecodePicture(png_icon);
  ASSERT_EQ(png->width, 2);
  EXPECT_EQ(png->pixels[0], 0xFF0000FFu);
}

TEST(Image, MetafilesAreDrawnAtTheirOwnSize) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t colour;
  };
  const Case cases[] = {{"WMF", testing::Wmf(), 0xFFFF0000u}, {"EMF", testing::Emf(), 0xFF00FF00u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectPictureType(c.bytes), TPictureType::MetaFile);
    auto picture = DecodePicture(c.bytes, TPictureType::MetaFile);
    // Sizes may round by one pixel, so the colour is sampled at the centre, away from the edges.
    EXPECT_NEAR(picture->width, 100, 1);
    EXPECT_NEAR(picture->height, 50, 1);
    EXPECT_EQ(At(*picture, picture->width / 2, picture->height / 2), c.colour);
  }
  EXPECT_THROW(DecodePicture(testing::Tiff(), TPictureType::MetaFile), rtl::Exception);
}

// The extension is matched without regard to case. An unlisted or absent one gives Auto, which
// leaves the choice to the signature.
TEST(Image, TypeFromExtensionAndSignature) {
  EXPECT_EQ(PictureTypeFromExtension("foto.JPG"), TPictureType::Jpeg);
  EXPECT_EQ(PictureTypeFromExtension("c:\\x\\logo.jpeg"), TPictureType::Jpeg);
  EXPECT_EQ(PictureTypeFromExtension("a.bmp"), TPictureType::Bitmap);
  EXPECT_EQ(PictureTypeFromExtension("a.Png"), TPictureType::Png);
  EXPECT_EQ(PictureTypeFromExtension("a.gif"), TPictureType::Gif);
  EXPECT_EQ(PictureTypeFromExtension("a.ico"), TPictureType::Icon);
  EXPECT_EQ(PictureTypeFromExtension("a.wmf"), TPictureType::MetaFile);
  EXPECT_EQ(PictureTypeFromExtension("a.EMF"), TPictureType::MetaFile);
  EXPECT_EQ(PictureTypeFromExtension("a.tiff"), TPictureType::Auto);
  EXPECT_EQ(PictureTypeFromExtension("sem_extensao"), TPictureType::Auto);
  EXPECT_EQ(DetectPictureType(Png()), TPictureType::Png);
  EXPECT_EQ(DetectPictureType(Gif()), TPictureType::Gif);
  EXPECT_EQ(DetectPictureType(Jpeg()), TPictureType::Jpeg);
}

TEST(Image, BadDataIsRefused) {
  struct Case {
    std::string bytes;
    TPictureType type;
    std::string message_start;
  };
  // Used twice: cut in half as a damaged PNG, and whole under the wrong type, which must fail as
  // JPEG and not fall back on the signature.
  std::string png = Png();
  const Case cases[] = {
      {"not a picture", TPictureType::Auto, "Invalid picture: unknown picture type"},
      {"BM\x10", TPictureType::Auto, "Invalid picture: not a bitmap"},
      {png.substr(0, png.size() / 2), TPictureType::Png, "Invalid picture: PNG: "},
      {Jpeg().substr(0, 20), TPictureType::Jpeg, "Invalid picture: JPEG: "},
      {"GIF89a\x01", TPictureType::Gif, "Invalid picture: GIF: "},
      {png, TPictureType::Jpeg, "Invalid picture: JPEG: "},  // the type asked for wins
  };
  for (const Case& c : cases) {
    try {
      DecodePicture(c.bytes, c.type);
      // Reached when DecodePicture returns instead of raising.
      ADD_FAILURE() << c.message_start;
    } catch (const rtl::Exception& e) {
      // Just the start is compared, since the text after the format's name is not fixed here; on a
      // mismatch the full message is shown.
      EXPECT_EQ(e.Message().substr(0, c.message_start.size()), c.message_start) << e.Message();
    }
  }
}

}  // namespace
}  // namespace report
