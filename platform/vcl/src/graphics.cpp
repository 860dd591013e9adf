// Picture decoding: BMP by hand, JPEG through libjpeg, PNG through libpng,
// GIF through giflib. Every decoder turns its image into RGBA rows and
// reports a bad image as EInvalidGraphic with the decoder's reason.
#include "vcl/graphics.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// clang-format off
#include <jpeglib.h>
#include <png.h>
#include <gif_lib.h>
// clang-format on

#include "vcl/errors.h"

namespace vcl {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInvalidGraphic(text::CannotOpenPicture(path));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::uint32_t ReadLe(std::string_view bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
  }
  return value;
}

[[noreturn]] void Bad(const char* format, const std::string& reason) {
  throw EInvalidGraphic(text::InvalidImage(format, reason));
}

// ---- JPEG ----

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// A corrupt-data warning (level -1) ends the decoding too: a damaged picture
// is refused rather than shown with made-up rows. Trace messages are dropped.
void JpegEmitMessage(j_common_ptr info, int level) {
  if (level < 0) JpegErrorExit(info);
}

// ---- PNG ----

struct PngReader {
  std::string_view bytes;
  std::size_t offset = 0;
};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
  if (reader->offset + length > reader->bytes.size()) png_error(png, "unexpected end of data");
  std::memcpy(out, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
}

void PngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  *text = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// ---- GIF ----

struct GifReader {
  std::string_view bytes;
  std::size_t offset = 0;
};

int GifRead(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<GifReader*>(gif->UserData);
  std::size_t n = std::min(static_cast<std::size_t>(length), reader->bytes.size() - reader->offset);
  std::memcpy(out, reader->bytes.data() + reader->offset, n);
  reader->offset += n;
  return static_cast<int>(n);
}

}  // namespace

void TGraphic::LoadFromFile(const std::string& path) { LoadFromBytes(ReadFile(path)); }

std::uint32_t TGraphic::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)) *
                  4;
  return (std::uint32_t{pixels_[i]} << 24) | (std::uint32_t{pixels_[i + 1]} << 16) |
         (std::uint32_t{pixels_[i + 2]} << 8) | pixels_[i + 3];
}

void TGraphic::Assign(const TGraphic* source) {
  if (source == nullptr) {
    SetImage(0, 0, {});
  } else if (source != this) {
    SetImage(source->width_, source->height_, source->pixels_);
  }
}

void TGraphic::SetImage(int width, int height, std::vector<std::uint8_t> rgba) {
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
}

void TBitmap::LoadFromBytes(std::string_view bytes) {
  // BITMAPFILEHEADER (14 bytes) then BITMAPINFOHEADER; uncompressed 8, 24 or 32 bits.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') Bad("Bitmap", "no BM header");
  std::uint32_t data_offset = ReadLe(bytes, 10, 4);
  std::uint32_t header_size = ReadLe(bytes, 14, 4);
  auto width = static_cast<std::int32_t>(ReadLe(bytes, 18, 4));
  auto height = static_cast<std::int32_t>(ReadLe(bytes, 22, 4));
  std::uint32_t bits = ReadLe(bytes, 28, 2);
  std::uint32_t compression = ReadLe(bytes, 30, 4);
  if (width <= 0 || height == 0 || width > 65535 || height > 65535 || height < -65535) {
    Bad("Bitmap", "bad size");
  }
  if (compression != 0 && !(compression == 3 && bits == 32)) Bad("Bitmap", "compressed");
  if (bits != 8 && bits != 24 && bits != 32) Bad("Bitmap", std::to_string(bits) + " bits");
  bool bottom_up = height > 0;
  int rows = bottom_up ? height : -height;
  std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  if (data_offset + stride * static_cast<std::size_t>(rows) > bytes.size()) {
    Bad("Bitmap", "truncated");
  }
  std::size_t palette = 14 + header_size;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * rows * 4);
  for (int row = 0; row < rows; ++row) {
    std::size_t src =
        data_offset + stride * static_cast<std::size_t>(bottom_up ? rows - 1 - row : row);
    for (int x = 0; x < width; ++x) {
      std::uint8_t r = 0, g = 0, b = 0, a = 255;
      if (bits == 8) {
        std::size_t entry = palette + 4u * static_cast<unsigned char>(bytes[src + x]);
        if (entry + 3 > data_offset) Bad("Bitmap", "palette index out of range");
        b = static_cast<std::uint8_t>(bytes[entry]);
        g = static_cast<std::uint8_t>(bytes[entry + 1]);
        r = static_cast<std::uint8_t>(bytes[entry + 2]);
      } else {
        std::size_t p = src + static_cast<std::size_t>(x) * (bits / 8);
        b = static_cast<std::uint8_t>(bytes[p]);
        g = static_cast<std::uint8_t>(bytes[p + 1]);
        r = static_cast<std::uint8_t>(bytes[p + 2]);
      }
      std::size_t d = (static_cast<std::size_t>(row) * width + x) * 4;
      rgba[d] = r;
      rgba[d + 1] = g;
      rgba[d + 2] = b;
      rgba[d + 3] = a;
    }
  }
  SetImage(width, rows, std::move(rgba));
}

void TJPEGImage::LoadFromBytes(std::string_view bytes) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.emit_message = JpegEmitMessage;
  // Everything the decoder fills lives on the heap, set up before setjmp.
  std::vector<std::uint8_t> rgba;
  std::vector<unsigned char> row;
  int width = 0;
  int height = 0;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    Bad("JPEG", error.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
  row.resize(static_cast<std::size_t>(width) * 3);
  while (info.output_scanline < info.output_height) {
    int y = static_cast<int>(info.output_scanline);
    unsigned char* rows[] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < width; ++x) {
      std::size_t d = (static_cast<std::size_t>(y) * width + x) * 4;
      std::memcpy(&rgba[d], &row[static_cast<std::size_t>(x) * 3], 3);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  SetImage(width, height, std::move(rgba));
}

void TPngImage::LoadFromBytes(std::string_view bytes) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    Bad("PNG", "no PNG signature");
  }
  std::string message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
  png_infop info = png_create_info_struct(png);
  PngReader reader{bytes, 0};
  std::vector<std::uint8_t> rgba;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    Bad("PNG", message);
  }
  png_set_read_fn(png, &reader, PngRead);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  // Every colour type and depth becomes 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = &rgba[static_cast<std::size_t>(y) * width * 4];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  SetImage(static_cast<int>(width), static_cast<int>(height), std::move(rgba));
}

void TGIFImage::LoadFromBytes(std::string_view bytes) {
  GifReader reader{bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, GifRead, &error);
  if (gif == nullptr) Bad("GIF", GifErrorString(error));
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    std::string reason = GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "no image";
    DGifCloseFile(gif, &error);
    Bad("GIF", reason);
  }
  int width = gif->SWidth;
  int height = gif->SHeight;
  const SavedImage& image = gif->SavedImages[0];
  const ColorMapObject* map =
      image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
  int transparent = -1;
  GraphicsControlBlock control;
  if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) transparent = control.TransparentColor;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  const GifImageDesc& desc = image.ImageDesc;
  for (int y = 0; y < desc.Height; ++y) {
    for (int x = 0; x < desc.Width; ++x) {
      int px = desc.Left + x;
      int py = desc.Top + y;
      if (px >= width || py >= height) continue;
      int index = image.RasterBits[static_cast<std::size_t>(y) * desc.Width + x];
      if (index == transparent || map == nullptr || index >= map->ColorCount) continue;
      std::size_t d = (static_cast<std::size_t>(py) * width + px) * 4;
      rgba[d] = map->Colors[index].Red;
      rgba[d + 1] = map->Colors[index].Green;
      rgba[d + 2] = map->Colors[index].Blue;
      rgba[d + 3] = 255;
    }
  }
  DGifCloseFile(gif, &error);
  SetImage(width, height, std::move(rgba));
}

void TPicture::LoadFromBytes(std::string_view bytes) {
  std::unique_ptr<TGraphic> graphic;
  auto starts = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
  if (starts("BM")) {
    graphic = std::make_unique<TBitmap>();
  } else if (starts("\xFF\xD8")) {
    graphic = std::make_unique<TJPEGImage>();
  } else if (starts("\x89PNG")) {
    graphic = std::make_unique<TPngImage>();
  } else if (starts("GIF8")) {
    graphic = std::make_unique<TGIFImage>();
  } else {
    throw EInvalidGraphic(text::UnknownGraphicFormat());
  }
  graphic->LoadFromBytes(bytes);
  graphic_ = std::move(graphic);
}

void TPicture::LoadFromFile(const std::string& path) { LoadFromBytes(ReadFile(path)); }

}  // namespace vcl
