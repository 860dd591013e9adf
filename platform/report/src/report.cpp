// The report model: ownership, names, placement links, value formatting,
// system variables and calculated values. Generation is in layout.cpp.
#include "report/report.h"

#include <algorithm>
#include <cmath>

#include "edit_mask.h"
#include "report/errors.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "walk.h"

namespace report {

double PointsPerUnit(TUnits units) {
  switch (units) {
    case TUnits::Millimeters:
      return 72.0 / 25.4;
    case TUnits::Inches:
      return 72.0;
    case TUnits::ScreenPixels:
      return 72.0 / 96.0;
  }
  return 1;
}

double ConvertUnits(double value, TUnits from, TUnits to) {
  return value * PointsPerUnit(from) / PointsPerUnit(to);
}

std::vector<const TPageText*> TPage::Texts() const {
  std::vector<const TPageText*> out;
  for (const TPageItem& item : items) {
    if (auto* t = std::get_if<TPageText>(&item)) out.push_back(t);
  }
  return out;
}

const TPageText* TPage::FindText(const std::string& element_name) const {
  for (const TPageItem& item : items) {
    if (auto* t = std::get_if<TPageText>(&item); t && t->source == element_name) return t;
  }
  return nullptr;
}

std::vector<const TPageText*> TPage::TextsOf(const std::string& element_name) const {
  std::vector<const TPageText*> out;
  for (const TPageText* t : Texts()) {
    if (t->source == element_name) out.push_back(t);
  }
  return out;
}

// ---- elements and containers ----

TElement::TElement(TElementKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

TElement::~TElement() = default;

TReport* TElement::Report() const { return parent_ ? parent_->Report() : nullptr; }

void TElement::SetBounds(double left, double top, double width, double height) {
  left_ = left, top_ = top, width_ = width, height_ = height;
}

void TElement::SetShiftRelativeTo(TElement* other, TShiftMode mode) {
  if (other == nullptr || mode == TShiftMode::None) {
    shift_to_ = nullptr;
    shift_mode_ = TShiftMode::None;
    return;
  }
  if (other->parent_ != parent_) {
    throw rtl::Exception(text::ShiftOutsideBand(name_, other->name_));
  }
  for (TElement* e = other; e != nullptr; e = e->shift_to_) {
    if (e == this) {
      throw rtl::Exception(text::ShiftWouldCircle(name_, other->name_));
    }
  }
  shift_to_ = other;
  shift_mode_ = mode;
}

void TElement::SetDataPipeline(TPipeline& pipeline) {
  TDataBinding* b = Binding();
  if (!b) throw rtl::Exception(text::ElementReadsNoData(name_));
  b->pipeline = &pipeline;
  b->pipeline_name = pipeline.UserName();
}

void TElement::SetDataPipeline(std::string pipeline_name) {
  TDataBinding* b = Binding();
  if (!b) throw rtl::Exception(text::ElementReadsNoData(name_));
  b->pipeline = nullptr;
  b->pipeline_name = std::move(pipeline_name);
}

void TElement::SetDataField(std::string field) {
  TDataBinding* b = Binding();
  if (!b) throw rtl::Exception(text::ElementReadsNoData(name_));
  b->field = std::move(field);
}

TContainer::~TContainer() = default;

void TContainer::Adopt(std::unique_ptr<TElement> element) {
  if (element->Name().empty()) throw rtl::Exception(text::ElementNeedsName());
  if (report_ && report_->NameInUse(element->Name())) {
    throw rtl::Exception(text::NameInReport(element->Name(), report_->Name()));
  }
  element->parent_ = this;
  if (auto* region = dynamic_cast<TRegion*>(element.get())) {
    static_cast<TContainer*>(region)->report_ = report_;
  }
  if (auto* sub = dynamic_cast<TSubReport*>(element.get())) sub->Attach(report_);
  elements_.push_back(std::move(element));
}

TElement* TContainer::FindElement(std::string_view name) const {
  for (const auto& e : elements_) {
    if (rtl::SameText(e->Name(), name)) return e.get();
    if (auto* region = dynamic_cast<TRegion*>(e.get())) {
      if (TElement* found = region->FindElement(name)) return found;
    }
  }
  return nullptr;
}

bool TContainer::Remove(std::string_view name) {
  auto it = std::find_if(elements_.begin(), elements_.end(),
                         [&](const auto& e) { return rtl::SameText(e->Name(), name); });
  if (it == elements_.end()) {
    for (const auto& e : elements_) {
      auto* region = dynamic_cast<TRegion*>(e.get());
      if (region && region->Remove(name)) return true;
    }
    return false;
  }
  for (auto& e : elements_) {
    if (e->ShiftRelativeTo() == it->get()) e->SetShiftRelativeTo(nullptr);
  }
  elements_.erase(it);
  return true;
}

// ---- formatting ----

std::string TFormattedElement::FormatValue(const rtl::Variant& value) const {
  if (value.IsNull() || value.IsEmpty()) return "";
  if (display_format_.empty()) return rtl::VarToStr(value);
  if (value.Type() == rtl::varDate) return rtl::FormatDateTime(display_format_, value.AsDateTime());
  if (value.IsFloat() || value.IsInteger())
    return rtl::FormatFloat(display_format_, value.AsDouble());
  if (value.Type() == rtl::varBoolean) return rtl::VarToStr(value);
  if (detail::LooksLikeEditMask(display_format_)) {
    return detail::FormatMaskText(display_format_, rtl::VarToStr(value));
  }
  return rtl::VarToStr(value);
}

// ---- system variables ----

std::string PageSetText(int page, int count) {
  return "Página " + std::to_string(page) + " de " + std::to_string(count);
}

bool TSystemVariable::NeedsPageCount() const {
  return var_type_ == TSystemVariableKind::PageCount ||
         var_type_ == TSystemVariableKind::PageSetDesc;
}

std::string TSystemVariable::Text(int page, int count, rtl::TDateTime when) const {
  switch (var_type_) {
    case TSystemVariableKind::PrintDate:
      return display_format_.empty() ? rtl::DateToStr(when)
                                     : rtl::FormatDateTime(display_format_, when);
    case TSystemVariableKind::PrintTime:
      return display_format_.empty() ? rtl::TimeToStr(when)
                                     : rtl::FormatDateTime(display_format_, when);
    case TSystemVariableKind::PrintDateTime:
      return display_format_.empty() ? rtl::DateToStr(when) + " " + rtl::TimeToStr(when)
                                     : rtl::FormatDateTime(display_format_, when);
    case TSystemVariableKind::PageNumber:
      return std::to_string(page);
    case TSystemVariableKind::PageCount:
      return std::to_string(count);
    case TSystemVariableKind::PageSetDesc:
      return PageSetText(page, count);
  }
  return "";
}

// ---- calculated values ----

void TDBCalc::Reset() {
  sum_ = 0;
  count_ = 0;
  min_.reset();
  max_.reset();
}

void TDBCalc::Accumulate(const rtl::Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return;
  ++count_;
  if (calc_type_ == TCalcType::Count) return;
  double v = value.AsDouble();
  sum_ += v;
  min_ = min_ ? std::min(*min_, v) : v;
  max_ = max_ ? std::max(*max_, v) : v;
}

rtl::Variant TDBCalc::Value() const {
  switch (calc_type_) {
    case TCalcType::Sum:
      return sum_;
    case TCalcType::Count:
      return count_;
    case TCalcType::Minimum:
      return min_ ? rtl::Variant(*min_) : rtl::Variant::Null();
    case TCalcType::Maximum:
      return max_ ? rtl::Variant(*max_) : rtl::Variant::Null();
    case TCalcType::Average:
      return count_ ? rtl::Variant(sum_ / count_) : rtl::Variant::Null();
  }
  return rtl::Variant::Null();
}

// ---- images ----

void TImage::LoadPicture(std::string bytes, TPictureType type) {
  picture_ = bytes.empty() ? nullptr : DecodePicture(bytes, type);
  type_ = type;
  bytes_ = std::move(bytes);
}

// ---- regions, subreports, bands, groups, bodies ----

TRegion::TRegion(std::string name)
    : TElement(TElementKind::Region, std::move(name)), TContainer(nullptr) {}

TSubReport::TSubReport(std::string name)
    : TElement(TElementKind::SubReport, std::move(name)),
      body_(std::make_unique<TReportBody>(nullptr)) {}

TSubReport::~TSubReport() = default;

void TSubReport::Attach(TReport* report) { body_ = std::make_unique<TReportBody>(report); }

TBand::TBand(TReport* report, TBandKind kind, std::string name)
    : TContainer(report), kind_(kind), name_(std::move(name)) {}

TGroup::TGroup(TReport* report, std::string name, std::string break_field)
    : name_(std::move(name)),
      break_field_(std::move(break_field)),
      header_(std::make_unique<TBand>(report, TBandKind::GroupHeader, name_ + "Header")),
      footer_(std::make_unique<TBand>(report, TBandKind::GroupFooter, name_ + "Footer")) {}

TGroup::~TGroup() = default;

TReportBody::TReportBody(TReport* report) : report_(report) {}

TReportBody::~TReportBody() = default;

TBand& TReportBody::Band(TBandKind kind, std::string name) {
  if (kind == TBandKind::GroupHeader || kind == TBandKind::GroupFooter) {
    throw rtl::Exception(text::GroupBandsInGroup());
  }
  if (TBand* band = FindBand(kind)) return *band;
  if (name.empty()) {
    static const char* const kNames[] = {"Title",  "Header",      "ColumnHeader", "GroupHeader",
                                         "Detail", "GroupFooter", "Footer",       "Summary"};
    name = kNames[static_cast<int>(kind)];
    if (report_ && report_ != this) name += std::to_string(bands_.size() + 1);
  }
  bands_.push_back(std::make_unique<TBand>(report_, kind, std::move(name)));
  return *bands_.back();
}

TBand* TReportBody::FindBand(TBandKind kind) const {
  for (const auto& b : bands_) {
    if (b->Kind() == kind) return b.get();
  }
  return nullptr;
}

TGroup& TReportBody::AddGroup(std::string name, std::string break_field) {
  if (report_ && report_->NameInUse(name)) {
    throw rtl::Exception(text::NameInReport(name, report_->Name()));
  }
  groups_.push_back(std::make_unique<TGroup>(report_, std::move(name), std::move(break_field)));
  return *groups_.back();
}

void TReportBody::SetDataPipeline(TPipeline& pipeline) {
  binding_.pipeline = &pipeline;
  binding_.pipeline_name = pipeline.UserName();
}

void TReportBody::SetDataPipeline(std::string pipeline_name) {
  binding_.pipeline = nullptr;
  binding_.pipeline_name = std::move(pipeline_name);
}

void TReportBody::SetColumns(int n) {
  if (n < 1) throw rtl::Exception(text::ColumnsAtLeastOne());
  columns_ = n;
}

// ---- the report ----

TReport::TReport(std::string name) : TReportBody(this), name_(std::move(name)) {}

TReport::~TReport() = default;

void TReport::SetPaperSize(TPaperSize paper) {
  paper_ = paper;
  if (paper == TPaperSize::A4) {
    paper_width_ = 210, paper_height_ = 297;
  } else if (paper == TPaperSize::Letter) {
    paper_width_ = 215.9, paper_height_ = 279.4;
  }
}

void TReport::SetCustomPaper(double width, double height) {
  paper_ = TPaperSize::Custom;
  paper_width_ = ConvertUnits(width, units_, TUnits::Millimeters);
  paper_height_ = ConvertUnits(height, units_, TUnits::Millimeters);
}

TMargins TReport::Margins() const {
  auto to = [&](double mm) { return ConvertUnits(mm, TUnits::Millimeters, units_); };
  return {to(margins_mm_.left), to(margins_mm_.top), to(margins_mm_.right), to(margins_mm_.bottom)};
}

void TReport::SetMargins(TMargins m) {
  auto from = [&](double v) { return ConvertUnits(v, units_, TUnits::Millimeters); };
  margins_mm_ = {from(m.left), from(m.top), from(m.right), from(m.bottom)};
}

double TReport::PageWidth() const {
  double mm = orientation_ == TOrientation::Portrait ? paper_width_ : paper_height_;
  return ConvertUnits(mm, TUnits::Millimeters, units_);
}

double TReport::PageHeight() const {
  double mm = orientation_ == TOrientation::Portrait ? paper_height_ : paper_width_;
  return ConvertUnits(mm, TUnits::Millimeters, units_);
}

TPipeline& TReport::ResolvePipeline(const TDataBinding& binding) const {
  if (binding.pipeline) return *binding.pipeline;
  if (binding.pipeline_name.empty()) {
    throw rtl::Exception(text::NoPipelineGiven(name_));
  }
  TPipeline* p = owner_ ? owner_->FindPipeline(binding.pipeline_name) : nullptr;
  if (!p) {
    throw rtl::Exception(text::PipelineNotFound(binding.pipeline_name, name_));
  }
  return *p;
}

using detail::ForEachBand;
using detail::ForEachGroup;

TElement* TReport::FindElement(std::string_view name) const {
  TElement* found = nullptr;
  ForEachBand(*this, [&](TBand& band) {
    if (!found) found = band.FindElement(name);
  });
  return found;
}

TBand* TReport::FindBandByName(std::string_view name) const {
  TBand* found = nullptr;
  ForEachBand(*this, [&](TBand& band) {
    if (!found && rtl::SameText(band.Name(), name)) found = &band;
  });
  return found;
}

TGroup* TReport::FindGroup(std::string_view name) const {
  TGroup* found = nullptr;
  ForEachGroup(*this, [&](TGroup& g) {
    if (!found && rtl::SameText(g.Name(), name)) found = &g;
  });
  return found;
}

bool TReport::NameInUse(std::string_view name) const {
  return rtl::SameText(name, name_) || FindElement(name) || FindBandByName(name) || FindGroup(name);
}

}  // namespace report
