/*
 * Edits one cost line in place on the item form's own dataset, so what is typed or picked here
 * lands directly in that form's current row. The show step loads the order's company and the
 * unified-plan setting, and the account rules, searches and checks read both, so they depend on it
 * having run. A chosen or typed account goes through the same exit handler, which under a unified
 * plan first settles the cost object from the ledger account and then tests the account against
 * one of three rules. The cost object search reuses the ledger query left open by that step. A
 * refused account aborts the operation, while a doubtful cost object only brings a warning.
 */
#include "U_OrdemCompraDiretaDetalheItemDistribuicao.h"

#include "Controles.h"
#include "U_Global_Library.h"
#include "U_NAVIR.h"
#include "U_NAVIR7.h"
#include "U_OrdemCompraDireta.h"
#include "U_OrdemCompraDiretaDetalhe.h"
#include "U_OrdemCompraDiretaDetalheItem.h"
#include "detail/compra_detalhe.h"
#include "rtl/text.h"
#include "vcl/forms.h"

namespace {

using T = framework::TipoControle;

constexpr const char* kTitulo = "Distribuição Financeira";
constexpr const char* kObjetoNaoEncontrado = "\"Objeto de Custo\" não encontrado!";
constexpr const char* kObjetoNaoAtivado = "\"Objeto de Custo\" não ativado!";

// The names here are also the keys the constructor uses to link the members and set up the
// searches, so renaming one means changing it there too. Rows without a fonte take the default
// source, the item form's DS_Distrib; the two totals name DS_TotalDistrib, which must match the
// key passed to CriaControles.
const framework::Controle kControles[] = {
    {.lugar = "pnlLinha", .tipo = T::Edit, .nome = "dbValor", .campo = "VALOR", .legenda = "Valor"},
    {.lugar = "gbDestino",
     .tipo = T::Edit,
     .nome = "dbEmpenho",
     .campo = "CODIGO_EMPENHO",
     .legenda = "Empenho"},
    {"gbDestino", T::Text, "dbLbl_Empenho", "DESCRICAO_EMPENHO"},
    {"gbDestino", T::Edit, "dbObjCusto", "CODIGO_OBJETO_CUSTO", "Objeto Custo"},
    {"gbDestino", T::Text, "dbLbl_Objeto", "DESCRICAO_OBJ"},
    {.lugar = "pnlLinha",
     .tipo = T::Text,
     .nome = "dbLbl_Distribuido",
     .campo = "VALOR_DISTRIBUIDO",
     .legenda = "Distribuído",
     .fonte = "DS_TotalDistrib"},
    {.lugar = "pnlLinha",
     .tipo = T::Text,
     .nome = "dbLbl_ADistribuir",
     .campo = "VALOR_A_DISTRIBUIR",
     .legenda = "A Distribuir",
     .fonte = "DS_TotalDistrib"},
};

// The ledger account of a commitment account in the company or the
// company it is a branch of: its cost centre, its linked cost objects (the
// one, when only one is linked).
constexpr const char* kContaContabilSQL =
    "SELECT /*PRG #7575*/ E.CODIGO_EMPENHO, C.POSSUI_CENTRO_CUSTO,\n"
    "       (SELECT COUNT(*) FROM NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO O\n"
    "         WHERE O.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,\n"
    "       (SELECT DECODE(COUNT(*), 1, MAX(O.CODIGO_OBJETO_CUSTO), NULL)\n"
    "          FROM NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO O\n"
    "         WHERE O.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) CODIGO_OBJETO_CUSTO,\n"
    "       C.CODIGO_CONTA_CONTABIL, C.CONTA,\n"
    "       (SELECT OC.DESCRICAO FROM NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO O,\n"
    "               NAVIR_GER.OBJETO_CUSTO OC\n"
    "         WHERE O.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL\n"
    "           AND OC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
    "           AND (SELECT COUNT(*) FROM NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO O2\n"
    "                 WHERE O2.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) = 1) DESCRICAO\n"
    "  FROM NAVIR_FIS.CONTA_CONTABIL C, NAVIR_GER.EMPENHO E\n"
    " WHERE E.CODIGO_EMPENHO = :codigo_empenho\n"
    "   AND C.CONTA = E.CODIGO_EMPENHO\n"
    "   AND (C.CODIGO_EMPRESA = :codigo_empresa\n"
    "        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NAVIR_FIS.FILIAL F\n"
    "                                 WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))\n"
    " ORDER BY C.CODIGO_CONTA_CONTABIL";

// The three account rules: the accounts (of the search and of the typed
// account's test, the material and the company bound as :CODIGO_MATERIAL
// and :CODIGO_EMPRESA) and the text of a refused one.
struct RegraConta {
  // The description comes first and the account code second in each rule, because the account
  // search takes its result from column 2.
  const char* colunas;  // the search's columns
  const char* tabelas;
  // Used by both statements and joined to other conditions with AND, so any OR must stay inside
  // parentheses. An OR at the top level would let the typed account's test return accounts other
  // than the typed one.
  const char* condicao;
  // Carries its own leading AND, since it is appended directly after condicao; it is empty when
  // the search needs nothing more. The typed account's test does not apply it.
  const char* busca_extra;  // the search's own condition
  const char* mensagem;
};

// Indexed by the result of Regra, so the order matters. Rule 0 follows the material's group: with
// PERMITE_TODAS_CONTAS_CONSUMO null or 0 and account 120 on the group, only 120 passes; with no
// account on the group, those in GRUPO_OBJETO_EMPENHO pass; with 1, every active account does.
// Rule 1 wants a financial account with a ledger account in the company or the company it is a
// branch of, for which POSSUI_FILHOS gives 0. Rule 2 reaches the account through the cost objects
// tied to the database user.
const RegraConta kRegras[] = {
    {"E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Conta Contábil\"",
     "NAVIR_GER.EMPENHO E, NAVIR_MAT.MATERIAL M, NAVIR_MAT.GRUPO G",
     "M.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
     "   AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
     "   AND E.ATIVO = 1\n"
     "   AND ((NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND G.CODIGO_EMPENHO IS NOT NULL\n"
     "         AND E.CODIGO_EMPENHO = G.CODIGO_EMPENHO)\n"
     "        OR (NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND G.CODIGO_EMPENHO IS NULL\n"
     "            AND EXISTS (SELECT 1 FROM NAVIR_MAT.GRUPO_OBJETO_EMPENHO GO\n"
     "                         WHERE GO.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
     "                           AND GO.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
     "                           AND GO.CODIGO_EMPENHO = E.CODIGO_EMPENHO))\n"
     "        OR G.PERMITE_TODAS_CONTAS_CONSUMO = 1)",
     "\n   AND EXISTS (SELECT 1 FROM NAVIR_GER.GRUPO_EMPENHO GE\n"
     "                WHERE GE.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
     "                  AND GE.TIPO IN ('D', 'I'))",
     "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no "
     "grupo famila deste material! Verifique o cadastro de Conta Contábil!"},
    {"E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Conta Contábil\"",
     "NAVIR_GER.EMPENHO E, NAVIR_GER.GRUPO_EMPENHO GE",
     "E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
     "   AND GE.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND GE.TIPO IN ('D', 'I')\n"
     "   AND EXISTS (SELECT 1 FROM NAVIR_FIS.CONTA_CONTABIL CC\n"
     "                WHERE CC.CONTA = E.CODIGO_EMPENHO\n"
     "                  AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
     "                       OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA\n"
     "                                                  FROM NAVIR_FIS.FILIAL F\n"
     "                                                 WHERE F.CODIGO_EMPRESA_FILIAL ="
     " :CODIGO_EMPRESA))\n"
     "                  AND NAVIR_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL)"
     " = 0)",
     "",
     "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada "
     "como visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!"},
    {"E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código Empenho\"",
     "NAVIR_GER.EMPENHO E, NAVIR_GER.GRUPO_EMPENHO GE",
     "E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
     "   AND GE.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND GE.TIPO IN ('D', 'I')\n"
     "   AND EXISTS (SELECT 1 FROM NAVIR_GER.EMPENHO_CONTA EC,\n"
     "                      NAVIR_GER.OBJETO_CUSTO_FUNCIONARIO OCF, NAVIR_RH.FUNCIONARIO FU\n"
     "                WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO\n"
     "                  AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
     "                  AND OCF.CODIGO_OBJETO_CUSTO = EC.CODIGO_OBJETO_CUSTO\n"
     "                  AND FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO\n"
     "                  AND FU.USERNAME = USER)",
     "",
     "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não "
     "estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!"},
};

// The general list, used when the ledger account does not narrow the choice. The code is the first
// column here, unlike in the account search, so that search entry sets no resultado.
constexpr const char* kObjetosAtivosSQL =
    "SELECT /*PRG #7575*/ CODIGO_OBJETO_CUSTO \"Código\", DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_GER.OBJETO_CUSTO\n"
    " WHERE ATIVO = 1\n"
    " ORDER BY \"Código\"";

}  // namespace

// The item form must already have its data sources, because the controls are bound to them here.
// The reference to it is kept, not owned, so the item form has to outlive this one.
TF_OrdemCompraDiretaDetalheItemDistribuicao::TF_OrdemCompraDiretaDetalheItemDistribuicao(
    TF_OrdemCompraDiretaDetalheItem& item)
    : item_(item) {
  SetCaption(kTitulo);
  pnlLinha = vcl::Create<vcl::TPanel>(*this, "pnlLinha");
  pnlLinha->SetParent(this);
  pnlLinha->SetAlign(vcl::TAlign::alClient);
  gbDestino = vcl::Create<vcl::TGroupBox>(*this, "gbDestino");
  gbDestino->SetParent(pnlLinha);
  gbDestino->SetCaption("Destino");
  const framework::Controles c =
      framework::CriaControles(*this, item_.DS_Distrib.get(), kControles,
                               {{"DS_TotalDistrib", item_.DS_TotalDistrib.get()}});
  c.Liga(dbValor, "dbValor");
  c.Liga(dbEmpenho, "dbEmpenho");
  // Kept apart from the edit because the show step changes this caption according to the plan in
  // force.
  Label4 = c.Legenda("dbEmpenho");
  c.Liga(dbLbl_Empenho, "dbLbl_Empenho");
  c.Liga(dbObjCusto, "dbObjCusto");
  c.Liga(dbLbl_Objeto, "dbLbl_Objeto");
  c.Liga(dbLbl_Distribuido, "dbLbl_Distribuido");
  c.Liga(dbLbl_ADistribuir, "dbLbl_ADistribuir");
  // The callbacks read the form's state when they are called, not when they are registered. That
  // is why the company and the plan, still zero at this point, can be filled in later by the show
  // step.
  buscas_.Cria(*this,
               {{.edit = "dbEmpenho",
                 .botao = "b_Empenho",
                 .sql = [this] { return BuscaEmpenhoSQL(); },
                 .valores = [this] { return ValoresConta(); },
                 .resultado = 2,
                 .operador = 1,
                 .escolha =
                     [this](const rtl::Variant& v) {
                       Linha().FieldByName("CODIGO_EMPENHO").SetValue(v);
                       Linha()
                           .FieldByName("DESCRICAO_EMPENHO")
                           .SetValue(BuscaValorXE("NAVIR_GER.EMPENHO", "DESCRICAO",
                                                  "CODIGO_EMPENHO", v, "ATIVO = 1"));
                       // Setting the field from code does not leave the edit, so the exit check is
                       // called by hand. Without it a picked account would skip the rule test and,
                       // under a unified plan, would not settle the cost object.
                       dbEmpenhoExit(dbEmpenho);
                     },
                 .saida = [this](vcl::TObject* s) { dbEmpenhoExit(s); },
                 .dialogo = compra::DialogoXE},
                {.edit = "dbObjCusto",
                 .botao = "b_ObjCusto",
                 .sql =
                     [this] {
                       if (plano_contas_unificado == 1) {
                         // Runs the ledger query again for the line's current account, so the
                         // count below and the value bound afterwards belong to that account. It
                         // can also change the line's cost object and put the line into edit.
                         verifica_conta_contabil(Linha().FieldByName("CODIGO_EMPENHO").AsFloat());
                         // Only several linked objects narrow the list: an account with 3 links
                         // offers those of the 3 that are active, while one with 0 or 1 falls
                         // through to the general list.
                         if (Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO").AsFloat() > 1) {
                           return std::string(
                               "SELECT /*PRG #7575*/ O.CODIGO_OBJETO_CUSTO \"Objeto "
                               "Custo\", O.DESCRICAO \"Descrição\"\n"
                               "  FROM NAVIR_GER.OBJETO_CUSTO O, "
                               "NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO\n"
                               " WHERE O.ATIVO = 1 AND CO.CODIGO_OBJETO_CUSTO = "
                               "O.CODIGO_OBJETO_CUSTO\n"
                               "   AND CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL");
                         }
                       }
                       return std::string(kObjetosAtivosSQL);
                     },
                 // The ledger account the statement was built for.
                 .valores =
                     [this] {
                       framework::Valores v;
                       // Without a unified plan the ledger query is never opened, and an account
                       // may have no ledger row. In both cases there is no value to bind, and the
                       // list of active objects needs none.
                       if (Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty()) {
                         v.emplace_back(
                             "CODIGO_CONTA_CONTABIL",
                             Q_ContaContabil->FieldByName("CODIGO_CONTA_CONTABIL").Value());
                       }
                       return v;
                     },
                 .operador = 1,
                 .pode = [this] { return b_ObjCusto->Enabled(); },
                 .escolha =
                     [this](const rtl::Variant& v) {
                       Linha().FieldByName("CODIGO_OBJETO_CUSTO").SetValue(v);
                       Linha()
                           .FieldByName("DESCRICAO_OBJ")
                           .SetValue(BuscaValorXE("NAVIR_GER.OBJETO_CUSTO", "DESCRICAO",
                                                  "CODIGO_OBJETO_CUSTO", v, " ATIVO = 1 "));
                     },
                 .saida = [this](vcl::TObject* s) { dbObjCustoExit(s); },
                 .dialogo = compra::DialogoXE}});
  // Fetched only after Cria has made the buttons. The ledger check enables and disables
  // b_ObjCusto, so it cannot run before this.
  b_Empenho = buscas_.Botao("dbEmpenho");
  b_ObjCusto = buscas_.Botao("dbObjCusto");
  Q_ContaContabil = std::make_unique<db::TFDQuery>();
  Q_ContaContabil->SetName("Q_ContaContabil");
  Q_ContaContabil->SQL().SetText(kContaContabilSQL);
  Q_ContaContabil->UpdateOptions().ReadOnly = true;
  Q_ContaContabil->SetConnection(GlobalLibrary().DBXConnection.get());

  // The value edit is made the active control before the base's creation step runs.
  OnCreate = [this](vcl::TObject* s) {
    SetActiveControl(dbValor);
    FormCreate(s);
  };
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

// Gives the live dataset of the item form, not a copy, so every write through it changes the row
// that form is showing.
db::TDataSet& TF_OrdemCompraDiretaDetalheItemDistribuicao::Linha() { return *item_.Q_Distrib; }

// Any application type other than "E", including an empty one, gives rule 0 whatever the plan. The
// result must stay a valid index into kRegras.
int TF_OrdemCompraDiretaDetalheItemDistribuicao::Regra() {
  if (F_OrdemCompraDiretaDetalhe.Get()->Q_ItemCompra->FieldByName("TIPO_APLICACAO").AsString() !=
      "E") {
    return 0;
  }
  return plano_contas_unificado == 1 ? 1 : 2;
}

// Built at each search because the rule depends on the item's application type and the plan. The
// parameters stay as names in the text and are filled from ValoresConta.
std::string TF_OrdemCompraDiretaDetalheItemDistribuicao::BuscaEmpenhoSQL() {
  const RegraConta& r = kRegras[Regra()];
  return std::string("SELECT /*PRG# 5049*/ ") + r.colunas + "\n  FROM " + r.tabelas + "\n WHERE " +
         r.condicao + r.busca_extra;
}

// Returns both values whatever the rule: rule 0 uses the material, rules 1 and 2 the company. The
// company comes from the Empresa field, so the show step must have run.
framework::Valores TF_OrdemCompraDiretaDetalheItemDistribuicao::ValoresConta() {
  return {{"CODIGO_MATERIAL", rtl::Variant(F_OrdemCompraDiretaDetalhe.Get()
                                               ->Q_ItemCompra->FieldByName("CODIGO_MATERIAL")
                                               .AsFloat())},
          {"CODIGO_EMPRESA", rtl::Variant(double(Empresa))}};
}

void TF_OrdemCompraDiretaDetalheItemDistribuicao::FormShow(vcl::TObject* Sender) {
  TCF_DetailGridXE::FormShow(Sender);
  // The company and the plan must be set before the ledger check below, which binds the first and
  // runs only if the second is 1.
  Empresa = F_OrdemCompraDireta.Get()->MainTable->FieldByName("CODIGO_EMPRESA").AsInteger();
  plano_contas_unificado =
      rtl::Variant(ValorConfiguracaoXE("PLANO_CONTAS_UNIFICADO")).ToText() == "1" ? 1 : 0;
  // An existing line needs its cost object edit locked or opened to suit its stored account, and
  // the check may also refill or clear the stored object. A new line is left alone here; leaving
  // the account edit does the same work for it.
  if (Linha().State() == db::dsEdit && plano_contas_unificado == 1) {
    verifica_conta_contabil(Linha().FieldByName("CODIGO_EMPENHO").AsFloat());
  }
  Label4->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
}

void TF_OrdemCompraDiretaDetalheItemDistribuicao::B_NovoClick(vcl::TObject* Sender) {
  TCF_DetailGridXE::B_NovoClick(Sender);
  // An open query keeps the rows it has fetched, so the distributed and remaining amounts are
  // recalculated only by closing and opening it again.
  item_.Q_TotalDistrib->Close();
  item_.Q_TotalDistrib->Open();
}

void TF_OrdemCompraDiretaDetalheItemDistribuicao::verifica_conta_contabil(double codigo_empenho) {
  db::TFDQuery& q = *Q_ContaContabil;
  // The query can find a ledger account in the company and another in the company it is a branch
  // of. They are ordered by CODIGO_CONTA_CONTABIL, and the first row alone decides.
  q.Close();
  q.ParamByName("codigo_empenho").SetAsFloat(codigo_empenho);
  q.ParamByName("codigo_empresa").SetAsFloat(Empresa);
  q.Open();
  db::TDataSet& linha = Linha();
  // Writing a field outside edit or insert raises an exception, so a line that is only being
  // browsed is put into edit first.
  if (linha.State() != db::dsEdit && linha.State() != db::dsInsert) linha.Edit();
  // An account with no ledger row counts as 0 for both values and so ends in the last branch, with
  // the cost object cleared and locked.
  const double centro = q.IsEmpty() ? 0 : q.FieldByName("POSSUI_CENTRO_CUSTO").AsFloat();
  const double objetos = q.IsEmpty() ? 0 : q.FieldByName("POSSUI_OBJETO_CUSTO").AsFloat();
  // With a cost centre and exactly one linked object there is nothing to choose: it is filled in
  // and locked. With a cost centre and 0 or 3 links the user chooses. Without a cost centre the
  // line must carry no object, even if one is linked.
  if (centro == 1 && objetos == 1) {
    linha.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(q.FieldByName("CODIGO_OBJETO_CUSTO").Value());
    linha.FieldByName("DESCRICAO_OBJ").SetValue(q.FieldByName("DESCRICAO").Value());
    b_ObjCusto->SetEnabled(false);
    dbObjCusto->SetReadOnly(true);
  } else if (centro != 0) {
    // Unlocks what an earlier account may have locked. Nothing is written to the line, so an
    // object it already has stays.
    b_ObjCusto->SetEnabled(true);
    dbObjCusto->SetReadOnly(false);
  } else {
    linha.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
    linha.FieldByName("DESCRICAO_OBJ").Clear();
    b_ObjCusto->SetEnabled(false);
    dbObjCusto->SetReadOnly(true);
  }
}

// Runs both when the edit is left and after a pick in the search. It ends in one of three ways: an
// empty account clears the description, a refused one aborts, and an accepted one gets its
// description written.
void TF_OrdemCompraDiretaDetalheItemDistribuicao::dbEmpenhoExit(vcl::TObject*) {
  db::TDataSet& linha = Linha();
  // A line that is not being edited has nothing to check.
  if (linha.State() != db::dsEdit && linha.State() != db::dsInsert) return;
  const db::TField& conta = linha.FieldByName("CODIGO_EMPENHO");
  if (conta.IsNull()) {
    linha.FieldByName("DESCRICAO_EMPENHO").Clear();
    return;
  }
  if (plano_contas_unificado == 1) verifica_conta_contabil(conta.AsFloat());
  const RegraConta& r = kRegras[Regra()];
  // Takes the tables and the condition from the same rule as the search and adds the typed code,
  // so any returned row means the account is allowed.
  auto teste = framework::detail::NovaConsultaXE(
      {std::string("SELECT /*PRG# 5049*/ E.CODIGO_EMPENHO FROM ") + r.tabelas +
       "\n WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO\n   AND " + r.condicao});
  teste->ParamByName("CODIGO_EMPENHO").SetAsFloat(conta.AsFloat());
  // Each rule names one of the two.
  for (const auto& [nome, valor] : ValoresConta()) {
    // A parameter the rule's statement does not contain is not found and is skipped, which lets
    // the same pair of values serve all three rules.
    if (db::TParam* p = teste->Params().FindParam(nome)) p->SetValue(valor);
  }
  teste->Open();
  if (teste->IsEmpty()) {
    vcl::MessageDlg(r.mensagem, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    // Asking a hidden or disabled control to take the focus raises an exception, hence the test
    // first.
    if (dbEmpenho->CanFocus()) dbEmpenho->SetFocus();
    // Raises the silent exception, so the description below is not written and whatever called
    // this handler stops as well.
    rtl::Abort();
  }
  // No active filter is needed here, because each rule's condition has already required ATIVO = 1.
  linha.FieldByName("DESCRICAO_EMPENHO")
      .SetValue(BuscaValorXE("NAVIR_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", conta.Value()));
}

// The key is the edit's name as registered in the constructor; the pick then comes back through
// that entry's escolha callback.
void TF_OrdemCompraDiretaDetalheItemDistribuicao::b_EmpenhoClick(vcl::TObject*) {
  buscas_.Pesquisa("dbEmpenho");
}

void TF_OrdemCompraDiretaDetalheItemDistribuicao::dbObjCustoExit(vcl::TObject*) {
  db::TDataSet& linha = Linha();
  // A line that is not being edited has nothing to check.
  if (linha.State() != db::dsEdit && linha.State() != db::dsInsert) return;
  const db::TField& objeto = linha.FieldByName("CODIGO_OBJETO_CUSTO");
  if (objeto.IsNull()) {
    linha.FieldByName("DESCRICAO_OBJ").Clear();
    return;
  }
  auto achado = BuscaRegistroXE("NAVIR_GER.OBJETO_CUSTO", "CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO",
                                "CODIGO_OBJETO_CUSTO", objeto.Value());
  // The missing record is tested first, since the second test reads from the record. Anything but
  // "1" in ATIVO, null included, counts as not active.
  const char* aviso = !achado                                          ? kObjetoNaoEncontrado
                      : achado->ParamByName("ATIVO").AsString() != "1" ? kObjetoNaoAtivado
                                                                       : nullptr;
  if (aviso != nullptr) {
    // Only a warning: the typed code stays.
    vcl::Application().MessageBox(aviso, kTituloAdvertencia, vcl::MB_OK | vcl::MB_ICONWARNING);
    if (dbObjCusto->CanFocus()) dbObjCusto->SetFocus();
    return;
  }
  linha.FieldByName("DESCRICAO_OBJ").SetAsString(achado->ParamByName("DESCRICAO").AsString());
}

void TF_OrdemCompraDiretaDetalheItemDistribuicao::b_ObjCustoClick(vcl::TObject*) {
  buscas_.Pesquisa("dbObjCusto");
}
