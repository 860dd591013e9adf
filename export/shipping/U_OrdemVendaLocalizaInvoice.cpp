#include "U_OrdemVendaLocalizaInvoice.h"

#include <initializer_list>

#include "Grades.h"
#include "U_NAVIR.h"
#include "detail/banco.h"
#include "os/registry.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace {

using Form = TF_OrdemVendaLocalizaInvoice;

const char* const kChave = "\\Software\\Tolvarin\\Preferencias\\OrdemVendaExportacao";
const char* const kValor = "localizadorPrincipal";
// The stored texts, quotes included, in the boxes' order.
const char* const kPreferencias[] = {"\"ORDEM VENDA\"", "\"INVOICE\"", "\"CONTAINER\""};
const char* const kInforme = "Informe a Origem, Campo, Operador e conteúdo a ser buscado!";

// The rows of the list's company and situation: :codigo_empresa and
// :Situacao ('A' open, 'F' closed, 'AB' both) on the order O.
#define OST_SITUACAO                                                      \
  "   AND (:Situacao = 'AB'\n"                                            \
  "        OR (:Situacao = 'A' AND O.DATA_CONCLUSAO_EXPEDICAO IS NULL)\n" \
  "        OR (:Situacao = 'F' AND O.DATA_CONCLUSAO_EXPEDICAO IS NOT NULL))\n"

const char* const kOrdemVendaSQL =
    "SELECT /*PRG #8048*/ O.ID_ORDEM_VENDA, O.ID_ORDEM_VENDA \"N° OV\",\n"
    "       PF.NUMERO_PROFORMA \"N°. Proforma\",\n"
    "       O.NUMERO_REFERENCIA_FRIGORIFICO \"N° Ref. Frigorifico\",\n"
    "       O.NUMERO_REFERENCIA_CLIENTE \"N° Ref. Importador\", O.SHIPPING_MARKS \"Shipping "
    "Marks\",\n"
    "       O.CODIGO_BANCO \"Cód Banco OV\", O.DADOS_BANCO \"Dados Bancários OV\",\n"
    "       O.BANCO_EXTERIOR \"Dados Bancários Ext\", O.ID_DESTINO_ABATE \"Cód. Destino Abate\",\n"
    "       O.CODIGO_EMPRESA \"Cód. Empresa OV\", CL.RAZAO_SOCIAL \"Razão Social Importador\",\n"
    "       CS.RAZAO_SOCIAL \"Razão Social Consignatário\",\n"
    "       NT.RAZAO_SOCIAL \"Razão Social Notificado\", PA.CODIGO_PAIS \"Código Pais\",\n"
    "       PA.DESCRICAO \"Descricao Pais\", PO.DESCRICAO \"Descrição Porto\",\n"
    "       IT.CODIGO_INCOTERMS \"Cód. Incoterms\", IT.DESCRICAO \"Descrição Incoterms\",\n"
    "       FP.CODIGO_FORMA_PAGAMENTO \"Cód. Forma Pagto\",\n"
    "       FP.DESCRICAO \"Descrição Forma Pagto\", MO.DESCRICAO \"Descrição Moeda\",\n"
    "       AG.RAZAO_SOCIAL \"Razão Social Agente\", DP.RAZAO_SOCIAL \"Razão Social "
    "Despachante\",\n"
    "       DECODE(O.TIPO_CONSIGNATARIO, 'N', 'Nominal', 'Ao Portador') \"Tipo Consignatário\",\n"
    "       DECODE(O.TIPO_COMISSAO, 'G', 'Conta Gráfica', 'R', 'Remeter', 'S', 'Sem Comissão',\n"
    "              'P', 'Pago em Território Nacional', 'D', 'Deduzido da Fatura')"
    " \"Tipo Comissão\",\n"
    "       BC.NOME \"Nome Banco OV\", CC.NUMERO_CONTRATO \"Número Contrato Preferência\",\n"
    "       CC.CODIGO_BANCO \"Cód. Banco Preferência\", BP.NOME \"Nome Banco Preferência\",\n"
    "       DA.DESCRICAO \"Descrição Destino Abate\", DA.SIGLA \"Sigla Destino Abate\",\n"
    "       (SELECT COUNT(*) FROM NAVIR_VEN.INVOICE I\n"
    "         WHERE I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA) \"Qtd Invoices\",\n"
    "       (SELECT COUNT(*) FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.CONTAINER C\n"
    "         WHERE I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA AND C.ID_INVOICE = I.ID_INVOICE)"
    " \"Qtd Container\",\n"
    "       E.RAZAO_SOCIAL \"Razão Social Empresa OV\"\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.ORDEM_VENDA_PROFORMA OP, NAVIR_VEN.PROFORMA PF,\n"
    "       NAVIR_FIS.EMPRESA E, NAVIR.CONFIG_NAVIR CN, NAVIR_FIN.INDICE MN,\n"
    "       NAVIR_FIN.CLIENTE CL, NAVIR_FIN.CLIENTE CS, NAVIR_FIN.CLIENTE NT,\n"
    "       NAVIR_FIS.PAIS PA, NAVIR_VEN.PORTO PO, NAVIR_VEN.INCOTERMS IT,\n"
    "       NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO FP, NAVIR_FIN.INDICE MO,\n"
    "       NAVIR_FIN.REPRESENTANTE AG, NAVIR_MAT.FORNECEDOR DP, NAVIR_FIN.BANCO BC,\n"
    "       NAVIR_FIN.CONTRATO_CAMBIO CC, NAVIR_FIN.BANCO BP, NAVIR_PEC.DESTINO_ABATE DA\n"
    " WHERE O.CODIGO_EMPRESA = :codigo_empresa\n" OST_SITUACAO
    "   AND OP.ID_ORDEM_VENDA(+) = O.ID_ORDEM_VENDA\n"
    "   AND PF.ID_PROFORMA(+) = OP.ID_PROFORMA\n"
    "   AND E.CODIGO_EMPRESA(+) = O.CODIGO_EMPRESA\n"
    "   AND MN.CODIGO_INDICE = CN.MOEDA_NACIONAL\n"
    "   AND CL.CODIGO_CLIENTE(+) = O.CODIGO_CLIENTE\n"
    "   AND CS.CODIGO_CLIENTE(+) = O.CODIGO_CONSIGNATARIO\n"
    "   AND NT.CODIGO_CLIENTE(+) = O.CODIGO_NOTIFICADO\n"
    "   AND PA.ID_PAIS(+) = O.PAIS_DESTINO\n"
    "   AND PO.SEQUENCIAL_PORTO(+) = O.PORTO_DESTINO\n"
    "   AND IT.ID_INCOTERMS(+) = O.ID_INCOTERMS\n"
    "   AND FP.ID_FORMA_PAGAMENTO_EXPORTACAO(+) = O.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
    "   AND MO.CODIGO_INDICE(+) = O.CODIGO_MOEDA\n"
    "   AND AG.CODIGO_REPRESENTANTE(+) = O.CODIGO_AGENTE\n"
    "   AND DP.CODIGO_FORNECEDOR(+) = O.CODIGO_DESPACHANTE\n"
    "   AND BC.CODIGO_BANCO(+) = O.CODIGO_BANCO\n"
    "   AND CC.ID_CONTRATO_CAMBIO(+) = O.ID_CONTRATO_CAMBIO_PREFERENCIA\n"
    "   AND BP.CODIGO_BANCO(+) = CC.CODIGO_BANCO\n"
    "   AND DA.ID_DESTINO_ABATE(+) = O.ID_DESTINO_ABATE\n"
    " ORDER BY PF.NUMERO_PROFORMA, O.ID_ORDEM_VENDA";

const char* const kInvoiceSQL =
    "SELECT /*PRG #8048*/ O.ID_ORDEM_VENDA, I.ID_INVOICE, O.ID_ORDEM_VENDA \"N° OV\",\n"
    "       PF.NUMERO_PROFORMA \"Nº Proforma\", O.CODIGO_EMPRESA \"Cód. Empresa OV\",\n"
    "       I.NUMERO_INVOICE \"N° Invoice\", I.NUMERO_RESERVA \"N° Reserva\",\n"
    "       DECODE(I.MODO_TRANSPORTE, 'M', 'Marítimo', 'A', 'Aéreo', 'R', 'Rodoviário')"
    " \"Modo de Transporte\",\n"
    "       I.ID_COMPANHIA_TRANSPORTE \"Cód. Companhia\",\n"
    "       CT.DESCRICAO \"Descrição Companhia Transp.\", I.PORTO_ORIGEM \"Cód. Porto Origem\",\n"
    "       PO.DESCRICAO \"Descrição Porto Origem\", I.PORTO_DESTINO \"Cód. Porto Destino\",\n"
    "       PD.DESCRICAO \"Descrição Porto Destino\",\n"
    "       I.CODIGO_EMPRESA_FATURAMENTO \"Empresa Faturamento\",\n"
    "       EF.RAZAO_SOCIAL \"Razão Social Emp. Faturamento\", I.NOME_NAVIO \"Nome Navio\",\n"
    "       I.DEAD_LINE_CARGA \"Data Dead Line Carga\", I.DATA_BL \"Data BL\",\n"
    "       I.DATA_EXPECTATIVA_SAIDA \"Data Expectativa Saída\",\n"
    "       I.DATA_EXPECTATIVA_CHEGADA \"Data Expectativa Chegada\", I.DATA_SD \"Data SD\",\n"
    "       I.DATA_AVERBACAO_SD \"Data Averbação SD\", I.NUMERO_BL \"N° BL\",\n"
    "       I.NUMERO_SD \"N° SD\", I.NUMERO_RE \"N° RE\", I.CODIGO_DESPACHANTE \"Despachante\",\n"
    "       DP.RAZAO_SOCIAL \"Razão Social Despachante\"\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.INVOICE I, NAVIR_VEN.PROFORMA_INVOICE PI,\n"
    "       NAVIR_VEN.PROFORMA PF, NAVIR_VEN.COMPANHIA_TRANSPORTE CT, NAVIR_VEN.PORTO PO,\n"
    "       NAVIR_VEN.PORTO PD, NAVIR_FIS.EMPRESA EF, NAVIR_MAT.FORNECEDOR DP\n"
    " WHERE O.CODIGO_EMPRESA = :codigo_empresa\n" OST_SITUACAO
    "   AND I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA\n"
    "   AND PI.ID_INVOICE(+) = I.ID_INVOICE\n"
    "   AND PF.ID_PROFORMA(+) = PI.ID_PROFORMA\n"
    "   AND CT.ID_COMPANHIA_TRANSPORTE(+) = I.ID_COMPANHIA_TRANSPORTE\n"
    "   AND PO.SEQUENCIAL_PORTO(+) = I.PORTO_ORIGEM\n"
    "   AND PD.SEQUENCIAL_PORTO(+) = I.PORTO_DESTINO\n"
    "   AND EF.CODIGO_EMPRESA(+) = I.CODIGO_EMPRESA_FATURAMENTO\n"
    "   AND DP.CODIGO_FORNECEDOR(+) = I.CODIGO_DESPACHANTE";

const char* const kContainerSQL =
    "SELECT /*PRG #8048*/ C.ID_CONTAINER, O.ID_ORDEM_VENDA, I.ID_INVOICE,"
    " O.ID_ORDEM_VENDA \"N° OV\",\n"
    "       PF.NUMERO_PROFORMA \"N° Proforma\", O.CODIGO_EMPRESA \"Cód. Empresa OV\",\n"
    "       C.NUMERO_CONTAINER \"N° Container\", C.DATA_CARREGAMENTO \"Data Estufagem\",\n"
    "       C.DATA_SAIDA_ARMAZEM \"Data Saída Armazém\",\n"
    "       C.SEQUENCIAL_TRANSPORTADORA \"Cód. Transportadora\", C.PLACA_VEICULO \"Placa "
    "Veículo\",\n"
    "       C.LACRE \"N° Lacre\", C.LACRE_SIF \"N° Lacre Sif\",\n"
    "       DECODE(C.SD_RE_DIFERENTE_INVOICE, 1, C.NUMERO_SD, I.NUMERO_SD) \"N° SD\",\n"
    "       DECODE(C.SD_RE_DIFERENTE_INVOICE, 1, C.NUMERO_RE, I.NUMERO_RE) \"N° RE\",\n"
    "       DECODE(C.CAMBIO, 'N', 'Negociado', 'M', 'Movimentação Índice') \"Tipo Câmbio\",\n"
    "       DECODE(C.CAMBIO, 'N', C.VALOR_TAXA_CAMBIO,\n"
    "              DECODE(P.DATA_FATURAMENTO, NULL, 0,\n"
    "                     NAVIR_FIN.VALOR_INDICE(O.CODIGO_MOEDA, P.DATA_FATURAMENTO)))"
    " \"Valor Câmbio\",\n"
    "       C.NUMERO_RIEX \"N° RIEX\", C.VALOR_FRETE \"Valor Frete Primário\",\n"
    "       C.FRETE_COMPANHIA \"Valor Frete Companhia\",\n"
    "       DECODE(C.SEQUENCIAL_PEDIDO, NULL, NULL,\n"
    "              SUBSTR(NAVIR_VEN.NOTAS_PEDIDO(C.SEQUENCIAL_PEDIDO), 1, 100))"
    " \"N° NF Faturamento\",\n"
    "       AR.NOME \"Descrição Armazém\", NR.NOTA_SAIDA \"N° NF Remessa\",\n"
    "       T.RAZAO_SOCIAL \"Razão Social Transportadora\",\n"
    "       DECODE(C.TIPO_ESTUFAGEM, 'L', 'Local', 'Terceirizado') \"Tipo Estufagem\",\n"
    "       FU.NOME \"Motorista\"\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.INVOICE I, NAVIR_VEN.CONTAINER C,\n"
    "       NAVIR_VEN.PROFORMA_INVOICE PI, NAVIR_VEN.PROFORMA PF, NAVIR_VEN.PEDIDO P,\n"
    "       NAVIR_VEN.ARMAZEM_EXPORTACAO AR, NAVIR_MAT.NOTA_SAIDA NR,"
    " NAVIR_VEN.TRANSPORTADORA T,\n"
    "       NAVIR_VEN.ROMANEIO R, NAVIR_RH.FUNCIONARIO FU\n"
    " WHERE O.CODIGO_EMPRESA = :codigo_empresa\n" OST_SITUACAO
    "   AND I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA\n"
    "   AND C.ID_INVOICE = I.ID_INVOICE\n"
    "   AND PI.ID_INVOICE(+) = I.ID_INVOICE\n"
    "   AND PF.ID_PROFORMA(+) = PI.ID_PROFORMA\n"
    "   AND P.SEQUENCIAL_PEDIDO(+) = C.SEQUENCIAL_PEDIDO\n"
    "   AND AR.ID_ARMAZEM_EXPORTACAO(+) = C.ID_ARMAZEM_EXPORTACAO\n"
    "   AND NR.SEQUENCIAL_NOTA_SAIDA(+) = C.SEQUENCIAL_NOTA_REMESSA\n"
    "   AND T.SEQUENCIAL_TRANSPORTADORA(+) = C.SEQUENCIAL_TRANSPORTADORA\n"
    "   AND R.SEQUENCIAL_ROMANEIO(+) = P.SEQUENCIAL_ROMANEIO\n"
    "   AND FU.CODIGO_FUNCIONARIO(+) = R.CODIGO_MOTORISTA";

#undef OST_SITUACAO

using embarque::Consulta;

vcl::TComboBox* Caixa(vcl::TForm& f, const char* nome, std::initializer_list<const char*> itens) {
  auto* c = vcl::Create<vcl::TComboBox>(f, nome);
  c->SetParent(&f);
  c->SetStyle(vcl::TComboBoxStyle::csDropDownList);
  for (const char* i : itens) c->Items().Add(i);
  return c;
}

// The caption that names `controle`.
void Legenda(vcl::TForm& f, const char* nome, const char* texto, vcl::TWinControl& controle) {
  auto* l = vcl::Create<vcl::TLabel>(f, nome);
  l->SetParent(&f);
  l->SetCaption(texto);
  l->SetFocusControl(&controle);
}

bool EhChave(const std::string& campo) {
  const std::string c = rtl::UpperCase(campo);
  return c == "ID_ORDEM_VENDA" || c == "ID_INVOICE" || c == "ID_CONTAINER";
}

void Advertencia(const std::string& texto) {
  vcl::Application().MessageBox(texto, kTituloAdvertencia, vcl::MB_OK | vcl::MB_ICONWARNING);
}

}  // namespace

Form::TF_OrdemVendaLocalizaInvoice(std::string Situacao, rtl::Variant Empresa)
    : situacao_(std::move(Situacao)), empresa_(std::move(Empresa)) {
  SetCaption("Localizar Invoice");
  B_Confirma = NovoBotao("B_Confirma", "&Confirma", "Confirma",
                         [this](vcl::TObject* s) { B_ConfirmaClick(s); });
  B_Localiza = NovoBotao("B_Localiza", "&Localiza", "Localiza",
                         [this](vcl::TObject* s) { B_LocalizaClick(s); });
  cbOrigem = Caixa(*this, "cbOrigem", {"ORDEM VENDA", "INVOICE", "CONTAINER"});
  cbCampo = Caixa(*this, "cbCampo", {});
  edtConteudo = vcl::Create<vcl::TEdit>(*this, "edtConteudo");
  edtConteudo->SetParent(this);
  cbAcao = Caixa(*this, "cbAcao", {"Ordem Venda", "Invoice", "Container"});
  Legenda(*this, "lbOrigem", "Origem", *cbOrigem);
  Legenda(*this, "lbCampo", "Campo", *cbCampo);
  Legenda(*this, "lbConteudo", "Conteúdo", *edtConteudo);
  Legenda(*this, "lbAcao", "Abrir Tela", *cbAcao);
  cbOrigem->OnEnter = [this](vcl::TObject* s) { cbOrigemEnter(s); };
  cbOrigem->OnExit = [this](vcl::TObject* s) { cbOrigemExit(s); };
  edtConteudo->OnChange = [this](vcl::TObject* s) { edtConteudoChange(s); };

  Q_OrdemVenda = Consulta("Q_OrdemVenda", kOrdemVendaSQL);
  Q_Invoice = Consulta("Q_Invoice", kInvoiceSQL);
  Q_Container = Consulta("Q_Container", kContainerSQL);
  Q_Pesquisa = Consulta("Q_Pesquisa", "");
  DS_Pesquisa = std::make_unique<db::TDataSource>();
  DS_Pesquisa->SetDataSet(Q_Pesquisa.get());
  // The columns follow the statement of the origin chosen (MontaPesquisa).
  const framework::Grades g = framework::CriaGrades(*this, {{.grade = "cxGrid1",
                                                             .lugar = "",
                                                             .nome = "DbtvPesquisa",
                                                             .fonte = DS_Pesquisa.get(),
                                                             .tipo = framework::TipoVista::Bandas,
                                                             .bandas = {""},
                                                             .leitura = true}});
  g.Liga(cxGrid1, "cxGrid1");
  g.Liga(DbtvPesquisa, "DbtvPesquisa");
  DbtvPesquisa->OnDblClick = [this](vcl::TObject* s) { B_ConfirmaClick(s); };
  OnClose = [this](vcl::TObject* s, vcl::TCloseAction& a) { FormClose(s, a); };

  // The preference; the store's failures are silent.
  std::string preferencia;
  try {
    os::TRegistry r;
    if (r.OpenKey(kChave, true)) preferencia = r.ReadString(kValor);
  } catch (const rtl::Exception&) {
  }
  int item = 1;
  for (int i = 0; i < 3; ++i) {
    if (preferencia == kPreferencias[i]) item = i;
  }
  cbOrigem->SetItemIndex(item);
  cbAcao->SetItemIndex(item);
  vOrigemVelha = cbOrigem->Text();
  vOrigemNova = vOrigemVelha;
  MontaPesquisa();
}

void Form::MontaPesquisa() {
  Q_Pesquisa->Close();
  db::TQuery* modelos[] = {Q_OrdemVenda.get(), Q_Invoice.get(), Q_Container.get()};
  const int origem = cbOrigem->ItemIndex() < 0 ? 0 : cbOrigem->ItemIndex();
  Q_Pesquisa->SQL().SetText(modelos[origem]->SQL().Text());
  Q_Pesquisa->ParamByName("Situacao").SetAsString(situacao_);
  Q_Pesquisa->ParamByName("codigo_empresa").SetValue(empresa_);
  Q_Pesquisa->Open();
  try {
    while (DbtvPesquisa->ColumnCount() > 0) DbtvPesquisa->DeleteColumn(DbtvPesquisa->Columns(0));
    for (int i = 0; i < Q_Pesquisa->FieldCount(); ++i) {
      const std::string campo = Q_Pesquisa->Fields(i).FieldName();
      if (EhChave(campo)) continue;
      vcl::TcxGridDBColumn* coluna = DbtvPesquisa->CreateColumn();
      coluna->SetFieldName(campo);
      coluna->SetCaption(campo);
    }
    DbtvPesquisa->ApplyBestFit();
  } catch (const rtl::Exception&) {
  }
  try {
    cbCampo->Items().Clear();
    for (int i = 0; i < Q_Pesquisa->FieldCount(); ++i) {
      const std::string campo = Q_Pesquisa->Fields(i).FieldName();
      if (!EhChave(campo)) cbCampo->Items().Add(campo);
    }
  } catch (const rtl::Exception&) {
  }
}

void Form::FormShow(vcl::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  if (cbCampo->CanFocus()) cbCampo->SetFocus();
}

void Form::cbOrigemEnter(vcl::TObject*) { vOrigemVelha = cbOrigem->Text(); }

void Form::cbOrigemExit(vcl::TObject*) {
  vOrigemNova = cbOrigem->Text();
  if (vOrigemNova != vOrigemVelha) MontaPesquisa();
}

void Form::edtConteudoChange(vcl::TObject* Sender) {
  if (!rtl::Trim(edtConteudo->Text()).empty()) B_LocalizaClick(Sender);
}

void Form::B_LocalizaClick(vcl::TObject*) {
  const std::string campo = rtl::Trim(cbCampo->Text());
  const std::string conteudo = rtl::Trim(edtConteudo->Text());
  if (rtl::Trim(cbOrigem->Text()).empty() || campo.empty() || conteudo.empty()) {
    Advertencia(kInforme);
    rtl::Abort();
  }
  if (!Q_Pesquisa->Active() || Q_Pesquisa->IsEmpty()) return;
  try {
    Q_Pesquisa->Locate(campo, rtl::Variant(edtConteudo->Text()),
                       {db::TLocateOption::loCaseInsensitive, db::TLocateOption::loPartialKey});
  } catch (const rtl::Exception&) {
  }
}

void Form::B_ConfirmaClick(vcl::TObject*) {
  if (!Q_Pesquisa->Active() || Q_Pesquisa->IsEmpty()) {
    SetModalResult(vcl::mrNo);
    return;
  }
  struct Acao {
    const char* chave;
    const char* linha1;
    const char* linha2;
  };
  static const Acao kAcoes[] = {
      {"ID_ORDEM_VENDA",
       "Não foi encontrado a referência para a Ordem de Venda com a \"Origem\" escolhida.",
       "Dê preferência a \"Origem\" Ordem de Venda!"},
      {"ID_INVOICE", "Não foi encontrado a referência para a Invoice com a \"Origem\" escolhida.",
       "Dê preferência a \"Origem\" Invoice!"},
      {"ID_CONTAINER",
       "Não foi encontrado a referência para o Container com a \"Origem\" escolhida.",
       "Dê preferência a \"Origem\" Container!"},
  };
  const int i = cbAcao->ItemIndex();
  if (i >= 0 && Q_Pesquisa->FindField(kAcoes[i].chave) == nullptr) {
    Advertencia(std::string(kAcoes[i].linha1) + "\r" + kAcoes[i].linha2);
    rtl::Abort();
  }
  SetModalResult(vcl::mrYes);
}

void Form::B_SairClick(vcl::TObject* Sender) {
  TF_Single_Form5::B_SairClick(Sender);
  SetModalResult(vcl::mrCancel);
}

void Form::FormClose(vcl::TObject*, vcl::TCloseAction&) {
  const int i = cbAcao->ItemIndex();
  try {
    os::TRegistry r;
    if (r.OpenKey(kChave, true)) r.WriteString(kValor, kPreferencias[i < 0 ? 1 : i]);
  } catch (const rtl::Exception&) {
  }
}
