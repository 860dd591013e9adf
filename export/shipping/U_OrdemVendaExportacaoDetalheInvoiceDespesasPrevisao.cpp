/*
 * Edits one expense forecast row through the data source its creator passes in, and keeps the
 * account number, internal account code and description of that row in step. The user types a
 * number or picks one from the global search; both ways end in edtContaContabilExit, which looks
 * the number up and writes code and description, or clears both. The typed lookup and the search
 * list share one SQL condition, so they accept the same accounts. SomenteLeitura turns the form
 * into a display of the row.
 */
#include "U_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao.h"

#include <memory>

#include "Controles.h"
#include "U_PesquisaGlobal5.h"
#include "db/query.h"

namespace {

using T = framework::TipoControle;
using Form = TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao;

// The third entry of each row is the key that the constructor's Liga calls use, so a renamed
// control must change in both places.
const framework::Controle kControles[] = {
    {"", T::Text, "dtEmpresa", "RAZAO_SOCIAL", "Empresa"},
    {"", T::Date, "edtDataPrevisao", "DATA_PREVISAO", "Data Prevista"},
    {"", T::Edit, "edtContaContabil", "CONTA", "Conta Contabil"},
    {"", T::Edit, "edtDescContacontabil", "DESCRICAO_CONTA_CONTABIL"},
    {"", T::Edit, "edtValor", "VALOR", "Valor"},
};

// The accounts a forecast may take: active leaves of the company
// (:CODIGO_EMPRESA) or of its head office.
const char* const kContasDaEmpresa =
    "  FROM NAVIR_FIS.CONTA_CONTABIL C\n"
    " WHERE C.ATIVA = 1\n"
    "   AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NAVIR_FIS.FILIAL F\n"
    "                                 WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
    "   AND NAVIR_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0";

// Covers a new row as well as a changed one; in browse state the account lookup leaves the row
// alone.
bool Editando(const db::TDataSet& ds) {
  return ds.State() == db::dsEdit || ds.State() == db::dsInsert;
}

}  // namespace

Form::TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao(db::TDataSource& Despesas,
                                                            const std::string& Empresa)
    : despesas_(Despesas) {
  SetCaption("Detalhe Invoice Despesas Previsão");
  lbEmpresaSelecionada = vcl::Create<vcl::TLabel>(*this, "lbEmpresaSelecionada");
  lbEmpresaSelecionada->SetParent(this);
  lbEmpresaSelecionada->SetCaption(Empresa);
  const framework::Controles c = framework::CriaControles(*this, &despesas_, kControles);
  c.Liga(edtDataPrevisao, "edtDataPrevisao");
  c.Liga(edtContaContabil, "edtContaContabil");
  c.Liga(edtDescContacontabil, "edtDescContacontabil");
  c.Liga(edtValor, "edtValor");
  edtDescContacontabil->SetReadOnly(true);
  btnContaContabil = vcl::Create<vcl::TSpeedButton>(*this, "btnContaContabil");
  btnContaContabil->SetParent(this);
  btnContaContabil->OnClick = [this](vcl::TObject* s) { btnContaContabilClick(s); };
  edtContaContabil->OnExit = [this](vcl::TObject* s) { edtContaContabilExit(s); };
  FirstTabField = edtDataPrevisao;
}

void Form::edtContaContabilExit(vcl::TObject*) {
  db::TDataSet& ds = Dados();
  if (!Editando(ds)) return;
  auto q = std::make_unique<db::TQuery>();
  q->SetDatabaseName("Data_Base");
  q->SQL().SetText(std::string("SELECT /*PRG# 7309*/ C.CODIGO_CONTA_CONTABIL, C.DESCRICAO\n") +
                   kContasDaEmpresa + "\n   AND C.CONTA = :CONTA");
  q->ParamByName("CODIGO_EMPRESA").SetAsFloat(ds.FieldByName("CODIGO_EMPRESA").AsFloat());
  const db::TField& conta = ds.FieldByName("CONTA");
  // An empty account number is bound as null. In SQL, CONTA = NULL matches no row, so emptying the
  // field also clears code and description below.
  if (conta.IsNull()) {
    q->ParamByName("CONTA").Clear();
  } else {
    q->ParamByName("CONTA").SetAsFloat(conta.AsFloat());
  }
  q->Open();
  db::TField& codigo = ds.FieldByName("CODIGO_CONTA_CONTABIL");
  db::TField& descricao = ds.FieldByName("DESCRICAO_CONTA_CONTABIL");
  // An unknown, inactive or parent account does not block the exit: the typed number stays, but
  // the row loses its account code.
  if (q->IsEmpty()) {
    codigo.Clear();
    descricao.Clear();
    return;
  }
  // Fields are read by position, so the SELECT above must keep the code first and the description
  // second.
  codigo.SetValue(q->Fields(0).Value());
  descricao.SetValue(q->Fields(1).Value());
}

void Form::btnContaContabilClick(vcl::TObject*) {
  db::TDataSet& ds = Dados();
  db::TParams valores;
  valores.CreateParam(db::ftFloat, "CODIGO_EMPRESA", db::ptInput)
      .SetAsFloat(ds.FieldByName("CODIGO_EMPRESA").AsFloat());
  const std::string sql =
      std::string(
          "SELECT /*PRG# 7309*/ C.CONTA \"Conta\", C.CLASSIFICACAO \"Classificação\",\n"
          "       C.DESCRICAO \"Descrição\"\n") +
      kContasDaEmpresa + "\n ORDER BY C.CLASSIFICACAO";
  const rtl::Variant v = F_PesquisaGlobal5->Open(sql, valores, 1, 3, 3, pgStyle::pgWordSearch, "");
  if (v.IsNullOrEmpty()) return;
  // The row must be in edit state before CONTA is written, and edtContaContabilExit would return
  // early in browse state.
  if (ds.State() == db::dsBrowse) ds.Edit();
  ds.FieldByName("CONTA").SetValue(v);
  // Called directly so that code and description follow the picked number without waiting for the
  // user to leave the field.
  edtContaContabilExit(btnContaContabil);
}

void Form::SomenteLeitura() {
  for (vcl::TControl* c :
       {static_cast<vcl::TControl*>(B_Novo), static_cast<vcl::TControl*>(B_Grava),
        static_cast<vcl::TControl*>(edtDataPrevisao), static_cast<vcl::TControl*>(edtContaContabil),
        static_cast<vcl::TControl*>(btnContaContabil), static_cast<vcl::TControl*>(edtValor)}) {
    c->SetEnabled(false);
  }
  // The menu items are disabled along with the buttons, or new and save would stay reachable from
  // the menu.
  Novo1->SetEnabled(false);
  Grava1->SetEnabled(false);
  edtDescContacontabil->SetColor(vcl::clBtnFace);
}
