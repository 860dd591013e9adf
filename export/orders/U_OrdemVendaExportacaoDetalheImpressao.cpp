// The order's English sales contract: its print dataset, the two report
// layouts and their band rules, and the "&Imprimir" button that hands them
// to the print chooser.
#include "U_OrdemVendaExportacaoDetalheImpressao.h"

#include <string>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "U_OrdemVendaImpressao.h"
#include "detail/comum.h"
#include "detail/registro.h"
#include "detail/relatorio.h"
#include "report/definition.h"

namespace {

using ordem::Consulta;

// A country name as the contract prints it: "BRASIL" in any case as
// "BRAZIL".
std::string Pais(const std::string& coluna) {
  // The argument is SQL text, placed twice in the expression. UPPER serves only the comparison:
  // 'Brasil' becomes BRAZIL, while 'Chile' prints as stored and a missing country stays Null.
  return "DECODE(UPPER(" + coluna + "), 'BRASIL', 'BRAZIL', " + coluna + ")";
}

// An entity's street and, when its number is not blank, "," and the number.
std::string Endereco(const std::string& e) {
  // Oracle's TRIM of blanks gives Null, so a blank number leaves no trailing comma: 'Rua A' with
  // '10' gives 'Rua A,10', with a blank just 'Rua A'. TRIM serves the test alone; the number is
  // joined as stored.
  return "CASE WHEN TRIM(" + e + ".NUMERO) IS NULL THEN " + e + ".ENDERECO ELSE " + e +
         ".ENDERECO || ',' || " + e + ".NUMERO END";
}

// The structured rows of a party: its entity `e`, the entity's country `p`.
std::string Parte(const std::string& prefixo, const std::string& e, const std::string& p,
                  bool email) {
  // Builds a piece of a select list whose aliases start with the prefix: TRADER, EAG and PAG give
  // TRADER_ENDERECO, TRADER_BAIRRO, TRADER_CIDADE, TRADER_PAIS and TRADER_FONE. Both table aliases
  // must stand in the caller's FROM, and as the piece ends in a comma, another column has to
  // follow it.
  std::string s = "       " + Endereco(e) + " " + prefixo + "_ENDERECO, " + e + ".BAIRRO " +
                  prefixo + "_BAIRRO, " + e + ".CIDADE " + prefixo + "_CIDADE,\n       " +
                  Pais(p + ".DESCRICAO") + " " + prefixo + "_PAIS, " + e + ".FONE " + prefixo +
                  "_FONE";
  if (email) s += ", " + e + ".E_MAIL " + prefixo + "_EMAIL";
  return s + ",\n";
}

// Gives one row per order item, each repeating the order's heading. The lookups of company,
// parties, countries and terms are outer joins along the whole chain, so an order without a
// consignee or agent still prints; one step without (+) would lose its rows. Items and products
// are joined plainly, so an order without items gives no row.
std::string RelatorioSQL() {
  // The advance is taken from the whole order, not the row: SUM OVER () adds up all items, so 10
  // at 100 and 5 at 200 with 30 percent give 600 on both rows. The sales name is the creator's
  // employee name, else the user name, with the session user standing in when no creator is
  // stored; MAX keeps that subquery to one row. REPLACE without a third argument deletes the line
  // breaks of the condition note.
  return "SELECT /*PROG# 7313*/ O.NUMERO_REFERENCIA_CLIENTE REFERENCE,\n"
         "       'Contract Nº: ' || O.NUMERO_REFERENCIA_FRIGORIFICO NUMBER_CONTRACT,\n"
         "       " +
         Pais("PD.DESCRICAO") +
         " DESTIANTION_COUNTRY,\n"
         "       E.RAZAO_SOCIAL EMPRESA_RAZAO,"
         " E.ENDERECO || ', ' || E.NUMERO EMPRESA_ENDERECO_SIMPLIFICADO,\n"
         "       E.CIDADE || ' - ' || PE.DESCRICAO EMPRESA_CIDADE_PAIS, E.CIDADE EMPRESA_CIDADE,\n"
         "       " +
         Pais("PE.DESCRICAO") +
         " EMPRESA_PAIS, E.CGC EMPRESA_CNPJ,\n"
         "       O.CODIGO_CLIENTE, O.ENDERECO_CLIENTE, CL.RAZAO_SOCIAL IMPORTER_NOME,\n" +
         Parte("IMPORTER", "ECL", "PCL", true) +
         "       O.CODIGO_CONSIGNATARIO, O.ENDERECO_CONSIGNATARIO,"
         " CS.RAZAO_SOCIAL CONSIGNEE_NOME,\n" +
         Parte("CONSIGNEE", "ECS", "PCS", true) +
         "       O.CODIGO_NOTIFICADO, O.ENDERECO_NOTIFICADO, NT.RAZAO_SOCIAL "
         "NOTIFY_RAZAO_SOCIAL,\n" +
         Parte("NOTIFY", "ENT", "PNT", true) + "       AG.RAZAO_SOCIAL TRADER_NOME,\n" +
         Parte("TRADER", "EAG", "PAG", false) +
         "       NVL((SELECT MAX(F.NOME) FROM NAVIR_RH.FUNCIONARIO F\n"
         "             WHERE F.USERNAME = NVL(O.USUARIO_CRIACAO, USER)),\n"
         "           NVL(O.USUARIO_CRIACAO, USER)) SALES_NOME,\n"
         "       O.BANCO_EXTERIOR BANCO_EXTERIOR_OV, O.BANCO_BRASIL,\n"
         "       E.NOME_FANTASIA BRAND, UPPER(O.MARCA) MARCA,\n"
         "       " +
         Pais("DA.DESCRICAO") +
         " DESTINATION,\n"
         "       O.VALIDITY, O.TEMPERATURE, O.PACKING, O.SHIPMENTS_DATE,\n"
         "       E.CIDADE || ' - ' || " +
         Pais("PE.DESCRICAO") +
         " ORIGIN,\n"
         "       FP.DESCRICAO PAYMENT_CONDITIONS, O.INSURANCE,\n"
         "       REPLACE(REPLACE(O.OBSERVACAO_CONDICAO, CHR(13)), CHR(10)) OBSERVACAO_CONDICAO,\n"
         "       IT.DESCRICAO FREIGHT_CONDITIONS, " +
         Pais("PO.DESCRICAO") +
         " DESCRICAO_PORTO,\n"
         "       ROUND(SUM(OI.QUANTIDADE * OI.VALOR_UNITARIO) OVER ()\n"
         "             * FP.PERCENTUAL_ADIANTAMENTO / 100, 2) VALOR_ADIANTAMENTO,\n"
         "       DECODE(O.EXIGENCIA, 0, 'NO', 'YES') EXIGENCIA, O.REQUER_INSPECAO, O.INSPETOR,\n"
         "       O.LICENCA_IMPORTACAO, O.OUTRAS_INSTRUCOES, O.OBSERVACAO_EXIGENCIA,\n"
         "       OI.QUANTIDADE QUANTIDADE_TONELADA, P.CODIGO_PRODUTO,"
         " P.DESCRICAO_EXPORTACAO DESCRICAO_PRODUTO,\n"
         "       OI.VALOR_UNITARIO, OI.QUANTIDADE * OI.VALOR_UNITARIO VALOR_TOTAL,\n"
         "       O.SHIP_ANO_INICIO, 'Week ' || O.SHIP_SEMANA_INICIO SHIP_SEMANA_INICIO,\n"
         "       O.SHIP_ANO_FINAL, 'Week ' || O.SHIP_SEMANA_FINAL SHIP_SEMANA_FINAL\n"
         "  FROM NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.ORDEM_VENDA_ITEM OI, NAVIR_VEN.PRODUTO P,\n"
         "       NAVIR_FIS.EMPRESA E, NAVIR_FIS.PAIS PE, NAVIR_FIS.PAIS PD,\n"
         "       NAVIR_FIN.CLIENTE CL, NAVIR_VEN.ENTIDADE ECL, NAVIR_FIS.PAIS PCL,\n"
         "       NAVIR_FIN.CLIENTE CS, NAVIR_VEN.ENTIDADE ECS, NAVIR_FIS.PAIS PCS,\n"
         "       NAVIR_FIN.CLIENTE NT, NAVIR_VEN.ENTIDADE ENT, NAVIR_FIS.PAIS PNT,\n"
         "       NAVIR_FIN.REPRESENTANTE AG, NAVIR_VEN.ENTIDADE EAG, NAVIR_FIS.PAIS PAG,\n"
         "       NAVIR_PEC.DESTINO_ABATE DA, NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO FP,\n"
         "       NAVIR_VEN.INCOTERMS IT, NAVIR_VEN.PORTO PO\n"
         " WHERE O.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
         "   AND OI.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA\n"
         "   AND P.SEQUENCIAL_PRODUTO = OI.SEQUENCIAL_PRODUTO\n"
         "   AND E.CODIGO_EMPRESA(+) = O.CODIGO_EMPRESA\n"
         "   AND PE.ID_PAIS(+) = E.ID_PAIS\n"
         "   AND PD.ID_PAIS(+) = O.PAIS_DESTINO\n"
         "   AND CL.CODIGO_CLIENTE(+) = O.CODIGO_CLIENTE\n"
         "   AND ECL.ID_ENTIDADE(+) = CL.ID_ENTIDADE\n"
         "   AND PCL.ID_PAIS(+) = ECL.ID_PAIS\n"
         "   AND CS.CODIGO_CLIENTE(+) = O.CODIGO_CONSIGNATARIO\n"
         "   AND ECS.ID_ENTIDADE(+) = CS.ID_ENTIDADE\n"
         "   AND PCS.ID_PAIS(+) = ECS.ID_PAIS\n"
         "   AND NT.CODIGO_CLIENTE(+) = O.CODIGO_NOTIFICADO\n"
         "   AND ENT.ID_ENTIDADE(+) = NT.ID_ENTIDADE\n"
         "   AND PNT.ID_PAIS(+) = ENT.ID_PAIS\n"
         "   AND AG.CODIGO_REPRESENTANTE(+) = O.CODIGO_AGENTE\n"
         "   AND EAG.ID_ENTIDADE(+) = AG.ID_ENTIDADE\n"
         "   AND PAG.ID_PAIS(+) = EAG.ID_PAIS\n"
         "   AND DA.ID_DESTINO_ABATE(+) = O.ID_DESTINO_ABATE\n"
         "   AND FP.ID_FORMA_PAGAMENTO_EXPORTACAO(+) = O.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
         "   AND IT.ID_INCOTERMS(+) = O.ID_INCOTERMS\n"
         "   AND PO.SEQUENCIAL_PORTO(+) = O.PORTO_DESTINO\n"
         " ORDER BY OI.ID_ORDEM_VENDA_ITEM";
}

// The structured rows of each party beside the memo of its free-text
// address.
struct TParte {
  const char* campo;   // the order's free-text address
  const char* memo;    // the memo printing it
  const char* regiao;  // the region of the structured rows
};
// Each campo must be a column of RelatorioSQL, and each memo and region must exist in both
// layouts, because RegrasCabecalho uses what it finds without a test. The trader has no entry, as
// the query selects no free-text address for it.
constexpr TParte kPartes[] = {
    {"ENDERECO_CLIENTE", "ppDBMemoEnderecoCliente", "ppRegionImporter"},
    {"ENDERECO_CONSIGNATARIO", "ppDBMemoEnderecoConsignatario", "ppRegionConsignee"},
    {"ENDERECO_NOTIFICADO", "ppDBMemoEnderecoNotificado", "ppRegionNotify"},
};

// A filled free-text address prints alone; an empty one gives way to the
// party's structured rows.
void RegrasCabecalho(report::TReport& r, db::TDataSet& dados) {
  for (const TParte& p : kPartes) {
    // Both visibilities are set each time, since the report object is kept between prints and
    // would carry the last order's choice into the next.
    const bool livre = !ordem::Vazio(dados.FieldByName(p.campo));
    r.FindElement(p.memo)->SetVisible(livre);
    r.FindElement(p.regiao)->SetVisible(!livre);
  }
}

}  // namespace

// Sets up the chain from query through data source to pipeline without binding the order key or
// opening the query; the layouts wait for Relatorios. ToolBar1 must exist already, as the button
// is placed on it.
void TF_OrdemVendaExportacaoDetalhe::CriaImpressao() {
  Q_Relatorio = Consulta("Q_Relatorio", RelatorioSQL());
  ds_Relatorio = std::make_unique<db::TDataSource>(Q_Relatorio.get());
  ds_Relatorio->SetName("ds_Relatorio");
  // PipelinesRelatorio takes ownership and the member is a plain pointer into it, valid only as
  // long as the collection keeps the pipeline.
  ppDBEPrincipal = static_cast<report::TDBPipeline*>(&PipelinesRelatorio.Add(
      std::make_unique<report::TDBPipeline>("ppDBEPrincipal", "DBEPrincipal", *ds_Relatorio)));

  B_Imprimir = framework::detail::CriaBotao(*this, ToolBar1, "B_Imprimir", "&Imprimir",
                                            "Imprimir Ordem de Venda",
                                            [this](vcl::TObject* s) { B_ImprimirClick(s); });
}

// Builds both layouts at the first print and returns at once on later calls, so RB_Relatorio must
// start as a null pointer.
void TF_OrdemVendaExportacaoDetalhe::Relatorios() {
  if (RB_Relatorio != nullptr) return;
  // Layout A as defined; layout B from the same definition: Letter paper,
  // no Trader block, the unit-price head "US$".
  auto relatorio = [&](const char* nome) {
    auto* componente = vcl::Create<report::TReportComponent>(*this, nome);
    // Each call reads the definition anew, so the changes made to layout B below leave layout A as
    // defined.
    componente->SetReport(report::ReportFromText(impressao_ordem::Definicao()));
    report::TReport& r = componente->Report();
    r.SetName(nome);
    r.SetPipelineOwner(&PipelinesRelatorio);
    r.OnPrintDialog = report::ExecutePrintDialog;
    return componente;
  };
  RB_Relatorio = relatorio("RB_Relatorio");
  report::TReport& a = RB_Relatorio->Report();
  a.BeforePrint = [this] { RB_RelatorioBeforePrint(); };
  a.FindBandByName("ppHeaderBand1")->BeforePrint = [this] { ppHeaderBand1BeforePrint(); };

  ppRep_LayoutB = relatorio("ppRep_LayoutB");
  report::TReport& b = ppRep_LayoutB->Report();
  b.SetPaperSize(report::TPaperSize::Letter);
  // The band has to be found before it is renamed; the pointer then serves for the removal and the
  // event below.
  report::TBand* cabecalho = b.FindBandByName("ppHeaderBand1");
  cabecalho->SetName("ppHeaderBand3");
  cabecalho->Remove("ppRegionTrader");
  // The sales person then follows the notify party's block.
  b.FindElement("ppLabelSalesPerson")->SetShiftRelativeTo(b.FindElement("ppRegionBlocoNotify"));
  b.Find<report::TLabel>("ppLabelUnitPrice")->SetCaption("US$");
  b.BeforePrint = [this] { ppRep_LayoutBBeforePrint(); };
  cabecalho->BeforePrint = [this] { ppHeaderBand3BeforePrint(); };
}

void TF_OrdemVendaExportacaoDetalhe::B_ImprimirClick(vcl::TObject*) {
  db::TQuery& ordem = *Lista.MainTable;
  // The print query reads stored data, so pending changes are saved first or they would be missing
  // from the contract; Edit then reopens the order for the user.
  if (ordem::EmEdicao(ordem)) {
    Grava();
    ordem.Edit();
  }
  // Must precede the chooser, whose arguments dereference both report components.
  Relatorios();
  // Without owner, shown modally and released.
  vcl::Owned<TF_OrdemVendaImpressao> escolha = vcl::Make<TF_OrdemVendaImpressao>(
      TImpressaoOrdemVenda{.Q_Relatorio = Q_Relatorio.get(),
                           .RB_Relatorio = &RB_Relatorio->Report(),
                           .ppRep_LayoutB = &ppRep_LayoutB->Report(),
                           .Q_Produto = Q_Produto.get(),
                           .IdOrdemVenda = F("ID_ORDEM_VENDA").Value()});
  escolha->ShowModal();
}

// The logo is loaded when printing starts and not when the layout is built, so each print fetches
// it again.
void TF_OrdemVendaExportacaoDetalhe::RB_RelatorioBeforePrint() {
  framework::detail::CarregaLogotipo(*RB_Relatorio->Report().Find<report::TImage>("ppImageLogo"));
}

void TF_OrdemVendaExportacaoDetalhe::ppRep_LayoutBBeforePrint() {
  framework::detail::CarregaLogotipo(*ppRep_LayoutB->Report().Find<report::TImage>("ppImageLogo"));
}

// The rules need Q_Relatorio open; which of its rows is current does not matter, as the address
// fields repeat on each row of the order.
void TF_OrdemVendaExportacaoDetalhe::ppHeaderBand1BeforePrint() {
  RegrasCabecalho(RB_Relatorio->Report(), *Q_Relatorio);
}

// Layout B has memos and regions of its own, so the rules must be given its report and not that of
// layout A.
void TF_OrdemVendaExportacaoDetalhe::ppHeaderBand3BeforePrint() {
  RegrasCabecalho(ppRep_LayoutB->Report(), *Q_Relatorio);
}
