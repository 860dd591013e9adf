// Picture decoding: BMP by hand (the format is a header and rows), JPEG
// through libjpeg, PNG through libpng's simplified reader, GIF through giflib
// (first frame, transparency honoured); icons and metafiles in their own
// files (icon.cpp, metafile.cpp). Every decoder yields premultiplied
// ARGB so that the devices hand the raster to cairo unchanged.
#include "report/image.h"

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "picture_formats.h"
#include "report/errors.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace report {
namespace detail {

// Turns picture bytes into a premultiplied bitmap. DecodePicture takes the given type, or detects
// one from the leading bytes when it is Auto, and passes the bytes to one decoder. Each decoder in
// this code checks its input, gets a zeroed raster from NewBitmap and fills it through Pixel, top
// row first. Bad input leaves by an exception raised here, so a caller gets a whole bitmap or
// none.
void InvalidPicture(const std::string& reason) {
  throw rtl::Exception(text::InvalidPicture(reason));
}

// Scales each colour by its alpha with integer division, rounding down: red 200 at alpha 128
// becomes 200 * 128 / 255 = 100. Alpha 255 skips the scaling, and alpha 0 gives 0 whatever the
// colour.
std::uint32_t Pixel(unsigned r, unsigned g, unsigned b, unsigned a) {
  if (a != 255) {
    r = r * a / 255, g = g * a / 255, b = b * a / 255;
  }
  return (std::uint32_t(a) << 24) | (r << 16) | (g << 8) | b;
}

// Low byte first. The casts keep bytes above 127 from being sign-extended. There is no length
// check, so the caller must know that s holds at + 2 bytes.
unsigned Read16(std::string_view s, size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

// Needs four readable bytes at `at`; the upper half is widened before the shift so that it stays
// unsigned.
std::uint32_t Read32(std::string_view s, size_t at) {
  return Read16(s, at) | std::uint32_t(Read16(s, at + 2)) << 16;
}

// Refuses sizes a report picture never has, so that a damaged header
// cannot ask for gigabytes.
bool SizeAllowed(long width, long height) {
  // The side limits are tested before the product, which keeps the product small: 20000 x 2500 is
  // exactly 50,000,000 and still passes, 20000 x 2501 does not.
  return width > 0 && height > 0 && width <= 20000 && height <= 20000 &&
         width * height <= 50'000'000L;
}

// The raster is row after row without padding, pixel (x, y) at y * width + x. It starts as zeros,
// which is fully transparent; DecodeGif relies on that for pixels it never writes.
std::shared_ptr<TBitmap> NewBitmap(long width, long height) {
  if (!SizeAllowed(width, height)) {
    InvalidPicture("size " + std::to_string(width) + " x " + std::to_string(height));
  }
  auto bitmap = std::make_shared<TBitmap>();
  bitmap->width = static_cast<int>(width);
  bitmap->height = static_cast<int>(height);
  bitmap->pixels.assign(size_t(width) * size_t(height), 0);
  return bitmap;
}

// Handles uncompressed rows of 1, 4, 8, 24 or 32 bits. DecodeIconBitmap also calls it with a file
// header it has built, and sets the transparency itself afterwards.
std::shared_ptr<const TBitmap> DecodeBmp(std::string_view s) {
  if (s.size() < 54 || s.substr(0, 2) != "BM") InvalidPicture("not a bitmap");
  std::uint32_t offset = Read32(s, 10);
  std::uint32_t header = Read32(s, 14);
  if (header < 40) InvalidPicture("bitmap header of an unsupported kind");
  long width = static_cast<std::int32_t>(Read32(s, 18));
  // The height is signed: a negative one means the rows are stored from the top down, and its
  // absolute value is the size.
  long height = static_cast<std::int32_t>(Read32(s, 22));
  unsigned bpp = Read16(s, 28);
  std::uint32_t compression = Read32(s, 30);
  std::uint32_t colors = Read32(s, 46);
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (compression != 0 && !(compression == 3 && bpp == 32)) InvalidPicture("compressed bitmap");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
    InvalidPicture(std::to_string(bpp) + " bits per pixel");
  }
  // Runs before the row arithmetic below, so width and height are known to be positive and bounded
  // there.
  auto bitmap = NewBitmap(width, height);
  size_t palette_at = 14 + header;
  // A stored count of 0 means the full palette, so 4 bits per pixel give 16 colours.
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  if (bpp <= 8 && palette_at + colors * 4 > s.size()) InvalidPicture("bitmap palette cut short");
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits need 9 bytes and take (72 +
  // 31) / 32 * 4 = 12.
  size_t stride = ((size_t(bpp) * width + 31) / 32) * 4;
  if (offset + stride * height > s.size()) InvalidPicture("bitmap data cut short");
  for (long y = 0; y < height; ++y) {
    const unsigned char* row =
        reinterpret_cast<const unsigned char*>(s.data()) + offset + stride * y;
    // Rows normally run from the bottom up: in a picture 10 high, the first stored row becomes row
    // 9.
    long out_y = top_down ? y : height - 1 - y;
    std::uint32_t* out = &bitmap->pixels[size_t(out_y) * width];
    for (long x = 0; x < width; ++x) {
      if (bpp >= 24) {
        const unsigned char* p = row + x * (bpp / 8);
        // The stored order is blue, green, red. The fourth byte of a 32-bit pixel is not used
        // here.
        out[x] = Pixel(p[2], p[1], p[0]);
      } else {
        // The leftmost pixel sits in the highest bits: byte 0x3A holds the 4-bit indexes 3 and
        // then 10, and at 1 bit per pixel x = 10 is bit 5 of the second byte.
        unsigned index = bpp == 8   ? row[x]
                         : bpp == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF
                                    : (row[x / 8] >> (7 - x % 8)) & 1;
        if (index >= colors) InvalidPicture("bitmap colour index outside its palette");
        size_t at = palette_at + index * 4;
        // A palette entry takes four bytes: blue, green, red and one that is ignored.
        out[x] = Pixel(static_cast<unsigned char>(s[at + 2]), static_cast<unsigned char>(s[at + 1]),
                       static_cast<unsigned char>(s[at]));
      }
    }
  }
  return bitmap;
}

// `mgr` must stay the first member: libjpeg hands back only a pointer to it, which JpegErrorExit
// casts to the whole structure.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect this handler to return, so it stores the message and jumps back into
// DecodeJpeg, which throws from there rather than through libjpeg's C frames.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// What the decoder fills; on the heap, so that a longjmp out of libjpeg
// leaves no automatic C++ object changed after setjmp.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  JpegError err;
  std::shared_ptr<TBitmap> bitmap;
  std::vector<unsigned char> row;
};

std::shared_ptr<const TBitmap> DecodeJpeg(std::string_view s) {
  // make_unique zeroes the structure, so destroying it is harmless even if creating the
  // decompressor fails early.
  const std::unique_ptr<JpegJob> job = std::make_unique<JpegJob>();
  jpeg_decompress_struct& cinfo = job->cinfo;
  // The error manager has to be in place before the decompressor is created, as creation can
  // already report an error.
  cinfo.err = jpeg_std_error(&job->err.mgr);
  job->err.mgr.error_exit = JpegErrorExit;
  job->err.mgr.output_message = [](j_common_ptr) {};  // warnings (a short file) are not printed
  // Returns 0 when set and 1 after a jump from JpegErrorExit. It must come before the first
  // libjpeg call that can fail.
  if (setjmp(job->err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    InvalidPicture(std::string("JPEG: ") + job->err.message);
  }
  jpeg_create_decompress(&cinfo);
  // libjpeg reads straight from these bytes, so `s` must stay alive until the decompressor is
  // destroyed.
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(s.data()),
               static_cast<unsigned long>(s.size()));
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg converts YCCK to CMYK but neither of them to RGB, so four-channel pictures are fetched
  // as CMYK and converted in the row loop.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  // The output size is known once decompression has started. NewBitmap makes the same test, but it
  // would throw with the decompressor still allocated; here it is released first.
  if (!SizeAllowed(cinfo.output_width, cinfo.output_height)) {
    jpeg_destroy_decompress(&cinfo);
    InvalidPicture("size " + std::to_string(cinfo.output_width) + " x " +
                   std::to_string(cinfo.output_height));
  }
  job->bitmap = NewBitmap(cinfo.output_width, cinfo.output_height);
  job->row.resize(size_t(cinfo.output_width) * cinfo.output_components);
  TBitmap& bitmap = *job->bitmap;
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char* rows[1] = {job->row.data()};
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    unsigned y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, rows, 1);
    std::uint32_t* out = &bitmap.pixels[size_t(y) * bitmap.width];
    for (int x = 0; x < bitmap.width; ++x) {
      const unsigned char* p = &job->row[size_t(x) * cinfo.output_components];
      if (cmyk) {  // Adobe writes inverted CMYK
        // With inverted values 255 means no ink, so colour times black gives the light left: 255
        // and 128 give 128.
        out[x] = Pixel(p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255);
      } else {
        out[x] = Pixel(p[0], p[1], p[2]);
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return std::move(job->bitmap);
}

std::shared_ptr<const TBitmap> DecodePng(std::string_view s) {
  png_image image;
  // libpng requires a zeroed structure with its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, s.data(), s.size())) {
    InvalidPicture(std::string("PNG: ") + image.message);
  }
  // Asks libpng to convert every kind of PNG, palette and grey included, to four 8-bit channels.
  image.format = PNG_FORMAT_BGRA;
  auto bitmap = NewBitmap(image.width, image.height);
  if (!png_image_finish_read(&image, nullptr, bitmap->pixels.data(), 0, nullptr)) {
    std::string message = image.message;
    // Freed before the throw, since png_image has no destructor to do it.
    png_image_free(&image);
    InvalidPicture("PNG: " + message);
  }
  // libpng delivers colours not multiplied by alpha, so each pixel is premultiplied in place.
  for (std::uint32_t& p : bitmap->pixels) {  // BGRA bytes read as little-endian ARGB
    p = Pixel((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
  }
  return bitmap;
}

// The read position giflib's callback keeps between calls; `at` never passes the end of `data`.
struct GifSource {
  std::string_view data;
  size_t at = 0;
};

// Copies no more than what is left and returns that count; a count below `length` tells giflib
// that the data has ended.
int GifRead(GifFileType* gif, GifByteType* buffer, int length) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  size_t n = std::min(size_t(length), src->data.size() - src->at);
  std::memcpy(buffer, src->data.data() + src->at, n);
  src->at += n;
  return static_cast<int>(n);
}

std::shared_ptr<const TBitmap> DecodeGif(std::string_view s) {
  GifSource src{s};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, GifRead, &error);
  if (!gif) InvalidPicture(std::string("GIF: ") + GifErrorString(error));
  // Closes the file on every way out, including the throws below. It is declared after `src`, so
  // it is destroyed while the source still exists.
  struct Closer {
    GifFileType* gif;
    ~Closer() { DGifCloseFile(gif, nullptr); }
  } closer{gif};
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    InvalidPicture(std::string("GIF: ") + GifErrorString(gif->Error));
  }
  const SavedImage& frame = gif->SavedImages[0];
  // A frame's own colour map takes precedence over the one shared by the whole file.
  const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
  if (!map) InvalidPicture("GIF without a colour map");
  // No pixel index equals -1, so without a transparent colour the test in the loop never matches.
  int transparent = -1;
  GraphicsControlBlock gcb;
  if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
  // The bitmap has the size of the logical screen, not of the frame, so whatever the frame leaves
  // uncovered stays transparent.
  auto bitmap = NewBitmap(gif->SWidth, gif->SHeight);
  const GifImageDesc& d = frame.ImageDesc;
  for (int y = 0; y < d.Height; ++y) {
    for (int x = 0; x < d.Width; ++x) {
      int cx = d.Left + x, cy = d.Top + y;
      // Clips a frame that reaches past the screen: at Left 10 on a screen 50 wide, columns from x
      // = 40 on are dropped.
      if (cx >= bitmap->width || cy >= bitmap->height) continue;
      int index = frame.RasterBits[size_t(y) * d.Width + x];
      if (index == transparent || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      bitmap->pixels[size_t(cy) * bitmap->width + cx] = Pixel(c.Red, c.Green, c.Blue);
    }
  }
  return bitmap;
}

}  // namespace detail

// Looks only at what follows the last dot, in any letter case: "a.b.Png" is a PNG. Auto means the
// name does not tell, and DecodePicture then goes by the content.
TPictureType PictureTypeFromExtension(std::string_view file_name) {
  size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return TPictureType::Auto;
  std::string ext = rtl::UpperCase(file_name.substr(dot + 1));
  if (ext == "BMP") return TPictureType::Bitmap;
  if (ext == "JPG" || ext == "JPEG") return TPictureType::Jpeg;
  if (ext == "PNG") return TPictureType::Png;
  if (ext == "GIF") return TPictureType::Gif;
  if (ext == "ICO") return TPictureType::Icon;
  if (ext == "WMF" || ext == "EMF") return TPictureType::MetaFile;
  return TPictureType::Auto;
}

// substr shortens itself on short input, so a truncated signature simply does not match.
// Signatures with zero bytes need an explicit length, or the literal would end at the first zero.
TPictureType DetectPictureType(std::string_view b) {
  if (b.substr(0, 2) == "BM") return TPictureType::Bitmap;
  if (b.substr(0, 3) == "\xFF\xD8\xFF") return TPictureType::Jpeg;
  if (b.substr(0, 8) == "\x89PNG\r\n\x1A\n") return TPictureType::Png;
  if (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a") return TPictureType::Gif;
  if (b.substr(0, 4) == std::string_view("\0\0\1\0", 4)) return TPictureType::Icon;
  // Three kinds of header count as a metafile. The size tests must stand first in their
  // conditions: b[0] needs a byte to read, and substr(40, 4) throws when the input is shorter than
  // 40 bytes.
  if (b.substr(0, 4) == "\xD7\xCD\xC6\x9A" ||
      (b.size() >= 18 && (b[0] == 1 || b[0] == 2) &&
       b.substr(1, 3) == std::string_view("\0\x09\0", 3)) ||
      (b.size() >= 44 && b.substr(0, 4) == std::string_view("\1\0\0\0", 4) &&
       b.substr(40, 4) == " EMF")) {
    return TPictureType::MetaFile;
  }
  return TPictureType::Auto;
}

// A type other than Auto is taken as given, without a look at the content; a mismatch then shows
// up as the chosen decoder's error.
std::shared_ptr<const TBitmap> DecodePicture(std::string_view bytes, TPictureType type) {
  using namespace detail;
  if (type == TPictureType::Auto) type = DetectPictureType(bytes);
  switch (type) {
    case TPictureType::Bitmap:
      return DecodeBmp(bytes);
    case TPictureType::Jpeg:
      return DecodeJpeg(bytes);
    case TPictureType::Png:
      return DecodePng(bytes);
    case TPictureType::Gif:
      return DecodeGif(bytes);
    case TPictureType::Icon:
      return DecodeIcon(bytes);
    case TPictureType::MetaFile:
      return DecodeMetaFile(bytes);
    case TPictureType::Auto:
      break;
  }
  // Reached when detection found nothing. It throws, so the function never ends without a value.
  InvalidPicture("unknown picture type");
}

}  // namespace report
