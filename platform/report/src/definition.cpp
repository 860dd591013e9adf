// Reading and writing report definitions (grammar in definition.h). Each
// class has one table of properties, each with a getter and a setter, which
// serves the reader and the writer alike; the writer leaves out values equal
// to those of a new object of the same class.
#include "report/definition.h"

#include <charconv>
#include <functional>
#include <span>

#include "report/errors.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace report {
namespace {

struct Value {
  enum class Kind { Number, String, Ident, Set, Bytes };
  Kind kind = Kind::Ident;
  double number = 0;
  std::string text;
  std::vector<std::string> items;
  bool operator==(const Value&) const = default;
};

[[noreturn]] void Fail(const std::string& reason) { throw rtl::Exception(reason); }

Value Number(double v) { return {Value::Kind::Number, v, {}, {}}; }
Value String(std::string v) { return {Value::Kind::String, 0, std::move(v), {}}; }
Value Ident(std::string v) { return {Value::Kind::Ident, 0, std::move(v), {}}; }
Value Bool(bool v) { return Ident(v ? "True" : "False"); }

double AsNumber(const Value& v) {
  if (v.kind != Value::Kind::Number) Fail("a number is expected");
  return v.number;
}
const std::string& AsString(const Value& v) {
  if (v.kind != Value::Kind::String) Fail("a quoted text is expected");
  return v.text;
}
bool AsBool(const Value& v) {
  if (v.kind == Value::Kind::Ident && rtl::SameText(v.text, "True")) return true;
  if (v.kind == Value::Kind::Ident && rtl::SameText(v.text, "False")) return false;
  Fail("True or False is expected");
}

struct Prop {
  std::string name;
  std::function<Value()> get;
  std::function<void(const Value&)> set;
};
using Props = std::vector<Prop>;

void NumberProp(Props& p, std::string name, std::function<double()> get,
                std::function<void(double)> set) {
  p.push_back({std::move(name), [get] { return Number(get()); },
               [set](const Value& v) { set(AsNumber(v)); }});
}
void BoolProp(Props& p, std::string name, std::function<bool()> get,
              std::function<void(bool)> set) {
  p.push_back(
      {std::move(name), [get] { return Bool(get()); }, [set](const Value& v) { set(AsBool(v)); }});
}
void StringProp(Props& p, std::string name, std::function<std::string()> get,
                std::function<void(const std::string&)> set) {
  p.push_back({std::move(name), [get] { return String(get()); },
               [set](const Value& v) { set(AsString(v)); }});
}
template <typename E>
void EnumProp(Props& p, std::string name, std::span<const char* const> names,
              std::function<E()> get, std::function<void(E)> set) {
  p.push_back({std::move(name), [get, names] { return Ident(names[static_cast<int>(get())]); },
               [set, names](const Value& v) {
                 if (v.kind == Value::Kind::Ident) {
                   for (size_t i = 0; i < names.size(); ++i) {
                     if (rtl::SameText(names[i], v.text)) return set(static_cast<E>(i));
                   }
                 }
                 std::string allowed;
                 for (const char* n : names)
                   allowed += (allowed.empty() ? "" : ", ") + std::string(n);
                 Fail("one of " + allowed + " is expected");
               }});
}

constexpr const char* kUnits[] = {"Millimeters", "Inches", "ScreenPixels"};
constexpr const char* kPaper[] = {"A4", "Letter", "Custom"};
constexpr const char* kOrientation[] = {"Portrait", "Landscape"};
constexpr const char* kPasses[] = {"OnePass", "TwoPass"};
constexpr const char* kPrintHeight[] = {"Static", "Dynamic"};
constexpr const char* kAlignment[] = {"Left", "Center", "Right"};
constexpr const char* kShiftMode[] = {"None", "KeepGap", "Below"};
constexpr const char* kPictureType[] = {"Auto", "Bitmap", "Jpeg", "Png", "Gif", "Icon", "MetaFile"};
constexpr const char* kLinePosition[] = {"Top", "Bottom", "Left", "Right"};
constexpr const char* kShapeKind[] = {"Rectangle", "RoundRect", "Ellipse"};
constexpr const char* kVarType[] = {"PrintDate",  "PrintTime", "PrintDateTime",
                                    "PageNumber", "PageCount", "PageSetDesc"};
constexpr const char* kCalcType[] = {"Sum", "Count", "Minimum", "Maximum", "Average"};
constexpr const char* kBandClasses[] = {"TTitleBand",       "TPageHeaderBand", "TColumnHeaderBand",
                                        "TGroupHeaderBand", "TDetailBand",     "TGroupFooterBand",
                                        "TPageFooterBand",  "TSummaryBand"};

// Names of other components, resolved once the whole definition is read.
struct Links {
  std::string shift_to;
  TShiftMode shift_mode = TShiftMode::KeepGap;
  std::string reset_group;
  int line = 0;
};

Props ReportProps(TReport& r) {
  Props p;
  EnumProp<TUnits>(
      p, "Units", kUnits, [&] { return r.Units(); }, [&](TUnits u) { r.SetUnits(u); });
  EnumProp<TPaperSize>(
      p, "PaperSize", kPaper, [&] { return r.PaperSize(); },
      [&](TPaperSize s) { r.SetPaperSize(s); });
  EnumProp<TOrientation>(
      p, "Orientation", kOrientation, [&] { return r.Orientation(); },
      [&](TOrientation o) { r.SetOrientation(o); });
  auto portrait = [&](bool width) {
    bool swap = r.Orientation() == TOrientation::Landscape;
    return (width != swap) ? r.PageWidth() : r.PageHeight();
  };
  NumberProp(
      p, "PageWidth", [=] { return portrait(true); },
      [&, portrait](double v) { r.SetCustomPaper(v, portrait(false)); });
  NumberProp(
      p, "PageHeight", [=] { return portrait(false); },
      [&, portrait](double v) { r.SetCustomPaper(portrait(true), v); });
  auto margin = [&](std::string name, double TMargins::*field) {
    NumberProp(
        p, std::move(name), [&r, field] { return r.Margins().*field; },
        [&r, field](double v) {
          TMargins m = r.Margins();
          m.*field = v;
          r.SetMargins(m);
        });
  };
  margin("MarginLeft", &TMargins::left);
  margin("MarginTop", &TMargins::top);
  margin("MarginRight", &TMargins::right);
  margin("MarginBottom", &TMargins::bottom);
  EnumProp<TPassSetting>(
      p, "PassSetting", kPasses, [&] { return r.PassSetting(); },
      [&](TPassSetting s) { r.SetPassSetting(s); });
  StringProp(
      p, "DataPipeline", [&] { return r.DataBinding().pipeline_name; },
      [&](const std::string& v) { r.SetDataPipeline(v); });
  NumberProp(
      p, "Columns", [&] { return r.Columns(); },
      [&](double v) { r.SetColumns(static_cast<int>(v)); });
  NumberProp(
      p, "ColumnSpacing", [&] { return r.ColumnSpacing(); },
      [&](double v) { r.SetColumnSpacing(v); });
  StringProp(
      p, "DeviceType", [&] { return r.DeviceType(); },
      [&](const std::string& v) { r.SetDeviceType(v); });
  BoolProp(
      p, "AllowPrintToFile", [&] { return r.AllowPrintToFile(); },
      [&](bool v) { r.SetAllowPrintToFile(v); });
  StringProp(
      p, "DefaultFileDeviceType", [&] { return r.DefaultFileDeviceType(); },
      [&](const std::string& v) { r.SetDefaultFileDeviceType(v); });
  return p;
}

Props BandProps(TBand& b) {
  Props p;
  NumberProp(
      p, "Height", [&] { return b.Height(); }, [&](double v) { b.SetHeight(v); });
  BoolProp(
      p, "Visible", [&] { return b.Visible(); }, [&](bool v) { b.SetVisible(v); });
  BoolProp(
      p, "KeepTogether", [&] { return b.KeepTogether(); }, [&](bool v) { b.SetKeepTogether(v); });
  EnumProp<TPrintHeight>(
      p, "PrintHeight", kPrintHeight, [&] { return b.PrintHeight(); },
      [&](TPrintHeight h) { b.SetPrintHeight(h); });
  return p;
}

Props GroupProps(TGroup& g) {
  Props p;
  StringProp(
      p, "BreakField", [&] { return g.BreakField(); },
      [&](const std::string& v) { g.SetBreakField(v); });
  BoolProp(
      p, "NewPage", [&] { return g.NewPage(); }, [&](bool v) { g.SetNewPage(v); });
  BoolProp(
      p, "ResetPageNumber", [&] { return g.ResetPageNumber(); },
      [&](bool v) { g.SetResetPageNumber(v); });
  BoolProp(
      p, "KeepTogether", [&] { return g.KeepTogether(); }, [&](bool v) { g.SetKeepTogether(v); });
  return p;
}

Props ElementProps(TElement& e, Links* links) {
  Props p;
  NumberProp(
      p, "Left", [&] { return e.Left(); }, [&](double v) { e.SetLeft(v); });
  NumberProp(
      p, "Top", [&] { return e.Top(); }, [&](double v) { e.SetTop(v); });
  NumberProp(
      p, "Width", [&] { return e.Width(); }, [&](double v) { e.SetWidth(v); });
  NumberProp(
      p, "Height", [&] { return e.Height(); }, [&](double v) { e.SetHeight(v); });
  BoolProp(
      p, "Visible", [&] { return e.Visible(); }, [&](bool v) { e.SetVisible(v); });
  StringProp(
      p, "Font.Name", [&] { return e.Font().name; },
      [&](const std::string& v) { e.Font().name = v; });
  NumberProp(
      p, "Font.Size", [&] { return e.Font().size; }, [&](double v) { e.Font().size = v; });
  p.push_back({"Font.Style",
               [&] {
                 Value v{Value::Kind::Set, 0, {}, {}};
                 if (e.Font().bold) v.items.push_back("Bold");
                 if (e.Font().italic) v.items.push_back("Italic");
                 if (e.Font().underline) v.items.push_back("Underline");
                 return v;
               },
               [&](const Value& v) {
                 if (v.kind != Value::Kind::Set) Fail("a set such as [Bold, Italic] is expected");
                 TFont& f = e.Font();
                 f.bold = f.italic = f.underline = false;
                 for (const std::string& s : v.items) {
                   if (rtl::SameText(s, "Bold")) {
                     f.bold = true;
                   } else if (rtl::SameText(s, "Italic")) {
                     f.italic = true;
                   } else if (rtl::SameText(s, "Underline")) {
                     f.underline = true;
                   } else {
                     Fail("unknown font style '" + s + "'");
                   }
                 }
               }});
  NumberProp(
      p, "Font.Color", [&] { return e.Font().color; },
      [&](double v) { e.Font().color = static_cast<std::uint32_t>(v); });
  EnumProp<TAlignment>(
      p, "Alignment", kAlignment, [&] { return e.Alignment(); },
      [&](TAlignment a) { e.SetAlignment(a); });
  p.push_back({"ShiftRelativeTo",
               [&] { return String(e.ShiftRelativeTo() ? e.ShiftRelativeTo()->Name() : ""); },
               [=](const Value& v) { links->shift_to = AsString(v); }});
  EnumProp<TShiftMode>(
      p, "ShiftMode", kShiftMode, [&] { return e.ShiftMode(); },
      [=](TShiftMode m) { links->shift_mode = m; });
  if (TDataBinding* b = e.Binding()) {
    StringProp(
        p, "DataPipeline", [=] { return b->pipeline_name; },
        [&](const std::string& v) { e.SetDataPipeline(v); });
    StringProp(
        p, "DataField", [=] { return b->field; }, [=](const std::string& v) { b->field = v; });
  }
  if (auto* f = dynamic_cast<TFormattedElement*>(&e)) {
    StringProp(
        p, "DisplayFormat", [=] { return f->DisplayFormat(); },
        [=](const std::string& v) { f->SetDisplayFormat(v); });
  }
  switch (e.Kind()) {
    case TElementKind::Label: {
      auto& l = static_cast<TLabel&>(e);
      StringProp(
          p, "Caption", [&] { return l.Caption(); },
          [&](const std::string& v) { l.SetCaption(v); });
      break;
    }
    case TElementKind::DBCheckBox: {
      auto& c = static_cast<TDBCheckBox&>(e);
      StringProp(
          p, "CheckedValue", [&] { return c.CheckedValue(); },
          [&](const std::string& v) { c.SetCheckedValue(v); });
      StringProp(
          p, "UncheckedValue", [&] { return c.UncheckedValue(); },
          [&](const std::string& v) { c.SetUncheckedValue(v); });
      break;
    }
    case TElementKind::Memo:
    case TElementKind::DBMemo: {
      auto& m = static_cast<TMemo&>(e);
      if (e.Kind() == TElementKind::Memo) {
        StringProp(
            p, "Text", [&] { return m.Text(); }, [&](const std::string& v) { m.SetText(v); });
      }
      BoolProp(
          p, "Stretch", [&] { return m.Stretch(); }, [&](bool v) { m.SetStretch(v); });
      break;
    }
    case TElementKind::Image:
    case TElementKind::DBImage: {
      auto& i = static_cast<TImage&>(e);
      EnumProp<TPictureType>(
          p, "PictureType", kPictureType, [&] { return i.PictureType(); },
          [&](TPictureType t) { i.SetPictureType(t); });
      if (e.Kind() == TElementKind::Image) {
        p.push_back({"Picture",
                     [&] {
                       return Value{Value::Kind::Bytes, 0, i.PictureBytes(), {}};
                     },
                     [&](const Value& v) {
                       if (v.kind != Value::Kind::Bytes) Fail("bytes in braces are expected");
                       i.LoadPicture(v.text, i.PictureType());
                     }});
      }
      BoolProp(
          p, "Stretch", [&] { return i.Stretch(); }, [&](bool v) { i.SetStretch(v); });
      BoolProp(
          p, "MaintainAspectRatio", [&] { return i.MaintainAspectRatio(); },
          [&](bool v) { i.SetMaintainAspectRatio(v); });
      BoolProp(
          p, "Center", [&] { return i.Center(); }, [&](bool v) { i.SetCenter(v); });
      break;
    }
    case TElementKind::Line: {
      auto& l = static_cast<TLine&>(e);
      EnumProp<TLinePosition>(
          p, "Position", kLinePosition, [&] { return l.Position(); },
          [&](TLinePosition v) { l.SetPosition(v); });
      NumberProp(
          p, "Weight", [&] { return l.Weight(); }, [&](double v) { l.SetWeight(v); });
      NumberProp(
          p, "Color", [&] { return l.Color(); },
          [&](double v) { l.SetColor(static_cast<std::uint32_t>(v)); });
      break;
    }
    case TElementKind::Shape: {
      auto& s = static_cast<TShape&>(e);
      EnumProp<TShapeKind>(
          p, "Shape", kShapeKind, [&] { return s.Shape(); }, [&](TShapeKind k) { s.SetShape(k); });
      NumberProp(
          p, "PenWidth", [&] { return s.PenWidth(); }, [&](double v) { s.SetPenWidth(v); });
      NumberProp(
          p, "PenColor", [&] { return s.PenColor(); },
          [&](double v) { s.SetPenColor(static_cast<std::uint32_t>(v)); });
      p.push_back({"BrushColor",
                   [&] { return s.Filled() ? Number(s.BrushColor()) : Ident("None"); },
                   [&](const Value& v) {
                     if (v.kind == Value::Kind::Ident && rtl::SameText(v.text, "None")) {
                       s.SetBrush(false, 0xFFFFFF);
                     } else {
                       s.SetBrush(true, static_cast<std::uint32_t>(AsNumber(v)));
                     }
                   }});
      break;
    }
    case TElementKind::SystemVariable: {
      auto& s = static_cast<TSystemVariable&>(e);
      EnumProp<TSystemVariableKind>(
          p, "VarType", kVarType, [&] { return s.VarType(); },
          [&](TSystemVariableKind k) { s.SetVarType(k); });
      StringProp(
          p, "DisplayFormat", [&] { return s.DisplayFormat(); },
          [&](const std::string& v) { s.SetDisplayFormat(v); });
      break;
    }
    case TElementKind::DBCalc: {
      auto& c = static_cast<TDBCalc&>(e);
      EnumProp<TCalcType>(
          p, "CalcType", kCalcType, [&] { return c.CalcType(); },
          [&](TCalcType t) { c.SetCalcType(t); });
      p.push_back({"ResetGroup",
                   [&] { return String(c.ResetGroup() ? c.ResetGroup()->Name() : ""); },
                   [=](const Value& v) { links->reset_group = AsString(v); }});
      break;
    }
    case TElementKind::Region: {
      auto& r = static_cast<TRegion&>(e);
      BoolProp(
          p, "Stretch", [&] { return r.Stretch(); }, [&](bool v) { r.SetStretch(v); });
      NumberProp(
          p, "PenWidth", [&] { return r.PenWidth(); }, [&](double v) { r.SetPenWidth(v); });
      break;
    }
    case TElementKind::SubReport: {
      TReportBody& body = static_cast<TSubReport&>(e).Body();
      NumberProp(
          p, "Columns", [&] { return body.Columns(); },
          [&](double v) { body.SetColumns(static_cast<int>(v)); });
      NumberProp(
          p, "ColumnSpacing", [&] { return body.ColumnSpacing(); },
          [&](double v) { body.SetColumnSpacing(v); });
      break;
    }
    case TElementKind::DBText:
      break;
  }
  return p;
}

template <typename T>
struct Maker {
  static TElement& Add(TContainer& c, std::string name) { return c.Add<T>(std::move(name)); }
  static std::unique_ptr<TElement> New() { return std::make_unique<T>("default"); }
};

struct ElementClass {
  const char* name;
  TElementKind kind;
  TElement& (*add)(TContainer&, std::string);
  std::unique_ptr<TElement> (*make)();
};

#define OST_ELEMENT_CLASS(T, K) \
  { #T, TElementKind::K, &Maker < T> ::Add, &Maker < T> ::New }
const ElementClass kElementClasses[] = {
    OST_ELEMENT_CLASS(TLabel, Label),           OST_ELEMENT_CLASS(TDBText, DBText),
    OST_ELEMENT_CLASS(TDBCheckBox, DBCheckBox), OST_ELEMENT_CLASS(TMemo, Memo),
    OST_ELEMENT_CLASS(TDBMemo, DBMemo),         OST_ELEMENT_CLASS(TImage, Image),
    OST_ELEMENT_CLASS(TDBImage, DBImage),       OST_ELEMENT_CLASS(TLine, Line),
    OST_ELEMENT_CLASS(TShape, Shape),           OST_ELEMENT_CLASS(TSystemVariable, SystemVariable),
    OST_ELEMENT_CLASS(TDBCalc, DBCalc),         OST_ELEMENT_CLASS(TRegion, Region),
    OST_ELEMENT_CLASS(TSubReport, SubReport)};
#undef OST_ELEMENT_CLASS

const ElementClass* FindElementClass(std::string_view name) {
  for (const ElementClass& c : kElementClasses) {
    if (rtl::SameText(c.name, name)) return &c;
  }
  return nullptr;
}

const ElementClass& ClassOf(TElementKind kind) {
  for (const ElementClass& c : kElementClasses) {
    if (c.kind == kind) return c;
  }
  Fail("unknown element kind");
}

// ---- reading ----

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::unique_ptr<TReport> Run() {
    try {
      Next();
      mark_line_ = tok_line_;
      ExpectWord("object");
      std::string name = TakeIdent("a report name");
      Expect(':');
      std::string cls = TakeIdent("a class name");
      if (!rtl::SameText(cls, "TReport")) Fail("the definition must start with a TReport object");
      report_ = std::make_unique<TReport>(name);
      TReport& r = *report_;
      Props props = ReportProps(r);
      Contents(props, [&](const std::string& n, const std::string& c) { BodyChild(r, n, c); });
      if (tok_ != Tok::End) Fail("text after the report's final \"end\"");
      ResolveLinks();
    } catch (const rtl::Exception& e) {
      int line = mark_line_ ? mark_line_ : tok_line_;
      throw rtl::Exception(text::DefinitionLine(line, e.Message()));
    }
    return std::move(report_);
  }

 private:
  enum class Tok { Ident, Number, String, Bytes, Symbol, End };

  void Next() {
    for (;;) {
      while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
      }
      if (text_.substr(pos_, 2) == "//") {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        continue;
      }
      break;
    }
    value_.clear();
    tok_line_ = line_;
    if (pos_ >= text_.size()) {
      tok_ = Tok::End;
      return;
    }
    char c = text_[pos_];
    auto is_word = [](char ch) {
      return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.';
    };
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = pos_;
      while (pos_ < text_.size() && is_word(text_[pos_])) ++pos_;
      tok_ = Tok::Ident;
      value_ = std::string(text_.substr(start, pos_ - start));
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      size_t start = pos_++;
      while (pos_ < text_.size() &&
             (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
        ++pos_;
      }
      tok_ = Tok::Number;
      value_ = std::string(text_.substr(start, pos_ - start));
      auto [ptr, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), number_);
      if (ec != std::errc() || ptr != value_.data() + value_.size()) {
        Fail("'" + value_ + "' is not a number");
      }
    } else if (c == '\'' || c == '#') {
      tok_ = Tok::String;
      while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
        if (text_[pos_] == '#') {
          size_t start = ++pos_;
          while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
          int code = 0;
          std::from_chars(text_.data() + start, text_.data() + pos_, code);
          if (start == pos_ || code < 1 || code > 127)
            Fail("a character code #1 to #127 is expected");
          value_ += static_cast<char>(code);
          continue;
        }
        ++pos_;
        for (;;) {
          if (pos_ >= text_.size() || text_[pos_] == '\n') Fail("a text is not closed");
          if (text_[pos_] == '\'') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
              value_ += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          value_ += text_[pos_++];
        }
      }
    } else if (c == '{') {
      tok_ = Tok::Bytes;
      ++pos_;
      std::string hex;
      while (pos_ < text_.size() && text_[pos_] != '}') {
        char h = text_[pos_++];
        if (h == '\n') ++line_;
        if (std::isspace(static_cast<unsigned char>(h))) continue;
        if (!std::isxdigit(static_cast<unsigned char>(h))) Fail("bytes are written in hexadecimal");
        hex += h;
      }
      if (pos_ >= text_.size()) Fail("bytes are not closed with '}'");
      ++pos_;
      if (hex.size() % 2) Fail("bytes need an even number of hexadecimal digits");
      for (size_t i = 0; i < hex.size(); i += 2) {
        value_ += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      }
    } else {
      tok_ = Tok::Symbol;
      value_ = std::string(1, c);
      ++pos_;
    }
  }

  bool IsWord(const char* word) const { return tok_ == Tok::Ident && rtl::SameText(value_, word); }
  void ExpectWord(const char* word) {
    if (!IsWord(word)) Fail(std::string("\"") + word + "\" is expected");
    Next();
  }
  void Expect(char symbol) {
    if (tok_ != Tok::Symbol || value_[0] != symbol) {
      Fail(std::string("'") + symbol + "' is expected");
    }
    Next();
  }
  std::string TakeIdent(const char* what) {
    if (tok_ != Tok::Ident) Fail(std::string(what) + " is expected");
    std::string v = value_;
    Next();
    return v;
  }

  Value TakeValue() {
    Value v;
    switch (tok_) {
      case Tok::Number:
        v = Number(number_);
        break;
      case Tok::String:
        v = String(value_);
        break;
      case Tok::Ident:
        v = Ident(value_);
        break;
      case Tok::Bytes:
        v = Value{Value::Kind::Bytes, 0, value_, {}};
        break;
      case Tok::Symbol:
        if (value_ == "[") {
          v.kind = Value::Kind::Set;
          Next();
          while (tok_ == Tok::Ident) {
            v.items.push_back(value_);
            Next();
            if (tok_ == Tok::Symbol && value_ == ",") Next();
          }
          if (tok_ != Tok::Symbol || value_ != "]") Fail("']' is expected");
          break;
        }
        [[fallthrough]];
      case Tok::End:
        Fail("a value is expected");
    }
    Next();
    return v;
  }

  // Properties and child objects up to "end".
  void Contents(const Props& props,
                const std::function<void(const std::string&, const std::string&)>& child) {
    for (;;) {
      mark_line_ = tok_line_;
      if (tok_ == Tok::End) Fail("\"end\" is missing");
      if (IsWord("end")) {
        Next();
        return;
      }
      if (IsWord("object")) {
        Next();
        std::string name = TakeIdent("an object name");
        Expect(':');
        std::string cls = TakeIdent("a class name");
        child(name, cls);
        continue;
      }
      std::string name = TakeIdent("a property name");
      Expect('=');
      Value value = TakeValue();
      auto it = std::find_if(props.begin(), props.end(),
                             [&](const Prop& p) { return rtl::SameText(p.name, name); });
      if (it == props.end()) Fail("unknown property '" + name + "'");
      try {
        it->set(value);
      } catch (const rtl::Exception& e) {
        Fail(name + ": " + e.Message());
      }
    }
  }

  void BodyChild(TReportBody& body, const std::string& name, const std::string& cls) {
    if (rtl::SameText(cls, "TGroup")) {
      TGroup& group = body.AddGroup(name, "");
      Contents(GroupProps(group), [&](const std::string& n, const std::string& c) {
        TBand* band = rtl::SameText(c, "TGroupHeaderBand")   ? &group.Header()
                      : rtl::SameText(c, "TGroupFooterBand") ? &group.Footer()
                                                             : nullptr;
        if (!band) Fail("a TGroup holds only a TGroupHeaderBand and a TGroupFooterBand");
        band->SetName(n);
        BandContents(*band);
      });
      return;
    }
    for (size_t i = 0; i < std::size(kBandClasses); ++i) {
      auto kind = static_cast<TBandKind>(i);
      if (!rtl::SameText(kBandClasses[i], cls)) continue;
      if (kind == TBandKind::GroupHeader || kind == TBandKind::GroupFooter) {
        Fail(cls + " belongs in a TGroup");
      }
      if (body.FindBand(kind)) Fail("a second " + cls);
      BandContents(body.Band(kind, name));
      return;
    }
    Fail("a " + cls + " cannot be placed here");
  }

  void BandContents(TBand& band) {
    Contents(BandProps(band),
             [&](const std::string& n, const std::string& c) { ElementChild(band, n, c); });
  }

  void ElementChild(TContainer& container, const std::string& name, const std::string& cls) {
    const ElementClass* ec = FindElementClass(cls);
    if (!ec) Fail("a " + cls + " cannot be placed in a band or region");
    TElement& e = ec->add(container, name);
    auto links = std::make_unique<Links>();
    links->line = mark_line_;
    Props props = ElementProps(e, links.get());
    Contents(props, [&](const std::string& n, const std::string& c) {
      if (auto* region = dynamic_cast<TRegion*>(&e)) {
        ElementChild(*region, n, c);
      } else if (auto* sub = dynamic_cast<TSubReport*>(&e)) {
        BodyChild(sub->Body(), n, c);
      } else {
        Fail("a " + cls + " holds no objects");
      }
    });
    links_.emplace_back(&e, std::move(links));
  }

  void ResolveLinks() {
    for (auto& [element, links] : links_) {
      mark_line_ = links->line;
      if (!links->shift_to.empty()) {
        TElement* other = report_->FindElement(links->shift_to);
        if (!other) Fail("ShiftRelativeTo: no element '" + links->shift_to + "'");
        element->SetShiftRelativeTo(other, links->shift_mode);
      }
      if (!links->reset_group.empty()) {
        TGroup* group = report_->FindGroup(links->reset_group);
        if (!group) Fail("ResetGroup: no group '" + links->reset_group + "'");
        static_cast<TDBCalc*>(element)->SetResetGroup(group);
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  int tok_line_ = 1;   // where the current token starts
  int mark_line_ = 0;  // where the statement being read starts
  Tok tok_ = Tok::End;
  std::string value_;
  double number_ = 0;
  std::unique_ptr<TReport> report_;
  std::vector<std::pair<TElement*, std::unique_ptr<Links>>> links_;
};

// ---- writing ----

std::string Quote(const std::string& text) {
  std::string out;
  bool open = false;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) {
      if (open) out += '\'';
      open = false;
      out += "#" + std::to_string(int(c));
      continue;
    }
    if (!open) out += '\'';
    open = true;
    out += c == '\'' ? "''" : std::string(1, c);
  }
  if (open) out += '\'';
  return out.empty() ? "''" : out;
}

std::string ValueText(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Number: {
      char buffer[64];
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v.number);
      return std::string(buffer, end);
    }
    case Value::Kind::String:
      return Quote(v.text);
    case Value::Kind::Ident:
      return v.text;
    case Value::Kind::Set: {
      std::string out = "[";
      for (size_t i = 0; i < v.items.size(); ++i) out += (i ? ", " : "") + v.items[i];
      return out + "]";
    }
    case Value::Kind::Bytes: {
      static const char* hex = "0123456789ABCDEF";
      std::string out = "{";
      for (size_t i = 0; i < v.text.size(); ++i) {
        if (i % 32 == 0 && v.text.size() > 32) out += "\n";
        unsigned char c = static_cast<unsigned char>(v.text[i]);
        out += hex[c >> 4];
        out += hex[c & 15];
      }
      return out + "}";
    }
  }
  return "";
}

class Writer {
 public:
  std::string out;

  void Report(const TReport& r) {
    TReport fresh;
    Open(r.Name(), "TReport");
    WriteProps(ReportProps(const_cast<TReport&>(r)), ReportProps(fresh));
    Body(r);
    Close();
  }

 private:
  void Open(const std::string& name, const char* cls) {
    out += std::string(indent_, ' ') + "object " + name + ": " + cls + "\n";
    indent_ += 2;
  }
  void Close() {
    indent_ -= 2;
    out += std::string(indent_, ' ') + "end\n";
  }
  void WriteProps(const Props& props, const Props& defaults) {
    for (size_t i = 0; i < props.size(); ++i) {
      Value v = props[i].get();
      if (v == defaults[i].get()) continue;
      out += std::string(indent_, ' ') + props[i].name + " = " + ValueText(v) + "\n";
    }
  }
  void Body(const TReportBody& body) {
    for (const auto& band : body.Bands()) Band(*band);
    for (const auto& g : body.Groups()) {
      TGroup fresh(nullptr, "", "");
      Open(g->Name(), "TGroup");
      WriteProps(GroupProps(*g), GroupProps(fresh));
      Band(g->Header());
      Band(g->Footer());
      Close();
    }
  }
  void Band(const TBand& band) {
    TBand fresh(nullptr, band.Kind(), "");
    Open(band.Name(), kBandClasses[static_cast<int>(band.Kind())]);
    WriteProps(BandProps(const_cast<TBand&>(band)), BandProps(fresh));
    Elements(band);
    Close();
  }
  void Elements(const TContainer& container) {
    for (const auto& e : container.Elements()) {
      const ElementClass& cls = ClassOf(e->Kind());
      std::unique_ptr<TElement> fresh = cls.make();
      Links ignored;
      Open(e->Name(), cls.name);
      WriteProps(ElementProps(*e, &ignored), ElementProps(*fresh, &ignored));
      if (auto* region = dynamic_cast<const TRegion*>(e.get())) Elements(*region);
      if (auto* sub = dynamic_cast<const TSubReport*>(e.get())) Body(sub->Body());
      Close();
    }
  }
  int indent_ = 0;
};

}  // namespace

std::unique_ptr<TReport> ReportFromText(std::string_view text) { return Parser(text).Run(); }

std::string ReportToText(const TReport& report) {
  Writer writer;
  writer.Report(report);
  return writer.out;
}

}  // namespace report
