// A form of n named components built and freed (BM_FormBuild/n): group
// boxes of a labelled edit (the label's FocusControl), a check box and a
// button, each edit with the form's pop-up menu, as the system's forms are
// laid out. Building and freeing must stay linear in n: the 2 000 case
// within 25 times the 100 case.
#include <benchmark/benchmark.h>

#include <string>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

namespace {

void BuildAndFree(int components) {
  auto* form = vcl::Create<vcl::TForm>(vcl::Application(), "F_Bench");
  auto* menu = vcl::Create<vcl::TPopupMenu>(*form, "PopupMenu1");
  vcl::NewMenuItem(*form, "MenuCopiar", menu->Items(), "Copiar", "Ctrl+C");
  int made = 2;
  vcl::TGroupBox* group = nullptr;
  for (int i = 0; made < components; ++i, ++made) {
    const std::string n = std::to_string(i);
    switch (i % 5) {
      case 0:
        group = vcl::Create<vcl::TGroupBox>(*form, "GroupBox" + n);
        group->SetParent(form);
        break;
      case 1: {
        auto* label = vcl::Create<vcl::TLabel>(*form, "Label" + n);
        label->SetParent(group);
        auto* edit = vcl::Create<vcl::TEdit>(*form, "Edit" + n);
        edit->SetParent(group);
        edit->SetPopupMenu(menu);
        label->SetFocusControl(edit);
        ++i;
        ++made;
        break;
      }
      case 3:
        vcl::Create<vcl::TCheckBox>(*form, "CheckBox" + n)->SetParent(group);
        break;
      default:
        vcl::Create<vcl::TButton>(*form, "Button" + n)->SetParent(group);
        break;
    }
  }
  benchmark::DoNotOptimize(form->ComponentCount());
  form->Free();
}

void BM_FormBuild(benchmark::State& state) {
  const int components = static_cast<int>(state.range(0));
  for (auto _ : state) BuildAndFree(components);
  state.SetComplexityN(components);
}
BENCHMARK(BM_FormBuild)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
