#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <png.h>
#include <gif_lib.h>
// clang-format on

#include "vcl/errors.h"
#include "vcl/graphics.h"

namespace vcl {
namespace {

// A 3x2 test image: red, green, blue / white, black, grey.
constexpr int kW = 3, kH = 2;
const std::uint8_t kRgb[kH][kW][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                      {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};

std::string EncodeBmp() {
  const int stride = (kW * 3 + 3) / 4 * 4;
  std::string bytes(54 + stride * kH, '\0');
  auto put = [&](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, static_cast<std::uint32_t>(bytes.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, kW, 4);
  put(22, kH, 4);  // bottom-up
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      std::size_t p = 54 + static_cast<std::size_t>((kH - 1 - y) * stride + x * 3);
      bytes[p] = static_cast<char>(kRgb[y][x][2]);
      bytes[p + 1] = static_cast<char>(kRgb[y][x][1]);
      bytes[p + 2] = static_cast<char>(kRgb[y][x][0]);
    }
  }
  return bytes;
}

std::string EncodePng() {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kH; ++y) png_write_row(png, const_cast<png_bytep>(&kRgb[y][0][0]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string EncodeJpeg() {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kW;
  info.image_height = kH;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  for (int i = 0; i < 3; ++i) {  // no chroma subsampling on so small an image
    info.comp_info[i].h_samp_factor = 1;
    info.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < kH; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(&kRgb[y][0][0]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

std::string EncodeGif() {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* data, int n) {
        static_cast<std::string*>(g->UserData)
            ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
        return n;
      },
      &error);
  GifColorType colors[8] = {{255, 0, 0}, {0, 255, 0},     {0, 0, 255}, {255, 255, 255},
                            {0, 0, 0},   {128, 128, 128}, {0, 0, 0},   {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(8, colors);
  EGifPutScreenDesc(gif, kW, kH, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kW, kH, false, nullptr);
  GifPixelType rows[kH][kW] = {{0, 1, 2}, {3, 4, 5}};
  for (auto& row : rows) EGifPutLine(gif, row, kW);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

std::uint32_t Rgba(int x, int y) {
  return (std::uint32_t{kRgb[y][x][0]} << 24) | (std::uint32_t{kRgb[y][x][1]} << 16) |
         (std::uint32_t{kRgb[y][x][2]} << 8) | 0xFF;
}

TEST(Pictures, EachFormatDecodesToTheSamePixels) {
  struct Case {
    std::string bytes;
    const char* class_name;
    int tolerance;  // JPEG is lossy
  };
  const Case cases[] = {{EncodeBmp(), "TBitmap", 0},
                        {EncodePng(), "TPngImage", 0},
                        {EncodeGif(), "TGIFImage", 0},
                        {EncodeJpeg(), "TJPEGImage", 8}};
  for (const Case& c : cases) {
    TPicture picture;
    picture.LoadFromBytes(c.bytes);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_STREQ(picture.Graphic()->ClassName(), c.class_name);
    ASSERT_EQ(picture.Width(), kW);
    ASSERT_EQ(picture.Height(), kH);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        std::uint32_t got = picture.Graphic()->Pixel(x, y);
        std::uint32_t want = Rgba(x, y);
        for (int shift : {24, 16, 8, 0}) {
          int g = static_cast<int>((got >> shift) & 0xFF);
          int w = static_cast<int>((want >> shift) & 0xFF);
          EXPECT_LE(std::abs(g - w), c.tolerance) << c.class_name << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(Pictures, BadBytesRaiseAndLeaveThePictureAsItWas) {
  TPicture picture;
  picture.LoadFromBytes(EncodePng());
  try {
    picture.LoadFromBytes("not an image");
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unknown picture file extension");
  }
  std::string jpeg = EncodeJpeg();
  EXPECT_THROW(picture.LoadFromBytes(jpeg.substr(0, 40)), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromBytes(jpeg.substr(0, jpeg.size() - 20)), EInvalidGraphic);
  std::string bad_png = EncodePng();
  bad_png.resize(bad_png.size() / 2);
  try {
    picture.LoadFromBytes(bad_png);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message().rfind("PNG image is not valid: ", 0), 0u) << e.Message();
  }
  EXPECT_THROW(picture.LoadFromBytes(EncodeBmp().substr(0, 60)), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromBytes(EncodeGif().substr(0, 20)), EInvalidGraphic);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_STREQ(picture.Graphic()->ClassName(), "TPngImage");
}

}  // namespace
}  // namespace vcl
