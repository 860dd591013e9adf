/*
 * Runs a modal search window over Query. Showing the window or pressing search turns the typed
 * text into a pattern for the WordSearch param and reopens the query; closing with mrOk returns
 * one column of the current record and keeps the whole record for GetResults. A click on a grid
 * title rewrites the statement's ordering and reopens it. Query, ResultField and WordSearch are
 * only read here, so they must be set before Open.
 */
#include "U_PesquisaGlobal.h"

#include <algorithm>

#include "rtl/text.h"
#include "vcl/dialogs.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

// The text of `s` from `from` to `to` (or its end), less a final line break.
std::string Trecho(const std::string& s, std::size_t from, std::size_t to = std::string::npos) {
  // Callers skip a keyword plus one separator, which can point past the end; substr would throw
  // there, so the start is limited to the size.
  from = std::min(from, s.size());
  std::string parte = s.substr(from, to == std::string::npos ? to : to - from);
  if (to == std::string::npos && parte.ends_with('\n')) parte.pop_back();
  return parte;
}

}  // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal() {
  B_Pesquisa = Botao("B_Pesquisa", "&Pesquisar", [this](vcl::TObject* s) { B_PesquisaClick(s); });
  Pesquisar1->SetCaption("&Pesquisar");
  Pesquisar1->OnClick = [this](vcl::TObject* s) { B_PesquisaClick(s); };
  Word_Search->SetText("%");
  Label1 = vcl::Create<vcl::TLabel>(*this, "Label1");
  Label1->SetParent(Panel1);
  Label1->SetCaption("Modo de Pesquisa:");
  auto radio = [this](std::string_view name, std::string caption, std::string hint) {
    auto* botao = vcl::Create<vcl::TRadioButton>(*this, name);
    botao->SetParent(Panel1);
    botao->SetCaption(std::move(caption));
    botao->SetHint(std::move(hint));
    botao->SetShowHint(true);
    return botao;
  };
  RadioButton1 =
      radio("RadioButton1", "Conteúdo", "Considera o conteúdo do campo para executar a pesquisa");
  RadioButton2 =
      radio("RadioButton2", "Iniciado por", "Considera o início do campo para executar a pesquisa");
  RadioButton3 = radio("RadioButton3", "Finalizado por",
                       "Considera o final do campo para executar a pesquisa");
  // DefineParametro does not test this button: its pattern is the default when neither of the
  // other two is checked.
  RadioButton1->SetChecked(true);
  PopupMenu2 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu2");
  Pesquisar2 = vcl::NewMenuItem(*this, "Pesquisar2", PopupMenu2->Items(), "Pesquisar", "Enter");
  Pesquisar2->OnClick = [this](vcl::TObject* s) { B_PesquisaClick(s); };
  Panel1->SetPopupMenu(PopupMenu2);
  DBGrid1->OnTitleClick = [this](vcl::TColumn* column) { DBGrid1TitleClick(column); };
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

rtl::Variant TF_PesquisaGlobal::Open() {
  if (ShowModal() != vcl::mrOk) return rtl::Variant::Null();
  std::vector<rtl::Variant> valores;
  for (int i = 0; i < Query->FieldCount(); ++i) {
    valores.push_back(framework::detail::ValorDaColuna(*Query, i));
  }
  // ResultField counts from 1, so 1 means column 0. The stored record is replaced only after this
  // read succeeds; a cancelled or failed Open leaves the previous one in place.
  rtl::Variant resultado = framework::detail::ValorDaColuna(*Query, ResultField - 1);
  resultados_ = std::move(valores);
  return resultado;
}

rtl::Variant TF_PesquisaGlobal::GetResults(int index) const {
  // Valid positions run from 1 to the column count: with three columns, 0 and 4 raise the error.
  // Before the first accepted record every index does.
  if (index < 1 || index > static_cast<int>(resultados_.size())) {
    throw rtl::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return resultados_[static_cast<std::size_t>(index - 1)];
}

void TF_PesquisaGlobal::DefineParametro() {
  // Typing " silva " gives "%SILVA%" by default, "SILVA%" for the second button and "%SILVA" for
  // the third.
  const std::string texto = rtl::UpperCase(rtl::Trim(Word_Search->Text()));
  std::string padrao = "%" + texto + "%";
  if (RadioButton2->Checked()) {
    padrao = texto + "%";
  } else if (RadioButton3->Checked()) {
    padrao = "%" + texto;
  }
  Query->ParamByName("WordSearch").SetAsString(padrao);
}

void TF_PesquisaGlobal::B_PesquisaClick(vcl::TObject*) {
  DefineParametro();
  Reabre();
}

void TF_PesquisaGlobal::FormShow(vcl::TObject*) {
  Pesquisar1->SetEnabled(WordSearch);
  Word_Search->SetText("");
  Panel1->SetVisible(WordSearch);
  // The param is touched only when WordSearch is set, so a statement without it can be shown too.
  // The box was cleared just before, so the first pattern holds no text, only wildcards.
  if (WordSearch) {
    SetActiveControl(Word_Search);
    DefineParametro();
  }
  Reabre();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(vcl::TColumn* Column) {
  OrdenaPorTitulo(DBGrid1, Column);
}

void TF_PesquisaGlobal::OrdenaPorTitulo(vcl::TDBGrid* Grid, vcl::TColumn* Column) {
  auto* query = Grid != nullptr ? dynamic_cast<db::TQuery*>(Grid->DataSet()) : nullptr;
  if (query == nullptr || Column == nullptr) return;
  vcl::ScopedCursor espera(vcl::crHourGlass);
  // Changing the SQL rebuilds the params, so statement and values are copied first, both to carry
  // the values over and to restore everything on failure.
  const db::TStrings antigo = query->SQL();
  const db::TParams parametros = query->Params();
  const std::string s = antigo.Text();
  // Offsets found in the lower-case copy are applied to s, so both must have the same length.
  const std::string minusculo = rtl::LowerCase(s);
  const std::size_t where = minusculo.find("where");
  const std::size_t order_by = minusculo.find("order by");

  std::string novo = s.substr(0, std::min(where, order_by));
  if (where != std::string::npos && (order_by == std::string::npos || where < order_by)) {
    const std::string condicao = Trecho(s, where + 6, order_by);
    if (!rtl::Trim(condicao).empty()) novo += " where " + rtl::Trim(condicao);
  }
  const std::string ordem = order_by != std::string::npos ? Trecho(s, order_by + 9) : "";
  const std::string campo = framework::detail::AspasDuplas(Column->FieldName());
  // The direction comment written by an earlier click serves as the memory: finding the ascending
  // one for this column means the next click sorts descending, and then ascending again.
  const bool ascendente =
      s.find(" order by " + campo + " ASC /* ORDER ASC */") != std::string::npos;
  const char* direcao = ascendente ? " DESC /* ORDER DESC */" : " ASC /* ORDER ASC */";
  if (ordem != campo) novo += " order by " + campo + direcao;

  query->SQL().Clear();
  query->SQL().Add(novo);
  query->Params().AssignValues(parametros);
  try {
    query->Close();
    query->Open();
  } catch (const rtl::Exception&) {
    // After the message the old statement is reopened so the grid has data again, and Abort ends
    // the click with a silent exception.
    vcl::MessageDlg(ErroNoFiltro(), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    query->SQL().Assign(antigo);
    query->Params().AssignValues(parametros);
    query->Open();
    rtl::Abort();
  }
}
