// Metafiles: a Windows metafile (placeable or not) is played by libwmf on its
// SVG device, an enhanced metafile converted by libemf2svg; librsvg then
// draws the SVG, at the metafile's own size in screen pixels, into the
// raster the devices show. Only a report with a metafile needs the three
// libraries: they are loaded by their sonames at the first metafile, not
// with the module (rtl/shared_library.h), and a missing one fails there.
#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cmath>
#include <cstring>
#include <string>

#include "picture_formats.h"
#include "rtl/shared_library.h"

namespace report::detail {
namespace {

// The functions of each library that the drawing uses, resolved at its
// first use.
#define OST_WMF_FUNCTIONS(X)            \
  X(api_create, wmf_api_create)         \
  X(api_destroy, wmf_api_destroy)       \
  X(mem_open, wmf_mem_open)             \
  X(mem_close, wmf_mem_close)           \
  X(scan, wmf_scan)                     \
  X(play, wmf_play)                     \
  X(display_size, wmf_display_size)     \
  X(stream_create, wmf_stream_create)   \
  X(stream_destroy, wmf_stream_destroy) \
  X(free, wmf_free)                     \
  X(svg_function, wmf_svg_function)
// Each X pair gives a member name and the library's symbol, so wmf_scan is called as Wmf().scan. A
// further libwmf function needs its pair in the list before the code below can call it.
OST_SHARED_FUNCTIONS(WmfFunctions, Wmf, OST_WMF_SONAME, "WMF pictures", OST_WMF_FUNCTIONS)
#undef OST_WMF_FUNCTIONS

#define OST_EMF_FUNCTIONS(X) X(emf2svg, emf2svg)
OST_SHARED_FUNCTIONS(EmfFunctions, Emf, OST_EMF2SVG_SONAME, "EMF pictures", OST_EMF_FUNCTIONS)
#undef OST_EMF_FUNCTIONS

#define OST_RSVG_FUNCTIONS(X)                                           \
  X(new_from_data, rsvg_handle_new_from_data)                           \
  X(intrinsic_size_in_pixels, rsvg_handle_get_intrinsic_size_in_pixels) \
  X(intrinsic_dimensions, rsvg_handle_get_intrinsic_dimensions)         \
  X(render_document, rsvg_handle_render_document)
OST_SHARED_FUNCTIONS(RsvgFunctions, Rsvg, OST_RSVG_SONAME, "drawing metafile pictures",
                     OST_RSVG_FUNCTIONS)
#undef OST_RSVG_FUNCTIONS

bool IsEnhanced(std::string_view s) {
  // An enhanced metafile opens with a header record of type 1, stored little-endian, and carries "
  // EMF" at offset 40. The length test comes first because the signature ends at byte 44. The
  // literal's explicit length 4 matters: without it the view would stop at the first zero byte.
  return s.size() >= 44 && s.substr(0, 4) == std::string_view("\1\0\0\0", 4) &&
         s.substr(40, 4) == " EMF";
}

// libwmf measures text with fonts it loads itself (by default the
// PostScript fonts of a Ghostscript installation): the metafile's faces map
// to the three PostScript families, and those to the Liberation fonts.
char kFontFolder[] = "/usr/share/fonts/truetype/liberation";
// The null entry ends the list, since libwmf gets no count.
char* kFontFolders[] = {kFontFolder, nullptr};
// The four PostScript names stand in the order of wmfFontMap's fields: normal, italic, bold, bold
// italic. The casts are there because libwmf declares these fields as plain char*.
#define OST_FACE(wmf, ps)                                                           \
  {                                                                                 \
    const_cast<char*>(wmf), const_cast<char*>(ps), const_cast<char*>(ps "-Italic"), \
        const_cast<char*>(ps "-Bold"), const_cast<char*>(ps "-BoldItalic")          \
  }
// First step of the font lookup, from the metafile's face and style to a PostScript name: bold
// "Arial" becomes "Helvetica-Bold", which kFontFiles then turns into LiberationSans-Bold.ttf. Each
// PostScript name built here therefore needs an entry there. The all-null row ends the table.
wmfFontMap kFaces[] = {
    OST_FACE("Times", "Times"),         OST_FACE("Helvetica", "Helvetica"),
    OST_FACE("Arial", "Helvetica"),     OST_FACE("Courier", "Courier"),
    OST_FACE("Courier New", "Courier"), {nullptr, nullptr, nullptr, nullptr, nullptr}};
#undef OST_FACE
// Holds nothing but the end marker, so no substitutions are given.
wmfMapping kNoSubstitutes[] = {{nullptr, nullptr, FT_ENCODING_NONE}};
#define OST_FILE(ps, file) \
  { const_cast<char*>(ps), const_cast<char*>(file), FT_ENCODING_NONE }
wmfMapping kFontFiles[] = {OST_FILE("Times", "LiberationSerif-Regular.ttf"),
                           OST_FILE("Times-Italic", "LiberationSerif-Italic.ttf"),
                           OST_FILE("Times-Bold", "LiberationSerif-Bold.ttf"),
                           OST_FILE("Times-BoldItalic", "LiberationSerif-BoldItalic.ttf"),
                           OST_FILE("Helvetica", "LiberationSans-Regular.ttf"),
                           OST_FILE("Helvetica-Italic", "LiberationSans-Italic.ttf"),
                           OST_FILE("Helvetica-Bold", "LiberationSans-Bold.ttf"),
                           OST_FILE("Helvetica-BoldItalic", "LiberationSans-BoldItalic.ttf"),
                           OST_FILE("Courier", "LiberationMono-Regular.ttf"),
                           OST_FILE("Courier-Italic", "LiberationMono-Italic.ttf"),
                           OST_FILE("Courier-Bold", "LiberationMono-Bold.ttf"),
                           OST_FILE("Courier-BoldItalic", "LiberationMono-BoldItalic.ttf"),
                           {nullptr, nullptr, FT_ENCODING_NONE}};
#undef OST_FILE

// Runs the player in libwmf's required order: create, open, scan, play, then collect the SVG from
// the memory stream. The code relies on InvalidPicture not returning, as each step uses what the
// one before it set up.
std::string WmfToSvg(std::string_view bytes) {
  const WmfFunctions& wmf = Wmf();
  wmfAPI* api = nullptr;
  wmfAPI_Options options;
  // Zeroed so that the fields not set below hold no stray values; the flags tell libwmf which of
  // them to read.
  std::memset(&options, 0, sizeof options);
  options.function = wmf.svg_function;
  options.fontdirs = kFontFolders;
  options.font.wmf = kFaces;
  options.font.sub = kNoSubstitutes;
  options.font.ps = kFontFiles;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP |
                              WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR;
  if (wmf.api_create(&api, flags, &options) != wmf_E_None) {
    // A failed create can still leave a player behind, and the Destroy guard does not exist yet.
    if (api) wmf.api_destroy(api);
    InvalidPicture("WMF: the metafile player did not start");
  }
  // Releases the player on each later way out, whether by return or by an exception.
  struct Destroy {
    const WmfFunctions& wmf;
    wmfAPI* api;
    ~Destroy() { wmf.api_destroy(api); }
  } destroy{wmf, api};
  // A copy, because mem_open takes a non-const buffer and the caller's bytes are only a view.
  std::string data(bytes);
  if (wmf.mem_open(api, reinterpret_cast<unsigned char*>(data.data()),
                   static_cast<long>(data.size())) != wmf_E_None) {
    InvalidPicture("WMF: not a metafile");
  }
  wmfD_Rect bbox;
  // The scan finds the bounding box without drawing; both the SVG device and the play below need
  // it.
  if (wmf.scan(api, 0, &bbox) != wmf_E_None) InvalidPicture("WMF: damaged metafile");
  wmf_svg_t* svg = WMF_SVG_GetData(api);
  // With a null file the stream collects its output in memory. The device must have its stream,
  // box and size before the play, which writes through them.
  svg->out = wmf.stream_create(api, nullptr);
  svg->Description = const_cast<char*>("metafile");
  svg->bbox = bbox;
  unsigned int width = 0, height = 0;
  // At 96 dots per inch a placeable metafile two inches wide becomes 192 pixels wide.
  wmf.display_size(api, &width, &height, 96, 96);
  svg->width = width;
  svg->height = height;
  if (wmf.play(api, 0, &bbox) != wmf_E_None) InvalidPicture("WMF: damaged metafile");
  char* buffer = nullptr;
  unsigned long length = 0;
  // Closing the stream hands over the collected text. The buffer belongs to the player's memory,
  // so it is copied and freed through the same api before the guard destroys that.
  wmf.stream_destroy(api, svg->out, &buffer, &length);
  std::string out(buffer ? buffer : "", buffer ? length : 0);
  if (buffer) wmf.free(api, buffer);
  wmf.mem_close(api);
  return out;
}

// Converts in one call. The output buffer is allocated by the library with malloc and owned here,
// so it goes back through free on success and on failure alike; freeing null does nothing.
std::string EmfToSvg(std::string_view bytes) {
  std::string data(bytes);
  generatorOptions options;
  std::memset(&options, 0, sizeof options);
  // Elements get the "svg:" prefix, and svgDelimiter adds the enclosing svg element, without which
  // librsvg would have no document to load.
  options.nameSpace = const_cast<char*>("svg");
  options.emfplus = true;
  options.svgDelimiter = true;
  char* out = nullptr;
  size_t length = 0;
  if (!Emf().emf2svg(data.data(), data.size(), &out, &length, &options) || out == nullptr) {
    std::free(out);
    InvalidPicture("EMF: damaged metafile");
  }
  std::string svg(out, length);
  std::free(out);
  return svg;
}

// Turns either converter's SVG into the bitmap: load, settle the size, render on a cairo surface,
// copy the rows.
std::shared_ptr<const TBitmap> DrawSvg(const std::string& svg) {
  const RsvgFunctions& rsvg = Rsvg();
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg.new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) {
    std::string reason = error ? error->message : "unreadable drawing";
    if (error) g_error_free(error);
    InvalidPicture("metafile: " + reason);
  }
  struct Unref {
    RsvgHandle* h;
    ~Unref() { g_object_unref(h); }
  } unref{handle};
  double w = 0, h = 0;
  // No pixel size can be worked out when the width or height is missing or a percentage; the
  // viewBox then serves, one unit to a pixel.
  if (!rsvg.intrinsic_size_in_pixels(handle, &w, &h)) {
    gboolean has_width = false, has_height = false, has_viewbox = false;
    RsvgLength lw, lh;
    RsvgRectangle viewbox;
    rsvg.intrinsic_dimensions(handle, &has_width, &lw, &has_height, &lh, &has_viewbox, &viewbox);
    if (has_viewbox) w = viewbox.width, h = viewbox.height;
  }
  // Rounded up so that a partly covered last column or row is kept: 100.2 by 50 gives 101 by 50.
  const long width = std::lround(std::ceil(w)), height = std::lround(std::ceil(h));
  auto bitmap = NewBitmap(width, height);
  // A new image surface starts fully transparent, so what the drawing leaves unpainted stays so.
  // ARGB32 is premultiplied and in native byte order, and the copy below passes the pixels on
  // unchanged.
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const bool drawn = rsvg.render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  // Pending drawing must reach the memory before the pixels are read directly.
  cairo_surface_flush(surface);
  if (drawn) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (long y = 0; y < height; ++y) {
      // Copied row by row because cairo may pad its rows, so stride can exceed width * 4, while
      // the bitmap's rows follow each other without gaps.
      std::memcpy(&bitmap->pixels[size_t(y) * width], data + size_t(y) * stride, size_t(width) * 4);
    }
  }
  // No guard holds the surface, so it is released before a failure is reported; hence the result
  // is kept in drawn.
  cairo_surface_destroy(surface);
  if (!drawn) {
    std::string reason = error ? error->message : "not drawn";
    if (error) g_error_free(error);
    InvalidPicture("metafile: " + reason);
  }
  return bitmap;
}

}  // namespace

// Whatever lacks the enhanced header goes to libwmf, so bytes that are no metafile at all are
// turned down there.
std::shared_ptr<const TBitmap> DecodeMetaFile(std::string_view bytes) {
  return DrawSvg(IsEnhanced(bytes) ? EmfToSvg(bytes) : WmfToSvg(bytes));
}

}  // namespace report::detail
