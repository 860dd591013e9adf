/*
 * Runs the whole search: Open wraps the caller's SELECT, binds its values, fetches the rows, sets
 * up the panel and shows the dialog. Each search rewrites the condition and fetches again,
 * confirming by itself when exactly one row is left. The button, the menu items and the Enter key
 * all end in B_LocalizaClick, so a change to the search belongs there.
 */
#include "detail/pesquisa_global.h"

#include "rtl/text.h"

namespace framework::detail {

namespace {

bool ERowid(const std::string& nome) { return rtl::UpperCase(nome) == "ROWID"; }

}  // namespace

TPesquisaGlobal::TPesquisaGlobal() : TPesquisaPainel(OperadoresPesquisa5()) { Cria(); }

TPesquisaGlobal::TPesquisaGlobal(TSemQuery sem) : TPesquisaPainel(OperadoresPesquisa5(), sem) {
  Cria();
}

// Runs after the base constructors and replaces the double-click handler they gave the grid. The
// search button starts disabled, and Word_SearchChange enables it once there is text.
void TPesquisaGlobal::Cria() {
  B_Localiza = Botao("B_Localiza", "&Localizar", [this](vcl::TObject* s) { B_LocalizaClick(s); });
  B_Localiza->SetHint("Localiza um registro");
  B_Localiza->SetShowHint(true);
  B_Localiza->SetEnabled(false);
  B_Tabela = Botao("B_Tabela", "&Tabela", nullptr);
  B_Tabela->SetVisible(false);
  Pesquisar1->OnClick = [this](vcl::TObject* s) { Pesquisar1Click(s); };
  PopupMenu2 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu2");
  Localizar1 = vcl::NewMenuItem(*this, "Localizar1", PopupMenu2->Items(), "Localizar", "Enter");
  Localizar1->OnClick = [this](vcl::TObject* s) { Localizar1Click(s); };
  Word_Search->SetPopupMenu(PopupMenu2);
  Word_Search->OnChange = [this](vcl::TObject* s) { Word_SearchChange(s); };
  DBGrid1->OnDblClick = [this](vcl::TObject* s) { DBGrid3D1DblClick(s); };
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

rtl::Variant TPesquisaGlobal::Open(const std::string& SQL, int ResultField, int DefaultField,
                                   int DefaultOperator, pgStyle Style,
                                   const std::string& OrderField) {
  return Open(SQL, db::TParams(), ResultField, DefaultField, DefaultOperator, Style, OrderField);
}

// Envolve comes first because the values are matched by name to the params of the statement it
// writes.
rtl::Variant TPesquisaGlobal::Open(const std::string& SQL, const db::TParams& Valores,
                                   int ResultField, int DefaultField, int DefaultOperator,
                                   pgStyle Style, const std::string& OrderField) {
  Envolve(SQL);
  Parametros().AssignValues(Valores);
  // The ORDER BY marker is the last line at this point, so the sort lands right behind it, where a
  // later title click finds and replaces it.
  if (!OrderField.empty()) Texto().Add("ORDER BY " + AspasDuplas(rtl::Trim(OrderField)));
  Linhas().Open();
  const bool com_painel = Style == pgStyle::pgWordSearch;
  B_Localiza->SetVisible(com_painel);
  PreparaPainel(com_painel, DefaultField, DefaultOperator);
  if (com_painel) {
    rtl::TStringList& colunas = ComboBox1->Items();
    for (int i = colunas.Count() - 1; i >= 0; --i) {
      if (!ERowid(colunas[i])) continue;
      // The column chosen stays chosen when an item in front of it goes.
      const int escolhida = ComboBox1->ItemIndex();
      // With ROWID at item 0 and item 3 chosen, the choice becomes item 2, the same column. List
      // positions then differ from field numbers, which does no harm: the condition takes the
      // column by its text.
      colunas.Delete(i);
      ComboBox1->SetItemIndex(escolhida > i ? escolhida - 1 : escolhida);
      break;
    }
  }
  return Mostra(ResultField);
}

void TPesquisaGlobal::B_LocalizaClick(vcl::TObject*) {
  EscreveCondicao();
  Reabre();
  // The other branch also covers a search that finds nothing: the dialog stays open for another
  // try.
  if (Linhas().RecordCount() == 1) {
    SetModalResult(vcl::mrOk);
  } else {
    Linhas().First();
  }
}

void TPesquisaGlobal::Pesquisar1Click(vcl::TObject* Sender) { B_LocalizaClick(Sender); }

void TPesquisaGlobal::Localizar1Click(vcl::TObject* Sender) {
  B_LocalizaClick(Sender);
  if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
}

void TPesquisaGlobal::DBGrid3D1DblClick(vcl::TObject* Sender) { DBGrid1DblClick(Sender); }

void TPesquisaGlobal::Word_SearchChange(vcl::TObject*) {
  B_Localiza->SetEnabled(!Word_Search->Text().empty());
}

// Relies on painel_, which PreparaPainel sets before Mostra shows the form.
void TPesquisaGlobal::FormShow(vcl::TObject*) {
  if (painel_) {
    SetActiveControl(Word_Search);
    Word_Search->SelectAll();
  } else {
    SetActiveControl(DBGrid1);
  }
}

// The grid's columns go when the query closes, so this has to be repeated after each opening.
void TPesquisaGlobal::OcultaRowid() {
  for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
    vcl::TColumn& coluna = DBGrid1->Columns()[i];
    if (ERowid(coluna.FieldName())) coluna.SetVisible(false);
  }
}

}  // namespace framework::detail
