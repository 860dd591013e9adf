// The text dump of a component tree.
#include "vcl/dump.h"

#include "vcl/controls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

namespace vcl {
namespace {

void DumpMenuItem(const TMenuItem& item, int depth, std::string& out);

void WriteLine(const TComponent& c, int depth, const DumpWriter& props, std::string& out) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += c.ClassName();
  if (!c.Name().empty()) out += " " + c.Name();
  out += props.Line();
  out += '\n';
}

void DumpControl(const TControl& control, int depth, std::string& out) {
  DumpWriter props;
  control.DumpProperties(props);
  if (!control.Enabled()) props.Flag("disabled");
  if (!control.Visible() && dynamic_cast<const TCustomForm*>(&control) == nullptr) {
    props.Flag("hidden");
  }
  if (auto* win = dynamic_cast<const TWinControl*>(&control)) {
    const TCustomForm* form = GetParentForm(win);
    if (form != nullptr && form != win && form->ActiveControl() == win) props.Flag("focused");
  }
  WriteLine(control, depth, props, out);
  if (auto* win = dynamic_cast<const TWinControl*>(&control)) {
    for (int i = 0; i < win->ControlCount(); ++i) DumpControl(*win->Controls(i), depth + 1, out);
  }
}

void DumpMenuItem(const TMenuItem& item, int depth, std::string& out) {
  DumpWriter props;
  if (!item.Caption().empty()) props.Value("caption", item.Caption());
  if (item.ShortCut() != scNone) props.Value("shortcut", ShortCutToText(item.ShortCut()));
  if (item.Checked()) props.Flag("checked");
  if (!item.Enabled()) props.Flag("disabled");
  if (!item.Visible()) props.Flag("hidden");
  WriteLine(item, depth, props, out);
  for (int i = 0; i < item.Count(); ++i) DumpMenuItem(*item.Items(i), depth + 1, out);
}

void DumpOther(const TComponent& c, int depth, std::string& out) {
  DumpWriter props;
  if (auto* menu = dynamic_cast<const TMenu*>(&c)) {
    WriteLine(c, depth, props, out);
    for (int i = 0; i < menu->Items().Count(); ++i) {
      DumpMenuItem(*menu->Items().Items(i), depth + 1, out);
    }
    return;
  }
  if (auto* timer = dynamic_cast<const TTimer*>(&c)) {
    props.Number("interval", timer->Interval());
    if (!timer->Enabled()) props.Flag("disabled");
  }
  WriteLine(c, depth, props, out);
}

}  // namespace

std::string QuoteText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

void DumpWriter::Flag(const std::string& word) { line_ += " " + word; }

void DumpWriter::Value(const std::string& key, const std::string& value) {
  line_ += " " + key + "=" + QuoteText(value);
}

void DumpWriter::Number(const std::string& key, long long value) {
  line_ += " " + key + "=" + std::to_string(value);
}

std::string DumpComponents(const TComponent& root) {
  std::string out;
  auto* control = dynamic_cast<const TControl*>(&root);
  if (control != nullptr) {
    DumpControl(*control, 0, out);
  } else {
    WriteLine(root, 0, DumpWriter(), out);
  }
  // Owned components outside the control tree: menus, timers, dialogs, and
  // controls without a parent.
  for (int i = 0; i < root.ComponentCount(); ++i) {
    const TComponent* c = root.Components(i);
    auto* owned_control = dynamic_cast<const TControl*>(c);
    if (owned_control != nullptr) {
      if (owned_control->Parent() == nullptr) DumpControl(*owned_control, 1, out);
      continue;
    }
    if (dynamic_cast<const TMenuItem*>(c) != nullptr) continue;  // under their menu
    DumpOther(*c, 1, out);
  }
  return out;
}

}  // namespace vcl
