/*
 * Builds the report preview form in code and connects its controls to one viewer. Execute binds
 * the report and shows the form; FormShow then sets the zoom and focuses the page field, and
 * entering that field generates the report once per showing. Buttons, menu items and the keys
 * pressed in the page field all act on the viewer, which reports back through its page and status
 * events. The flag Executed separates the first entry into the field from later ones.
 */
#include "U_Preview.h"

#include <cmath>

#include "C_Global_Form5.h"

vcl::ComponentRef<TF_Preview> F_Preview;

namespace framework::detail {

namespace {

// Vertical steps that Page Up and Page Down scroll within a page, against a single step for an
// arrow key.
constexpr int kPassosPagina = 10;

}  // namespace

TVisualizacao::TVisualizacao() {
  SetCaption("Visualização");
  SetKeyPreview(true);
  Panel_ToolBar = vcl::Create<vcl::TPanel>(*this, "Panel_ToolBar");
  Panel_ToolBar->SetParent(this);
  Panel_ToolBar->SetAlign(vcl::TAlign::alTop);
  ToolBar1 = vcl::Create<vcl::TToolBar>(*this, "ToolBar1");
  ToolBar1->SetParent(Panel_ToolBar);
  ToolBar1->SetShowCaptions(true);
  B_Sair = NovoBotao(*this, *ToolBar1, "B_Sair", "&Sair", "",
                     [this](vcl::TObject* s) { B_SairClick(s); });
  B_Imprime = NovoBotao(*this, *ToolBar1, "B_Imprime", "&Imprime", "",
                        [this](vcl::TObject* s) { B_ImprimeClick(s); });

  // Makes one page button. The click closure keeps its own copy of the member pointer, so it still
  // works after this local lambda is gone.
  auto pagina = [this](std::string_view name, std::string hint,
                       void (TVisualizacao::*handler)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, name);
    b->SetParent(Panel_ToolBar);
    b->SetHint(std::move(hint));
    b->SetShowHint(true);
    b->OnClick = [this, handler](vcl::TObject* s) { (this->*handler)(s); };
    return b;
  };
  SpeedButton3 = pagina("SpeedButton3", "Primeira página", &TVisualizacao::SpeedButton3Click);
  SpeedButton4 = pagina("SpeedButton4", "Página anterior", &TVisualizacao::SpeedButton4Click);
  SpeedButton5 = pagina("SpeedButton5", "Próxima página", &TVisualizacao::SpeedButton5Click);
  SpeedButton6 = pagina("SpeedButton6", "Última página", &TVisualizacao::SpeedButton6Click);

  Label1 = vcl::Create<vcl::TLabel>(*this, "Label1");
  Label1->SetParent(Panel_ToolBar);
  Label1->SetCaption("Paginação");
  NumEdit1 = vcl::Create<TNumEdit>(*this, "NumEdit1");
  NumEdit1->SetParent(Panel_ToolBar);
  NumEdit1->SetDecimals(0);
  NumEdit1->SetHint("Ir para a página ...");
  NumEdit1->SetShowHint(true);
  // Entering this field is what generates the report, and leaving it goes to the typed page, so
  // both events matter beyond plain editing.
  NumEdit1->OnEnter = [this](vcl::TObject* s) { NumEdit1Enter(s); };
  NumEdit1->OnExit = [this](vcl::TObject* s) { NumEdit1Exit(s); };
  NumEdit1->OnKeyDown = [this](vcl::TObject* s, vcl::Word& key, vcl::TShiftState shift) {
    NumEdit1KeyDown(s, key, shift);
  };
  Label2 = vcl::Create<vcl::TLabel>(*this, "Label2");
  Label2->SetParent(Panel_ToolBar);
  Label2->SetCaption("Zoom");
  VexlorComboBox1 = vcl::Create<vcl::TComboBox>(*this, "VexlorComboBox1");
  VexlorComboBox1->SetParent(Panel_ToolBar);
  VexlorComboBox1->SetStyle(vcl::TComboBoxStyle::csDropDownList);
  // VexlorComboBox1Change recognises the first three entries by their exact text, so a renamed
  // entry must be changed there too. Percentage entries need only a whole number followed by "%".
  VexlorComboBox1->Items().SetText(
      "Largura da Página\nPágina Inteira\nTamanho Normal\n10%\n25%\n50%\n75%\n100%\n150%");
  VexlorComboBox1->OnChange = [this](vcl::TObject* s) { VexlorComboBox1Change(s); };

  L_Status = vcl::Create<vcl::TLabel>(*this, "L_Status");
  L_Status->SetParent(this);
  L_Status->SetAlign(vcl::TAlign::alBottom);
  L_Status->SetCaption("...");
  ppViewer1 = vcl::Create<report::TReportViewer>(*this, "ppViewer1");
  ppViewer1->SetParent(this);
  ppViewer1->SetAlign(vcl::TAlign::alClient);
  ppViewer1->SetDeadSpace(30);
  ppViewer1->SetZoomSetting(report::TZoomSetting::PageWidth);
  ppViewer1->OnPageChange = [this](vcl::TObject* s) { ppViewer1PageChange(s); };
  ppViewer1->OnStatusChange = [this](vcl::TObject* s) { ppViewer1StatusChange(s); };

  PopupMenu1 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu1");
  Imprime1 = vcl::NewMenuItem(*this, "Imprime1", PopupMenu1->Items(), "Imprime", "Ctrl+P");
  Imprime1->OnClick = [this](vcl::TObject* s) { Imprime1Click(s); };
  Irparapgina1 =
      vcl::NewMenuItem(*this, "Irparapgina1", PopupMenu1->Items(), "Ir para página ...", "Ctrl+G");
  Irparapgina1->OnClick = [this](vcl::TObject* s) { Irparapgina1Click(s); };
  Zoom1 = vcl::NewMenuItem(*this, "Zoom1", PopupMenu1->Items(), "Zoom", "Ctrl+Z");
  Zoom1->OnClick = [this](vcl::TObject* s) { Zoom1Click(s); };
  Sair1 = vcl::NewMenuItem(*this, "Sair1", PopupMenu1->Items(), "Sair", "Esc");
  Sair1->OnClick = [this](vcl::TObject* s) { Sair1Click(s); };
  SetPopupMenu(PopupMenu1);

  OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

void TVisualizacao::Execute(report::TReport& Report) {
  ppViewer1->SetReport(&Report);
  // Cleared for each run, so a form executed again generates the new report as well.
  Executed = false;
  ShowModal();
}

void TVisualizacao::FormShow(vcl::TObject*) {
  Executed = false;
  VexlorComboBox1->SetItemIndex(0);
  // Set together with the list's first entry, so the list and the viewer agree without relying on
  // OnChange.
  ppViewer1->SetZoomSetting(report::TZoomSetting::PageWidth);
  // Comes after the zoom is set, because entering the page field starts the generation.
  SetActiveControl(NumEdit1);
}

void TVisualizacao::GeraSeNecessario() {
  if (Executed) return;
  // Set before the call, so the focus returning to the field during generation does not start a
  // second one. It also stays set if Regenerate throws, until the next Execute or FormShow.
  Executed = true;
  ppViewer1->Regenerate();
}

void TVisualizacao::NumEdit1Enter(vcl::TObject*) { GeraSeNecessario(); }

void TVisualizacao::NumEdit1Exit(vcl::TObject*) {
  // Truncation drops any fraction, so 3.7 goes to page 3.
  ppViewer1->GotoPage(static_cast<int>(std::trunc(NumEdit1->Value())));
}

// Lets the user read the whole report while the focus stays in the page field: the navigation keys
// move the viewer, and Enter goes to the typed page without leaving the field. Other keys are left
// to the edit.
void TVisualizacao::NumEdit1KeyDown(vcl::TObject*, vcl::Word& Key, vcl::TShiftState Shift) {
  const bool ctrl = vcl::HasShift(Shift, vcl::TShiftState::Ctrl);
  report::TReportViewer& v = *ppViewer1;
  switch (Key) {
    case vcl::VK_RETURN:
      NumEdit1Exit(NumEdit1);
      break;
    case vcl::VK_PRIOR:
      // The page turns only from its top: at ScrollTop 0 of page 3 the key shows the bottom of
      // page 2, so reading continues upwards without a gap. At the top of page 1 nothing happens.
      if (v.ScrollTop() > 0) {
        v.ScrollBy(0, -kPassosPagina);
      } else if (v.AbsolutePageNo() > 1) {
        v.PriorPage();
        v.ScrollToBottom();
      }
      break;
    case vcl::VK_NEXT:
      // The mirror of Page Up: at the lowest position of page 2 of 5 the key shows the top of page
      // 3. A page that fits whole has nothing to scroll (0 < 0 is false), so it turns at once.
      if (v.ScrollTop() < v.MaxScrollTop()) {
        v.ScrollBy(0, kPassosPagina);
      } else if (v.AbsolutePageNo() < v.PageCount()) {
        v.NextPage();
        v.ScrollToTop();
      }
      break;
    case vcl::VK_END:
      // Ctrl widens End and Home from the current page to the whole report.
      ctrl ? v.LastPage() : v.ScrollToBottom();
      break;
    case vcl::VK_HOME:
      ctrl ? v.FirstPage() : v.ScrollToTop();
      break;
    case vcl::VK_LEFT:
      v.ScrollBy(-1, 0);
      break;
    case vcl::VK_RIGHT:
      v.ScrollBy(1, 0);
      break;
    case vcl::VK_UP:
      v.ScrollBy(0, -1);
      break;
    case vcl::VK_DOWN:
      v.ScrollBy(0, 1);
      break;
    default:
      return;
  }
}

void TVisualizacao::ppViewer1PageChange(vcl::TObject*) {
  // Keeps the field on the page shown, however it was reached, so leaving the field later does not
  // jump back to an older number.
  NumEdit1->SetValue(ppViewer1->AbsolutePageNo());
}

void TVisualizacao::ppViewer1StatusChange(vcl::TObject*) {
  L_Status->SetCaption(ppViewer1->Status());
}

void TVisualizacao::SpeedButton3Click(vcl::TObject*) { ppViewer1->FirstPage(); }
void TVisualizacao::SpeedButton4Click(vcl::TObject*) { ppViewer1->PriorPage(); }
void TVisualizacao::SpeedButton5Click(vcl::TObject*) { ppViewer1->NextPage(); }
void TVisualizacao::SpeedButton6Click(vcl::TObject*) { ppViewer1->LastPage(); }
void TVisualizacao::SpeedButton2Click(vcl::TObject*) { Close(); }
void TVisualizacao::B_ImprimeClick(vcl::TObject*) { ppViewer1->Print(); }
void TVisualizacao::Imprime1Click(vcl::TObject*) { ppViewer1->Print(); }
void TVisualizacao::B_SairClick(vcl::TObject*) { Close(); }
void TVisualizacao::Sair1Click(vcl::TObject*) { Close(); }
void TVisualizacao::Irparapgina1Click(vcl::TObject*) { FocusControl(NumEdit1); }
void TVisualizacao::Zoom1Click(vcl::TObject*) { FocusControl(VexlorComboBox1); }

void TVisualizacao::VexlorComboBox1Change(vcl::TObject*) {
  const std::string item = VexlorComboBox1->Text();
  if (item == "Largura da Página") {
    ppViewer1->SetZoomSetting(report::TZoomSetting::PageWidth);
  } else if (item == "Página Inteira") {
    ppViewer1->SetZoomSetting(report::TZoomSetting::WholePage);
  } else if (item == "Tamanho Normal") {
    ppViewer1->SetZoomPercentage(100);
  } else if (!item.empty() && item.back() == '%') {
    // "75%" loses its last character and becomes 75. The list accepts no free text, so std::stoi
    // gets only the numbers written in the constructor.
    ppViewer1->SetZoomPercentage(std::stoi(item.substr(0, item.size() - 1)));
  }
  // Gives the focus back to the page field, so the arrow and page keys move the report again and
  // not the zoom list.
  FocusControl(NumEdit1);
}

}  // namespace framework::detail
