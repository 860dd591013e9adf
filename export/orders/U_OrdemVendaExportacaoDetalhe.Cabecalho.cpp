// The order header's lookups: the search buttons beside the code edits of
// the sale tab and its sub-tabs, their F3, the exits that fill the
// descriptions and apply each field's rule, and the commission and
// currency locks.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <functional>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_PesquisaGlobal5.h"
#include "detail/comum.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

using Form = TF_OrdemVendaExportacaoDetalhe;
using vcl::TMsgDlgType;

namespace {

using ordem::Vazio;

namespace texto {
const char* const kPaisNaoCadastrado = "País não cadastrado no Sistema";
const char* const kInformePais = "Informe o País";
const char* const kInformeUmPais = "Informe um País";
const char* const kInformePaisOrigem = "Informe o País de Origem!";
const char* const kDestinoInativo = "Destino não cadastrado ou inativo!";
const char* const kIdioma = "Idioma não cadastrado no Sistema!";
const char* const kPorto = "Porto não cadastrado no Sistema ou não corresponte ao país informado!";
const char* const kAgente =
    "Agente não possui \"Tipo de Comissão\" informada no seu cadastro.\n"
    "Somente agentes com Tipo de Comissão serão aceitos!";
const char* const kComissao =
    "Não é possivel aterar a comissão de uma ordem de venda que ja gerou invoices!\n"
    "Altere a comissão dentro do detalhe invoice!";
using ordem::texto::Inativo;
}  // namespace texto

// The field read as a number: 0 when empty.
double Valor(const db::TField& f) { return Vazio(f) ? 0 : f.AsFloat(); }

// A number of the order row bound to the statement's param `param` (an
// empty field as 0).
framework::Valores Vinculo(const char* param, const db::TField& f) {
  return {{param, rtl::Variant(Valor(f))}};
}

// Shows the refusal and aborts: the exit fails and the focus stays.
[[noreturn]] void Para(const std::string& mensagem, TMsgDlgType tipo) {
  // Abort raises the silent exception, so this dialog is the one message the user gets. Callers
  // rely on it not returning: edtPortoDestinoExit uses the description right after the check that
  // calls it.
  vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
  rtl::Abort();
}

// The statements of the header's searches.
std::string Partes(const char* tabela, const char* codigo) {
  // The text ends inside its WHERE clause, so a caller can append an ORDER BY, as the agent's
  // search does. The join keeps out parties without an entity, which Parte would refuse as
  // inactive.
  return std::string("SELECT /*PRG# 7313*/ X.") + codigo +
         " \"Código\", X.RAZAO_SOCIAL \"Razão Social\"\n  FROM " + tabela +
         " X, NAVIR_VEN.V_ENTIDADE E\n WHERE E.ID_ENTIDADE = X.ID_ENTIDADE";
}
std::function<std::string()> Fixo(const char* sql) {
  // The searches take their statement as a function; this wraps a constant text in one. The
  // pointer is kept, not the text, so it has to outlive the form.
  return [sql] { return std::string(sql); };
}
const char* const kCompradorSQL =
    "SELECT ID_ENTIDADE \"Código\", NOME \"Nome\" FROM NAVIR_VEN.V_ENTIDADE";
const char* const kPaisSQL =
    "SELECT /*PRG# 7313*/ CODIGO_PAIS \"Código\", DESCRICAO \"Nome\" FROM NAVIR_FIS.PAIS";
const char* const kIncotermsSQL =
    "SELECT /*PRG# 7313*/ CODIGO_INCOTERMS \"Código\", DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_VEN.INCOTERMS";
const char* const kMoedaSQL =
    "SELECT /*PRG# 7313*/ CODIGO_INDICE \"Código\", DESCRICAO \"Descrição\""
    " FROM NAVIR_FIN.INDICE";
const char* const kBancoSQL =
    "SELECT /*PRG# 7313*/ CODIGO_BANCO \"Código\", NOME \"Nome\" FROM NAVIR_FIN.BANCO";
const char* const kIdiomaSQL =
    "SELECT ID_IDIOMA \"Código\", DESCRICAO \"Descrição\" FROM NAVIR_PCP.IDIOMA";
// The payment terms open to every company or to the order's.
const char* const kFormaPagamentoSQL =
    "SELECT /*PRG# 7313*/ F.CODIGO_FORMA_PAGAMENTO \"Código\", F.DESCRICAO "
    "\"Descrição\"\n"
    "  FROM NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO F\n"
    " WHERE (NVL(F.TODAS_EMPRESAS, 1) = 1\n"
    "        OR EXISTS (SELECT 1 FROM NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO_EMP E\n"
    "                    WHERE E.ID_FORMA_PAGAMENTO_EXPORTACAO ="
    " F.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
    "                      AND E.CODIGO_EMPRESA = :empresa))";
// The active markets of the order's country.
const char* const kDestinoAbateSQL =
    "SELECT /*PRG# 7313*/ D.ID_DESTINO_ABATE \"Código\", D.DESCRICAO \"Descrição\","
    " D.SIGLA \"Sigla\"\n"
    "  FROM NAVIR_PEC.DESTINO_ABATE D\n"
    " WHERE D.TIPO_DESTINO = 'D'\n"
    "   AND NVL(D.ATIVO, 1) = 1\n"
    "   AND EXISTS (SELECT 1 FROM NAVIR_PEC.DESTINO_ABATE_PAIS DP, NAVIR_FIS.PAIS P\n"
    "                WHERE DP.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE\n"
    "                  AND P.ID_PAIS = DP.ID_PAIS\n"
    "                  AND P.CODIGO_PAIS = :pais)";
// The ports of the order's country.
const char* const kPortoSQL =
    "SELECT /*PGR# 8564*/ P.SEQUENCIAL_PORTO \"Código\", P.DESCRICAO \"Porto\"\n"
    "  FROM NAVIR_VEN.PORTO P, NAVIR_FIS.PAIS PA\n"
    " WHERE PA.ID_PAIS = P.ID_PAIS\n"
    "   AND PA.CODIGO_PAIS = :pais";
// The note is cut to 250 characters for the search list; btnBancoClienteClick reads the full text
// again by the bank's code.
const char* const kObservacaoBancoSQL =
    "SELECT /*PRG #7313*/ CODIGO_BANCO \"Banco\", SUBSTR(OBSERVACAO, 1, 250) \"Observação\"\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_OBS_BANCO";

}  // namespace

// Ties each code edit to its search button, its statement and its exit through one table, so a new
// lookup needs an entry here and an exit method. DBMemo3 and GroupBoxComissao have to exist
// beforehand: the memo's parent receives a button and the group gets an enter handler.
void Form::CriaPesquisas() {
  // Turns an exit method into a handler bound to this form, so the table can name methods
  // directly.
  auto sai = [this](void (Form::*saida)(vcl::TObject*)) {
    return [this, saida](vcl::TObject* sender) { (this->*saida)(sender); };
  };
  // Captures bare pointers, so the arguments have to be literals or other text that outlives the
  // searches.
  auto partes = [](const char* tabela, const char* codigo, const char* ordem = "") {
    return [tabela, codigo, ordem] { return Partes(tabela, codigo) + ordem; };
  };
  auto cliente = partes("NAVIR_FIN.CLIENTE", "CODIGO_CLIENTE");
  // The order's country and company, bound to the searches' params.
  auto do_pais = [this] { return Vinculo("pais", F("CODIGO_PAIS")); };
  // The row is read when the function is called, not when the table is built, so a search runs
  // with the values the order has by then.
  auto da_empresa = [this] { return Vinculo("empresa", F("CODIGO_EMPRESA")); };
  // The two searches that need the order's country.
  // `vazio`: only an empty country refuses (else a zero one too).
  auto com_pais = [this](const char* mensagem, TMsgDlgType tipo, bool vazio) {
    return [this, mensagem, tipo, vazio] {
      // Valor reads an empty field as 0, so the second test covers both cases. With country 0 the
      // market search is refused and the port search goes ahead; with an empty country both are
      // refused.
      const bool sem = vazio ? Vazio(F("CODIGO_PAIS")) : Valor(F("CODIGO_PAIS")) == 0;
      if (sem) vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
      return !sem;
    };
  };
  buscas_.Cria(*this, {
                          {.edit = "DBEdit4",
                           .botao = "b_cliente",
                           .sql = cliente,
                           .saida = sai(&Form::DBEdit4Exit)},
                          {.edit = "DBEdit5",
                           .botao = "b_consignatario",
                           .sql = cliente,
                           .saida = sai(&Form::DBEdit5Exit)},
                          {.edit = "DBEdit15",
                           .botao = "b_notificado",
                           .sql = cliente,
                           .saida = sai(&Form::DBEdit15Exit)},
                          {.edit = "DBEdit14",
                           .botao = "b_despachante",
                           .sql = partes("NAVIR_MAT.FORNECEDOR", "CODIGO_FORNECEDOR"),
                           .saida = sai(&Form::DBEdit14Exit)},
                          {.edit = "DBEdit12",
                           .botao = "b_agente",
                           .sql = partes("NAVIR_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE",
                                         "\n ORDER BY X.RAZAO_SOCIAL"),
                           .saida = sai(&Form::DBEdit12Exit)},
                          {.edit = "dbeComprador",
                           .botao = "b_Comprador",
                           .sql = Fixo(kCompradorSQL),
                           .saida = sai(&Form::dbeCompradorExit)},
                          {.edit = "DBEdit6",
                           .botao = "b_pais",
                           .sql = Fixo(kPaisSQL),
                           .saida = sai(&Form::DBEdit6Exit)},
                          {.edit = "DBEdit8",
                           .botao = "b_incoterms",
                           .sql = Fixo(kIncotermsSQL),
                           .saida = sai(&Form::DBEdit8Exit)},
                          {.edit = "DBEdit10",
                           .botao = "b_FormaPagamento",
                           .sql = Fixo(kFormaPagamentoSQL),
                           .valores = da_empresa,
                           .saida = sai(&Form::DBEdit10Exit)},
                          {.edit = "DBEdit11",
                           .botao = "b_moeda",
                           .sql = Fixo(kMoedaSQL),
                           .saida = sai(&Form::DBEdit11Exit)},
                          {.edit = "DBEdit16",
                           .botao = "b_banco",
                           .sql = Fixo(kBancoSQL),
                           .saida = sai(&Form::DBEdit16Exit)},
                          {.edit = "dbedtDestinoAbate",
                           .botao = "btnDestinoAbate",
                           .sql = Fixo(kDestinoAbateSQL),
                           .valores = do_pais,
                           .pode = com_pais(texto::kInformeUmPais, TMsgDlgType::mtWarning, false),
                           .saida = sai(&Form::dbedtDestinoAbateExit)},
                          // Without F3 for the language.
                          {.edit = "edtIdioma",
                           .botao = "btnIdioma",
                           .sql = Fixo(kIdiomaSQL),
                           .f3 = false,
                           .saida = sai(&Form::edtIdiomaExit)},
                          {.edit = "edtPortoDestino",
                           .botao = "btnPortoDestino",
                           .sql = Fixo(kPortoSQL),
                           .valores = do_pais,
                           .pode = com_pais(texto::kInformePaisOrigem, TMsgDlgType::mtError, true),
                           .saida = sai(&Form::edtPortoDestinoExit)},
                      });
  // The buttons are found by the name of their edit, which has to match the `.edit` text of the
  // table above. The pointers let other methods lock a button together with its edit, as
  // HabilitaMoeda does with b_moeda.
  b_cliente = buscas_.Botao("DBEdit4");
  b_consignatario = buscas_.Botao("DBEdit5");
  b_notificado = buscas_.Botao("DBEdit15");
  b_despachante = buscas_.Botao("DBEdit14");
  b_agente = buscas_.Botao("DBEdit12");
  b_Comprador = buscas_.Botao("dbeComprador");
  b_pais = buscas_.Botao("DBEdit6");
  b_incoterms = buscas_.Botao("DBEdit8");
  b_FormaPagamento = buscas_.Botao("DBEdit10");
  b_moeda = buscas_.Botao("DBEdit11");
  b_banco = buscas_.Botao("DBEdit16");
  btnDestinoAbate = buscas_.Botao("dbedtDestinoAbate");
  btnIdioma = buscas_.Botao("edtIdioma");
  btnPortoDestino = buscas_.Botao("edtPortoDestino");

  btnBancoCliente = vcl::Create<vcl::TSpeedButton>(*this, "btnBancoCliente");
  btnBancoCliente->SetParent(DBMemo3->Parent());
  btnBancoCliente->SetHint("Pesquisa Observação");
  btnBancoCliente->OnClick = [this](vcl::TObject* s) { btnBancoClienteClick(s); };
  GroupBoxComissao->OnEnter = [this](vcl::TObject*) {
    // The radio group's enabled state, set by ConfiguraCamposComissao, doubles as the flag of the
    // commission lock: entering the locked group tells the user why it cannot be changed.
    if (!VexlorDBRadioGroup2->Enabled()) vcl::ShowMessage(texto::kComissao);
  };
}

namespace {

// Writes a looked-up value into the order row (Null or an empty text
// clears it), putting the row into edit only when the value changes; an
// order the form may not change keeps what it has.
void Poe(db::TDataSource& fonte, db::TField& f, const rtl::Variant& v) {
  // Null, an empty variant and an empty text are all treated as a request to clear the field.
  const bool limpa = v.IsNull() || v.IsEmpty() || (v.IsText() && v.AsString().empty());
  // Values are compared as text, and an equal one returns before Edit. Without this, merely
  // tabbing through the header would put the row into edit and leave a change to save.
  if (limpa ? f.IsNull() : (!f.IsNull() && f.AsString() == v.AsString())) return;
  fonte.Edit();
  // Edit may leave the row in browse state when the order is not to be changed, so the state is
  // tested before the field is written.
  if (fonte.State() != db::dsEdit && fonte.State() != db::dsInsert) return;
  if (limpa) {
    f.Clear();
  } else if (v.IsText()) {
    f.SetAsString(v.AsString());
  } else {
    f.SetValue(v);
  }
}

}  // namespace

namespace {

// The name of a party and, for a filled code with a name, the check that its
// entity is active (a party without entity counts as inactive).
void Parte(Form& f, const char* codigo, const char* tabela, const char* chave, const char* nome,
           const char* parte, const char* comprador = nullptr) {
  db::TField& campo = f.Lista.MainTable->FieldByName(codigo);
  db::TDataSource& fonte = *f.Lista.DS_MainTable;
  // The name is looked up and written before any check, so a refused party is still shown by name
  // while the focus stays on its code.
  const rtl::Variant razao = BuscaValor(tabela, "RAZAO_SOCIAL", chave, campo.Value());
  Poe(fonte, f.Lista.MainTable->FieldByName(nome), razao);
  // An empty or zero code ends here, and so does one that names no party: its name has been
  // cleared above, and no refusal follows.
  if (Valor(campo) == 0 || razao.IsNull()) return;
  const rtl::Variant entidade = BuscaValor(tabela, "ID_ENTIDADE", chave, campo.Value());
  if (entidade.IsNull() || EntidadeAtiva(entidade.AsDouble()) != 1) {
    Para(texto::Inativo(parte), TMsgDlgType::mtError);
  }
  // The rest proposes the buyer and applies to the caller that passes a buyer name column, which
  // is the importer's exit.
  if (comprador == nullptr) return;
  db::TField& codigo_comprador = f.Lista.MainTable->FieldByName("CODIGO_COMPRADOR");
  const rtl::Variant obriga =
      BuscaValor("NAVIR_VEN.PARAMETRO_EXPORTACAO", "NVL(OBRIGA_COMPRADOR_ORDEM_VENDA, 0)",
                 "CODIGO_EMPRESA", f.Lista.MainTable->FieldByName("CODIGO_EMPRESA").Value());
  // The proposal needs an empty buyer and the company's parameter at 1, so a buyer already chosen
  // is kept. The buyer's code is an entity id, not a client code: an importer with code 10 and
  // entity 55 proposes buyer 55, under the importer's name.
  if (Vazio(codigo_comprador) && !obriga.IsNull() && obriga.AsDouble() == 1) {
    Poe(fonte, codigo_comprador, entidade);
    Poe(fonte, f.Lista.MainTable->FieldByName(comprador), razao);
  }
}

}  // namespace

// The importer is the one party that passes a buyer column, so leaving this field may fill the
// buyer as well.
void Form::DBEdit4Exit(vcl::TObject*) {
  Parte(*this, "CODIGO_CLIENTE", "NAVIR_FIN.CLIENTE", "CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE",
        "Importador", "NOME_COMPRADOR");
}

// The consignee is a client too: its code is read from its own column of the order but looked up
// by CODIGO_CLIENTE, as for the notified party.
void Form::DBEdit5Exit(vcl::TObject*) {
  Parte(*this, "CODIGO_CONSIGNATARIO", "NAVIR_FIN.CLIENTE", "CODIGO_CLIENTE",
        "RAZAO_SOCIAL_CONSIGNATARIO", "Consignatário");
}

void Form::DBEdit15Exit(vcl::TObject*) {
  Parte(*this, "CODIGO_NOTIFICADO", "NAVIR_FIN.CLIENTE", "CODIGO_CLIENTE",
        "RAZAO_SOCIAL_NOTIFICADO", "Notificador");
}

// Despachantes are looked up among the suppliers, with the supplier code as the key.
void Form::DBEdit14Exit(vcl::TObject*) {
  Parte(*this, "CODIGO_DESPACHANTE", "NAVIR_MAT.FORNECEDOR", "CODIGO_FORNECEDOR",
        "RAZAO_SOCIAL_DESPACHANTE", "Despachante");
}

void Form::DBEdit12Exit(vcl::TObject*) {
  db::TField& agente = F("CODIGO_AGENTE");
  const rtl::Variant razao =
      BuscaValor("NAVIR_FIN.REPRESENTANTE", "RAZAO_SOCIAL", "CODIGO_REPRESENTANTE", agente.Value());
  // Warns when the agent exists, the order's commission type is not 'S' and the agent has no
  // commission type. The warning does not abort; Parte runs next and fills the name or refuses an
  // inactive entity.
  if (!razao.IsNull() && F("TIPO_COMISSAO").AsString() != "S" &&
      !AgentePossuiTipoComissao(agente.Value())) {
    vcl::Application().MessageBox(texto::kAgente, kTituloAdvertencia,
                                  vcl::MB_OK | vcl::MB_ICONWARNING);
  }
  Parte(*this, "CODIGO_AGENTE", "NAVIR_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE",
        "RAZAO_SOCIAL_AGENTE", "Agente");
}

// The buyer's code is itself the entity id, so the active check takes it directly, without the
// step from party to entity that Parte needs. A code that is not found clears the name and passes.
void Form::dbeCompradorExit(vcl::TObject*) {
  db::TField& comprador = F("CODIGO_COMPRADOR");
  const rtl::Variant nome =
      BuscaValor("NAVIR_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", comprador.Value());
  Poe(*Lista.DS_MainTable, F("NOME_COMPRADOR"), nome);
  if (Valor(comprador) != 0 && !nome.IsNull() && EntidadeAtiva(comprador.AsFloat()) != 1) {
    Para(texto::Inativo("Comprador"), TMsgDlgType::mtError);
  }
}

// Applies the country to the market: the number of active markets linked to the country decides
// whether the market is cleared, proposed and locked, or left for the user to choose. The market's
// own exit then completes the fields that depend on it.
void Form::DBEdit6Exit(vcl::TObject*) {
  db::TDataSource& fonte = *Lista.DS_MainTable;
  db::TField& pais = F("CODIGO_PAIS");
  db::TField& destino = F("ID_DESTINO_ABATE");
  // Keeps the market edit's read-only state, its colour and its search button in step; a locked
  // edit with a live button would still let the user pick another market.
  auto mercado = [&](bool livre) {
    dbedtDestinoAbate->SetReadOnly(!livre);
    dbedtDestinoAbate->SetColor(livre ? vcl::clWindow : vcl::clBtnFace);
    btnDestinoAbate->SetEnabled(livre);
  };
  // Used when no market can be derived: market and description are cleared and the edit is opened
  // to the user.
  auto sem_mercado = [&] {
    Poe(fonte, destino, rtl::Variant());
    Poe(fonte, F("DESCRICAO_DESTINO_ABATE"), rtl::Variant());
    mercado(true);
  };
  if (Valor(pais) == 0) {
    sem_mercado();
    return;
  }
  const rtl::Variant descricao =
      BuscaValor("NAVIR_FIS.PAIS", "DESCRICAO", "CODIGO_PAIS", pais.Value());
  if (descricao.IsNull()) {
    vcl::MessageDlg(texto::kPaisNaoCadastrado, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    // An unknown country is removed from the row along with its description, so no market is
    // sought for it; the exit still succeeds.
    Poe(fonte, F("DESCRICAO_PAIS"), rtl::Variant());
    Poe(fonte, pais, rtl::Variant());
    sem_mercado();
    return;
  }
  Poe(fonte, F("DESCRICAO_PAIS"), descricao);
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "SELECT /*PRG# 7313*/ D.ID_DESTINO_ABATE, D.DESCRICAO\n"
      "  FROM NAVIR_PEC.DESTINO_ABATE_PAIS DP, NAVIR_PEC.DESTINO_ABATE D, NAVIR_FIS.PAIS P\n"
      " WHERE D.ID_DESTINO_ABATE = DP.ID_DESTINO_ABATE\n"
      "   AND D.ATIVO = 1\n"
      "   AND P.ID_PAIS = DP.ID_PAIS\n"
      "   AND P.CODIGO_PAIS = :codigo_pais\n"
      " ORDER BY D.ID_DESTINO_ABATE");
  q.ParamByName("codigo_pais").SetAsFloat(pais.AsFloat());
  q.Open();
  // No active market for the country leaves the field empty and open.
  if (q.IsEmpty()) {
    sem_mercado();
  } else {
    // With several markets the order's own stays; the first is proposed
    // only when the order names none of them.
    bool mantem = false;
    // For a country with markets 3 and 7, an order on 7 keeps 7, while an order on 9 or on none
    // gets 3, the lowest id. With a single market this test is skipped and that market replaces
    // whatever the order had.
    if (q.RecordCount() > 1 && !Vazio(destino)) {
      mantem = q.Locate("ID_DESTINO_ABATE", rtl::Variant(destino.AsFloat()));
      // Puts the cursor back on the first market, since the proposal below reads the query's
      // current row.
      if (!mantem) q.First();
    }
    if (!mantem) {
      Poe(fonte, destino, q.FieldByName("ID_DESTINO_ABATE").Value());
      Poe(fonte, F("DESCRICAO_DESTINO_ABATE"), q.FieldByName("DESCRICAO").Value());
    }
    // A single market leaves nothing to choose, so it is locked; two or more leave the edit open.
    mercado(q.RecordCount() > 1);
  }
  // Filling the field from code is no exit, so the market's rule is run by hand; it sets the
  // contra-marca flag, the maximums and the tab, or clears them for an empty market.
  dbedtDestinoAbateExit(dbedtDestinoAbate);
  // A proposed market that the market's own rule refuses is left to the
  // user.
  if (Vazio(destino)) mercado(true);
}

// Checks the market against the order's country and copies its contra-marca data into the row; the
// tab of that data then follows the flag. It runs both on leaving the edit and from the country's
// exit.
void Form::dbedtDestinoAbateExit(vcl::TObject*) {
  db::TDataSource& fonte = *Lista.DS_MainTable;
  db::TField& destino = F("ID_DESTINO_ABATE");
  db::TField& exige = F("EXIGE_CONTROLE_CONTRA_MARCA");
  if (Valor(destino) != 0) {
    if (Vazio(F("CODIGO_PAIS"))) {
      vcl::MessageDlg(texto::kInformePais, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
      // The exit ends here, the focus going to the country.
      if (DBEdit6->CanFocus()) DBEdit6->SetFocus();
      return;
    }
    // The conditions repeat those of the search: type 'D', active (an empty ATIVO counts as
    // active) and linked to the order's country. A typed code that fails one of them gives no
    // record, just like an unknown code.
    const std::unique_ptr<db::TParams> mercado = BuscaRegistro(
        "NAVIR_PEC.DESTINO_ABATE D",
        "DESCRICAO, EXIGE_CONTROLE_CONTRA_MARCA, VOLUME_MAXIMO_CONTRA_MARCA,"
        " PESO_MAXIMO_CONTRA_MARCA",
        "ID_DESTINO_ABATE", rtl::Variant(destino.AsFloat()),
        "TIPO_DESTINO = 'D' AND NVL(ATIVO, 1) = 1 AND EXISTS (SELECT 1 FROM "
        "NAVIR_PEC.DESTINO_ABATE_PAIS DP, NAVIR_FIS.PAIS P WHERE DP.ID_DESTINO_ABATE = "
        "D.ID_DESTINO_ABATE AND P.ID_PAIS = DP.ID_PAIS AND P.CODIGO_PAIS = :pais)",
        Vinculo("pais", F("CODIGO_PAIS")));
    if (mercado) {
      // Values are passed on as text, so a column without a value arrives as an empty text and
      // makes Poe clear the field.
      auto texto_de = [&](const char* nome) {
        return rtl::Variant(mercado->ParamByName(nome).AsString());
      };
      Poe(fonte, F("DESCRICAO_DESTINO_ABATE"), texto_de("DESCRICAO"));
      Poe(fonte, exige, texto_de("EXIGE_CONTROLE_CONTRA_MARCA"));
      // Reads back the flag just taken from the market; with the value 1 the market's maximum
      // volume and weight are copied into the order as well.
      if (Valor(exige) == 1) {
        Poe(fonte, F("QUANTIDADE_MAXIMA_VOLUME"), texto_de("VOLUME_MAXIMO_CONTRA_MARCA"));
        Poe(fonte, F("QUANTIDADE_MAXIMA_PESO"), texto_de("PESO_MAXIMO_CONTRA_MARCA"));
      }
    } else {
      vcl::ShowMessage(texto::kDestinoInativo);
      if (dbedtDestinoAbate->CanFocus()) dbedtDestinoAbate->SetFocus();
      // The refused market leaves the row together with its description and flag, and the empty
      // flag hides the tab at the end.
      Poe(fonte, destino, rtl::Variant());
      Poe(fonte, F("DESCRICAO_DESTINO_ABATE"), rtl::Variant());
      Poe(fonte, exige, rtl::Variant());
    }
  } else {
    // Without a market nothing can require the control, so the description, the flag and both
    // maximums are cleared.
    Poe(fonte, F("DESCRICAO_DESTINO_ABATE"), rtl::Variant());
    Poe(fonte, exige, rtl::Variant());
    Poe(fonte, F("QUANTIDADE_MAXIMA_VOLUME"), rtl::Variant());
    Poe(fonte, F("QUANTIDADE_MAXIMA_PESO"), rtl::Variant());
  }
  // An empty flag reads as 0, so the tab shows for the value 1 alone.
  tbContraMarca->SetTabVisible(Valor(exige) == 1);
}

void Form::DBEdit8Exit(vcl::TObject*) {
  // A code that finds no description clears the one shown; the code itself stays and the exit
  // passes.
  Poe(*Lista.DS_MainTable, F("DESCRICAO_INCOTERMS"),
      BuscaValor("NAVIR_VEN.INCOTERMS", "DESCRICAO", "CODIGO_INCOTERMS",
                 F("CODIGO_INCOTERMS").Value()));
}

void Form::DBEdit10Exit(vcl::TObject*) {
  db::TField& codigo = F("CODIGO_FORMA_PAGAMENTO");
  if (Vazio(codigo)) {
    // The prepayment step runs on both paths, so an emptied payment term is taken into account as
    // well as a new one.
    HabilitaPrePagamento();
    return;
  }
  // A code that names no term, or a term the company may not use, leaves
  // the description empty.
  const rtl::Variant descricao = BuscaValor(
      "NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO F", "DESCRICAO", "CODIGO_FORMA_PAGAMENTO",
      codigo.Value(),
      "NVL(TODAS_EMPRESAS, 1) = 1 OR EXISTS (SELECT 1 FROM "
      "NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO_EMP E WHERE E.ID_FORMA_PAGAMENTO_EXPORTACAO = "
      "F.ID_FORMA_PAGAMENTO_EXPORTACAO AND E.CODIGO_EMPRESA = :empresa)",
      Vinculo("empresa", F("CODIGO_EMPRESA")));
  // The description is written before the two calls below, so that they run on the row as the new
  // term leaves it.
  Poe(*Lista.DS_MainTable, F("DESCRICAO_FORMA_PAGAMENTO"), descricao);
  AjustaLegendaValores();
  HabilitaPrePagamento();
}

void Form::DBEdit11Exit(vcl::TObject*) {
  // One lookup brings both the description and the currency sign; when no record is found, both
  // are cleared.
  const std::unique_ptr<db::TParams> moeda = BuscaRegistro(
      "NAVIR_FIN.INDICE", "DESCRICAO, CIFRA", "CODIGO_INDICE", F("CODIGO_MOEDA").Value());
  Poe(*Lista.DS_MainTable, F("DESCRICAO_MOEDA"),
      moeda ? rtl::Variant(moeda->ParamByName("DESCRICAO").AsString()) : rtl::Variant());
  Poe(*Lista.DS_MainTable, F("CIFRA_MOEDA"),
      moeda ? rtl::Variant(moeda->ParamByName("CIFRA").AsString()) : rtl::Variant());
  // Called once the new sign is in the row, so the captions are adjusted after the change and not
  // before it.
  AjustaLegendaValores();
}

void Form::DBEdit16Exit(vcl::TObject*) {
  // Like the incoterms exit, this fills or clears the name and refuses nothing.
  Poe(*Lista.DS_MainTable, F("NOME_BANCO"),
      BuscaValor("NAVIR_FIN.BANCO", "NOME", "CODIGO_BANCO", F("CODIGO_BANCO").Value()));
}

void Form::edtIdiomaExit(vcl::TObject*) {
  db::TDataSource& fonte = *Lista.DS_MainTable;
  db::TField& idioma = F("ID_IDIOMA");
  if (Valor(idioma) == 0) {
    Poe(fonte, F("DESCRICAO_IDIOMA"), rtl::Variant());
    return;
  }
  const rtl::Variant descricao =
      BuscaValor("NAVIR_PCP.IDIOMA", "DESCRICAO", "ID_IDIOMA", idioma.Value());
  // The unknown code is cleared before the refusal. The focus stays on the edit, but the next exit
  // finds it empty and passes, so the user is not held there.
  if (descricao.IsNull()) {
    Poe(fonte, F("DESCRICAO_IDIOMA"), rtl::Variant());
    Poe(fonte, idioma, rtl::Variant());
    Para(texto::kIdioma, TMsgDlgType::mtError);
  }
  Poe(fonte, F("DESCRICAO_IDIOMA"), descricao);
}

void Form::edtPortoDestinoExit(vcl::TObject*) {
  if (Vazio(F("CODIGO_PAIS"))) Para(texto::kInformePaisOrigem, TMsgDlgType::mtError);
  db::TField& porto = F("PORTO_DESTINO");
  // An empty port passes; its description empties.
  if (Vazio(porto)) {
    Poe(*Lista.DS_MainTable, F("DESCRICAO_PORTO"), rtl::Variant());
    return;
  }
  // The country is part of the lookup, so an existing port of another country gives null exactly
  // as an unknown one does; the message names both causes.
  const rtl::Variant descricao =
      BuscaValor("NAVIR_VEN.PORTO P", "DESCRICAO", "SEQUENCIAL_PORTO", porto.Value(),
                 "EXISTS (SELECT 1 FROM NAVIR_FIS.PAIS PA WHERE PA.ID_PAIS = P.ID_PAIS AND "
                 "PA.CODIGO_PAIS = :pais)",
                 Vinculo("pais", F("CODIGO_PAIS")));
  // The refused code stays in the row for the user to correct, unlike the language, which is
  // cleared.
  if (descricao.IsNull()) Para(texto::kPorto, TMsgDlgType::mtError);
  Poe(*Lista.DS_MainTable, F("DESCRICAO_PORTO"), descricao);
}

void Form::btnBancoClienteClick(vcl::TObject*) {
  if (DBMemo3->CanFocus()) DBMemo3->SetFocus();
  const rtl::Variant banco =
      F_PesquisaGlobal5->Open(kObservacaoBancoSQL, 1, 1, 3, pgStyle::pgWordSearch, "");
  // Null means no bank was chosen, and the row has not been put into edit yet.
  if (banco.IsNull()) return;
  // The text is read again by the bank's code because the search list holds just its first 250
  // characters.
  const rtl::Variant observacao =
      BuscaValor("NAVIR_VEN.ORDEM_VENDA_OBS_BANCO", "OBSERVACAO", "CODIGO_BANCO", banco);
  Lista.DS_MainTable->Edit();
  // Clearing first removes the former text even when the chosen bank has no note to put in its
  // place.
  F("BANCO_EXTERIOR").Clear();
  if (!observacao.IsNull()) F("BANCO_EXTERIOR").SetAsString(observacao.AsString());
}

// Locks or frees the commission fields as a group. The edits and the memo become read-only, so
// their text can still be selected, while the radio group and the agent's button are disabled.
void Form::ConfiguraCamposComissao(bool Habilita) {
  // The three controls have different types; the casts give the braced list the single element
  // type that the loop needs.
  for (vcl::TWinControl* c :
       {static_cast<vcl::TWinControl*>(DBEdit12), static_cast<vcl::TWinControl*>(DBEdit13),
        static_cast<vcl::TWinControl*>(DBMemo1)}) {
    c->SetColor(Habilita ? vcl::clWindow : vcl::clMenu);
  }
  DBEdit12->SetReadOnly(!Habilita);
  DBEdit13->SetReadOnly(!Habilita);
  DBMemo1->SetReadOnly(!Habilita);
  // This state is also what the group's enter handler tests before it explains the lock.
  VexlorDBRadioGroup2->SetEnabled(Habilita);
  b_agente->SetEnabled(Habilita);
}

// Locks the order's currency as soon as one container of its invoices has a release date and
// situation 'F'. An order without invoices counts 0 and stays free.
void Form::HabilitaMoeda(const rtl::Variant& IdOrdemVenda) {
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "SELECT /*PRG# 7313*/ COUNT(*)\n"
      "  FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.CONTAINER C\n"
      " WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
      "   AND C.ID_INVOICE = I.ID_INVOICE\n"
      "   AND C.DATA_LIBERACAO_EXPEDICAO IS NOT NULL\n"
      "   AND C.SITUACAO = 'F'");
  q.ParamByName("id_ordem_venda").SetValue(IdOrdemVenda);
  q.Open();
  // COUNT gives one row even when nothing matches, so the field can be read without testing for an
  // empty result: 0 frees the currency, 1 or more locks it.
  const bool livre = q.Fields(0).AsInteger() == 0;
  DBEdit11->SetEnabled(livre);
  // The button is locked with the edit; otherwise the search could still bring in another
  // currency.
  b_moeda->SetEnabled(livre);
  DBEdit11->SetColor(livre ? vcl::clWindow : vcl::clMenu);
}
