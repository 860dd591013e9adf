// The builder of a form's grids from their description (Grades.h).
#include "Grades.h"

#include <string>

#include "Controles.h"
#include "vcl/errors.h"

namespace framework {
namespace {

[[noreturn]] void Falta(const vcl::TComponent& dono, std::string_view nome) {
  throw vcl::EComponentError(vcl::text::ComponentMissing(dono.ClassName(), dono.Name(), nome));
}

// The grid of the row: the one made already, or a new one filling its place.
template <class G>
G* Grade(vcl::TComponent& dono, const VistaDeGrade& v) {
  if (vcl::TComponent* feita = dono.FindComponent(v.grade)) {
    if (auto* grade = dynamic_cast<G*>(feita)) return grade;
    vcl::ComponentNotFound(dono, v.grade, feita, typeid(G));
  }
  if (v.lugar == nullptr) Falta(dono, v.grade);
  vcl::TWinControl* pai = *v.lugar == '\0' ? dynamic_cast<vcl::TWinControl*>(&dono)
                                           : vcl::FindRequired<vcl::TWinControl>(dono, v.lugar);
  if (pai == nullptr) vcl::ComponentNotFound(dono, v.lugar, &dono, typeid(vcl::TWinControl));
  auto* grade = vcl::Create<G>(dono, v.grade);
  grade->SetParent(pai);
  grade->SetAlign(v.alinha);
  return grade;
}

void Editor(vcl::TcxGridDBColumn& coluna, const ColunaDeGrade& c) {
  vcl::TcxColumnProperties& p = coluna.Properties();
  const char* formato = c.formato;
  std::string numero;
  switch (c.tipo) {
    case TipoCelula::Texto:
      break;
    case TipoCelula::Maiusculas:
      p.SetCharCase(vcl::TEditCharCase::ecUpperCase);
      break;
    case TipoCelula::Memo:
      p.SetKind(vcl::TcxEditKind::PopupMemo);
      p.SetMemoMaxLength(c.tamanho);
      if (c.altura > 0) p.SetPopupHeight(c.altura);
      break;
    case TipoCelula::Data:
      p.SetKind(vcl::TcxEditKind::DateEdit);
      break;
    case TipoCelula::Numero:
      if (formato == nullptr) {
        numero = FormatoNumero(c.decimais);
        formato = numero.c_str();
      }
      p.SetAlignment(vcl::TAlignment::taRightJustify);
      break;
    case TipoCelula::Check:
      p.SetKind(vcl::TcxEditKind::CheckBox);
      p.SetValueChecked(c.marcado);
      p.SetValueUnchecked(c.desmarcado);
      break;
    case TipoCelula::Combo:
      p.SetKind(vcl::TcxEditKind::Combo);
      for (const char* item : c.itens) p.Items().Add(item);
      p.SetDropDownListStyle(c.fixa ? vcl::TcxDropDownListStyle::lsFixedList
                                    : vcl::TcxDropDownListStyle::lsEditList);
      break;
    case TipoCelula::Lookup:
      p.SetKind(vcl::TcxEditKind::Lookup);
      break;
    case TipoCelula::Busca:
      p.SetKind(vcl::TcxEditKind::ButtonEdit);
      break;
    case TipoCelula::Link:
      p.SetKind(vcl::TcxEditKind::HyperLink);
      break;
  }
  if (c.lista != nullptr) p.SetListSource(c.lista);
  if (c.chave != nullptr) p.SetKeyFieldNames(c.chave);
  if (c.mostra != nullptr) p.SetListFieldNames(c.mostra);
  if (formato != nullptr) p.SetDisplayFormat(formato);
  if (c.alinha) p.SetAlignment(*c.alinha);
  p.SetReadOnly(c.leitura);
  p.SetImmediatePost(c.posta);
}

void Colunas(vcl::TcxGridDBTableView& view, const VistaDeGrade& v) {
  for (const ColunaDeGrade& c : v.colunas) {
    vcl::TcxGridDBColumn* coluna =
        view.CreateColumn(c.nome != nullptr ? std::string(c.nome) : view.Name() + c.campo);
    coluna->SetFieldName(c.campo);
    if (c.legenda != nullptr) coluna->SetCaption(c.legenda);
    if (c.largura > 0) coluna->SetWidth(c.largura);
    coluna->SetEditing(c.edita && !v.leitura);
    coluna->SetFocusing(c.foca);
    coluna->SetVisible(c.visivel);
    coluna->SetBandIndex(c.banda);
    if (c.grupo >= 0) coluna->SetGroupIndex(c.grupo);
    Editor(*coluna, c);
  }
}

void Somas(vcl::TComponent& dono, vcl::TcxGridDBTableView& view, const VistaDeGrade& v) {
  for (const SomaDeGrade& s : v.somas) {
    vcl::TcxGridDBColumn* coluna = view.GetColumnByFieldName(s.campo);
    if (coluna == nullptr) Falta(dono, view.Name() + "." + s.campo);
    const vcl::TcxSummaryItem item{coluna, s.tipo, s.formato};
    if (s.grupo) view.DefaultGroupSummaryItems().push_back(item);
    if (s.rodape) view.FooterSummaryItems().push_back(item);
    if (s.rodape_grupo) view.GroupFooterSummaryItems().push_back(item);
  }
}

void Opcoes(vcl::TcxGridDBTableView& view, const VistaDeGrade& v) {
  vcl::TcxGridDBTableView::Options& d = view.OptionsData();
  d.editing = v.edita && !v.leitura;
  d.inserting = v.insere && !v.leitura;
  d.deleting = v.exclui && !v.leitura;
  d.deleting_confirmation = v.confirma;
  d.multi_select = v.varios;
  d.footer = v.rodape;
  d.column_sorting = v.ordena;
  d.new_item_row = v.linha_nova;
  d.groups_always_expanded = v.expandida;
  vcl::TcxGridDBTableView::ViewOptions& o = view.OptionsView();
  if (v.texto_linha_nova != nullptr) o.new_item_row_info_text = v.texto_linha_nova;
  o.group_by_box = v.caixa_grupo;
  o.column_auto_width = v.largura_auto;
  view.OptionsBehavior().go_to_next_cell_on_enter = v.enter_avanca;
  view.OptionsBehavior().focus_cell_on_tab = v.tab_avanca;
}

// A plain data grid: its columns, read-only where the row says.
void Simples(vcl::TComponent& dono, const VistaDeGrade& v) {
  auto* grade = Grade<vcl::TDBGrid>(dono, v);
  grade->SetDataSource(v.fonte);
  grade->SetReadOnly(!v.edita || v.leitura);
  for (const ColunaDeGrade& c : v.colunas) {
    vcl::TColumn& coluna = grade->Columns().Add(c.campo);
    if (c.legenda != nullptr) coluna.Title().SetCaption(c.legenda);
    if (c.largura > 0) coluna.SetWidth(c.largura);
    coluna.SetVisible(c.visivel);
    coluna.SetReadOnly(!c.edita || c.leitura || !v.edita || v.leitura);
    if (c.tipo == TipoCelula::Memo) {
      coluna.SetPopupMemo(true);
      if (c.altura > 0) coluna.SetPopupHeight(c.altura);
    }
  }
}

void Cria(vcl::TComponent& dono, const VistaDeGrade& v) {
  if (v.tipo == TipoVista::Simples) {
    Simples(dono, v);
    return;
  }
  // The master is looked for before anything of the row is made.
  vcl::TcxGridDBTableView* mestre =
      v.mestre != nullptr ? vcl::FindRequired<vcl::TcxGridDBTableView>(dono, v.mestre) : nullptr;
  if (mestre != nullptr && mestre->Level() == nullptr) Falta(dono, v.mestre);
  auto* grade = Grade<vcl::TcxGrid>(dono, v);
  vcl::TcxGridDBTableView* view = nullptr;
  if (v.tipo == TipoVista::Bandas) {
    auto* bandas = vcl::Create<vcl::TcxGridDBBandedTableView>(dono, v.nome);
    for (const char* banda : v.bandas) bandas->AddBand(banda);
    view = bandas;
  } else {
    view = vcl::Create<vcl::TcxGridDBTableView>(dono, v.nome);
  }
  view->SetDataSource(v.fonte);
  view->SetKeyFieldNames(v.chave);
  if (v.chave_mestre != nullptr) view->SetMasterKeyFieldNames(v.chave_mestre);
  if (v.chave_detalhe != nullptr) view->SetDetailKeyFieldNames(v.chave_detalhe);
  Opcoes(*view, v);
  (mestre != nullptr ? *mestre->Level() : grade->Levels()).Add().SetGridView(view);
  Colunas(*view, v);
  Somas(dono, *view, v);
}

}  // namespace

vcl::TcxGridDBTableView* Grades::Vista(std::string_view nome) const {
  return vcl::FindRequired<vcl::TcxGridDBTableView>(dono_, nome);
}

vcl::TcxGridDBColumn* Grades::Coluna(std::string_view vista, std::string_view campo) const {
  vcl::TcxGridDBTableView* view = Vista(vista);
  vcl::TcxGridDBColumn* coluna = view->GetColumnByFieldName(std::string(campo));
  if (coluna == nullptr) Falta(dono_, std::string(vista) + "." + std::string(campo));
  return coluna;
}

Grades CriaGrades(vcl::TComponent& dono, const std::vector<VistaDeGrade>& vistas) {
  for (const VistaDeGrade& v : vistas) Cria(dono, v);
  return Grades(dono);
}

}  // namespace framework
