// The container dialog's certificates, shipping marks and indirect-export
// tabs. Each tab edits a dataset of its own, cached, whose posted and
// deleted rows are written at once (GravaImediato), apart from the
// container's own save.
#include "U_OrdemVendaExportacaoDetalheContainer.h"

#include <string>

#include "Controles.h"
#include "Grades.h"
#include "U_NAVIR.h"
#include "U_PesquisaGlobal5.h"
#include "detail/banco.h"
#include "detail/filhos.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"
#include "vcl/types.h"

namespace {

using Form = TF_OrdemVendaExportacaoDetalheContainer;
using embarque::Atualizacao;
using embarque::Botao;
using embarque::Consulta;
using embarque::Filho;

const char* const kTag = "/*PRG# 7312*/";
// Shared by the three delete handlers through Confirma, so certificates, marks and notes ask the
// same question.
const char* const kPerguntaExclui = "Deseja excluir registro?";
const char* const kNovoRegistro = "Clique aqui para incluir um novo Registro";

// DECODE has no default, so a TIPO other than 'SA' reads with a null description. The description
// is computed by the query and is not a column of the table, which is why it is absent from the
// columns given to the update object.
const char* const kCertificadoSQL =
    "SELECT /*PRG# 7312*/ C.ID_CONTAINER_CERTIFICADO, C.ID_CONTAINER, C.TIPO, C.NUMERO,\n"
    "       DECODE(C.TIPO, 'SA', 'Sanitário') DESCRICAO_TIPO\n"
    "  FROM NAVIR_VEN.CONTAINER_CERTIFICADO C\n"
    " WHERE C.ID_CONTAINER = :ID_CONTAINER\n"
    " ORDER BY C.ID_CONTAINER_CERTIFICADO";
const char* const kShipingSQL =
    "SELECT /*PRG# 7312*/ S.ID_CONTAINER_SHIPING, S.ID_CONTAINER, S.SHIPING_MARK\n"
    "  FROM NAVIR_VEN.CONTAINER_SHIPING S\n"
    " WHERE S.ID_CONTAINER = :id_container\n"
    " ORDER BY S.ID_CONTAINER_SHIPING";
// The notes: a supplier without CGC names the note's customer instead.
const char* const kExportIndiretaSQL =
    "SELECT /*prg #7312*/ X.ID_CONTAINER_EXPORT_INDIRETA, X.ID_CONTAINER,"
    " X.SEQUENCIAL_NOTA_ENTRADA,\n"
    "       N.ESPECIE, N.SERIE, N.NOTA_ENTRADA, N.DATA_ENTRADA,\n"
    "       DECODE(F.CGC, NULL, CL.CODIGO_CLIENTE, F.CODIGO_FORNECEDOR)"
    " CODIGO_CLIENTE_FORNECEDOR,\n"
    "       DECODE(F.CGC, NULL, CL.RAZAO_SOCIAL, F.RAZAO_SOCIAL) NOME_CLIENTE_FORNECEDOR\n"
    "  FROM NAVIR_VEN.CONTAINER_EXPORT_INDIRETA X, NAVIR_MAT.NOTA_ENTRADA N,\n"
    "       NAVIR_MAT.FORNECEDOR F, NAVIR_FIN.CLIENTE CL\n"
    " WHERE X.ID_CONTAINER = :id_container\n"
    "   AND N.SEQUENCIAL_NOTA_ENTRADA = X.SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR\n"
    "   AND CL.CODIGO_CLIENTE(+) = N.CODIGO_CLIENTE\n"
    " ORDER BY X.ID_CONTAINER_EXPORT_INDIRETA";
// The supplier's closed electronic notes the container does not reference
// yet, newest first; the keys are bound.
const char* const kNotasSQL =
    "SELECT /*prg #7312*/ N.ESPECIE \"Espécie\", N.SERIE \"Série\", N.NOTA_ENTRADA \"Documento\",\n"
    "       N.DATA_ENTRADA \"Data Entrada\", N.SEQUENCIAL_NOTA_ENTRADA \"Chave\"\n"
    "  FROM NAVIR_MAT.NOTA_ENTRADA N, NAVIR_FIS.MODELO_DOCUMENTO_EFD M\n"
    " WHERE M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD\n"
    "   AND M.CODIGO = '55'\n"
    "   AND N.SITUACAO = 'F'\n"
    "   AND N.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
    "   AND NOT EXISTS (SELECT 1 FROM NAVIR_VEN.CONTAINER_EXPORT_INDIRETA X\n"
    "                    WHERE X.ID_CONTAINER = :ID_CONTAINER\n"
    "                      AND X.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)\n"
    " ORDER BY N.DATA_ENTRADA DESC";
// The join to V_ENTIDADE is an inner one: a supplier whose ID_ENTIDADE has no row there is not
// offered in the search. Whether the supplier is active is not tested here but on leaving the
// edit, in DBEditFornecedorExit.
const char* const kFornecedorSQL =
    "SELECT /*PRG# 7312*/ F.CODIGO_FORNECEDOR \"Fornecedor\", F.RAZAO_SOCIAL \"Razão Social\"\n"
    "  FROM NAVIR_MAT.FORNECEDOR F, NAVIR_VEN.V_ENTIDADE E\n"
    " WHERE E.ID_ENTIDADE = F.ID_ENTIDADE";

// True only for an explicit Yes; any other way out of the question counts as a refusal, and the
// caller then returns without deleting.
bool Confirma(Form& f) {
  return f.MessageDlg(kPerguntaExclui, vcl::TMsgDlgType::mtConfirmation,
                      {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) == vcl::mrYes;
}

// Only shows the message. Control comes back to the caller, which must itself return, call
// rtl::Abort or refuse the close.
void Erro(const char* texto) {
  vcl::MessageDlg(texto, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
}

}  // namespace

// ---- making the tabs ----

vcl::TPopupMenu* Form::CriaPopup(const char* nome, vcl::TControl& grade, vcl::TNotifyEvent adiciona,
                                 vcl::TNotifyEvent exclui) {
  // Builds the menu of one grid with its items in a fixed order: 0 Adiciona, 1 Modifica, 2 Exclui.
  // HabilitaExportacaoIndireta reaches the items of pmNotas by these positions, so adding,
  // removing or moving an item here means changing the indexes there as well.
  auto* menu = vcl::Create<vcl::TPopupMenu>(*this, nome);
  auto item = [&](const char* sufixo, const char* legenda, const char* atalho,
                  vcl::TNotifyEvent clique) {
    // The menu's name prefixes that of each item, as in "pmNotasAdiciona", so the three menus can
    // belong to the same form without their component names clashing.
    auto* i = vcl::Create<vcl::TMenuItem>(*this, std::string(nome) + sufixo);
    i->SetCaption(legenda);
    i->SetShortCut(vcl::TextToShortCut(atalho));
    i->OnClick = std::move(clique);
    menu->Items().Add(i);
    return i;
  };
  item("Adiciona", "&Adiciona", "Ins", std::move(adiciona));
  // Has no handler and no shortcut, and is disabled and hidden, so the user sees two items; it
  // still takes up position 1, which keeps Exclui at position 2.
  vcl::TMenuItem* modifica = item("Modifica", "&Modifica", "", nullptr);
  modifica->SetEnabled(false);
  modifica->SetVisible(false);
  item("Exclui", "&Exclui", "Ctrl+Del", std::move(exclui));
  grade.SetPopupMenu(menu);
  return menu;
}

// Sets up the dataset, its events, the buttons, the grid and the menu, but reads nothing:
// AbreCertificados binds the container and opens the query. The dataset comes first because the
// grid takes DS_ContainerCertificado as its source.
void Form::CriaCertificados() {
  Filho(Q_ContainerCertificado, Upd_ContainerCertificado, DS_ContainerCertificado,
        "Q_ContainerCertificado", kCertificadoSQL,
        Atualizacao("Upd_ContainerCertificado", kTag, "NAVIR_VEN.CONTAINER_CERTIFICADO",
                    "ID_CONTAINER_CERTIFICADO", {"ID_CONTAINER", "TIPO", "NUMERO"},
                    {"TIPO", "NUMERO"}),
        "DS_ContainerCertificado");
  // A certificate names a stored container: a new one is saved first, also
  // when the row is typed into the grid's new-item row.
  Q_ContainerCertificado->BeforeInsert = [this](db::TDataSet&) { GravaContainer(false); };
  // Runs after BeforeInsert, so a new container has already been saved when its ID_CONTAINER is
  // copied into the row. The row gets its own key from the sequence at once, before anything is
  // posted.
  Q_ContainerCertificado->AfterInsert = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_CONTAINER_CERTIFICADO")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_CONTAINER_CERTIFICADO"));
    ds.FieldByName("ID_CONTAINER").SetValue(C().FieldByName("ID_CONTAINER").Value());
    ds.FieldByName("TIPO").SetAsString("SA");
    // The query fills this column only when it reads rows, so the same text as its DECODE gives
    // for 'SA' is put in by hand; otherwise the Tipo cell of a new row would stay blank until the
    // next opening.
    ds.FieldByName("DESCRICAO_TIPO").SetAsString("Sanitário");
  };
  btnAddContainerCertificado =
      Botao(*this, *TabSheet3, "btnAddContainerCertificado", "Inclui Item",
            [this](vcl::TObject* s) { btnAddContainerCertificadoClick(s); });
  btnExcluiContainerCertificado =
      Botao(*this, *TabSheet3, "btnExcluiContainerCertificado", "Exclui Item",
            [this](vcl::TObject* s) { btnExcluiContainerCertificadoClick(s); });
  // The type column cannot be edited, as each new row gets 'SA' on insertion; NUMERO is what the
  // user types. The new-item row inserts without going through the button, which is why the
  // preparation sits in the dataset's events.
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGrid2",
               .lugar = "TabSheet3",
               .nome = "cxGrid2DBTableView1",
               .fonte = DS_ContainerCertificado.get(),
               .chave = "ID_CONTAINER_CERTIFICADO",
               .colunas = {{.campo = "DESCRICAO_TIPO", .legenda = "Tipo", .edita = false},
                           {"NUMERO", "Número"}},
               .linha_nova = true,
               .texto_linha_nova = kNovoRegistro}});
  g.Liga(cxGrid2, "cxGrid2");
  g.Liga(cxGrid2DBTableView1, "cxGrid2DBTableView1");
  // The menu calls the same handlers as the buttons, so both ways share the saving of a new
  // container and the question before a delete.
  pmCertificado = CriaPopup(
      "pmCertificado", *cxGrid2, [this](vcl::TObject* s) { btnAddContainerCertificadoClick(s); },
      [this](vcl::TObject* s) { btnExcluiContainerCertificadoClick(s); });
}

void Form::CriaShippingMarks() {
  Filho(Q_ShipingMarks, updShipingMarks, DS_ShipingMarks, "Q_ShipingMarks", kShipingSQL,
        Atualizacao("updShipingMarks", kTag, "NAVIR_VEN.CONTAINER_SHIPING", "ID_CONTAINER_SHIPING",
                    {"ID_CONTAINER", "SHIPING_MARK"}, {"SHIPING_MARK"}),
        "DS_ShipingMarks");
  // Covers a mark typed straight into the grid's new-item row. When the insert comes from
  // SpeedButton4Click the container was already saved and is in edit, so this second call does
  // nothing.
  Q_ShipingMarks->BeforeInsert = [this](db::TDataSet&) { GravaContainer(false); };
  Q_ShipingMarks->AfterInsert = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_CONTAINER_SHIPING")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_CONTAINER_SHIPING"));
    ds.FieldByName("ID_CONTAINER").SetValue(C().FieldByName("ID_CONTAINER").Value());
  };
  // The check sits on the dataset so that it holds for every post: from the grid, and from
  // PostaShippingMark when the dialog saves. Null and empty text are both refused, but a mark of
  // blanks alone is not empty and passes this test.
  Q_ShipingMarks->BeforePost = [](db::TDataSet& ds) {
    const db::TField& marca = ds.FieldByName("SHIPING_MARK");
    if (marca.IsNull() || marca.AsString().empty()) {
      Erro("Informe o Shiping! ");
      // Raises the exception that stops the Post, so the row is not written and remains pending
      // for the user to complete or cancel.
      rtl::Abort();
    }
  };
  SpeedButton4 = Botao(*this, *tabShiping, "SpeedButton4", "Inclui Item",
                       [this](vcl::TObject* s) { SpeedButton4Click(s); });
  btnExcluirShiping = Botao(*this, *tabShiping, "btnExcluirShiping", "Exclui Item",
                            [this](vcl::TObject* s) { btnExcluirShipingClick(s); });
  const framework::Grades g =
      framework::CriaGrades(*this, {{.grade = "cxGridShiping",
                                     .lugar = "tabShiping",
                                     .nome = "cxGridShipingDBTableView1",
                                     .fonte = DS_ShipingMarks.get(),
                                     .chave = "ID_CONTAINER_SHIPING",
                                     .colunas = {{"SHIPING_MARK", "Shipping Marks"}},
                                     .linha_nova = true,
                                     .texto_linha_nova = kNovoRegistro}});
  g.Liga(cxGridShiping, "cxGridShiping");
  g.Liga(cxGridShipingDBTableView1, "cxGridShipingDBTableView1");
  pmShiping = CriaPopup(
      "pmShiping", *cxGridShiping, [this](vcl::TObject* s) { SpeedButton4Click(s); },
      [this](vcl::TObject* s) { btnExcluirShipingClick(s); });
}

// Unlike the other two tabs, this one mixes fields of the container itself (the flag and the
// supplier, bound to container_) with a dataset of its own for the notes. The first are written by
// Grava, the notes at once.
void Form::CriaExportacaoIndireta() {
  const framework::Controle linhas[] = {
      {"TabSheet4", framework::TipoControle::Check, "DBCB_ExportacaoIndireta",
       "EXPORTACAO_INDIRETA", "Exportação Indireta"},
      {"TabSheet4", framework::TipoControle::Edit, "DBEditFornecedor", "CODIGO_FORNECEDOR_IND",
       "Fornecedor"},
      {"TabSheet4", framework::TipoControle::Text, "DBTextFornecedor", "RAZAO_FORNECEDOR_IND"},
  };
  const framework::Controles c = framework::CriaControles(*this, &container_, linhas);
  c.Liga(DBCB_ExportacaoIndireta, "DBCB_ExportacaoIndireta");
  c.Liga(DBEditFornecedor, "DBEditFornecedor");
  c.Liga(DBTextFornecedor, "DBTextFornecedor");
  DBCB_ExportacaoIndireta->OnClick = [this](vcl::TObject* s) { DBCB_ExportacaoIndiretaClick(s); };
  // The search must be created after the controls, since it attaches to DBEditFornecedor by name,
  // and its button can be fetched only after that. Leaving the edit runs DBEditFornecedorExit,
  // which fills in the supplier's name.
  buscasFornecedor_.Cria(*this, {{.edit = "DBEditFornecedor",
                                  .botao = "b_Fornecedor",
                                  .sql = [] { return std::string(kFornecedorSQL); },
                                  .saida = [this](vcl::TObject* s) { DBEditFornecedorExit(s); }}});
  b_Fornecedor = buscasFornecedor_.Botao("DBEditFornecedor");

  Filho(Q_ExportIndireta, Upd_ExportIndireta, DS_ExportIndireta, "Q_ExportIndireta",
        kExportIndiretaSQL,
        Atualizacao("Upd_ExportIndireta", kTag, "NAVIR_VEN.CONTAINER_EXPORT_INDIRETA",
                    "ID_CONTAINER_EXPORT_INDIRETA", {"ID_CONTAINER", "SEQUENCIAL_NOTA_ENTRADA"},
                    {"SEQUENCIAL_NOTA_ENTRADA"}),
        "DS_ExportIndireta");
  // The note's and supplier's columns are read, never written.
  Q_ExportIndireta->AfterOpen = [](db::TDataSet& ds) {
    // A row added by B_IncluiNotaClick holds only its two keys and the note's; ESPECIE, SERIE and
    // the other joined columns are null. A required one among them would make Post refuse the row.
    // It is done on each opening, so ReabreNotas keeps it in force.
    for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetRequired(false);
  };
  // There is no BeforeInsert here as on the other tabs: the grid is read-only and notes enter
  // through B_IncluiNotaClick, which saves the container first.
  Q_ExportIndireta->AfterInsert = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_CONTAINER_EXPORT_INDIRETA")
        .SetAsFloat(ProximoSequencial("navir_ven.sq_container_export_indireta"));
    ds.FieldByName("ID_CONTAINER").SetValue(C().FieldByName("ID_CONTAINER").Value());
  };
  // Must exist before the buttons and the grid: the buttons take it as parent and the grid names
  // it as its place.
  GroupBoxNotas = vcl::Create<vcl::TGroupBox>(*this, "GroupBoxNotas");
  GroupBoxNotas->SetParent(TabSheet4);
  GroupBoxNotas->SetAlign(vcl::TAlign::alClient);
  GroupBoxNotas->SetCaption("Notas Fiscais Referenciadas");
  B_IncluiNota = Botao(*this, *GroupBoxNotas, "B_IncluiNota", "Inclui Item",
                       [this](vcl::TObject* s) { B_IncluiNotaClick(s); });
  B_IncluiNota->SetCaption("Inclui Item");
  B_ExcluiNota = Botao(*this, *GroupBoxNotas, "B_ExcluiNota", "Exclui Item",
                       [this](vcl::TObject* s) { B_ExcluiNotaClick(s); });
  B_ExcluiNota->SetCaption("Exclui Item");
  const framework::Grades g =
      framework::CriaGrades(*this, {{.grade = "cxGridNotas",
                                     .lugar = "GroupBoxNotas",
                                     .nome = "cxGridNotasDBTableView1",
                                     .fonte = DS_ExportIndireta.get(),
                                     .chave = "ID_CONTAINER_EXPORT_INDIRETA",
                                     .colunas = {{"CODIGO_CLIENTE_FORNECEDOR", "Código"},
                                                 {"NOME_CLIENTE_FORNECEDOR", "Fornecedor"},
                                                 {"ESPECIE", "Espécie"},
                                                 {"SERIE", "Série"},
                                                 {"NOTA_ENTRADA", "Documento"},
                                                 {"DATA_ENTRADA", "Data Entrada"}},
                                     .edita = false,
                                     .exclui = false}});
  g.Liga(cxGridNotas, "cxGridNotas");
  g.Liga(cxGridNotasDBTableView1, "cxGridNotasDBTableView1");
  pmNotas = CriaPopup(
      "pmNotas", *cxGridNotas, [this](vcl::TObject* s) { B_IncluiNotaClick(s); },
      [this](vcl::TObject* s) { B_ExcluiNotaClick(s); });
}

// ---- opening: the notes (2), the certificates (4), the marks (5) ----

void Form::AbreExportacaoIndireta() {
  // The notes are read before the controls are set, because enabling them ends in
  // AjustaFornecedor, which asks TemNotas whether the supplier may still be changed.
  ReabreNotas();
  HabilitaExportacaoIndireta(C().FieldByName("EXPORTACAO_INDIRETA").AsFloat() == 1);
}

// Besides reading the certificates, applies two edit masks from the export parameters. A null or
// empty parameter sets no mask. The first is set after Open, when the dataset has its fields.
void Form::AbreCertificados() {
  Q_ContainerCertificado->Close();
  Q_ContainerCertificado->ParamByName("ID_CONTAINER")
      .SetValue(C().FieldByName("ID_CONTAINER").Value());
  Q_ContainerCertificado->Open();
  const rtl::Variant certificado = detalhe_.ParametroExportacao("MASCARA_CERTIFICADO_SANITARIO");
  if (!certificado.IsNull() && !certificado.AsString().empty()) {
    Q_ContainerCertificado->FieldByName("NUMERO").SetEditMask(certificado.AsString());
  }
  // This mask is for the container's own number, a field outside the certificates' dataset, though
  // it is set while they are opened.
  const rtl::Variant mascara = detalhe_.ParametroExportacao("MASCARA_NUMERO_CONTAINER");
  if (!mascara.IsNull() && !mascara.AsString().empty()) {
    C().FieldByName("NUMERO_CONTAINER").SetEditMask(mascara.AsString());
  }
}

void Form::AbreShippingMarks() {
  Q_ShipingMarks->Close();
  Q_ShipingMarks->ParamByName("id_container").SetValue(C().FieldByName("ID_CONTAINER").Value());
  Q_ShipingMarks->Open();
}

// The reading is repeated after an inclusion, after the flag is removed and before the dialog
// closes. Closing first is needed for the new parameter value to take effect in the query.
void Form::ReabreNotas() {
  Q_ExportIndireta->Close();
  Q_ExportIndireta->ParamByName("id_container").SetValue(C().FieldByName("ID_CONTAINER").Value());
  Q_ExportIndireta->Open();
}

// A dataset not yet opened counts as having no notes; Active is tested first so that IsEmpty is
// not asked of a closed one.
bool Form::TemNotas() const { return Q_ExportIndireta->Active() && !Q_ExportIndireta->IsEmpty(); }

// Turns the whole tab on or off, the flag's box aside. When turning on, the supplier is enabled
// with the rest and then narrowed by AjustaFornecedor: with two notes present the add and delete
// buttons work but the supplier stays locked. When turning off that step is skipped, as it would
// enable the supplier again on a container without notes.
void Form::HabilitaExportacaoIndireta(bool habilita) {
  GroupBoxNotas->SetEnabled(habilita);
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{B_IncluiNota, B_ExcluiNota}) {
    c->SetEnabled(habilita);
  }
  pmNotas->Items().Items(0)->SetEnabled(habilita);
  pmNotas->Items().Items(2)->SetEnabled(habilita);
  Habilita(*DBEditFornecedor, habilita);
  b_Fornecedor->SetEnabled(habilita);
  if (habilita) AjustaFornecedor();
}

// The notes offered for inclusion are those of the container's supplier, so the supplier is locked
// from the first note on and freed when the last is deleted. It must be called after each change
// in the number of notes, and only while the tab is enabled, since it does not look at the flag.
void Form::AjustaFornecedor() {
  const bool livre = !TemNotas();
  Habilita(*DBEditFornecedor, livre);
  b_Fornecedor->SetEnabled(livre);
}

// Makes sure the container is stored before a child row refers to it. In insert state it always
// saves; in edit state only when emEdicao is true; in browse nothing happens. So a new container
// goes from insert to saved and back to edit, and a second GravaContainer(false) right after it
// does nothing.
void Form::GravaContainer(bool emEdicao) {
  const db::TDataSetState estado = C().State();
  if (estado == db::dsInsert || (emEdicao && estado == db::dsEdit)) {
    Grava();
    // The save is followed by edit state so that the user can go on typing in the dialog's fields.
    C().Edit();
  }
}

// ---- certificates ----

void Form::btnAddContainerCertificadoClick(vcl::TObject*) {
  // Saves before the focus moves and before Insert. BeforeInsert would save too, but here it finds
  // the container already in edit and lets the insert through.
  GravaContainer(false);
  if (cxGrid2->CanFocus()) cxGrid2->SetFocus();
  Q_ContainerCertificado->Insert();
}

void Form::btnExcluiContainerCertificadoClick(vcl::TObject*) {
  // The order matters: on an empty grid the handler leaves without asking. The deletion is written
  // at once, so cancelling the dialog later does not bring the certificate back.
  if (Q_ContainerCertificado->IsEmpty() || !Confirma(*this)) return;
  Q_ContainerCertificado->Delete();
}

// ---- shipping marks ----

void Form::SpeedButton4Click(vcl::TObject*) {
  // Without export parameters the marks are not loaded, nor added to.
  if (!Q_ShipingMarks->Active()) return;
  GravaContainer(false);
  if (cxGridShiping->CanFocus()) cxGridShiping->SetFocus();
  Q_ShipingMarks->Insert();
}

void Form::btnExcluirShipingClick(vcl::TObject*) {
  // Active comes first, as the marks may never have been opened; the question is asked last, only
  // when there is a row to delete.
  if (!Q_ShipingMarks->Active() || Q_ShipingMarks->IsEmpty() || !Confirma(*this)) return;
  Q_ShipingMarks->Delete();
}

// ---- indirect export ----

void Form::DBCB_ExportacaoIndiretaClick(vcl::TObject*) {
  // The box can fire while the form is being built or loaded, before there is a container to read
  // or change; those clicks are ignored.
  if (!Showing() || container_.DataSet() == nullptr || !C().Active()) return;
  if (DBCB_ExportacaoIndireta->Checked()) {
    HabilitaExportacaoIndireta(true);
    return;
  }
  // The box follows its field too (a cancel, a reopening): only the user's
  // unmarking, which the field takes on exit, removes the notes.
  if (C().FieldByName("EXPORTACAO_INDIRETA").AsFloat() != 1) {
    HabilitaExportacaoIndireta(false);
    return;
  }
  // Fields can be set only in edit or insert state. A container already in either is left as it
  // is, so a new one is not taken out of insert.
  if (C().State() == db::dsBrowse) C().Edit();
  // The box would pass its value to the field only on exit, so the field is set here for Grava to
  // store it. Should this assignment make the box fire again, the test above finds 0 and merely
  // disables the tab.
  C().FieldByName("EXPORTACAO_INDIRETA").SetAsFloat(0);
  C().FieldByName("CODIGO_FORNECEDOR_IND").Clear();
  C().FieldByName("RAZAO_FORNECEDOR_IND").Clear();
  // The container is saved without flag and supplier before its notes are deleted; an exception in
  // the save leaves this method, and the notes stay.
  Grava();
  C().Edit();
  // Removes all the container's notes in one statement, outside Q_ExportIndireta. That dataset
  // still holds the old rows afterwards, hence the reopening that follows.
  db::TQuery apaga;
  apaga.SetDatabaseName("Data_Base");
  apaga.SQL().SetText(
      "DELETE /*PRG# 7312*/ FROM NAVIR_VEN.CONTAINER_EXPORT_INDIRETA WHERE ID_CONTAINER = "
      ":ID_CONTAINER");
  apaga.ParamByName("ID_CONTAINER").SetValue(C().FieldByName("ID_CONTAINER").Value());
  apaga.ExecSQL();
  ReabreNotas();
  HabilitaExportacaoIndireta(false);
}

void Form::b_FornecedorClick(vcl::TObject*) { buscasFornecedor_.Pesquisa("DBEditFornecedor"); }

// Runs on leaving the supplier edit: looks up the name for the typed code, then refuses an
// inactive supplier. A null code ends it at once, leaving the name field untouched.
void Form::DBEditFornecedorExit(vcl::TObject*) {
  const db::TField& codigo = C().FieldByName("CODIGO_FORNECEDOR_IND");
  if (codigo.IsNull()) return;
  const rtl::Variant nome = BuscaValor("NAVIR_MAT.FORNECEDOR", "/*PRG# 7312*/ RAZAO_SOCIAL",
                                       "CODIGO_FORNECEDOR", codigo.Value());
  // The name is written even when the lookup gave null, so a code that finds nobody clears the
  // name of the previous supplier. Outside edit state the field cannot be set and is left alone.
  if (EmEdicao()) C().FieldByName("RAZAO_FORNECEDOR_IND").SetValue(nome);
  // A code of 0 or one without a name skips the check of activity, which applies only to a
  // supplier that was found.
  if (codigo.AsFloat() == 0 || nome.IsNull()) return;
  if (!ParteAtiva("NAVIR_MAT.FORNECEDOR", "/*PRG# 7312*/ ID_ENTIDADE", "CODIGO_FORNECEDOR",
                  codigo.Value())) {
    Erro(
        "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de "
        "Entidades! ");
    // The focus goes back to the edit before the abort, because nothing after rtl::Abort runs.
    if (DBEditFornecedor->CanFocus()) DBEditFornecedor->SetFocus();
    rtl::Abort();
  }
}

void Form::B_IncluiNotaClick(vcl::TObject*) {
  // With true, pending changes are saved in edit state too, so the supplier and the flag are
  // stored before a note that depends on them is written.
  GravaContainer(true);
  const db::TField& fornecedor = C().FieldByName("CODIGO_FORNECEDOR_IND");
  if (fornecedor.IsNull() || fornecedor.AsString().empty()) {
    Erro("Fornecedor não informado! Por favor, verifique! ");
    return;
  }
  db::TParams valores;
  valores.CreateParam(db::ftFloat, "CODIGO_FORNECEDOR", db::ptInput)
      .SetAsFloat(fornecedor.AsFloat());
  valores.CreateParam(db::ftFloat, "ID_CONTAINER", db::ptInput)
      .SetAsFloat(C().FieldByName("ID_CONTAINER").AsFloat());
  // The search receives supplier and container as bound values, and what it returns is stored as
  // SEQUENCIAL_NOTA_ENTRADA. It must therefore be the "Chave" column of kNotasSQL, not the
  // document number.
  const rtl::Variant nota =
      F_PesquisaGlobal5->Open(kNotasSQL, valores, 5, 3, 3, pgStyle::pgWordSearch, "");
  // Leaving the search without a choice inserts nothing, though the container has already been
  // saved by then.
  if (nota.IsNullOrEmpty()) return;
  // AfterInsert supplies the row's key and the container, so only the note remains to be set
  // before the Post.
  Q_ExportIndireta->Insert();
  Q_ExportIndireta->FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota);
  Q_ExportIndireta->Post();
  // The posted row has only keys; the document, date and supplier shown in the grid come from the
  // query's joins and appear after a new reading. AjustaFornecedor follows it so as to count the
  // note just added.
  ReabreNotas();
  AjustaFornecedor();
}

void Form::B_ExcluiNotaClick(vcl::TObject*) {
  // The container is saved even if the list turns out to be empty or the user then answers No.
  GravaContainer(true);
  if (Q_ExportIndireta->IsEmpty() || !Confirma(*this)) return;
  Q_ExportIndireta->Delete();
  // If that was the last note, the supplier can be changed again.
  AjustaFornecedor();
}

// ---- leaving ----

// A pending shipping mark is posted before the container is saved.
void Form::PostaShippingMark() {
  // Does nothing when the marks were not opened or no row is pending. Post runs the BeforePost
  // check, so an empty mark shows its message and the abort passes on to the caller.
  if (Q_ShipingMarks->Active() &&
      (Q_ShipingMarks->State() == db::dsInsert || Q_ShipingMarks->State() == db::dsEdit)) {
    Q_ShipingMarks->Post();
  }
}

// An indirect-export container needs an entry note.
void Form::RecusaSemNotas(vcl::TCloseAction& Action) {
  // A close already refused elsewhere is left so, which spares the user a second message; without
  // an open container there is nothing to check.
  if (Action == vcl::TCloseAction::caNone || container_.DataSet() == nullptr || !C().Active()) {
    return;
  }
  if (C().FieldByName("EXPORTACAO_INDIRETA").AsFloat() != 1) return;
  // The notes are read again so that the decision rests on what the database holds now, not on
  // rows left in the dataset.
  ReabreNotas();
  if (TemNotas()) return;
  Erro(
      "Este Container está marcado como Exportação Indireta e não foi informado nenhuma Nota de "
      "Entrada! Por favor, verifique!");
  // caNone cancels the close: the dialog stays open for the user to add a note or unmark the box.
  Action = vcl::TCloseAction::caNone;
}
