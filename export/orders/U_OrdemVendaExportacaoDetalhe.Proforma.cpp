// The order's proforma: the proforma edit with its search and exit, the
// proforma rules of the company's export parameters, the copy of a linked
// proforma's header data and producing companies into the order, the locks
// of what the order takes from it, the pre-payment rule of the payment term
// and the exchange check of a container row.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <cstdint>
#include <string>

#include "Controles.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalheProduto.h"
#include "detail/comum.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

using Form = TF_OrdemVendaExportacaoDetalhe;
using vcl::TMsgDlgType;

namespace {

using ordem::Chave;
using ordem::EmEdicao;
using ordem::Vazio;

namespace texto {
const char* const kProducao =
    "Operação não Permitida! Não é possível alterar a Proforma, pois a Ordem de Venda já está "
    "relacionada a uma Ordem de Produção.";
const char* const kNaoLocalizada =
    "Atenção! Proforma não localizada no Sistema ou relacionada a uma Ordem de Venda! Por favor, "
    "verifique!";
const char* const kSemImportador =
    "Atenção! Código do Importador não informado na Proforma! Regularize o Cadastro da Proforma "
    "antes de prosseguir.";
const char* const kSemItens =
    "Atenção! Não existem Itens Cadastrados na Proforma! Regularize o Cadastro da Proforma antes "
    "de prosseguir.";
const char* const kItemSemProduto =
    "Atenção! Existem Itens Cadastrados na Proforma com Código do Produto vazio ! Regularize o "
    "Cadastro da Proforma antes de prosseguir.";
const char* const kSemEmpresaProducao =
    "Atenção! Deve ser informado a(s) empresa(s) produção na aba Produção! Regularize o Cadastro "
    "da Proforma antes de prosseguir.";
const char* const kNaoAprovada =
    "A Proforma informada não poderá ser vinculada a essa Ordem de Venda porque não se encontra "
    "Aprovada! Por favor, verifique!";
const char* const kNaoAceita =
    "A Proforma informada não poderá ser vinculada a essa Ordem de Venda porque não se encontra "
    "Aprovada pelo Cliente (Proforma Aceita)! Por favor, verifique!";
const char* const kNaoRegularizada =
    "A Proforma informada não poderá ser vinculada a essa Ordem de Venda porque não se encontra "
    "Regularizada! Por favor, verifique!";
const char* const kCambio =
    "Atenção!  Para câmbio negociado é obrigatório informar a data e o valor do câmbio! Por favor, "
    "verifique!";
}  // namespace texto

// The proforma of a company and number that the order may take: one with a
// destination country, of a company with export parameters, valid ('V') or
// accepted ('O', with the web process) or else closed ('F'), and named by no
// other order, neither as its proforma nor among its further proformas.
const char* const kProformaSQL =
    "SELECT /*PROG# 7313*/ P.ID_PROFORMA, P.NUMERO_PROFORMA,\n"
    "       NVL(P.IMPORTADOR, EN.NOME) IMPORTADOR_PROFORMA, P.ID_ORDEM_VENDA, P.DATA_EMISSAO,\n"
    "       P.CODIGO_IMPORTADOR, P.PAIS_DESTINO, P.PORTO_DESTINO, P.CODIGO_MOEDA,"
    " P.CODIGO_EMPRESA,\n"
    "       P.PORTO_ORIGEM, P.ID_FORMA_PAGAMENTO_EXPORTACAO,\n"
    "       NVL(P.PRE_PAGAMENTO, 'P') PRE_PAGAMENTO, NVL(P.SITUACAO, 'A') SITUACAO,\n"
    "       NVL(P.SITUACAO_APROVACAO, 'A') SITUACAO_APROVACAO,"
    " NVL(P.REGULARIZADO, 'N') REGULARIZADO,\n"
    "       P.ID_INCOTERMS, PA.CODIGO_PAIS, FP.CODIGO_FORMA_PAGAMENTO, IT.CODIGO_INCOTERMS,\n"
    "       PO.DESCRICAO DESCRICAO_PORTO_ORIGEM, PD.DESCRICAO DESCRICAO_PORTO_DESTINO,\n"
    "       (SELECT COUNT(*) FROM NAVIR_VEN.PROFORMA_ITEM I\n"
    "         WHERE I.ID_PROFORMA = P.ID_PROFORMA) QTDE_ITENS,\n"
    "       (SELECT COUNT(*) FROM NAVIR_VEN.PROFORMA_ITEM I\n"
    "         WHERE I.ID_PROFORMA = P.ID_PROFORMA AND I.SEQUENCIAL_PRODUTO IS NULL)"
    " QTDE_ITENS_SEM_PRODUTO,\n"
    "       (SELECT COUNT(*) FROM NAVIR_VEN.PROFORMA_LINHA_PRODUCAO L\n"
    "         WHERE L.ID_PROFORMA = P.ID_PROFORMA) QTDE_EMPRESAS_PRODUCAO\n"
    "  FROM NAVIR_VEN.PROFORMA P, NAVIR_FIS.PAIS PA, NAVIR_VEN.PARAMETRO_EXPORTACAO PE,\n"
    "       NAVIR_VEN.ENTIDADE EN, NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO FP,"
    " NAVIR_VEN.INCOTERMS IT,\n"
    "       NAVIR_VEN.PORTO PO, NAVIR_VEN.PORTO PD\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND P.NUMERO_PROFORMA = :NUMERO_PROFORMA\n"
    "   AND PA.ID_PAIS = P.PAIS_DESTINO\n"
    "   AND PE.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND (NVL(P.SITUACAO, 'A') = 'V'\n"
    "        OR NVL(P.SITUACAO, 'A') = DECODE(PE.UTILIZA_PROCESSO_WEB_PROFORMA, 1, 'O', 'F'))\n"
    "   AND NOT EXISTS (SELECT 1 FROM NAVIR_VEN.ORDEM_VENDA O\n"
    "                    WHERE O.ID_PROFORMA = P.ID_PROFORMA\n"
    "                      AND O.ID_ORDEM_VENDA <> NVL(:ID_ORDEM_VENDA, 0))\n"
    "   AND NOT EXISTS (SELECT 1 FROM NAVIR_VEN.ORDEM_VENDA_PROFORMA OP\n"
    "                    WHERE OP.ID_PROFORMA = P.ID_PROFORMA\n"
    "                      AND OP.ID_ORDEM_VENDA <> NVL(:ID_ORDEM_VENDA, 0))\n"
    "   AND EN.ID_ENTIDADE(+) = P.CODIGO_IMPORTADOR\n"
    "   AND FP.ID_FORMA_PAGAMENTO_EXPORTACAO(+) = P.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
    "   AND IT.ID_INCOTERMS(+) = P.ID_INCOTERMS\n"
    "   AND PO.SEQUENCIAL_PORTO(+) = P.PORTO_ORIGEM\n"
    "   AND PD.SEQUENCIAL_PORTO(+) = P.PORTO_DESTINO";

// The order's producing companies: those of its proforma, without line.
const char* const kEmpresaProducaoSQL =
    "BEGIN /*PROG# 7313*/\n"
    "  DELETE FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO WHERE ID_ORDEM_VENDA = :id_ordem_venda;\n"
    "  INSERT INTO NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO (ID_ORDEM_VENDA_LINHA_PRODUCAO,\n"
    "         ID_LINHA_PRODUCAO, ID_ORDEM_VENDA, CODIGO_EMPRESA)\n"
    "  SELECT NAVIR_VEN.SQ_ORDEM_VENDA_LINHA_PRODUCAO.NEXTVAL, NULL, :id_ordem_venda,"
    " L.CODIGO_EMPRESA\n"
    "    FROM NAVIR_VEN.PROFORMA_LINHA_PRODUCAO L\n"
    "   WHERE L.ID_PROFORMA = :id_proforma;\n"
    "END;";

// Empties a field that is not empty yet (an empty one leaves the row as it
// is).
void Limpa(db::TField& f) {
  if (!f.IsNull()) f.Clear();
}

bool Um(const rtl::Variant& v) { return !v.IsNull() && v.AsDouble() == 1; }

// Whether an export parameter of `empresa` is 1.
bool Parametro(const char* campo, const rtl::Variant& empresa) {
  return Um(BuscaValor("NAVIR_VEN.PARAMETRO_EXPORTACAO", campo, "CODIGO_EMPRESA", empresa));
}

void Trava(vcl::TDBEdit* edit, vcl::TSpeedButton* botao, bool trava) {
  edit->SetReadOnly(trava);
  edit->SetColor(trava ? vcl::clBtnFace : vcl::clWindow);
  botao->SetEnabled(!trava);
}

// The proforma edit on the sale tab with its label and the proforma's
// importer beside it.
using T = framework::TipoControle;
const framework::Controle kProformaControles[] = {
    {"TabDados", T::Edit, "edtProforma", "NUMERO_PROFORMA", "Proforma", "IMPORTADOR_PROFORMA"},
};

}  // namespace

void Form::CriaProforma() {
  Q_Proforma = std::make_unique<db::TQuery>();
  Q_Proforma->SetName("Q_Proforma");
  Q_Proforma->SetDatabaseName("Data_Base");
  Q_Proforma->SQL().SetText(kProformaSQL);
  Q_AtualizaEmpresaProducaoProforma = std::make_unique<db::TQuery>();
  Q_AtualizaEmpresaProducaoProforma->SetName("Q_AtualizaEmpresaProducaoProforma");
  Q_AtualizaEmpresaProducaoProforma->SetDatabaseName("Data_Base");
  Q_AtualizaEmpresaProducaoProforma->SQL().SetText(kEmpresaProducaoSQL);

  const framework::Controles c =
      framework::CriaControles(*this, Lista.DS_MainTable.get(), kProformaControles);
  c.Liga(edtProforma, "edtProforma");
  // Between the market and the language, as the sale tab has it: Tab goes
  // on from the proforma to the language.
  edtProforma->SetTabOrder(edtIdioma->TabOrder());
  // F3 searches only while the button is enabled: a proforma the company
  // or the category does not take stays out.
  buscas_.Cria(*this,
               {{.edit = "edtProforma",
                 .botao = "btnProforma",
                 .sql = ProformasSQL,
                 .valores = [this] { return ProformasValores(); },
                 .resultado = 2,
                 .coluna = 2,
                 .saida = [this](vcl::TObject* s) { edtProformaExit(s); }}},
               [](db::TField& f, const rtl::Variant& v) { f.SetAsString(v.AsString()); });
  btnProforma = buscas_.Botao("edtProforma");
}

void Form::AbreProforma() {
  Q_Proforma->Close();
  Q_Proforma->ParamByName("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
  Q_Proforma->ParamByName("NUMERO_PROFORMA").SetValue(F("NUMERO_PROFORMA").Value());
  Q_Proforma->ParamByName("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_Proforma->Open();
}

void Form::RegrasProforma(bool limpa) {
  const bool usa = Um(ParametroExp("UTILIZA_PROFORMA")) && rgCategoria->ItemIndex() == 0;
  Trava(edtProforma, btnProforma, !usa);
  obrigaInformarProforma = usa;
  // The production grid's "Liberado": read-only while the order takes a
  // proforma and the company distributes ordered production, else editable.
  cxGrdProducaoDBTV->GetColumnByFieldName("LIBERADO")
      ->Properties()
      .SetReadOnly(usa && Um(ParametroExp("DISTRIBUI_PRODUCAO_ENCOMENDADA")));
  if (limpa && !usa && EmEdicao(*Lista.MainTable)) {
    Limpa(F("NUMERO_PROFORMA"));
    Limpa(F("ID_PROFORMA"));
    Limpa(F("IMPORTADOR_PROFORMA"));
  }
}

std::string Form::ProformasSQL() {
  // The order's own proforma stays on offer even when another order names
  // it too; the company and the keys are bound (ProformasValores).
  return "SELECT /*PROG# 7313*/ P.ID_PROFORMA \"Código\", P.NUMERO_PROFORMA \"Proforma\",\n"
         "       NVL(P.IMPORTADOR, E.NOME) \"Importador\"\n"
         "  FROM NAVIR_VEN.PROFORMA P, NAVIR_VEN.ENTIDADE E, NAVIR_VEN.PARAMETRO_EXPORTACAO PE\n"
         " WHERE P.CODIGO_EMPRESA = :codigo_empresa\n"
         "   AND E.ID_ENTIDADE(+) = P.CODIGO_IMPORTADOR\n"
         "   AND PE.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
         "   AND (P.ID_PROFORMA = :id_proforma\n"
         "        OR NOT EXISTS (SELECT 1 FROM NAVIR_VEN.ORDEM_VENDA O\n"
         "                        WHERE O.ID_PROFORMA = P.ID_PROFORMA\n"
         "                          AND O.ID_ORDEM_VENDA <> :id_ordem_venda))\n"
         "   AND NOT EXISTS (SELECT 1 FROM NAVIR_VEN.ORDEM_VENDA_PROFORMA OP\n"
         "                    WHERE OP.ID_PROFORMA = P.ID_PROFORMA\n"
         "                      AND OP.ID_ORDEM_VENDA <> :id_ordem_venda)\n"
         "   AND (NVL(P.SITUACAO, 'A') = 'V'\n"
         "        OR NVL(P.SITUACAO, 'A') = DECODE(PE.UTILIZA_PROCESSO_WEB_PROFORMA, 1, 'O',"
         " 'F'))\n"
         "   AND NVL(P.SITUACAO_APROVACAO, 'A') = 'A'\n"
         "   AND NVL(P.REGULARIZADO, 'N') = 'S'";
}

framework::Valores Form::ProformasValores() const {
  // A missing key counts as 0, which names no row.
  auto chave = [this](const char* campo) {
    return rtl::Variant(static_cast<double>(Chave(F(campo))));
  };
  return {{"codigo_empresa", chave("CODIGO_EMPRESA")},
          {"id_proforma", chave("ID_PROFORMA")},
          {"id_ordem_venda", chave("ID_ORDEM_VENDA")}};
}

void Form::btnProformaClick(vcl::TObject*) { buscas_.Pesquisa("edtProforma"); }

void Form::edtProformaExit(vcl::TObject*) {
  db::TField& numero = F("NUMERO_PROFORMA");
  db::TField& id = F("ID_PROFORMA");
  db::TField& importador = F("IMPORTADOR_PROFORMA");
  const std::string atual = Vazio(numero) ? std::string() : numero.AsString();
  if (atual == numeroProformaOld) {
    if (atual.empty()) {
      Limpa(id);
      Limpa(importador);
      numeroProformaOld.clear();
    }
    return;
  }
  if (!permiteAlterarProforma()) {
    vcl::MessageDlg(texto::kProducao, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    if (numeroProformaOld.empty()) {
      numero.Clear();
    } else {
      numero.SetAsString(numeroProformaOld);
    }
    rtl::Abort();
  }
  if (atual.empty()) {
    Limpa(id);
    Limpa(importador);
  } else {
    AbreProforma();
    db::TQuery& p = *Q_Proforma;
    const rtl::Variant empresa =
        p.IsEmpty() ? F("CODIGO_EMPRESA").Value() : p.FieldByName("CODIGO_EMPRESA").Value();
    vUtilizaAprovacaoWorkflow = Parametro("UTILIZA_WORKFLOW_PROFORMA", empresa);
    vUtilizaProcessoAceiteWEB = Parametro("UTILIZA_PROCESSO_WEB_PROFORMA", empresa);
    auto c = [&p](const char* nome) { return p.FieldByName(nome).AsString(); };
    const char* recusa = nullptr;
    if (p.IsEmpty()) {
      recusa = texto::kNaoLocalizada;
    } else if (Vazio(p.FieldByName("CODIGO_IMPORTADOR"))) {
      recusa = texto::kSemImportador;
    } else if (p.FieldByName("QTDE_ITENS").AsFloat() == 0) {
      recusa = texto::kSemItens;
    } else if (p.FieldByName("QTDE_ITENS_SEM_PRODUTO").AsFloat() > 0) {
      recusa = texto::kItemSemProduto;
    } else if (p.FieldByName("QTDE_EMPRESAS_PRODUCAO").AsFloat() == 0 &&
               Um(ParametroExp("DISTRIBUI_PRODUCAO_ENCOMENDADA"))) {
      recusa = texto::kSemEmpresaProducao;
    } else if (vUtilizaAprovacaoWorkflow &&
               (c("SITUACAO_APROVACAO") == "P" || c("SITUACAO_APROVACAO") == "R")) {
      recusa = texto::kNaoAprovada;
    } else if (vUtilizaProcessoAceiteWEB && c("SITUACAO") != "O" && c("SITUACAO") != "V") {
      recusa = texto::kNaoAceita;
    } else if (c("REGULARIZADO") != "S") {
      recusa = texto::kNaoRegularizada;
    }
    if (recusa != nullptr) {
      vcl::MessageDlg(recusa, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
      Limpa(id);
      Limpa(numero);
      Limpa(importador);
      rtl::Abort();
    }
    id.SetValue(p.FieldByName("ID_PROFORMA").Value());
    importador.SetValue(p.FieldByName("IMPORTADOR_PROFORMA").Value());
    abriuProdutosInvoice = false;
  }
  AplicaDadosProforma(atual, numeroProformaOld);
  numeroProformaOld = atual;
}

void Form::AplicaDadosProforma(const std::string& NumeroNovo, const std::string& NumeroAnterior) {
  if (NumeroNovo != NumeroAnterior) {
    AbreProforma();
    db::TQuery& p = *Q_Proforma;
    if (!p.IsEmpty()) {
      if (EmEdicao(*Lista.MainTable)) {
        // Each copied field runs its own exit, in this order: the port is
        // checked against the country copied before it.
        struct Copia {
          const char* campo;
          const char* origem;
          void (Form::*saida)(vcl::TObject*);
          vcl::TDBEdit* edit;
        };
        const Copia copias[] = {
            {"PRE_PAGAMENTO", "PRE_PAGAMENTO", nullptr, nullptr},
            {"CODIGO_MOEDA", "CODIGO_MOEDA", &Form::DBEdit11Exit, DBEdit11},
            {"CODIGO_CLIENTE", "CODIGO_IMPORTADOR", &Form::DBEdit4Exit, DBEdit4},
            {"CODIGO_PAIS", "CODIGO_PAIS", &Form::DBEdit6Exit, DBEdit6},
            {"PORTO_DESTINO", "PORTO_DESTINO", &Form::edtPortoDestinoExit, edtPortoDestino},
            {"CODIGO_FORMA_PAGAMENTO", "CODIGO_FORMA_PAGAMENTO", &Form::DBEdit10Exit, DBEdit10},
            {"CODIGO_INCOTERMS", "CODIGO_INCOTERMS", &Form::DBEdit8Exit, DBEdit8},
        };
        for (const Copia& c : copias) {
          Lista.DS_MainTable->Edit();
          F(c.campo).SetValue(p.FieldByName(c.origem).Value());
          if (c.saida != nullptr) (this->*c.saida)(c.edit);
        }
      }
      // Written with the order's save, not before: an order the user
      // abandons (or that is never stored) keeps nothing of the link.
      empresasProducaoProforma = F("ID_PROFORMA").Value();
    }
  }
  BloqueiaCamposProforma();
}

void Form::GravaEmpresasProducao() {
  if (empresasProducaoProforma.IsNullOrEmpty()) return;
  db::TQuery& empresas = *Q_AtualizaEmpresaProducaoProforma;
  empresas.ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  empresas.ParamByName("id_proforma").SetValue(empresasProducaoProforma);
  empresas.ExecSQL();
  empresasProducaoProforma = rtl::Variant();
}

void Form::Grava() {
  const rtl::Variant pendente = empresasProducaoProforma;
  try {
    TF_DetailGrid5::Grava();
  } catch (...) {
    empresasProducaoProforma = pendente;
    throw;
  }
}

void Form::BloqueiaCamposProforma() {
  const bool trava = Chave(F("ID_PROFORMA")) != 0;
  Trava(DBEdit6, b_pais, trava);
  Trava(edtPortoDestino, btnPortoDestino, trava);
  Trava(DBEdit10, b_FormaPagamento, trava);
  Trava(DBEdit8, b_incoterms, trava);
  Trava(DBEdit11, b_moeda, trava);
  // A currency locked by an invoiced container stays locked.
  if (!trava && !DBEdit11->Enabled()) {
    DBEdit11->SetColor(vcl::clMenu);
    b_moeda->SetEnabled(false);
  }
  const bool importador = trava && !Vazio(F("CODIGO_CLIENTE"));
  Trava(DBEdit4, b_cliente, importador);
  SpeedButton9->SetEnabled(!importador);
  // The items are the proforma's: they may be changed, not added, removed
  // or copied.
  vcl::TcxGridDBTableView::Options& opcoes = DTVProduto->OptionsData();
  opcoes.new_item_row = !trava;
  opcoes.inserting = !trava;
  opcoes.editing = !trava;
  opcoes.deleting = !trava;
  b_AdicionaProduto->SetEnabled(!trava);
  b_ExcluiProduto->SetEnabled(!trava);
  btnCopiar->SetEnabled(!trava);
  if (auto* produto = dlgProduto.Get()) {
    HabilitaControles(produto->PanelProduto, !trava);
    HabilitaControles(produto->Panel2, !trava);
  }
}

void Form::HabilitaPrePagamento() {
  db::TField& forma = F("CODIGO_FORMA_PAGAMENTO");
  bool habilita = false;
  if (!Vazio(forma) && Chave(F("ID_PROFORMA")) == 0) {
    const rtl::Variant adiantamento =
        BuscaValor("NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO", "PERCENTUAL_ADIANTAMENTO",
                   "CODIGO_FORMA_PAGAMENTO", forma.Value());
    habilita = !adiantamento.IsNull() && adiantamento.AsDouble() > 0;
  }
  rgPrePagamento->SetEnabled(habilita);
}

void Form::validaCambio(db::TDataSet& DataSet) {
  if (DataSet.FieldByName("CAMBIO").AsString() != "N") return;
  const db::TField& taxa = DataSet.FieldByName("VALOR_TAXA_CAMBIO");
  if (DataSet.FieldByName("DATA_TAXA_CAMBIO").IsNull() || taxa.IsNull() || taxa.AsFloat() == 0) {
    vcl::MessageDlg(texto::kCambio, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    rtl::Abort();
  }
}
