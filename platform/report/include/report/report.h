// The report model: a report is a body of bands over a data pipeline, with
// groups, newspaper columns and page settings; bands and regions hold
// elements (labels, data texts, check boxes, memos, images, lines, shapes,
// system variables, calculated values, regions and subreports, whose own body
// walks a pipeline of its own). Reports are built in code or loaded from their
// text definition (definition.h) and turned into pages by Generate (the layout
// engine, layout.cpp), which reads data and runs the events in page order.
//
// The report owns its bands, groups and elements; pipelines belong to their
// owner (TPipelineOwner) and are named by the elements that read them.
// Figures are in the report's units (millimetres, inches or screen pixels).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/image.h"
#include "report/page_model.h"
#include "report/pipeline.h"

namespace report {

class TReport;
class TReportBody;
class TGroup;
class TContainer;
class TEngine;

using TNotifyEvent = std::function<void()>;

enum class TElementKind {
  Label,
  DBText,
  DBCheckBox,
  Memo,
  DBMemo,
  Image,
  DBImage,
  Line,
  Shape,
  SystemVariable,
  DBCalc,
  Region,
  SubReport
};

// How an element follows another one of the same band or region: KeepGap
// keeps the designed distance below the other's bottom, so the element moves
// by the other's growth; Below puts it right under the other. An invisible
// other counts as zero high at its top.
enum class TShiftMode { None, KeepGap, Below };

// Which pipeline and field a data element reads.
struct TDataBinding {
  std::string pipeline_name;
  TPipeline* pipeline = nullptr;  // not owned; wins over the name when set
  std::string field;
};

class TElement {
 public:
  TElement(TElementKind kind, std::string name);
  virtual ~TElement();
  TElement(const TElement&) = delete;
  TElement& operator=(const TElement&) = delete;

  TElementKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  TContainer* Parent() const { return parent_; }
  TReport* Report() const;

  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetLeft(double v) { left_ = v; }
  void SetTop(double v) { top_ = v; }
  void SetWidth(double v) { width_ = v; }
  void SetHeight(double v) { height_ = v; }
  void SetBounds(double left, double top, double width, double height);
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(TFont font) { font_ = std::move(font); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }
  // A number the report's owner keeps with the element (not laid out, not
  // written to the text definition).
  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t tag) { tag_ = tag; }

  TElement* ShiftRelativeTo() const { return shift_to_; }
  TShiftMode ShiftMode() const { return shift_mode_; }
  // nullptr (or TShiftMode::None) frees the element again. Raises for an
  // element of another band or region, and for a cycle.
  void SetShiftRelativeTo(TElement* other, TShiftMode mode = TShiftMode::KeepGap);

  // The data binding of data elements, nullptr for the others.
  virtual TDataBinding* Binding() { return nullptr; }
  const TDataBinding* Binding() const { return const_cast<TElement*>(this)->Binding(); }
  void SetDataPipeline(TPipeline& pipeline);
  void SetDataPipeline(std::string pipeline_name);
  void SetDataField(std::string field);

  // Runs when the element is about to be laid out, before its position and
  // text are taken.
  TNotifyEvent OnPrint;

 private:
  friend class TContainer;
  TElementKind kind_;
  std::string name_;
  TContainer* parent_ = nullptr;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  TFont font_;
  TAlignment alignment_ = TAlignment::Left;
  std::intptr_t tag_ = 0;
  TElement* shift_to_ = nullptr;
  TShiftMode shift_mode_ = TShiftMode::None;
};

// Bands and regions: an ordered list of owned elements.
class TContainer {
 public:
  explicit TContainer(TReport* report) : report_(report) {}
  virtual ~TContainer();
  TContainer(const TContainer&) = delete;
  TContainer& operator=(const TContainer&) = delete;

  // Creates an element owned by this container. Raises when the report
  // already has a component of that name.
  template <typename T>
  T& Add(std::string name) {
    auto element = std::make_unique<T>(std::move(name));
    T& ref = *element;
    Adopt(std::move(element));
    return ref;
  }
  const std::vector<std::unique_ptr<TElement>>& Elements() const { return elements_; }
  TElement* FindElement(std::string_view name) const;  // this container and regions in it
  // Frees an element of this container or of a region in it (and elements
  // shifting relative to it are freed from it).
  bool Remove(std::string_view name);
  TReport* Report() const { return report_; }

 private:
  void Adopt(std::unique_ptr<TElement> element);
  TReport* report_;
  std::vector<std::unique_ptr<TElement>> elements_;
};

class TLabel : public TElement {
 public:
  explicit TLabel(std::string name) : TElement(TElementKind::Label, std::move(name)) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

 private:
  std::string caption_;
};

// Value formatting of data texts and calculated values: numbers through
// rtl::FormatFloat, dates through rtl::FormatDateTime, texts through an edit
// mask ("000.000.000.000;0;"); an empty format gives the value's own text.
class TFormattedElement : public TElement {
 public:
  using TElement::TElement;
  const std::string& DisplayFormat() const { return display_format_; }
  void SetDisplayFormat(std::string format) { display_format_ = std::move(format); }
  std::string FormatValue(const rtl::Variant& value) const;

 private:
  std::string display_format_;
};

class TDBText : public TFormattedElement {
 public:
  explicit TDBText(std::string name) : TFormattedElement(TElementKind::DBText, std::move(name)) {}
  TDataBinding* Binding() override { return &binding_; }

 private:
  TDataBinding binding_;
};

// Draws a box, marked when the field's text equals CheckedValue.
class TDBCheckBox : public TElement {
 public:
  explicit TDBCheckBox(std::string name) : TElement(TElementKind::DBCheckBox, std::move(name)) {}
  TDataBinding* Binding() override { return &binding_; }
  const std::string& CheckedValue() const { return checked_; }
  const std::string& UncheckedValue() const { return unchecked_; }
  void SetCheckedValue(std::string v) { checked_ = std::move(v); }
  void SetUncheckedValue(std::string v) { unchecked_ = std::move(v); }

 private:
  TDataBinding binding_;
  std::string checked_ = "1";
  std::string unchecked_ = "0";
};

// Text wrapped at word boundaries into the element's width. A stretching
// memo is as high as its lines (what follows it moves); otherwise lines
// beyond its height are cut.
class TMemo : public TElement {
 public:
  explicit TMemo(std::string name) : TMemo(TElementKind::Memo, std::move(name)) {}
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; }

 protected:
  TMemo(TElementKind kind, std::string name) : TElement(kind, std::move(name)) {}

 private:
  std::string text_;
  bool stretch_ = false;
};

class TDBMemo : public TMemo {
 public:
  explicit TDBMemo(std::string name) : TMemo(TElementKind::DBMemo, std::move(name)) {}
  TDataBinding* Binding() override { return &binding_; }

 private:
  TDataBinding binding_;
};

// A picture in the element's box: at its natural size (screen pixels),
// stretched to the box, or stretched keeping its aspect ratio; optionally
// centred.
class TImage : public TElement {
 public:
  explicit TImage(std::string name) : TImage(TElementKind::Image, std::move(name)) {}
  // Decodes now, so a bad picture fails where it is set.
  void LoadPicture(std::string bytes, TPictureType type = TPictureType::Auto);
  void ClearPicture() {
    picture_.reset();
    bytes_.clear();
  }
  const std::shared_ptr<const TBitmap>& Picture() const { return picture_; }
  // The bytes the picture was loaded from (kept for the text definition).
  const std::string& PictureBytes() const { return bytes_; }
  TPictureType PictureType() const { return type_; }
  void SetPictureType(TPictureType type) { type_ = type; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; }
  bool MaintainAspectRatio() const { return keep_aspect_; }
  void SetMaintainAspectRatio(bool v) { keep_aspect_ = v; }
  bool Center() const { return center_; }
  void SetCenter(bool v) { center_ = v; }

 protected:
  TImage(TElementKind kind, std::string name) : TElement(kind, std::move(name)) {}

 private:
  std::shared_ptr<const TBitmap> picture_;
  std::string bytes_;
  TPictureType type_ = TPictureType::Auto;
  bool stretch_ = false;
  bool keep_aspect_ = false;
  bool center_ = false;
};

// A picture read from a field's bytes on every record; an empty field shows
// nothing.
class TDBImage : public TImage {
 public:
  explicit TDBImage(std::string name) : TImage(TElementKind::DBImage, std::move(name)) {}
  TDataBinding* Binding() override { return &binding_; }

  // Runs, with the decoder's error text, when a record's bytes are not a
  // picture of PictureType; the box then stays empty and the report goes
  // on. Unset, the error ends the report.
  std::function<void(const std::string& reason)> OnPictureError;

 private:
  TDataBinding binding_;
};

enum class TLinePosition { Top, Bottom, Left, Right };

class TLine : public TElement {
 public:
  explicit TLine(std::string name) : TElement(TElementKind::Line, std::move(name)) {}
  TLinePosition Position() const { return position_; }
  void SetPosition(TLinePosition p) { position_ = p; }
  double Weight() const { return weight_; }
  void SetWeight(double points) { weight_ = points; }
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t rgb) { color_ = rgb; }

 private:
  TLinePosition position_ = TLinePosition::Top;
  double weight_ = 0.75;
  std::uint32_t color_ = 0;
};

class TShape : public TElement {
 public:
  explicit TShape(std::string name) : TElement(TElementKind::Shape, std::move(name)) {}
  TShapeKind Shape() const { return shape_; }
  void SetShape(TShapeKind s) { shape_ = s; }
  double PenWidth() const { return pen_width_; }
  void SetPenWidth(double points) { pen_width_ = points; }
  std::uint32_t PenColor() const { return pen_color_; }
  void SetPenColor(std::uint32_t rgb) { pen_color_ = rgb; }
  bool Filled() const { return filled_; }
  std::uint32_t BrushColor() const { return brush_color_; }
  void SetBrush(bool filled, std::uint32_t rgb) { filled_ = filled, brush_color_ = rgb; }

 private:
  TShapeKind shape_ = TShapeKind::Rectangle;
  double pen_width_ = 0.75;
  std::uint32_t pen_color_ = 0;
  bool filled_ = false;
  std::uint32_t brush_color_ = 0xFFFFFF;
};

enum class TSystemVariableKind {
  PrintDate,      // DisplayFormat or the short date
  PrintTime,      // DisplayFormat or the long time
  PrintDateTime,  // DisplayFormat or the short date and the long time
  PageNumber,     // "3"
  PageCount,      // "7" (second pass)
  PageSetDesc     // "Página 3 de 7" (second pass)
};

class TSystemVariable : public TElement {
 public:
  explicit TSystemVariable(std::string name)
      : TElement(TElementKind::SystemVariable, std::move(name)) {}
  TSystemVariableKind VarType() const { return var_type_; }
  void SetVarType(TSystemVariableKind k) { var_type_ = k; }
  const std::string& DisplayFormat() const { return display_format_; }
  void SetDisplayFormat(std::string format) { display_format_ = std::move(format); }
  bool NeedsPageCount() const;
  // The text on page `page` of `count` pages printed at `when`.
  std::string Text(int page, int count, rtl::TDateTime when) const;

 private:
  TSystemVariableKind var_type_ = TSystemVariableKind::PageNumber;
  std::string display_format_;
};

// "Página n de m", the page-of-pages text.
std::string PageSetText(int page, int count);

enum class TCalcType { Sum, Count, Minimum, Maximum, Average };

// A value computed over the records its body walks: from the report's start,
// or from the start of ResetGroup. Null field values are not counted.
class TDBCalc : public TFormattedElement {
 public:
  explicit TDBCalc(std::string name) : TFormattedElement(TElementKind::DBCalc, std::move(name)) {}
  TDataBinding* Binding() override { return &binding_; }
  TCalcType CalcType() const { return calc_type_; }
  void SetCalcType(TCalcType t) { calc_type_ = t; }
  TGroup* ResetGroup() const { return reset_group_; }
  void SetResetGroup(TGroup* group) { reset_group_ = group; }

  // Running state, kept by the layout engine.
  void Reset();
  void Accumulate(const rtl::Variant& value);
  rtl::Variant Value() const;

 private:
  TDataBinding binding_;
  TCalcType calc_type_ = TCalcType::Sum;
  TGroup* reset_group_ = nullptr;
  double sum_ = 0;
  int count_ = 0;
  std::optional<double> min_, max_;
};

// A box of elements laid out together; it stretches with its contents, hides
// them all when invisible, and may follow another element.
class TRegion : public TElement, public TContainer {
 public:
  explicit TRegion(std::string name);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; }
  double PenWidth() const { return pen_width_; }  // 0: no frame
  void SetPenWidth(double points) { pen_width_ = points; }

 private:
  bool stretch_ = true;
  double pen_width_ = 0;
};

enum class TBandKind {
  Title,
  PageHeader,
  ColumnHeader,
  GroupHeader,
  Detail,
  GroupFooter,
  PageFooter,
  Summary
};

// Static bands are at least their designed height (they grow to fit what
// stretches); dynamic bands are as high as their visible contents.
enum class TPrintHeight { Static, Dynamic };

class TBand : public TContainer {
 public:
  TBand(TReport* report, TBandKind kind, std::string name);
  TBandKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  double Height() const { return height_; }
  void SetHeight(double v) { height_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  // Never split across pages or columns (otherwise split only between memo
  // lines and subreport bands).
  bool KeepTogether() const { return keep_together_; }
  void SetKeepTogether(bool v) { keep_together_ = v; }
  TPrintHeight PrintHeight() const { return print_height_; }
  void SetPrintHeight(TPrintHeight p) { print_height_ = p; }

  TNotifyEvent BeforePrint;
  TNotifyEvent AfterPrint;

 private:
  TBandKind kind_;
  std::string name_;
  double height_ = 0;
  bool visible_ = true;
  bool keep_together_ = false;
  TPrintHeight print_height_ = TPrintHeight::Static;
};

// A break on a field of the body's pipeline: header before the first record
// of each value, footer after its last.
class TGroup {
 public:
  TGroup(TReport* report, std::string name, std::string break_field);
  ~TGroup();
  const std::string& Name() const { return name_; }
  const std::string& BreakField() const { return break_field_; }
  void SetBreakField(std::string f) { break_field_ = std::move(f); }
  bool NewPage() const { return new_page_; }
  void SetNewPage(bool v) { new_page_ = v; }
  // Page numbers (and "n of m") restart at each group; implies NewPage.
  bool ResetPageNumber() const { return reset_page_number_; }
  void SetResetPageNumber(bool v) { reset_page_number_ = v; }
  // The group's bands go to a new page (or column) when they do not fit on
  // the current one but fit on an empty one.
  bool KeepTogether() const { return keep_together_; }
  void SetKeepTogether(bool v) { keep_together_ = v; }
  TBand& Header() { return *header_; }
  TBand& Footer() { return *footer_; }
  const TBand& Header() const { return *header_; }
  const TBand& Footer() const { return *footer_; }

  // BeforePrint runs when a group starts (before its header), AfterPrint
  // after its footer.
  TNotifyEvent BeforePrint;
  TNotifyEvent AfterPrint;

 private:
  std::string name_;
  std::string break_field_;
  bool new_page_ = false;
  bool reset_page_number_ = false;
  bool keep_together_ = false;
  std::unique_ptr<TBand> header_;
  std::unique_ptr<TBand> footer_;
};

// Bands, groups and columns over one pipeline: the report itself and each
// subreport. Page header, page footer and column header bands belong to the
// report; a subreport prints title, group, detail and summary bands.
class TReportBody {
 public:
  explicit TReportBody(TReport* report);
  virtual ~TReportBody();
  TReportBody(const TReportBody&) = delete;
  TReportBody& operator=(const TReportBody&) = delete;

  // The band of that kind, created on first use (group bands: TGroup).
  TBand& Band(TBandKind kind, std::string name = "");
  TBand* FindBand(TBandKind kind) const;
  const std::vector<std::unique_ptr<TBand>>& Bands() const { return bands_; }

  // Groups, outermost first.
  TGroup& AddGroup(std::string name, std::string break_field);
  const std::vector<std::unique_ptr<TGroup>>& Groups() const { return groups_; }

  TDataBinding& DataBinding() { return binding_; }
  const TDataBinding& DataBinding() const { return binding_; }
  void SetDataPipeline(TPipeline& pipeline);
  void SetDataPipeline(std::string pipeline_name);

  // Newspaper columns of the detail flow. The report's detail bands fill a
  // column down to the page's end, then the next; a subreport's fill a row
  // of columns from left to right, then the next row (the columns share the
  // subreport's width).
  int Columns() const { return columns_; }
  void SetColumns(int n);
  double ColumnSpacing() const { return column_spacing_; }
  void SetColumnSpacing(double v) { column_spacing_ = v; }

  TReport* Report() const { return report_; }

 private:
  TReport* report_;
  TDataBinding binding_;
  std::vector<std::unique_ptr<TBand>> bands_;
  std::vector<std::unique_ptr<TGroup>> groups_;
  int columns_ = 1;
  double column_spacing_ = 0;
};

// An element that prints a body of its own at its place, as high as the
// bands it prints; what shifts relative to it moves with its height.
class TSubReport : public TElement {
 public:
  explicit TSubReport(std::string name);
  ~TSubReport() override;
  TReportBody& Body() { return *body_; }
  const TReportBody& Body() const { return *body_; }
  TDataBinding* Binding() override { return &Body().DataBinding(); }

 private:
  friend class TContainer;
  void Attach(TReport* report);
  std::unique_ptr<TReportBody> body_;
};

enum class TPaperSize { A4, Letter, Custom };
enum class TOrientation { Portrait, Landscape };
enum class TPassSetting { OnePass, TwoPass };

struct TMargins {
  double left = 0, top = 0, right = 0, bottom = 0;
};

class TReport : public TReportBody {
 public:
  explicit TReport(std::string name = "ppReport");
  ~TReport() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Element and band figures are numbers in the current units; the paper
  // and the margins keep their physical size when the units change.
  TUnits Units() const { return units_; }
  void SetUnits(TUnits units) { units_ = units; }
  TPaperSize PaperSize() const { return paper_; }
  // Sets the paper's size in the current units.
  void SetPaperSize(TPaperSize paper);
  void SetCustomPaper(double width, double height);
  TOrientation Orientation() const { return orientation_; }
  void SetOrientation(TOrientation o) { orientation_ = o; }
  // The sheet as printed (orientation applied), in the report's units.
  double PageWidth() const;
  double PageHeight() const;
  TMargins Margins() const;
  void SetMargins(TMargins m);

  // Two passes count the pages first; a report with "page n of m" or a page
  // count always takes two.
  TPassSetting PassSetting() const { return pass_setting_; }
  void SetPassSetting(TPassSetting p) { pass_setting_ = p; }

  // Where data elements and bodies find pipelines named in the definition.
  TPipelineOwner* PipelineOwner() const { return owner_; }
  void SetPipelineOwner(TPipelineOwner* owner) { owner_ = owner; }
  // The pipeline of that name; raises "Pipeline '<n>' not found (report '<r>')".
  TPipeline& ResolvePipeline(const TDataBinding& binding) const;

  // "Screen", "Printer", "PDFFile" (also "PDF"); Print() sends to it.
  const std::string& DeviceType() const { return device_type_; }
  void SetDeviceType(std::string device) { device_type_ = std::move(device); }
  const std::string& TextFileName() const { return output_file_; }
  void SetTextFileName(std::string path) { output_file_ = std::move(path); }
  // Whether Print on the Printer device asks first through OnPrintDialog.
  bool ShowPrintDialog() const { return show_print_dialog_; }
  void SetShowPrintDialog(bool v) { show_print_dialog_ = v; }
  // Copies the Printer device asks the queue for (at least 1).
  int Copies() const { return copies_; }
  void SetCopies(int copies) { copies_ = copies < 1 ? 1 : copies; }
  // Whether the print dialog offers printing to a file, and the file type it
  // proposes ("PDF", the one file device there is).
  bool AllowPrintToFile() const { return allow_print_to_file_; }
  void SetAllowPrintToFile(bool v) { allow_print_to_file_ = v; }
  const std::string& DefaultFileDeviceType() const { return default_file_device_; }
  void SetDefaultFileDeviceType(std::string device);
  // Set by the print dialog when the user chose a file: the next Print on
  // the Printer device writes the PDF there instead (then it is cleared).
  const std::string& PrintToFileName() const { return print_to_file_; }
  void SetPrintToFileName(std::string path) { print_to_file_ = std::move(path); }
  // The PDF file the last Print wrote; "" when it printed on a printer (or
  // nothing).
  const std::string& WrittenFile() const { return written_file_; }
  // The print dialog: runs before printing to the Printer device when
  // ShowPrintDialog is set (the form layer's dialog, report/vcl_report.h);
  // it may change Copies, and false cancels the printing.
  std::function<bool(TReport&)> OnPrintDialog;

  // Any band, group or element of the report (subreports included), by name
  // (ASCII case ignored); nullptr when none.
  TElement* FindElement(std::string_view name) const;
  TBand* FindBandByName(std::string_view name) const;
  TGroup* FindGroup(std::string_view name) const;
  template <typename T>
  T* Find(std::string_view name) const {
    return dynamic_cast<T*>(FindElement(name));
  }
  // Whether any component already carries `name`.
  bool NameInUse(std::string_view name) const;

  // Lays the report out over its data (events run), one or two passes.
  TPageSet Generate();
  // Generate, then hand the pages to the device named by DeviceType.
  void Print();

  // State of the generation, for event handlers.
  int Pass() const { return pass_; }  // 1 or 2; 0 when not generating
  int PageNo() const { return page_no_; }
  int AbsolutePageNo() const { return absolute_page_no_; }
  // Pages of the current numbering run, known in the second pass (else 0).
  int PageCount() const { return page_count_; }
  rtl::TDateTime PrintDateTime() const { return print_time_; }

  TNotifyEvent BeforePrint;
  TNotifyEvent AfterPrint;

 private:
  friend class TEngine;
  std::string name_;
  TUnits units_ = TUnits::Millimeters;
  TPaperSize paper_ = TPaperSize::A4;
  double paper_width_ = 210, paper_height_ = 297;
  TOrientation orientation_ = TOrientation::Portrait;
  TMargins margins_mm_{6.35, 6.35, 6.35, 6.35};
  TPassSetting pass_setting_ = TPassSetting::OnePass;
  TPipelineOwner* owner_ = nullptr;
  std::string device_type_ = "Screen";
  std::string output_file_;
  bool show_print_dialog_ = true;
  bool allow_print_to_file_ = false;
  std::string default_file_device_ = "PDF";
  std::string print_to_file_;
  std::string written_file_;
  int copies_ = 1;
  int pass_ = 0, page_no_ = 0, absolute_page_no_ = 0, page_count_ = 0;
  rtl::TDateTime print_time_;
};

// Figures between units.
double ConvertUnits(double value, TUnits from, TUnits to);

}  // namespace report
