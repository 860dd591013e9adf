// The order's pictures (the "Anexos" box of the products tab), its
// document models (tab "Documentos") and its attached documents (tab
// "Documentos Anexos").
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <filesystem>
#include <string>

#include "Arquivos.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalheDocsAnexos.h"
#include "U_OrdemVendaExportacaoDocumentos.h"
#include "U_PesquisaGlobal5.h"
#include "detail/comum.h"
#include "os/shell.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

using C = framework::TipoCelula;

namespace {

using ordem::Consulta;
using ordem::EmEdicao;

// ARQUIVO is selected with the list, but it is absent from kColunasAnexo, so the update object
// does not carry it. EscolheAnexo writes the file with an UPDATE of its own.
const char* const kAnexosSQL =
    "SELECT /*PROG# 7313*/ ID_ORDEM_VENDA_ANEXO, ID_ORDEM_VENDA, DESCRICAO, NOME_ARQUIVO,\n"
    "       ARQUIVO\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_ANEXO\n"
    " WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " ORDER BY ID_ORDEM_VENDA_ANEXO";
// Same columns as the list, but for one picture by its key, so SpeedButton5Click can read the
// stored file at the moment it is opened.
const char* const kLocalizaAnexoSQL =
    "SELECT /*PROG# 7313*/ ID_ORDEM_VENDA_ANEXO, ID_ORDEM_VENDA, DESCRICAO, NOME_ARQUIVO,\n"
    "       ARQUIVO\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_ANEXO\n"
    " WHERE ID_ORDEM_VENDA_ANEXO = :ID_ORDEM_VENDA_ANEXO";
// The outer join keeps a document row whose model is not set or no longer exists; MODELO and TIPO
// then come back null. The inline DECODE has no default, so a type other than R or D is null here
// too.
const char* const kDocumentoSQL =
    "SELECT /*PROG# 7313*/ D.ID_ORDEM_VENDA_DOCUMENTO, D.ID_ORDEM_VENDA,\n"
    "       D.ID_MODELO_DOCUMENTO, M.DESCRICAO MODELO,\n"
    "       DECODE(M.TIPO, 'R', 'Relatório', 'D', 'Documento') TIPO\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO D, NAVIR.MODELO_DOCUMENTO M\n"
    " WHERE M.ID_MODELO_DOCUMENTO(+) = D.ID_MODELO_DOCUMENTO\n"
    "   AND D.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " ORDER BY D.ID_ORDEM_VENDA_DOCUMENTO";
// ANEXO, the file itself, comes with each row, and AbreDocumentoAnexo opens it from there without
// another query.
const char* const kDocsAnexosSQL =
    "SELECT /*PROG# 7313*/ ID_ORDEM_VENDA_DOCUMENTO_ANEXO, ID_ORDEM_VENDA, OBSERVACAO,\n"
    "       NOME_ARQUIVO, ANEXO\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO\n"
    " WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " ORDER BY ID_ORDEM_VENDA_DOCUMENTO_ANEXO";

// Only columns of the table itself that the row's post may write. A column added to the SELECT is
// not saved until it is also listed here, and ARQUIVO stays out because it is written separately.
const char* const kColunasAnexo[] = {"ID_ORDEM_VENDA_ANEXO", "ID_ORDEM_VENDA", "DESCRICAO",
                                     "NOME_ARQUIVO"};
const char* const kOrdem[] = {"ID_ORDEM_VENDA"};
// MODELO and TIPO are left out because they belong to the joined model table; on a document row
// they are for display only.
const char* const kColunasDocumento[] = {"ID_ORDEM_VENDA_DOCUMENTO", "ID_ORDEM_VENDA",
                                         "ID_MODELO_DOCUMENTO"};
const char* const kColunasDocAnexo[] = {"ID_ORDEM_VENDA_DOCUMENTO_ANEXO", "ID_ORDEM_VENDA",
                                        "OBSERVACAO", "NOME_ARQUIVO"};
const char* const kNomeArquivo[] = {"NOME_ARQUIVO"};

namespace texto {
const char* const kTipoInvalido = " Tipo de Arquivo inválido! ";
const char* const kSemArquivo = "É necessário anexar um arquivo! Por favor verifique!";
}  // namespace texto

// A cached query with its update object of `t` and its data source.
void CriaConjunto(std::unique_ptr<db::TQuery>& q, std::unique_ptr<db::TUpdateSQL>& upd,
                  std::unique_ptr<db::TDataSource>& ds, const char* nome, const char* nomeUpd,
                  const char* sql, const ordem::TabelaUpd& t) {
  // The three objects are handed back through the caller's pointers. The query keeps a raw pointer
  // to the update object and the data source one to the query, so the owner has to keep all three
  // alive together. With cached updates on, a post stays in memory until something applies it; for
  // pictures and document rows the after-post handlers do that.
  q = Consulta(nome, sql);
  q->SetCachedUpdates(true);
  upd = std::make_unique<db::TUpdateSQL>();
  upd->SetName(nomeUpd);
  ordem::MontaUpd(*upd, t);
  q->SetUpdateObject(upd.get());
  ds = std::make_unique<db::TDataSource>();
  ds->SetDataSet(q.get());
}

// Keys are read as a double and cut to a whole number. A double holds whole numbers exactly up to
// 2^53 (9007199254740992), so keys below that survive the trip unchanged.
long long Chave(const db::TField& f) { return static_cast<long long>(f.AsFloat()); }

// A toolbar button with its hint, running `acao`.
vcl::TSpeedButton* Botao(TF_OrdemVendaExportacaoDetalhe& form, vcl::TWinControl* pai,
                         const char* nome, const char* dica, std::function<void()> acao) {
  auto* b = vcl::Create<vcl::TSpeedButton>(form, nome);
  b->SetParent(pai);
  b->SetHint(dica);
  b->SetShowHint(true);
  // The action is moved into the handler, so the button owns its own copy and the caller's
  // function object may end with the call. What the action captures, the form's pointer here, must
  // still outlive the button.
  b->OnClick = [acao = std::move(acao)](vcl::TObject*) { acao(); };
  return b;
}

// A toolbar on top of `pai`.
vcl::TPanel* Barra(TF_OrdemVendaExportacaoDetalhe& form, vcl::TWinControl* pai, const char* nome) {
  auto* p = vcl::Create<vcl::TPanel>(form, nome);
  p->SetParent(pai);
  p->SetAlign(vcl::TAlign::alTop);
  return p;
}

// After "Deseja excluir registro?" answered Yes, the selected rows of `v`
// deleted (each written at once by its dataset's after-delete).
void ExcluiSelecionados(vcl::TcxGridDBTableView& v) {
  // Shared by the picture and document buttons. It returns before asking when the view has no
  // dataset, or the dataset is closed or empty, so the question only appears when there is a row
  // to delete.
  db::TDataSet* ds = v.DataSet();
  if (ds == nullptr || !ds->Active() || ds->IsEmpty()) return;
  if (vcl::MessageDlg(ordem::texto::kExcluiRegistro, vcl::TMsgDlgType::mtConfirmation,
                      {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) != vcl::mrYes) {
    return;
  }
  // A row still being added or changed is dropped before the deletion. An appended row that was
  // never posted disappears here and never reaches the database.
  if (ds->State() != db::dsBrowse) ds->Cancel();
  // The view's own settings are kept and then changed for this one deletion: its confirmation is
  // turned off because the user has already answered, and deleting is turned on in case the view
  // forbids it.
  const bool pergunta = v.OptionsData().deleting_confirmation;
  const bool exclui = v.OptionsData().deleting;
  v.OptionsData().deleting_confirmation = false;
  v.OptionsData().deleting = true;
  // The settings are put back by a destructor because DeleteSelection runs the after-delete
  // handlers, which write to the database and may raise. Without it a failed deletion would leave
  // the view deleting without asking.
  struct Restaura {
    vcl::TcxGridDBTableView& v;
    bool pergunta, exclui;
    ~Restaura() {
      v.OptionsData().deleting_confirmation = pergunta;
      v.OptionsData().deleting = exclui;
    }
  } restaura{v, pergunta, exclui};
  v.DeleteSelection();
}

// The grid takes the focus (when it can) and `ds` appends a row.
void FocaEAcrescenta(vcl::TcxGrid& grade, db::TDataSet& ds) {
  // In the VCL, focusing a control that is hidden or disabled raises an exception, hence the test.
  // The row is appended either way, and Append runs the dataset's before-insert and after-insert
  // handlers.
  if (grade.CanFocus()) grade.SetFocus();
  ds.Append();
}

}  // namespace

// Builds everything the three lists need, in a fixed order: datasets and data sources first,
// because the grids and the dialog are given those data sources; then handlers, grids, the file
// dialog and last the edit dialog. Nothing is opened here; the Carrega methods do that once an
// order is known.
void TF_OrdemVendaExportacaoDetalhe::CriaDocumentos() {
  CriaConjunto(Q_Anexos, Upd_Anexos, DS_Anexos, "Q_Anexos", "Upd_Anexos", kAnexosSQL,
               {.marca = "/*PROG# 7313*/",
                .tabela = "NAVIR_VEN.ORDEM_VENDA_ANEXO",
                .chave = "ID_ORDEM_VENDA_ANEXO",
                .colunas = kColunasAnexo,
                .atualiza_chave = false,
                .so_insercao = kOrdem});
  // No update object and no cache: this query is only read.
  Q_LocalizaAnexo = Consulta("Q_LocalizaAnexo", kLocalizaAnexoSQL);
  CriaConjunto(Q_OrdemVendaDocumento, Upd_OrdemVendaDocumento, DS_OrdemVendaDocumento,
               "Q_OrdemVendaDocumento", "Upd_OrdemVendaDocumento", kDocumentoSQL,
               {.marca = "/*PROG# 7313*/",
                .tabela = "NAVIR_VEN.ORDEM_VENDA_DOCUMENTO",
                .chave = "ID_ORDEM_VENDA_DOCUMENTO",
                .colunas = kColunasDocumento,
                .atualiza_chave = false,
                .so_insercao = kOrdem});
  CriaConjunto(qryDocsAnexos, updDocsAnexos, dsDocsAnexos, "qryDocsAnexos", "updDocsAnexos",
               kDocsAnexosSQL,
               {.marca = "/*PROG# 7313*/",
                .tabela = "NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO",
                .chave = "ID_ORDEM_VENDA_DOCUMENTO_ANEXO",
                .colunas = kColunasDocAnexo,
                .so_insercao = kNomeArquivo});

  // Pictures and document rows: written at once, never in the order's save.
  Q_Anexos->BeforeInsert = [this](db::TDataSet& ds) { Q_AnexosBeforeInsert(ds); };
  // The key is drawn when the row is added rather than when it is posted, so EscolheAnexo already
  // has it for its UPDATE. A number drawn for a row that is then cancelled is not given back, as
  // usual with Oracle sequences, so gaps in the keys are normal.
  Q_Anexos->AfterInsert = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_ORDEM_VENDA_ANEXO")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_ORDEM_VENDA_ANEXO"));
    ds.FieldByName("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
  };
  // EscolheAnexo depends on this write: its UPDATE of the file runs right after the post and needs
  // the row to be in the table by then.
  Q_Anexos->AfterPost = [this](db::TDataSet&) { GravaImediato(*Q_Anexos); };
  Q_Anexos->AfterDelete = [this](db::TDataSet&) { GravaImediato(*Q_Anexos, Alteracao::Exclusao); };
  // Both columns come through the outer join and may be null. If the fields were marked required,
  // posting a row without a model could be refused over columns that are not even written.
  Q_OrdemVendaDocumento->AfterOpen = [](db::TDataSet& ds) {
    for (const char* c : {"MODELO", "TIPO"}) ds.FieldByName(c).SetRequired(false);
  };
  Q_OrdemVendaDocumento->AfterInsert = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_ORDEM_VENDA_DOCUMENTO")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_ORDEM_VENDA_DOCUMENTO"));
    ds.FieldByName("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
  };
  // The button is refreshed after the write, so adding the first document enables printing and, in
  // the handler below, deleting the last one disables it.
  Q_OrdemVendaDocumento->AfterPost = [this](db::TDataSet&) {
    GravaImediato(*Q_OrdemVendaDocumento);
    HabilitaImprimeDocumento();
  };
  Q_OrdemVendaDocumento->AfterDelete = [this](db::TDataSet&) {
    GravaImediato(*Q_OrdemVendaDocumento, Alteracao::Exclusao);
    HabilitaImprimeDocumento();
  };
  // Attached documents: keys of a new row, and a file before any post.
  qryDocsAnexos->AfterInsert = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_ORDEM_VENDA_DOCUMENTO_ANEXO")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_ORDEM_VENDA_DOCUMENTO_ANEXO"));
    ds.FieldByName("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
  };
  // A name made only of blanks counts as no file. Abort raises the VCL's silent exception: the
  // post stops, the row stays in edit and no second message follows the one shown here.
  qryDocsAnexos->BeforePost = [](db::TDataSet& ds) {
    if (rtl::Trim(ds.FieldByName("NOME_ARQUIVO").AsString()).empty()) {
      vcl::MessageDlg(texto::kSemArquivo, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
      rtl::Abort();
    }
  };

  CriaGradeAnexos();
  CriaGradeDocumentos();
  CriaGradeDocsAnexos();
  OpenDialogAnexo = vcl::Create<vcl::TOpenDialog>(*this, "OpenDialogAnexo");
  // The filter only guides the user, who can still type another file name, so EscolheAnexo tests
  // the extension again.
  OpenDialogAnexo->SetFilter("*.bmp|*.bmp|*.jpg|*.jpg");
  OpenDialogAnexo->SetDefaultExt("*.bmp; *.jpg");

  // The VCL requires component names to be unique under one owner, and the owner here is the
  // application, not this form. When another order detail is already open its dialog holds the
  // name, so this one is created without any; giving both the same name would raise an exception.
  dlgDocsAnexos = vcl::Create<TF_OrdemVendaExportacaoDetalheDocsAnexos>(
      vcl::Application(),
      vcl::Application().FindComponent("F_OrdemVendaExportacaoDetalheDocsAnexos") == nullptr
          ? "F_OrdemVendaExportacaoDetalheDocsAnexos"
          : "",
      *dsDocsAnexos);
}

// The group box is created first because the toolbar is placed in it and the grid finds it by its
// name.
void TF_OrdemVendaExportacaoDetalhe::CriaGradeAnexos() {
  gbAnexos = vcl::Create<vcl::TGroupBox>(*this, "gbAnexos");
  gbAnexos->SetParent(TabProdutos);
  gbAnexos->SetCaption("Anexos");
  gbAnexos->SetAlign(vcl::TAlign::alBottom);
  pnlAnexos = Barra(*this, gbAnexos, "pnlAnexos");
  // The handler reads the SpeedButton6 member when clicked, not when created, so it is harmless
  // that the member is assigned only after Botao returns. The other buttons built this way work
  // alike.
  SpeedButton6 = Botao(*this, pnlAnexos, "SpeedButton6", "Inclui Anexo",
                       [this] { SpeedButton6Click(SpeedButton6); });
  SpeedButton7 = Botao(*this, pnlAnexos, "SpeedButton7", "Exclui Anexo",
                       [this] { SpeedButton7Click(SpeedButton7); });
  SpeedButton5 = Botao(*this, pnlAnexos, "SpeedButton5", "Visualizar o Anexo",
                       [this] { SpeedButton5Click(SpeedButton5); });
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGridAnexos",
               .lugar = gbAnexos->Name().c_str(),
               .nome = "DTVAnexos",
               .fonte = &*DS_Anexos,
               .chave = "ID_ORDEM_VENDA_ANEXO",
               // The file's name is only chosen, by the cell's button.
               .colunas = {{"DESCRICAO", "Descrição"},
                           {.campo = "NOME_ARQUIVO",
                            .legenda = "Nome Arquivo",
                            .tipo = C::Busca,
                            .leitura = true}},
               .varios = true,
               .linha_nova = true,
               .texto_linha_nova = "Clique aqui para incluir um novo anexo"}});
  g.Liga(cxGridAnexos, "cxGridAnexos");
  g.Liga(DTVAnexos, "DTVAnexos");
  // DTVAnexos is set by the Liga call just above, so this has to come after it. The column is
  // read-only for typing; its button is the way to fill it.
  DTVAnexos->GetColumnByFieldName("NOME_ARQUIVO")->Properties().OnButtonClick =
      [this](vcl::TObject*, int) { EscolheAnexo(); };
}

void TF_OrdemVendaExportacaoDetalhe::CriaGradeDocumentos() {
  pnlDocumento = Barra(*this, TabDocumento, "pnlDocumento");
  pmDocumento = vcl::Create<vcl::TPopupMenu>(*this, "pmDocumento");
  auto item = [this](const char* nome, const char* atalho) {
    return ordem::ItemDeMenu(*this, *pmDocumento, nome, atalho);
  };
  // The menu items come before the buttons because each BotaoDoMenu call takes its item by
  // reference.
  AdicionaDocumento1 = item("AdicionaDocumento1", "Ins");
  ExcluiDocumento1 = item("ExcluiDocumento1", "Ctrl+Del");
  ImprimeDocumento1 = item("ImprimeDocumento1", "");
  B_AdicionaDocumento = BotaoDoMenu(pnlDocumento, "B_AdicionaDocumento", ordem::texto::kIncluiItem,
                                    &TF_OrdemVendaExportacaoDetalhe::B_AdicionaDocumentoClick,
                                    *AdicionaDocumento1, ordem::texto::kAdiciona);
  B_ExcluiDocumento = BotaoDoMenu(pnlDocumento, "B_ExcluiDocumento", ordem::texto::kExcluiItem,
                                  &TF_OrdemVendaExportacaoDetalhe::B_ExcluiDocumentoClick,
                                  *ExcluiDocumento1, ordem::texto::kExclui);
  // Enabled exactly while the order lists documents; the menu item clicks
  // it while it is.
  B_ImprimeDocumento = BotaoDoMenu(pnlDocumento, "B_ImprimeDocumento", "Visualizar o Anexo",
                                   &TF_OrdemVendaExportacaoDetalhe::B_ImprimeDocumentoClick,
                                   *ImprimeDocumento1, "Imprime Documento");
  // No document is loaded yet. From here on HabilitaImprimeDocumento decides, after each load,
  // post and deletion.
  B_ImprimeDocumento->SetEnabled(false);
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGridDocumento",
               .lugar = TabDocumento->Name().c_str(),
               .nome = "DTVDocumento",
               .fonte = &*DS_OrdemVendaDocumento,
               .chave = "ID_ORDEM_VENDA_DOCUMENTO",
               .colunas = {{"ID_MODELO_DOCUMENTO", "Código", C::Busca},
                           {.campo = "MODELO", .legenda = "Modelo", .leitura = true},
                           {.campo = "TIPO", .legenda = "Tipo", .leitura = true}},
               .varios = true}});
  g.Liga(cxGridDocumento, "cxGridDocumento");
  g.Liga(DTVDocumento, "DTVDocumento");
  // The menu is attached to the grid only now because cxGridDocumento has no value before Liga.
  cxGridDocumento->SetPopupMenu(pmDocumento);
  // "Código": the model search by its button or F3 (on a row being added
  // too); a typed code names its model.
  buscas_.Cria(*this, {{.edit = "ID_MODELO_DOCUMENTO",
                        .vista = "DTVDocumento",
                        .sql = [this] { return ModelosSQL(); },
                        .valores = [this] { return ModelosValores(); },
                        .escolha = [this](const rtl::Variant& v) { ModeloEscolhido(v); },
                        .saida = [this](vcl::TObject*) { ModeloDigitado(); }}});
}

void TF_OrdemVendaExportacaoDetalhe::CriaGradeDocsAnexos() {
  pnlDocsAnexos = Barra(*this, TabDocsAnexos, "pnlDocsAnexos");
  btnAdicionarDoc = Botao(*this, pnlDocsAnexos, "btnAdicionarDoc", "Adicionar Documento",
                          [this] { btnAdicionarDocClick(btnAdicionarDoc); });
  btnAlterarDoc = Botao(*this, pnlDocsAnexos, "btnAlterarDoc", "Alterar Documento",
                        [this] { btnAlterarDocClick(btnAlterarDoc); });
  btnExcluirDoc = Botao(*this, pnlDocsAnexos, "btnExcluirDoc", "Excluir Documento",
                        [this] { btnExcluirDocClick(btnExcluirDoc); });
  const framework::Grades g = framework::CriaGrades(
      *this,
      {{.grade = "cxGridDocsAnexos",
        .lugar = TabDocsAnexos->Name().c_str(),
        .nome = "DTVDocsAnexos",
        .fonte = &*dsDocsAnexos,
        .chave = "ID_ORDEM_VENDA_DOCUMENTO_ANEXO",
        // Rows come and change only through the dialog; none is deleted
        // here.
        .colunas =
            {{.campo = "NOME_ARQUIVO", .legenda = "Nome Arquivo", .tipo = C::Link, .leitura = true},
             {.campo = "OBSERVACAO", .legenda = "Observação", .tipo = C::Memo, .leitura = true}},
        .insere = false,
        .exclui = false}});
  g.Liga(cxGridDocsAnexos, "cxGridDocsAnexos");
  g.Liga(DTVDocsAnexos, "DTVDocsAnexos");
  // The properties are held by reference, so the two settings below change the column itself and
  // not a copy.
  vcl::TcxColumnProperties& nome =
      DTVDocsAnexos->GetColumnByFieldName("NOME_ARQUIVO")->Properties();
  nome.SetSingleClick(true);
  nome.OnStartClick = [this](vcl::TObject*) { AbreDocumentoAnexo(); };
  // A double click anywhere in the view edits the row, while a single click on the file name opens
  // the file. It calls the handler directly, without going through the button, so
  // btnAlterarDocClick must test the button's state itself.
  DTVDocsAnexos->OnDblClick = [this](vcl::TObject*) { btnAlterarDocClick(btnAlterarDoc); };
}

// Append first runs Q_AnexosBeforeInsert, which may save the order, and then the after-insert
// handler, which fills in both keys. If that save raises, no row is added.
void TF_OrdemVendaExportacaoDetalhe::SpeedButton6Click(vcl::TObject*) {
  FocaEAcrescenta(*cxGridAnexos, *Q_Anexos);
}

void TF_OrdemVendaExportacaoDetalhe::SpeedButton7Click(vcl::TObject*) {
  ExcluiSelecionados(*DTVAnexos);
}

void TF_OrdemVendaExportacaoDetalhe::B_AdicionaDocumentoClick(vcl::TObject*) {
  FocaEAcrescenta(*cxGridDocumento, *Q_OrdemVendaDocumento);
}

void TF_OrdemVendaExportacaoDetalhe::B_ExcluiDocumentoClick(vcl::TObject*) {
  ExcluiSelecionados(*DTVDocumento);
}

// The query is closed before the parameter changes, so the list is read again for the current
// order. Rows not yet applied would be lost by this, which is why pictures are written at each
// post.
void TF_OrdemVendaExportacaoDetalhe::CarregaAnexos() {
  Q_Anexos->Close();
  Q_Anexos->ParamByName("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_Anexos->Open();
}

void TF_OrdemVendaExportacaoDetalhe::CarregaDocumentos() {
  Q_OrdemVendaDocumento->Close();
  Q_OrdemVendaDocumento->ParamByName("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_OrdemVendaDocumento->Open();
  // Needed here as well as in the post and delete handlers, because opening the query runs neither
  // of them.
  HabilitaImprimeDocumento();
}

// Also called after the dialog adds or changes a row, so the grid and AbreDocumentoAnexo work with
// what is stored, file included.
void TF_OrdemVendaExportacaoDetalhe::CarregaDocsAnexos() {
  qryDocsAnexos->Close();
  qryDocsAnexos->ParamByName("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
  qryDocsAnexos->Open();
}

void TF_OrdemVendaExportacaoDetalhe::HabilitaImprimeDocumento() {
  B_ImprimeDocumento->SetEnabled(Q_OrdemVendaDocumento->Active() &&
                                 !Q_OrdemVendaDocumento->IsEmpty());
}

// A picture row is written at once and carries the order's key, so an order still being entered or
// changed is saved first. Afterwards it goes back into edit, so the user can carry on. An order
// that is not in edit is left alone.
void TF_OrdemVendaExportacaoDetalhe::Q_AnexosBeforeInsert(db::TDataSet&) {
  db::TQuery& ordem = *Lista.MainTable;
  if (EmEdicao(ordem)) {
    Grava();
    ordem.Edit();
  }
}

// Chooses a picture for the current row: ask for the file, test its extension, read it, post the
// name and then store the contents. The row changes only after the file has been read, so a
// cancelled dialog, a refused type or a read that raises leaves its values as they were.
void TF_OrdemVendaExportacaoDetalhe::EscolheAnexo() {
  db::TQuery& anexos = *Q_Anexos;
  // Leaves the row in edit on each way out, so the user can go on to type the description after
  // the post, or after cancelling. The destructor acts only on an open, non-empty dataset in
  // browse; a row already being added or changed needs nothing.
  struct EmEdicaoAoFim {
    db::TQuery& q;
    ~EmEdicaoAoFim() {
      if (q.Active() && q.State() == db::dsBrowse && !q.IsEmpty()) q.Edit();
    }
  } fim{anexos};
  if (!OpenDialogAnexo->Execute()) return;
  const std::string arquivo = OpenDialogAnexo->FileName();
  const std::string extensao = std::filesystem::path(arquivo).extension().string();
  // extension() gives only the last suffix with its dot: "nota.v2.jpg" yields ".jpg" and passes,
  // while "foto.png" yields ".png" and is refused.
  if (extensao != ".bmp" && extensao != ".jpg" && extensao != ".BMP" && extensao != ".JPG") {
    vcl::MessageDlg(texto::kTipoInvalido, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    return;
  }
  std::string conteudo = LeArquivo(arquivo);
  // A row being added is already in edit and must stay an insertion; only a row being browsed is
  // switched to edit.
  if (!EmEdicao(anexos)) anexos.Edit();
  anexos.FieldByName("NOME_ARQUIVO")
      .SetAsString(std::filesystem::path(arquivo).filename().string());
  // The order of the two writes matters. This post runs the after-post handler, which sends the
  // row with its name to the database; only then can the UPDATE below find it by key. Run first on
  // a new row, the UPDATE would match nothing and the file would not be stored.
  anexos.Post();
  auto grava = Consulta("Q_GravaAnexo",
                        "UPDATE /*PROG# 7313*/ NAVIR_VEN.ORDEM_VENDA_ANEXO\n"
                        "   SET ARQUIVO = :ARQUIVO\n"
                        " WHERE ID_ORDEM_VENDA_ANEXO = :ID_ORDEM_VENDA_ANEXO");
  grava->ParamByName("ARQUIVO").SetAsBlob(std::move(conteudo));
  grava->ParamByName("ID_ORDEM_VENDA_ANEXO")
      .SetValue(anexos.FieldByName("ID_ORDEM_VENDA_ANEXO").Value());
  grava->ExecSQL();
}

void TF_OrdemVendaExportacaoDetalhe::SpeedButton5Click(vcl::TObject*) {
  if (!Q_Anexos->Active() || Q_Anexos->IsEmpty()) return;
  // The file is read from the database again because EscolheAnexo stores it without touching the
  // loaded list; the ARQUIVO held by Q_Anexos may be older than the stored one.
  Q_LocalizaAnexo->Close();
  Q_LocalizaAnexo->ParamByName("ID_ORDEM_VENDA_ANEXO")
      .SetValue(Q_Anexos->FieldByName("ID_ORDEM_VENDA_ANEXO").Value());
  Q_LocalizaAnexo->Open();
  // The row can be gone by now if another session deleted it after the list was loaded.
  if (Q_LocalizaAnexo->IsEmpty()) return;
  // A file the shell cannot open is not reported here.
  os::ShellOpen(GravaNaPasta(PastaAnexos, Q_LocalizaAnexo->FieldByName("NOME_ARQUIVO").AsString(),
                             Q_LocalizaAnexo->FieldByName("ARQUIVO").AsString()));
}

// Offers the models whose folder belongs to a document group of the user, leaving out those the
// order already has. The IS NOT NULL in the subquery is essential: in SQL, one null in a NOT IN
// list keeps the test from ever being true, so a single document row without a model would empty
// the whole search.
std::string TF_OrdemVendaExportacaoDetalhe::ModelosSQL() const {
  return "SELECT /*PROG# 7313*/ M.ID_MODELO_DOCUMENTO \"Código\", M.DESCRICAO \"Modelo\",\n"
         "       DECODE(M.TIPO, 'R', 'Relatório', 'Documento') \"Tipo\"\n"
         "  FROM NAVIR.MODELO_DOCUMENTO M, NAVIR.GRUPO_DOCUMENTO_PASTA P\n"
         " WHERE P.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA\n"
         "   AND P.ID_GRUPO_DOCUMENTO IN (SELECT U.ID_GRUPO_DOCUMENTO\n"
         "                                  FROM NAVIR.GRUPO_DOCUMENTO_USUARIO U\n"
         "                                 WHERE U.USUARIO = :usuario)\n"
         "   AND M.ID_MODELO_DOCUMENTO NOT IN (SELECT D.ID_MODELO_DOCUMENTO\n"
         "                                       FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO D\n"
         "                                      WHERE D.ID_MODELO_DOCUMENTO IS NOT NULL\n"
         "                                        AND D.ID_ORDEM_VENDA = :ordem)";
}

framework::Valores TF_OrdemVendaExportacaoDetalhe::ModelosValores() const {
  // The two names must match :usuario and :ordem in ModelosSQL. A parameter renamed in one place
  // has to be renamed in the other.
  return {{"usuario", rtl::Variant(rtl::Trim(UsuarioBanco()))},
          {"ordem", rtl::Variant(static_cast<double>(Chave(F("ID_ORDEM_VENDA"))))}};
}

// Fills the row from the model picked in the search. It does not put the row in edit itself, so it
// has to be called with the row already being added or changed. Only the model's key is saved; the
// other two fields just show the choice until the list is loaded again.
void TF_OrdemVendaExportacaoDetalhe::ModeloEscolhido(const rtl::Variant& v) {
  db::TQuery& d = *Q_OrdemVendaDocumento;
  d.FieldByName("ID_MODELO_DOCUMENTO").SetValue(v);
  d.FieldByName("MODELO").SetValue(
      BuscaValor("NAVIR.MODELO_DOCUMENTO", "DESCRICAO", "ID_MODELO_DOCUMENTO", v));
  const rtl::Variant tipo = BuscaValor("NAVIR.MODELO_DOCUMENTO", "TIPO", "ID_MODELO_DOCUMENTO", v);
  // Same rule as the search's own list: R reads "Relatório", and anything else, a null type
  // included, reads "Documento".
  d.FieldByName("TIPO").SetAsString(!tipo.IsNull() && tipo.AsString() == "R" ? "Relatório"
                                                                             : "Documento");
}

void TF_OrdemVendaExportacaoDetalhe::ModeloDigitado() {
  db::TQuery& d = *Q_OrdemVendaDocumento;
  // Leaving the cell while merely browsing also comes here. Setting a field outside edit raises an
  // exception in the VCL, so nothing is done then.
  if (!EmEdicao(d)) return;
  d.FieldByName("MODELO").SetValue(BuscaValor("NAVIR.MODELO_DOCUMENTO", "DESCRICAO",
                                              "ID_MODELO_DOCUMENTO",
                                              d.FieldByName("ID_MODELO_DOCUMENTO").Value()));
}

void TF_OrdemVendaExportacaoDetalhe::btnAdicionarDocClick(vcl::TObject*) {
  if (!btnAdicionarDoc->Enabled()) return;
  // The dialog adds its row to this dataset, so the dataset has to be open first; the tab may not
  // have loaded it yet.
  if (!qryDocsAnexos->Active()) CarregaDocsAnexos();
  dlgDocsAnexos.Get()->NovoRegistro(*qryDocsAnexos);
  CarregaDocsAnexos();
}

void TF_OrdemVendaExportacaoDetalhe::btnAlterarDocClick(vcl::TObject*) {
  // The double click on the grid arrives here even when the button is disabled or the list is
  // empty, so all three conditions are tested.
  if (!btnAlterarDoc->Enabled() || !qryDocsAnexos->Active() || qryDocsAnexos->IsEmpty()) return;
  dlgDocsAnexos.Get()->AlteraRegistro(*qryDocsAnexos);
  CarregaDocsAnexos();
}

void TF_OrdemVendaExportacaoDetalhe::btnExcluirDocClick(vcl::TObject*) {
  if (!btnExcluirDoc->Enabled() || !qryDocsAnexos->Active() || qryDocsAnexos->IsEmpty()) return;
  dlgDocsAnexos.Get()->ExcluiRegistro(*qryDocsAnexos, true, 0);
}

// Unlike a picture, the file is taken from the loaded row without a new query. It is written to
// the attachments folder under its stored name, and the resulting path goes to the shell.
void TF_OrdemVendaExportacaoDetalhe::AbreDocumentoAnexo() {
  if (!qryDocsAnexos->Active() || qryDocsAnexos->IsEmpty()) return;
  // The row as loaded; a file the shell cannot open is not reported.
  os::ShellOpen(GravaNaPasta(PastaAnexos, qryDocsAnexos->FieldByName("NOME_ARQUIVO").AsString(),
                             qryDocsAnexos->FieldByName("ANEXO").AsString()));
}

void TF_OrdemVendaExportacaoDetalhe::B_ImprimeDocumentoClick(vcl::TObject*) {
  // For this use only: released also when it fails.
  auto* documentos = vcl::Create<TF_OrdemVendaExportacaoDocumentos>(
      *this, "F_OrdemVendaExportacaoDocumentos", F("ID_ORDEM_VENDA").Value(), *Lista.Q_Empresa);
  // ShowModal returns only when the window is closed, so the form is freed after its use and not
  // during it. Freeing it also releases its component name, which the next click needs again under
  // the same owner.
  struct Libera {
    vcl::TCustomForm* f;
    ~Libera() { f->Free(); }
  } libera{documentos};
  documentos->ShowModal();
}
