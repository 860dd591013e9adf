/*
 * Builds the sales-order statement: SQL text for the order's summary and each detail section, and
 * a form that asks for company and order, then prints or previews the report. The SQL builders
 * share FROM and WHERE fragments, so a total in the summary and the lines of its section are drawn
 * from the same joins. The constructor turns a table of builders into queries, data sources and
 * report pipelines before it creates the controls and the report that use them. An output click
 * validates the order, reruns the queries, hides sections without rows and stacks the others. That
 * stacking depends on `ultimo_posicionado_`, which must be cleared before each output.
 */
#include "U_RExtratoOrdemVenda.h"

#include "U_NAVIR.h"
#include "detail/consulta.h"
#include "detail/relatorio.h"
#include "report/definition.h"
#include "report/errors.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

vcl::ComponentRef<TF_RExtratoOrdemVenda> F_RExtratoOrdemVenda;

namespace extrato_ordem_venda {

namespace {

// The delivered purchases: the entry-note items of the notes delivered
// against the order's purchase orders, each with the purchase-order item of
// its material.
const char* const kComprasEntregues =
    "  FROM navir_mat.ordem_compra oc, navir_mat.ordem_compra_entregue oce,\n"
    "       navir_mat.nota_entrada ne, navir_mat.item_entrada ie, navir_mat.item_compra ic";
// Kept apart from kComprasEntregues so that a caller can add tables between the FROM list and the
// WHERE, as SqlComprasEfetuadas does with material and supplier. The text ends without a line
// break, and further AND conditions may follow it. `ordem` is pasted into the SQL as it stands, so
// it must be a column or a parameter name, not a value.
std::string CondicaoComprasEntregues(const std::string& ordem) {
  return " WHERE oc.id_ordem_venda = " + ordem +
         "\n"
         "   AND oce.numero_ordem_compra = oc.numero_ordem_compra\n"
         "   AND oce.ano_ordem_compra = oc.ano_ordem_compra\n"
         "   AND oce.sequencial_nota_entrada = ne.sequencial_nota_entrada\n"
         "   AND ne.sequencial_nota_entrada = ie.sequencial_nota_entrada\n"
         "   AND ic.numero_ordem_compra = oc.numero_ordem_compra\n"
         "   AND ic.ano_ordem_compra = oc.ano_ordem_compra\n"
         "   AND ie.codigo_material = ic.codigo_material";
}

// The issued output notes of the containers of the order's invoices; with
// `itens`, each note's product items.
std::string NotasEmitidas(const std::string& ordem, bool itens = false) {
  // `itens` must stay false when a column of the note itself is summed. With items the join gives
  // one row per item, so a note of 100 with three items would add 300 to a sum of ns.valor_total.
  // The summary therefore takes valor_venda without items and peso_venda, which sums isp.peso,
  // with them.
  return "  FROM navir_ven.invoice i, navir_ven.container c, navir_mat.nota_saida ns" +
         std::string(itens ? ",\n       navir_ven.item_saida_produto isp, navir_ven.produto pr"
                           : "") +
         "\n WHERE i.id_ordem_venda = " + ordem +
         "\n"
         "   AND i.id_invoice = c.id_invoice\n"
         "   AND c.sequencial_pedido = ns.sequencial_pedido\n"
         "   AND ns.situacao = 'I'" +
         (itens ? "\n   AND ns.sequencial_nota_saida = isp.sequencial_nota_saida\n"
                  "   AND isp.sequencial_produto = pr.sequencial_produto"
                : "");
}

// A movement of the order of kind `tipo` ('D' or 'C'), with its value.
std::string Movimentos(const std::string& ordem, const char* tipo) {
  // These are inner joins, so a movement without a matching history, kind or account is left out.
  // The summary totals and the detail lines both use this text, which keeps them in agreement: a
  // join changed here changes both. The aliases op, opm and cc are part of the contract, since
  // kValorMovimento and the callers' SELECT lists name them.
  return "  FROM navir_fin.ordem_pagamento_movimento opm, navir_fin.ordem_pagamento op,\n"
         "       navir_fin.historico_bancario h, navir_fin.especie_movimento em,\n"
         "       navir_fis.conta_contabil cc\n"
         " WHERE opm.id_ordem_venda = " +
         ordem +
         "\n"
         "   AND op.id_ordem_pagamento = opm.id_ordem_pagamento\n"
         "   AND opm.codigo_historico = h.codigo_historico_bancario\n"
         "   AND h.codigo_especie_movimento = em.codigo_especie_movimento\n"
         "   AND opm.codigo_conta_contabil = cc.codigo_conta_contabil\n"
         "   AND em.tipo = '" +
         tipo + "'";
}
// The index's value on the movement's own date times the amount: an index value of 2 and an amount
// of 100 give 200. It can be used only over the FROM list of Movimentos, which supplies op and
// opm.
const char* const kValorMovimento =
    "navir_fin.valor_indice(op.codigo_indice, opm.data) * opm.valor";

// An apportioned invoice cost of the order, with its value.
std::string CustosRateados(const std::string& ordem) {
  // The path runs from the note's cost to the note, from there to the invoices linked to it, and
  // so to the order. A note linked to two invoices of the order gives two rows for each cost, and
  // kValorRateado then asks for each invoice's own share.
  return "  FROM navir_mat.nota_entrada_custo nec, navir_fis.conta_contabil cc,\n"
         "       navir_mat.nota_entrada ne, navir_mat.nota_entrada_invoice n, "
         "navir_ven.invoice iv\n"
         " WHERE nec.codigo_conta_contabil = cc.codigo_conta_contabil\n"
         "   AND nec.sequencial_nota_entrada = ne.sequencial_nota_entrada\n"
         "   AND n.sequencial_nota_entrada = ne.sequencial_nota_entrada\n"
         "   AND n.id_invoice = iv.id_invoice\n"
         "   AND iv.id_ordem_venda = " +
         ordem;
}
// Needs the aliases n, cc and ne of CustosRateados. The nvl turns a missing share into 0, so a
// detail line made only of such shares shows 0 and not null.
const char* const kValorRateado =
    "nvl(navir_ven.pkg_invoice.rateio_despesas_invoice(n.id_invoice, cc.codigo_conta_contabil, "
    "ne.sequencial_nota_entrada), 0)";

// The expense or credit lines of Q_Despesas and Q_Creditos.
std::string Lancamentos(const std::string& linhas) {
  // `linhas` must select tipo, descricao and valor. Grouping is by the text shown and not by
  // account code, so accounts with the same description share a line: 30 and 20 under one
  // description come out as a single 50.
  return "SELECT tmp.tipo, tmp.descricao, sum(tmp.valor) valor\n"
         "  FROM (" +
         linhas +
         ") tmp\n"
         " GROUP BY tmp.tipo, tmp.descricao\n"
         " ORDER BY tmp.tipo desc, tmp.descricao";
}

// The two forms of the order that the fragments accept. kOrdem ties a subquery to the ov row of
// the summary's outer SELECT, while kParametro is for statements that stand alone and get the
// order as a bound parameter.
const char* const kOrdem = "ov.id_ordem_venda";
const char* const kParametro = ":id_ordem_venda";

}  // namespace

std::string SqlEmpresa() {
  // The alias razao_social holds the code and the name, and to_char keeps a leading blank for the
  // sign, so company 7 reads "( 07) " and then its name. The outer SELECT sorts by that combined
  // text, which puts the list in order of code. The plain name remains available as nome_empresa.
  // Companies for which permissao_empresa does not return 1 are left out.
  return "SELECT *\n"
         "  FROM (SELECT emp.codigo_empresa,\n"
         "               '(' || to_char(emp.codigo_empresa, '09') || ') ' || emp.razao_social "
         "razao_social,\n"
         "               emp.uf,\n"
         "               emp.cidade || ' - ' || emp.uf cidade,\n"
         "               emp.razao_social nome_empresa\n"
         "          FROM navir_fis.empresa emp\n"
         "         WHERE navir.permissao_empresa(emp.codigo_empresa) = 1)\n"
         " ORDER BY razao_social";
}

// Each sum runs over its own set, so that no join of invoices, containers,
// notes and items multiplies another's amounts.
std::string SqlRelatorio() {
  // The inner SELECT names the amounts and the outer one calculates with them, because a column
  // alias can't be used at its own level. With sales 1000, purchases 600, returns 50, expenses 80,
  // freight 40 and credits 20, margem_bruta is 350, total_despesas_creditos is 100 and
  // margem_liquida is 250. Each amount needs its nvl, since one null would make the margins null.
  // The (+) joins keep the order's row when its customer, agent, creator or country has no match.
  // Returns are rounded to two decimals per item before summing, and an item without a unit counts
  // as KG.
  return "SELECT tmp.*,\n"
         "       tmp.despesas + tmp.frete_rodoviario - tmp.creditos total_despesas_creditos,\n"
         "       tmp.valor_venda - tmp.valor_compra - tmp.valor_devolucao margem_bruta,\n"
         "       (tmp.valor_venda - tmp.valor_compra - tmp.valor_devolucao) - (tmp.despesas + "
         "tmp.frete_rodoviario - tmp.creditos) margem_liquida,\n"
         "       0 variacao_cambial,\n"
         "       1 total_contratos\n"
         "  FROM (SELECT ov.id_ordem_venda,\n"
         "               ov.numero_referencia_frigorifico,\n"
         "               ov.codigo_cliente codigo_importador,\n"
         "               imp.razao_social razao_social_importador,\n"
         "               (SELECT to_char(wm_concat(distinct pd.descricao))\n"
         "                  FROM navir_ven.invoice i, navir_ven.porto pd\n"
         "                 WHERE i.id_ordem_venda = ov.id_ordem_venda\n"
         "                   AND i.porto_destino = pd.sequencial_porto) porto_destino,\n"
         "               (SELECT nvl(sum(ie.valor_total), 0)\n" +
         std::string(kComprasEntregues) + "\n" + CondicaoComprasEntregues(kOrdem) +
         ") valor_compra,\n"
         "               (SELECT nvl(sum(isp.peso), 0)\n" +
         NotasEmitidas(kOrdem, true) +
         ") peso_venda,\n"
         "               pais.codigo_pais,\n"
         "               pais.descricao descricao_pais,\n"
         "               (SELECT nvl(sum(ns.valor_total), 0)\n" +
         NotasEmitidas(kOrdem) +
         ") valor_venda,\n"
         "               (SELECT nvl(sum(c.valor_frete), 0)\n"
         "                  FROM navir_ven.invoice i, navir_ven.container c\n"
         "                 WHERE i.id_ordem_venda = ov.id_ordem_venda\n"
         "                   AND i.id_invoice = c.id_invoice) frete_rodoviario,\n"
         "               (SELECT wm_concat(distinct f.sif)\n"
         "                  FROM navir_mat.ordem_compra oc, navir_mat.fornecedor f\n"
         "                 WHERE oc.id_ordem_venda = ov.id_ordem_venda\n"
         "                   AND oc.codigo_fornecedor = f.codigo_fornecedor\n"
         "                   AND EXISTS (SELECT 1 FROM navir_mat.ordem_compra_entregue oce\n"
         "                                WHERE oce.numero_ordem_compra = oc.numero_ordem_compra\n"
         "                                  AND oce.ano_ordem_compra = oc.ano_ordem_compra)) "
         "origem,\n"
         "               (SELECT nvl(sum(round(case when "
         "upper(nvl(boi.codigo_unidade_medida,'KG')) "
         "= 'KG' then boi.peso else boi.quantidade end * boi.valor_unitario, 2)), 0)\n"
         "                  FROM navir_ven.invoice i, navir_ven.container c,\n"
         "                       navir_ven.boletim_ocorrencia_dev bo, "
         "navir_ven.boletim_ocorrencia_dev_item boi\n"
         "                 WHERE i.id_ordem_venda = ov.id_ordem_venda\n"
         "                   AND i.id_invoice = c.id_invoice\n"
         "                   AND c.sequencial_pedido = bo.sequencial_pedido\n"
         "                   AND bo.id_boletim_ocorrencia_dev = boi.id_boletim_ocorrencia_dev) "
         "valor_devolucao,\n"
         "               resp.codigo_funcionario codigo_responsavel,\n"
         "               resp.nome nome_responsavel,\n"
         "               (SELECT wm_concat(distinct ns.nota_saida)\n" +
         NotasEmitidas(kOrdem) +
         ") notas_saida,\n"
         "               case when ov.data_conclusao_expedicao is not null then 'F' else 'A' end "
         "situacao,\n"
         "               ov.codigo_agente codigo_vendedor,\n"
         "               vend.razao_social razao_social_vendedor,\n"
         "               (SELECT min(i.data_expectativa_chegada)\n"
         "                  FROM navir_ven.invoice i\n"
         "                 WHERE i.id_ordem_venda = ov.id_ordem_venda) eta,\n"
         "               (SELECT nvl(sum(" +
         kValorMovimento + "), 0)\n" + Movimentos(kOrdem, "D") +
         ")\n"
         "             + (SELECT nvl(sum(" +
         kValorRateado + "), 0)\n" + CustosRateados(kOrdem) +
         ") despesas,\n"
         "               (SELECT nvl(sum(" +
         kValorMovimento + "), 0)\n" + Movimentos(kOrdem, "C") +
         ") creditos\n"
         "          FROM navir_ven.ordem_venda ov, navir_fin.cliente imp, navir_rh.funcionario "
         "resp,\n"
         "               navir_fin.representante vend, navir_fis.pais pais\n"
         "         WHERE ov.id_ordem_venda = :id_ordem_venda\n"
         "           AND ov.codigo_cliente = imp.codigo_cliente(+)\n"
         "           AND ov.usuario_criacao = resp.username(+)\n"
         "           AND ov.codigo_agente = vend.codigo_representante(+)\n"
         "           AND ov.pais_destino = pais.id_pais(+)) tmp";
}

std::string SqlProdutos() {
  // Type 'P' quantities are divided by 1000 and shown as TON, but the total uses the stored
  // quantity. The unit value is then worked out again from both: 2000 at 3 gives a total of 6000,
  // a quantity of 2 TON and a unit value of 3000 per TON. Other types keep their quantity and so
  // their original unit value.
  return "SELECT tmp.*, tmp.valor_total / tmp.quantidade valor_unitario\n"
         "  FROM (SELECT P.codigo_produto,\n"
         "               P.descricao descricao_produto,\n"
         "               case when oi.tipo_unidade = 'P' then oi.quantidade / 1000 else "
         "oi.quantidade end quantidade,\n"
         "               case when oi.tipo_unidade = 'P' then 'TON' else 'UN' end "
         "unidade_medida,\n"
         "               (OI.quantidade * OI.valor_unitario) valor_total\n"
         "          FROM navir_ven.ordem_venda_item OI, navir_ven.produto P\n"
         "         WHERE OI.sequencial_produto = P.sequencial_produto\n"
         "           AND OI.id_ordem_venda = :id_ordem_venda) tmp\n"
         " ORDER BY tmp.descricao_produto";
}

std::string SqlFaturas() {
  // Uses the same joins and the same 'I' condition as NotasEmitidas without items, so these lines
  // add up to the summary's valor_venda. Change the two together.
  return "SELECT i.numero_invoice, ns.nota_saida, ns.data_emissao, ns.valor_total\n"
         "  FROM navir_mat.nota_saida ns, navir_ven.container c, navir_ven.invoice i\n"
         " WHERE ns.situacao in ('I')\n"
         "   AND ns.sequencial_pedido = c.sequencial_pedido\n"
         "   AND c.id_invoice = i.id_invoice\n"
         "   AND i.id_ordem_venda = :id_ordem_venda\n"
         " ORDER BY ns.data_emissao";
}

// One line per entry note, limited to deliveries against the order's purchase orders. Weight is
// the quantity itself for items in KG, otherwise quantity times the material's net weight: 10
// units of 25 count as 250.
std::string SqlComprasEfetuadas() {
  return "SELECT ne.nota_entrada, ne.data_entrada, f.razao_social razao_social_fornecedor,\n"
         "       sum(case when ie.codigo_unidade_medida = 'KG' then ie.quantidade else "
         "ie.quantidade * m.peso_liquido end) peso,\n"
         "       sum(ie.valor_total) valor_total\n" +
         std::string(kComprasEntregues) +
         ",\n"
         "       navir_mat.material m, navir_mat.fornecedor f\n" +
         CondicaoComprasEntregues(kParametro) +
         "\n"
         "   AND ie.codigo_material = m.codigo_material\n"
         "   AND ne.codigo_fornecedor = f.codigo_fornecedor\n"
         " GROUP BY ne.nota_entrada, ne.data_entrada, f.razao_social";
}

std::string SqlOrdensCompra() {
  // Lists purchase orders whether or not anything was delivered, unlike SqlComprasEfetuadas, so
  // the two sections can differ. An order without items has no row here, because item_compra is an
  // inner join, while one without a payment form is kept by the (+).
  return "SELECT oc.numero_ordem_compra, oc.ano_ordem_compra, oc.data_emissao,\n"
         "       fp.descricao codigo_forma_pagamento, f.sif, f.razao_social "
         "razao_social_fornecedor,\n"
         "       sum(case when ic.codigo_unidade_medida = 'KG' then ic.quantidade else "
         "ic.quantidade * m.peso_liquido end) peso,\n"
         "       sum(ic.valor_total) valor_total_item\n"
         "  FROM navir_mat.ordem_compra oc, navir_mat.item_compra ic, navir_mat.material m,\n"
         "       navir_mat.fornecedor f, navir_mat.forma_pagamento fp\n"
         " WHERE oc.id_ordem_venda = :id_ordem_venda\n"
         "   AND ic.numero_ordem_compra = oc.numero_ordem_compra\n"
         "   AND ic.ano_ordem_compra = oc.ano_ordem_compra\n"
         "   AND ic.codigo_material = m.codigo_material\n"
         "   AND oc.codigo_fornecedor = f.codigo_fornecedor\n"
         "   AND oc.codigo_forma_pagamento = fp.codigo_forma_pagamento(+)\n"
         " GROUP BY oc.numero_ordem_compra, oc.ano_ordem_compra, oc.data_emissao, fp.descricao,\n"
         "          f.sif, f.razao_social, oc.valor_total";
}

// Joins the same two sources that the summary adds up in `despesas`. UNION ALL matters: a plain
// UNION would drop equal rows, and two charges of 50 with the same description would count as 50
// and not 100. The order's parameter appears twice in this statement, which Atualiza allows for.
std::string SqlDespesas() {
  return Lancamentos("SELECT 'Despesas' tipo, initcap(cc.descricao) descricao, " +
                     std::string(kValorMovimento) + " valor\n" + Movimentos(kParametro, "D") +
                     "\n UNION ALL\n"
                     "SELECT 'Despesas' tipo, initcap(cc.descricao) descricao, " +
                     kValorRateado + " valor\n" + CustosRateados(kParametro));
}

// Credits come from movements alone, with no apportioned costs, just as the summary's `creditos`
// does.
std::string SqlCreditos() {
  return Lancamentos("SELECT 'Créditos' tipo, initcap(cc.descricao) descricao, " +
                     std::string(kValorMovimento) + " valor\n" + Movimentos(kParametro, "C"));
}

std::string SqlPesquisaOrdens() {
  // :codigo_empresa is filled by the `valores` function that the constructor gives to the search.
  // The highest order ids come first.
  return "SELECT c.id_ordem_venda \"Código\"       ,c.descricao \"Descrição\"   FROM "
         "navir_ven.ordem_venda c  WHERE c.codigo_empresa = :codigo_empresa"
         " ORDER BY c.id_ordem_venda DESC";
}

}  // namespace extrato_ordem_venda

namespace {

namespace ev = extrato_ordem_venda;

// The queries' pipelines, by their names in the report definition.
struct TLigacao {
  // Pointers to members, not to objects, so that one constant table serves any instance of the
  // form: the constructor applies them to `this`.
  std::unique_ptr<db::TQuery> TF_RExtratoOrdemVenda::*query;
  std::unique_ptr<db::TDataSource> TF_RExtratoOrdemVenda::*source;
  // Must equal the pipeline name used in the report definition. Null marks a query that feeds only
  // the form.
  const char* pipeline;
  std::string (*sql)();
};
// Q_Empresa has no pipeline because it fills the company list and is not printed. To give the
// report another data set, add its row here and its section in the output handler.
const TLigacao kLigacoes[] = {
    {&TF_RExtratoOrdemVenda::Q_Empresa, &TF_RExtratoOrdemVenda::DS_Empresa, nullptr,
     ev::SqlEmpresa},
    {&TF_RExtratoOrdemVenda::Q_Relatorio, &TF_RExtratoOrdemVenda::DS_Relatorio, "ppBDERelatorio",
     ev::SqlRelatorio},
    {&TF_RExtratoOrdemVenda::Q_Produtos, &TF_RExtratoOrdemVenda::DS_Produtos, "ppBDEProdutos",
     ev::SqlProdutos},
    {&TF_RExtratoOrdemVenda::Q_Faturas, &TF_RExtratoOrdemVenda::DS_Faturas, "ppBDEFaturas",
     ev::SqlFaturas},
    {&TF_RExtratoOrdemVenda::Q_ComprasEfetuadas, &TF_RExtratoOrdemVenda::DS_ComprasEfetuadas,
     "ppBDEComprasEfetuadas", ev::SqlComprasEfetuadas},
    {&TF_RExtratoOrdemVenda::Q_OrdensCompra, &TF_RExtratoOrdemVenda::DS_OrdensCompra,
     "ppBDEOrdensCompra", ev::SqlOrdensCompra},
    {&TF_RExtratoOrdemVenda::Q_Despesas, &TF_RExtratoOrdemVenda::DS_Despesas, "ppBDEDespesas",
     ev::SqlDespesas},
    {&TF_RExtratoOrdemVenda::Q_Creditos, &TF_RExtratoOrdemVenda::DS_Creditos, "ppBDECreditos",
     ev::SqlCreditos},
};

}  // namespace

// The order of the steps matters. The queries and sources come first because the company list and
// the pipelines point at them, the fields come before the labels and layout calls that refer to
// them, and the report is given `Pipelines` once the loop has filled it.
TF_RExtratoOrdemVenda::TF_RExtratoOrdemVenda() {
  SetCaption("VEN123 - Relatório Extrado Ordem de Venda");
  SetBounds(0, 0, 532, 154 + ToolBar1->Height());  // the client area below the toolbar

  for (const TLigacao& l : kLigacoes) {
    auto query = std::make_unique<db::TQuery>();
    query->SetDatabaseName(framework::detail::kDataBase);
    query->SQL().SetText(l.sql());
    auto source = std::make_unique<db::TDataSource>(query.get());
    if (l.pipeline != nullptr) {
      Pipelines.Add(std::make_unique<report::TDBPipeline>(std::string("rbpl_") + l.pipeline,
                                                          l.pipeline, *source));
    }
    // The data source holds a plain pointer to the query and the pipeline refers to the source.
    // Moving the unique_ptrs into the members leaves the objects at the same address, so those
    // links stay valid.
    this->*l.query = std::move(query);
    this->*l.source = std::move(source);
  }

  lblEmpresa = vcl::Create<vcl::TLabel>(*this, "lblEmpresa");
  lblEmpresa->SetParent(this);
  lblEmpresa->SetCaption("Empresa");
  lblEmpresa->SetAlignment(vcl::TAlignment::taRightJustify);
  lblOrdemVenda = vcl::Create<vcl::TLabel>(*this, "lblOrdemVenda");
  lblOrdemVenda->SetParent(this);
  lblOrdemVenda->SetCaption("Ordem Venda");
  lblOrdemVenda->SetAlignment(vcl::TAlignment::taRightJustify);
  // The order field comes before the company list in the tab order.
  edtOrdemVenda = vcl::Create<TNumEdit>(*this, "edtOrdemVenda");
  edtOrdemVenda->SetParent(this);
  edtOrdemVenda->SetDecimals(0);
  edtOrdemVenda->SetShowSeparator(false);
  edtOrdemVenda->SetAlignment(vcl::TAlignment::taRightJustify);
  cmbEmpresa = vcl::Create<vcl::TDBLookupComboBox>(*this, "cmbEmpresa");
  cmbEmpresa->SetParent(this);
  cmbEmpresa->SetListSource(DS_Empresa.get());
  cmbEmpresa->SetKeyField("CODIGO_EMPRESA");
  cmbEmpresa->SetListField("RAZAO_SOCIAL");
  // The order's search (the button and F3) among the chosen company's
  // orders, the company bound; a choice fills the field and runs its exit.
  buscas_.Cria(*this, {{.edit = "edtOrdemVenda",
                        .botao = "btnOrdemVenda",
                        .sql = ev::SqlPesquisaOrdens,
                        .valores =
                            [this] {
                              // A function and not a stored value, so the company is read when the
                              // search asks for it and a later change of company counts.
                              return framework::Valores{{"codigo_empresa", cmbEmpresa->KeyValue()}};
                            },
                        .escolha =
                            [this](const rtl::Variant& ordem) {
                              // Setting the value from code is not the same as leaving the field,
                              // so the exit handler is called by hand to check the order and show
                              // its description. btnOrdemVenda is assigned only after this call to
                              // Cria, but the function reads it when it runs.
                              edtOrdemVenda->SetValue(ordem.AsDouble());
                              edtOrdemVendaExit(btnOrdemVenda);
                            },
                        .saida = [this](vcl::TObject* s) { edtOrdemVendaExit(s); }}});
  btnOrdemVenda = buscas_.Botao("edtOrdemVenda");
  btnOrdemVenda->SetFlat(true);
  btnOrdemVenda->SetHint("Pesquisa Pedidos");
  btnOrdemVenda->SetShowHint(true);
  // The chosen order's description: bold navy text in a box of its own
  // width, whatever its length.
  txtOrdemVenda = vcl::Create<vcl::TLabel>(*this, "txtOrdemVenda");
  txtOrdemVenda->SetParent(this);
  txtOrdemVenda->SetCaption("");
  txtOrdemVenda->SetFontStyle(vcl::TFontStyles::fsBold);
  txtOrdemVenda->SetFontColor(vcl::clNavy);
  txtOrdemVenda->SetWidth(ev::kLarguraDescricao);
  // Each caption with its field; the search button and the order's
  // description on the order field's row.
  lblEmpresa->SetFocusControl(cmbEmpresa);
  lblOrdemVenda->SetFocusControl(edtOrdemVenda);
  txtOrdemVenda->SetBeside(edtOrdemVenda);

  ppRelatorio = vcl::Create<report::TReportComponent>(*this, "ppRelatorio");
  ppRelatorio->SetReport(report::ReportFromText(ev::Definicao()));
  report::TReport& relatorio = ppRelatorio->Report();
  // Lets the report find its data by the pipeline names in kLigacoes.
  relatorio.SetPipelineOwner(&Pipelines);
  relatorio.OnPrintDialog = report::ExecutePrintDialog;
  relatorio.BeforePrint = [this] { ppRelatorioBeforePrint(); };

  // Both output buttons run this form's handler, behind the base's guard.
  B_Visualiza->OnClick = [this](vcl::TObject* s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](vcl::TObject* s) { B_VisualizaClick(s); };
}

void TF_RExtratoOrdemVenda::FormShow(vcl::TObject* Sender) {
  TF_Print_Form5::FormShow(Sender);
  // Closing first makes each showing of the form read the company list again. The key is set after
  // the list is open, so that the current company can be found in it.
  Q_Empresa->Close();
  Q_Empresa->Open();
  cmbEmpresa->SetKeyValue(EmpresaAtual());
}

void TF_RExtratoOrdemVenda::btnOrdemVendaClick(vcl::TObject*) { buscas_.Pesquisa("edtOrdemVenda"); }

// Checks the order against the chosen company and shows its description. A zero or negative number
// just clears the description, without a message, so the user can leave the field empty. The
// output handler calls this too, and a failed check must stop that output, which is why it ends in
// Abort and not in a return.
void TF_RExtratoOrdemVenda::edtOrdemVendaExit(vcl::TObject*) {
  if (edtOrdemVenda->Value() <= 0) {
    txtOrdemVenda->SetCaption("");
    return;
  }
  // The company condition matters because the report's own statements filter by order alone: this
  // lookup is what ties the order to the chosen company. A null result is treated as an order not
  // found.
  const rtl::Variant descricao = BuscaValor(
      "navir_ven.ordem_venda", "descricao", "id_ordem_venda", rtl::Variant(edtOrdemVenda->Value()),
      "codigo_empresa = :empresa", {{"empresa", cmbEmpresa->KeyValue()}});
  if (!descricao.IsNull()) {
    txtOrdemVenda->SetCaption(rtl::VarToStr(descricao));
    return;
  }
  vcl::MessageDlg(ev::kOrdemNaoLocalizada, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
  edtOrdemVenda->SetFocus();
  txtOrdemVenda->SetCaption("");
  // With 0 in the field, the next exit takes the quiet path at the top and does not repeat the
  // warning.
  edtOrdemVenda->SetValue(0);
  // Raises the silent exception, so the caller's remaining steps are skipped without a second
  // message.
  rtl::Abort();
}

// Reruns a query for the order in the field and tells whether it found rows. The query is left
// open, since the report reads it through its pipeline afterwards.
bool TF_RExtratoOrdemVenda::Atualiza(db::TQuery& query) {
  query.Close();
  db::TParams& params = query.Params();
  for (int i = 0; i < params.Count(); ++i) {
    // Goes through the whole list because a statement may name the order more than once, as
    // SqlDespesas does. The comparison ignores case, and parameters with other names are left
    // alone.
    if (rtl::SameText(params[i].Name(), "id_ordem_venda"))
      params[i].SetAsFloat(edtOrdemVenda->Value());
  }
  query.Open();
  return !query.IsEmpty();
}

// Puts a section under the last one placed, or at the top if there is none. If products has no
// rows but invoices and purchases do, ppSubReport2 takes the Top of ppSubReport1 and ppSubReport3
// is then hung below ppSubReport2. `secao` must be the name of an element in the report
// definition.
void TF_RExtratoOrdemVenda::Posiciona(const std::string& secao) {
  report::TReport& relatorio = ppRelatorio->Report();
  report::TElement* elemento = relatorio.FindElement(secao);
  if (ultimo_posicionado_.empty()) {
    // Removes the link that an earlier output may have set; otherwise the section would still
    // follow an element that could now be hidden.
    elemento->SetShiftRelativeTo(nullptr);
    // ppSubReport1 is never moved by this form, so its Top is a fixed mark for the start of the
    // sections.
    elemento->SetTop(relatorio.FindElement("ppSubReport1")->Top());
  } else {
    elemento->SetShiftRelativeTo(relatorio.FindElement(ultimo_posicionado_),
                                 report::TShiftMode::Below);
  }
  ultimo_posicionado_ = secao;
}

void TF_RExtratoOrdemVenda::B_VisualizaClick(vcl::TObject* Sender) {
  TF_Print_Form5::B_VisualizaClick(Sender);
  // Checks the order again, because the company may have been changed since the field was left. An
  // order that is not found aborts here, before any query runs.
  edtOrdemVendaExit(Sender);
  // An empty field passes the exit check without a message, so it has to be refused here.
  if (edtOrdemVenda->Value() <= 0) {
    vcl::MessageDlg(ev::kInformeOrdem, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    edtOrdemVenda->SetFocus();
    rtl::Abort();
  }
  // The report object is reused, so the chain from the previous output must be forgotten or the
  // first section would hang below an old one.
  ultimo_posicionado_.clear();
  report::TReport& relatorio = ppRelatorio->Report();
  // A section without rows prints nothing and takes no height; its placement
  // stays as the last output left it.
  auto secao = [&](db::TQuery& query, const char* nome, bool move) {
    const bool linhas = Atualiza(query);
    // Set in both directions, since a section hidden for one order must come back for the next.
    relatorio.FindElement(nome)->SetVisible(linhas);
    // Returning before the name is recorded makes the next section attach to the last visible one
    // and not to this hidden one.
    if (!linhas) return;
    if (move) {
      Posiciona(nome);
    } else {
      // The products section keeps its designed place and is only recorded as the one the next
      // section goes below.
      ultimo_posicionado_ = nome;
    }
  };
  // The detail queries run only when the summary has a row. The calls below follow the printed
  // order, because each section is placed relative to the one before it.
  if (Atualiza(*Q_Relatorio)) {
    secao(*Q_Produtos, "ppSubReport1", false);
    secao(*Q_Faturas, "ppSubReport2", true);
    secao(*Q_ComprasEfetuadas, "ppSubReport3", true);
    secao(*Q_OrdensCompra, "ppSubReport4", true);
    // Placed without a query of its own, so it takes part in every chain. Expenses and credits
    // therefore always have something above them and never move to the top mark.
    Posiciona("ppRegion1");
    secao(*Q_Despesas, "ppRegion2", true);
    secao(*Q_Creditos, "ppRegion3", true);
  }
  // Both buttons share this handler, and Sender alone decides between printer and preview.
  if (Sender == B_Imprime) {
    Imprime();
  } else {
    Mostra();
  }
}

void TF_RExtratoOrdemVenda::Imprime() {
  report::TReport& relatorio = ppRelatorio->Report();
  relatorio.SetAllowPrintToFile(true);
  // Set on each print because Mostra leaves the same report object set to "Screen".
  relatorio.SetDeviceType("Printer");
  relatorio.Print();
  // Printed to a PDF file: the clerk is told where, as the preview's status
  // line tells it.
  if (!relatorio.WrittenFile().empty()) {
    vcl::MessageDlg(report::text::WrittenTo(relatorio.WrittenFile()),
                    vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
  }
}

void TF_RExtratoOrdemVenda::Mostra() {
  ppRelatorio->Report().SetDeviceType("Screen");
  TF_Preview* previa = vcl::Create<TF_Preview>(*this, "");
  F_Preview = previa;
  // Frees the preview form when the function ends, even if Execute throws.
  struct Libera {
    TF_Preview* form;
    ~Libera() { form->Free(); }
  } libera{previa};
  previa->Execute(ppRelatorio->Report());
}

// Fills in what the definition can't hold, the logo and the database user's name, each time the
// report is about to run. ppImage1 and ppNomeUsuario must exist in the definition with these
// types.
void TF_RExtratoOrdemVenda::ppRelatorioBeforePrint() {
  report::TReport& relatorio = ppRelatorio->Report();
  framework::detail::CarregaLogotipo(*relatorio.Find<report::TImage>("ppImage1"));
  relatorio.Find<report::TLabel>("ppNomeUsuario")->SetCaption("Usuário: " + UsuarioBanco());
}
