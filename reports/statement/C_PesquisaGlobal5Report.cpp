/*
 * Runs a modal search dialog over the statement a caller leaves in parametrosPesquisa and returns
 * the chosen keys. Open binds the result's fields to the grid, shows the form and reads the keys
 * once it closes with mrOk; a null list means cancelled or failed. MontaConsultaBase wraps the
 * caller's statement and adds two marker lines, which B_LocalizaClick uses to place the typed
 * condition before it reopens the query. In a multiple selection the SEL field carries the marks
 * from the grid to Open. The parameters are reset after use, so they must be filled again before
 * the next Open.
 */
#include "C_PesquisaGlobal5Report.h"

#include <vector>

#include "Grades.h"
#include "detail/consulta.h"
#include "detail/pesquisa.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

using framework::detail::kMarcaOrderBy;
using framework::detail::kMarcaWhere;
using framework::detail::LinhaDaMarca;

// Red sits in the lowest byte: 10 + 36 * 256 + 106 * 65536 = 6956042.
constexpr vcl::TColor kCorSelecao = 6956042;  // red 10, green 36, blue 106

// Lets a parameter the caller left null fall back to `padrao`; Open uses it for its 1-based
// positions.
int ComoInteiro(const rtl::Variant& valor, int padrao) {
  return valor.IsNull() ? padrao : static_cast<int>(valor.AsInteger());
}

}  // namespace

const char* MensagemSituacao() { return "Informe uma das situações, \"Ativo\" ou \"Inativo\" !"; }

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report()
    : Query(std::make_unique<db::TQuery>()),
      UPD_Query(std::make_unique<db::TUpdateSQL>()),
      DataSource1(std::make_unique<db::TDataSource>(Query.get())) {
  SetCaption("Pesquisa ");
  SetBounds(0, 0, 526, 380);  // the client area
  Query->SetDatabaseName(framework::detail::kDataBase);
  // Posted edits stay in the query's cache, so ticking SEL changes the rows held by the dialog and
  // not the database.
  Query->SetCachedUpdates(true);
  UPD_Query->SetName("UPD_Query");
  Query->SetUpdateObject(UPD_Query.get());

  ToolBar1 = vcl::Create<vcl::TToolBar>(*this, "ToolBar1");
  ToolBar1->SetParent(this);
  ToolBar1->SetAlign(vcl::TAlign::alTop);
  ToolBar1->SetShowCaptions(true);
  auto botao = [this](std::string_view name, std::string caption, vcl::TNotifyEvent on_click) {
    auto* b = vcl::Create<vcl::TToolButton>(*this, name);
    b->SetParent(ToolBar1);
    b->SetCaption(std::move(caption));
    b->OnClick = std::move(on_click);
    return b;
  };
  B_OK = botao("B_OK", "&OK", [this](vcl::TObject* s) { B_OKClick(s); });
  B_Cancela = botao("B_Cancela", "&Cancela", [this](vcl::TObject* s) { B_CancelaClick(s); });
  B_Localiza = botao("B_Localiza", "&Localizar", [this](vcl::TObject* s) { B_LocalizaClick(s); });
  B_Localiza->SetHint("Localiza um registro");
  B_Localiza->SetShowHint(true);
  // Stays disabled until Word_SearchChange finds text in the search box.
  B_Localiza->SetEnabled(false);
  B_Tabela = botao("B_Tabela", "&Tabela", nullptr);
  B_Tabela->SetVisible(false);

  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alTop);
  Word_Search = vcl::Create<vcl::TEdit>(*this, "Word_Search");
  Word_Search->SetParent(Panel1);
  Word_Search->OnChange = [this](vcl::TObject* s) { Word_SearchChange(s); };
  Word_Search->OnKeyDown = [this](vcl::TObject* s, vcl::Word& k, vcl::TShiftState sh) {
    Word_SearchKeyDown(s, k, sh);
  };
  const framework::detail::TControlesPainel painel = framework::detail::CriaControlesPainel(
      *this, Panel1, framework::detail::OperadoresPesquisa5());
  ComboBox1 = painel.ComboBox1;
  ComboBox2 = painel.ComboBox2;
  RadioMaiuscula = painel.RadioMaiuscula;
  RadioMinuscula = painel.RadioMinuscula;
  RadioIdentico = painel.RadioIdentico;

  pnlAtivo = vcl::Create<vcl::TPanel>(*this, "pnlAtivo");
  pnlAtivo->SetParent(Panel1);
  chkAtivos = vcl::Create<vcl::TCheckBox>(*this, "chkAtivos");
  chkAtivos->SetParent(pnlAtivo);
  chkAtivos->SetCaption("Ativos");
  // Ticked before OnClick is assigned, so that no search runs while the form is still being built.
  chkAtivos->SetChecked(true);
  chkAtivos->OnClick = [this](vcl::TObject* s) { chkAtivosClick(s); };
  chkInativos = vcl::Create<vcl::TCheckBox>(*this, "chkInativos");
  chkInativos->SetParent(pnlAtivo);
  chkInativos->SetCaption("Inativos");
  chkInativos->OnClick = [this](vcl::TObject* s) { chkInativosClick(s); };

  pnlMultiplasSelecao = vcl::Create<vcl::TPanel>(*this, "pnlMultiplasSelecao");
  pnlMultiplasSelecao->SetParent(this);
  pnlMultiplasSelecao->SetAlign(vcl::TAlign::alBottom);
  auto selecao = [this](std::string_view name, std::string hint, vcl::TNotifyEvent on_click) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, name);
    b->SetParent(pnlMultiplasSelecao);
    b->SetHint(std::move(hint));
    b->SetShowHint(true);
    b->OnClick = std::move(on_click);
    return b;
  };
  b_SelecionarTodos = selecao("b_SelecionarTodos", "Selecionar Todos",
                              [this](vcl::TObject* s) { b_SelecionarTodosClick(s); });
  b_DesmarcarTodos = selecao("b_DesmarcarTodos", "Desmarcar Todos",
                             [this](vcl::TObject* s) { b_DesmarcarTodosClick(s); });
  b_InverterSelecao = selecao("b_InverterSelecao", "Inverter Seleção",
                              [this](vcl::TObject* s) { b_InverterSelecaoClick(s); });

  // The grid: the check box of SEL, nine read-only data columns and the
  // hidden active flag, all bound to their columns by Open.
  std::vector<framework::ColunaDeGrade> colunas = {{.campo = "",
                                                    .tipo = framework::TipoCelula::Check,
                                                    .largura = 41,
                                                    .posta = true,
                                                    .nome = "grdColunSelecionado"}};
  static const char* const kDados[kColunasDados] = {
      "cxGrid1DBTableView1Column2", "cxGrid1DBTableView1Column3", "cxGrid1DBTableView1Column4",
      "cxGrid1DBTableView1Column5", "cxGrid1DBTableView1Column6", "cxGrid1DBTableView1Column7",
      "cxGrid1DBTableView1Column8", "cxGrid1DBTableView1Column9", "cxGrid1DBTableView1Column10"};
  for (const char* nome : kDados) colunas.push_back({.campo = "", .edita = false, .nome = nome});
  colunas.push_back({.campo = "", .edita = false, .visivel = false, .nome = "grdAtivo"});
  const framework::Grades g = framework::CriaGrades(*this, {{.grade = "cxGrid1",
                                                             .lugar = "",
                                                             .nome = "cxGrid1DBTableView1",
                                                             .fonte = DataSource1.get(),
                                                             .colunas = std::move(colunas),
                                                             .insere = false,
                                                             .exclui = false,
                                                             .caixa_grupo = false}});
  g.Liga(cxGrid1, "cxGrid1");
  g.Liga(cxGrid1DBTableView1, "cxGrid1DBTableView1");
  vcl::TcxGridDBTableView& view = *cxGrid1DBTableView1;
  // Column 0 is the check box, 1 to kColunasDados hold data and the next one is the active flag.
  // Open counts on this order when it binds fields by index.
  grdColunSelecionado = view.Columns(0);
  grdAtivo = view.Columns(kColunasDados + 1);
  view.OnDblClick = [this](vcl::TObject* s) { cxGrid1DBTableView1DblClick(s); };
  view.OnCustomDrawCell = [this](vcl::TcxGridDBTableView* v, vcl::TCanvas& c,
                                 vcl::TcxGridTableDataCellViewInfo& i,
                                 bool& d) { cxGrid1DBTableView1CustomDrawCell(v, c, i, d); };

  PopupMenu1 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu1");
  Pesquisar1 = vcl::NewMenuItem(*this, "Pesquisar1", PopupMenu1->Items(), "&Localizar", "F3");
  Pesquisar1->OnClick = [this](vcl::TObject* s) { Pesquisar1Click(s); };
  OK1 = vcl::NewMenuItem(*this, "OK1", PopupMenu1->Items(), "OK", "Enter");
  OK1->OnClick = [this](vcl::TObject* s) { OK1Click(s); };
  Cancela1 = vcl::NewMenuItem(*this, "Cancela1", PopupMenu1->Items(), "Cancela", "Esc");
  Cancela1->OnClick = [this](vcl::TObject* s) { Cancela1Click(s); };
  SetPopupMenu(PopupMenu1);
  PopupMenu2 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu2");
  Localizar1 = vcl::NewMenuItem(*this, "Localizar1", PopupMenu2->Items(), "Localizar", "Enter");
  Localizar1->OnClick = [this](vcl::TObject* s) { Localizar1Click(s); };
  // The search box gets a menu of its own because Enter means search there, while in the form's
  // menu Enter means OK.
  Word_Search->SetPopupMenu(PopupMenu2);

  OnShow = [this](vcl::TObject* s) { FormShow(s); };
  OnCloseQuery = [this](vcl::TObject* s, bool& c) { FormCloseQuery(s, c); };
  FormCreate(this);
}

void TF_PesquisaGlobal5Report::LimpaParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

// Puts the caller's statement in a subselect named T, so that later conditions can address its
// result columns whatever it contains. The two markers must stay on lines of their own, in this
// order, as B_LocalizaClick finds them by line. The query is open on return, which Open needs to
// read the field list.
void TF_PesquisaGlobal5Report::MontaConsultaBase() {
  Query->Close();
  db::TStrings& sql = Query->SQL();
  sql.Clear();
  sql.Add("SELECT T.*  FROM (");
  sql.Add(parametrosPesquisa.Sql);
  sql.Add(") T ");
  sql.Add(kMarcaWhere);
  sql.Add(kMarcaOrderBy);
  Query->Open();
}

// Needs parametrosPesquisa filled beforehand. The result is null after a cancel or an exception; a
// multiple selection accepted with several rows and no mark gives an empty list instead.
std::unique_ptr<rtl::TStringList> TF_PesquisaGlobal5Report::Open() {
  std::unique_ptr<rtl::TStringList> resultado;
  try {
    const bool multipla = MultiplaSelecao();
    vcl::TcxGridDBTableView& view = *cxGrid1DBTableView1;
    pnlMultiplasSelecao->SetVisible(multipla);
    grdColunSelecionado->SetVisible(multipla);

    // A reference, so the default set here is also what B_LocalizaClick later puts into its
    // filter. The name is looked for anywhere in the statement, in either case.
    std::string& ativo = parametrosPesquisa.nomeCampoAtivo;
    if (ativo.empty() && rtl::UpperCase(parametrosPesquisa.Sql).find("ATIVO") != std::string::npos)
      ativo = "ATIVO";
    pnlAtivo->SetVisible(!ativo.empty());
    if (!ativo.empty()) grdAtivo->SetFieldName(ativo);

    MontaConsultaBase();
    B_Localiza->SetVisible(true);
    Panel1->SetVisible(true);
    Pesquisar1->SetEnabled(true);

    rtl::TStringList& nomes = ComboBox1->Items();
    nomes.Clear();
    int posicao_ativo = -1;
    // The grid's check box and data columns (the active flag has its own).
    const int colunas_grade = kColunasDados + 1;
    for (int i = 0; i < Query->FieldCount(); ++i) {
      const std::string& nome = Query->Fields(i).FieldName();
      nomes.Add(nome);
      // Remembers where the active flag stands so that it can leave the search list after the
      // loop. With no flag the name is empty, nothing matches and -1 skips the removal.
      if (rtl::UpperCase(nome) == rtl::UpperCase(ativo)) posicao_ativo = i;
      // A multiple selection expects SEL as the first field, which lands on the check box: SEL,
      // CODIGO, NOME go to columns 0, 1, 2. Otherwise CODIGO, NOME go to 1 and 2 and the check box
      // stays unbound.
      const int coluna = multipla ? i : i + 1;
      if (coluna < colunas_grade) view.Columns(coluna)->SetFieldName(nome);
    }
    if (posicao_ativo >= 0) nomes.Delete(posicao_ativo);
    // The flag is already out of `nomes`, so with ATIVO as the last field its data column is
    // hidden too: SEL, CODIGO, NOME, ATIVO leave three names and columns from 3 on disappear. In
    // single mode CODIGO, NOME, ATIVO leave two, and hiding again starts at 3.
    const int primeira_oculta = multipla ? nomes.Count() : nomes.Count() + 1;
    for (int c = primeira_oculta; c < colunas_grade; ++c) view.Columns(c)->SetVisible(false);
    if (multipla) grdColunSelecionado->SetCaption("");
    if (nomes.Count() > 3) {
      view.OptionsView().column_auto_width = false;
      view.ApplyBestFit();
    } else {
      view.OptionsView().column_auto_width = true;
    }
    // SEL may leave the list only now, because the hiding and width steps above count it as a
    // column.
    if (multipla) {
      const int sel = nomes.IndexOf("SEL");
      if (sel >= 0) nomes.Delete(sel);
    }
    // The parameters count from 1 and the combo boxes from 0: a null DefaultField selects index 1,
    // the second name, and a null DefaultOperator index 2. SEL is already gone and does not count.
    ComboBox1->SetItemIndex(ComoInteiro(parametrosPesquisa.DefaultField, 2) - 1);
    ComboBox2->SetItemIndex(ComoInteiro(parametrosPesquisa.DefaultOperator, 3) - 1);
    // Tells FormShow to put the focus in the search box instead of the grid.
    SetTag(1);

    if (ShowModal() == vcl::mrOk) {
      auto chaves = std::make_unique<rtl::TStringList>();
      // ResultField counts from 1 without SEL. For the value 1 a multiple selection reads
      // Fields(1), just after SEL, and a single one Fields(0).
      const int campo = ComoInteiro(parametrosPesquisa.ResultField, 1);
      if (multipla) {
        Query->First();
        // A lone row is taken even when its SEL is not marked, since there is nothing else to
        // choose from.
        if (Query->RecordCount() == 1) {
          chaves->Add(Query->Fields(campo).AsString());
        } else {
          db::TField& sel = Query->FieldByName("SEL");
          for (; !Query->Eof(); Query->Next()) {
            if (!sel.IsNull() && sel.AsInteger() == 1) chaves->Add(Query->Fields(campo).AsString());
          }
        }
      } else {
        chaves->Add(Query->Fields(campo - 1).AsString());
      }
      // Handed over only after the keys have all been read, so an exception in between cannot
      // leave a partial list.
      resultado = std::move(chaves);
      LimpaParametros();
    }
    Query->Close();
  } catch (...) {
    // Nothing half-read leaves the dialog: no list, the parameters reset.
    resultado.reset();
    LimpaParametros();
    // Close can fail as well, for instance after a lost connection; its exception is swallowed so
    // that the caller still gets the null list.
    try {
      Query->Close();
    } catch (...) {
    }
  }
  return resultado;
}

void TF_PesquisaGlobal5Report::FormCreate(vcl::TObject*) { LimpaParametros(); }

void TF_PesquisaGlobal5Report::FormShow(vcl::TObject*) {
  if (Tag() == 1) {
    SetActiveControl(Word_Search);
    Word_Search->SelectAll();
  } else {
    SetActiveControl(cxGrid1);
  }
  // "Ativos" is ticked before "Inativos" is unticked, so that the search
  // each change runs never finds both boxes empty.
  chkAtivos->SetChecked(true);
  chkInativos->SetChecked(false);
  // Called directly because the two settings above may change nothing and then start no search.
  B_LocalizaClick(this);
}

// After mrOk the parameters must survive the closing, as Open still reads ResultField once
// ShowModal returns, and resets them itself.
void TF_PesquisaGlobal5Report::FormCloseQuery(vcl::TObject*, bool&) {
  if (ModalResult() != vcl::mrOk) LimpaParametros();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(vcl::TObject*) {
  // With both boxes empty there is no state to filter by, so the rows on show stay as they are.
  // Without an active field the panel is hidden and the check does not apply.
  if (pnlAtivo->Visible() && !chkAtivos->Checked() && !chkInativos->Checked()) {
    vcl::MessageDlg(MensagemSituacao(), vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
    return;
  }
  vcl::ScopedCursor espera(vcl::crSQLWait);
  // Starts again from the base statement, so conditions of an earlier search do not pile up.
  MontaConsultaBase();
  db::TStrings& sql = Query->SQL();
  const int where = LinhaDaMarca(sql, kMarcaWhere);
  const int order_by = LinhaDaMarca(sql, kMarcaOrderBy);
  for (int i = order_by - 1; i >= where; --i) sql.Delete(i);
  const framework::detail::TCaixa caixa = framework::detail::CaixaEscolhida(
      {ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico});
  sql.Insert(where, kMarcaWhere);
  sql.Insert(where + 1, framework::detail::LinhaWhere(caixa, ComboBox1->Text(), ComboBox2->Text(),
                                                      Word_Search->Text()));
  // Add appends at the very end, after the kMarcaOrderBy line, so the text must still be able to
  // continue the condition LinhaWhere wrote.
  if (pnlAtivo->Visible()) {
    const std::string& ativo = parametrosPesquisa.nomeCampoAtivo;
    if (chkAtivos->Checked() && !chkInativos->Checked()) {
      sql.Add(" AND " + ativo + " = 1 ");
    } else if (chkInativos->Checked() && !chkAtivos->Checked()) {
      sql.Add(" AND " + ativo + " = 0 ");
    } else {
      // Both boxes are ticked here, as the check at the top ruled out neither, so active and
      // inactive rows both stay.
      sql.Add("");
    }
  }
  Query->Close();
  Query->Open();
  const int linhas = Query->RecordCount();
  // A single match is accepted without a click from the user. With no match the dialog keeps its
  // empty grid for another search.
  if (linhas == 1) {
    B_OKClick(B_OK);
  } else if (linhas > 1) {
    Query->First();
  }
}

void TF_PesquisaGlobal5Report::B_OKClick(vcl::TObject*) { SetModalResult(vcl::mrOk); }
void TF_PesquisaGlobal5Report::B_CancelaClick(vcl::TObject*) { SetModalResult(vcl::mrCancel); }

void TF_PesquisaGlobal5Report::Word_SearchChange(vcl::TObject*) {
  B_Localiza->SetEnabled(!Word_Search->Text().empty());
}

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(vcl::TObject*, vcl::Word& Key, vcl::TShiftState) {
  if (Key == vcl::VK_RETURN) B_Localiza->Click();
}

void TF_PesquisaGlobal5Report::chkAtivosClick(vcl::TObject* Sender) { B_LocalizaClick(Sender); }
void TF_PesquisaGlobal5Report::chkInativosClick(vcl::TObject* Sender) { B_LocalizaClick(Sender); }

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(vcl::TObject*) {
  // In a multiple selection the double-clicked row has to be marked, or Open would leave it out
  // when several rows are listed; rows marked before are returned with it. Edit needs a current
  // row, hence the check for an empty query.
  if (!Query->IsEmpty() && MultiplaSelecao()) {
    Query->Edit();
    Query->FieldByName("SEL").SetAsInteger(1);
    Query->Post();
  }
  B_OK->Click();
}

// Sets the colours of a cell: selected rows white on kCorSelecao, rows whose flag reads "1" black,
// the others red. Visibility is tested before the flag because grdAtivo gets its field only when
// an active field exists.
void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(
    vcl::TcxGridDBTableView*, vcl::TCanvas& ACanvas, vcl::TcxGridTableDataCellViewInfo& AViewInfo,
    bool&) {
  if (AViewInfo.Selected) {
    ACanvas.Brush().color = kCorSelecao;
    ACanvas.Font().color = vcl::clWhite;
  } else if (!pnlAtivo->Visible() || AViewInfo.GridRecord->DisplayTexts(grdAtivo->Index()) == "1") {
    ACanvas.Font().color = vcl::clBlack;
  } else {
    ACanvas.Font().color = vcl::clRed;
  }
  ACanvas.FillRect(AViewInfo.Bounds);
}

// Writes to SEL in the grid's rows the value `novo` returns for the current one. The bookmark
// brings the user back to the row they were on.
void TF_PesquisaGlobal5Report::MarcaTodos(int (*novo)(int atual)) {
  vcl::TcxGridDBTableView& view = *cxGrid1DBTableView1;
  if (Query->IsEmpty()) return;
  const db::TBookmark marca = Query->GetBookmark();
  for (int r = 0; r < view.RecordCount(); ++r) {
    if (!Query->Active()) Query->Open();
    // Moving the grid's focus is what moves the query to row r; the edit below works on the
    // query's current record, so it has to come after this.
    view.SetFocusedRecordIndex(r);
    db::TField& sel = Query->FieldByName("SEL");
    // A null SEL counts as unmarked, so inverting it gives 1.
    const int atual = sel.IsNull() ? 0 : static_cast<int>(sel.AsInteger());
    Query->Edit();
    sel.SetAsInteger(novo(atual));
    Query->Post();
  }
  Query->GotoBookmark(marca);
  Query->FreeBookmark(marca);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(vcl::TObject*) {
  MarcaTodos([](int) { return 1; });
}
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(vcl::TObject*) {
  MarcaTodos([](int) { return 0; });
}
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(vcl::TObject*) {
  // Any value other than 0 counts as marked and becomes 0.
  MarcaTodos([](int atual) { return atual == 0 ? 1 : 0; });
}

void TF_PesquisaGlobal5Report::Pesquisar1Click(vcl::TObject*) { B_Localiza->Click(); }
void TF_PesquisaGlobal5Report::OK1Click(vcl::TObject*) { B_OK->Click(); }
void TF_PesquisaGlobal5Report::Cancela1Click(vcl::TObject*) { B_Cancela->Click(); }

void TF_PesquisaGlobal5Report::Localizar1Click(vcl::TObject*) {
  B_Localiza->Click();
  // With the focus in the grid the next Enter reaches the form's OK item instead of searching
  // again. CanFocus is asked first because SetFocus raises an exception on a control that cannot
  // take the focus.
  if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
}

void TF_PesquisaGlobal5Report::DBGrid1DblClick(vcl::TObject*) { B_OK->Click(); }
void TF_PesquisaGlobal5Report::DBGrid3D1DblClick(vcl::TObject*) { B_OK->Click(); }
// Closing this way passes through FormCloseQuery, which resets the parameters unless the result is
// mrOk.
void TF_PesquisaGlobal5Report::B_SairClick(vcl::TObject*) { Close(); }
void TF_PesquisaGlobal5Report::B_SairClick2(vcl::TObject*) { Close(); }
