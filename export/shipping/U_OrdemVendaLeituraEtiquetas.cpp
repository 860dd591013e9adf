/*
 * Reads box and pallet labels, from a serial reader or typed by hand, and moves the boxes from the
 * origin order to the destination. Codes from both sources meet in TrataCodigo, which takes a
 * leading "P" as a pallet and otherwise needs a layout for the code's length. CaixaLida and
 * PalletLido then check product, order and state before TransfereCaixa or TransferePallet writes.
 * These steps share DadosEntrada, numero_caixa, numero_pallet and the rows left open in the lookup
 * queries, so their order matters. The two orders must be set before FormShow, which describes
 * them, and CodigoProduto before a code is read.
 */
#include "U_OrdemVendaLeituraEtiquetas.h"

#include "U_NAVIR.h"
#include "detail/banco.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

namespace {

// The fields of the layout for codes of `campo_chave` characters; an empty
// `coluna_relacionada` keeps every field.
constexpr const char* kParametroCodigoBarras =
    "SELECT I.COLUNA_RELACIONADA, I.POSICAO, I.QTD_DIGITOS\n"
    "  FROM NAVIR_PCP.PARAMETRO_CODIGO_BARRAS P, NAVIR_PCP.ITEM_PARAMETRO_CODIGO_BARRAS I\n"
    " WHERE I.ID_PARAMETRO_CODIGO_BARRAS = P.ID_PARAMETRO_CODIGO_BARRAS\n"
    "   AND P.CAMPO_CHAVE = :campo_chave\n"
    "   AND (:coluna_relacionada IS NULL OR I.COLUNA_RELACIONADA = :coluna_relacionada)\n"
    " ORDER BY I.POSICAO";

// Boxes of a production order not allocated to a sales item; shipped boxes
// would come last, ties fall to the older box.
constexpr const char* kLoteEntrada =
    "SELECT TO_CHAR(TO_NUMBER(P.CODIGO_PRODUTO), '00000000') CODIGO_PRODUTO,\n"
    "       TRIM(P.CODIGO_PRODUTO) COD_PRODUTO, P.DESCRICAO, L.SEQUENCIAL_PRODUTO,\n"
    "       L.ID_LOTE_ENTRADA, L.ID_PALLET, L.ID_ORDEM_VENDA, NVL(L.CANCELADO, 0) CANCELADO,\n"
    "       L.LIBERADO, L.ID_ITEM_PEDIDO_LOTE, L.EXPEDIDO\n"
    "  FROM NAVIR_PCP.LOTE_ENTRADA L, NAVIR_PCP.TABELA_PCP T, NAVIR_VEN.PRODUTO P\n"
    " WHERE L.NUMERO_CAIXA = :numero_caixa\n"
    "   AND T.ID_TABELA_PCP = L.ID_TABELA_PCP\n"
    "   AND P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
    "   AND L.ID_ITEM_PEDIDO_LOTE IS NULL\n"
    " ORDER BY L.ID_ITEM_PEDIDO_LOTE DESC, L.ID_LOTE_ENTRADA";

// A pallet not put away, with its boxes and what its product's capacity
// leaves (customer pallets: nothing).
constexpr const char* kBuscaPallet =
    "SELECT PA.ID_PALLET,\n"
    "       CASE WHEN PA.TIPO = 'N' THEN (SELECT COUNT(*) FROM NAVIR_PCP.LOTE_ENTRADA L\n"
    "                                      WHERE L.ID_PALLET = PA.ID_PALLET) ELSE 0 END\n"
    "         QUANTIDADE_CAIXAS,\n"
    "       CASE WHEN PA.TIPO = 'N' THEN NVL(P.QUANTIDADE_CAIXA_PALLET, 0) ELSE 0 END\n"
    "         QUANTIDADE_MINIMA,\n"
    "       CASE WHEN PA.CODIGO_CLIENTE IS NULL THEN NVL(P.QUANTIDADE_CAIXA_PALLET, 0) -\n"
    "         (SELECT COUNT(*) FROM NAVIR_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = PA.ID_PALLET)\n"
    "         ELSE 0 END RESTANTE,\n"
    "       TRIM(P.CODIGO_PRODUTO) CODIGO_PRODUTO, PA.CODIGO_CLIENTE, PA.ID_ORDEM_VENDA,\n"
    "       PA.SITUACAO, PA.ID_CAMARA, PA.TIPO\n"
    "  FROM NAVIR_PCP.PALLET PA, NAVIR_VEN.PRODUTO P\n"
    " WHERE PA.ID_PALLET = :id_pallet\n"
    "   AND PA.ID_ENDERECO_ALMOXARIFADO IS NULL\n"
    "   AND P.SEQUENCIAL_PRODUTO (+) = PA.SEQUENCIAL_PRODUTO";

// One station's serial settings in one company. FormShow binds the station name in upper case, so
// ESTACAO has to be stored that way to match.
constexpr const char* kParametroLeitor =
    "SELECT /*PRG #7842*/ PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR,\n"
    "       BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR\n"
    "  FROM NAVIR_PCP.PARAMETRO_BALANCA\n"
    " WHERE ESTACAO = :estacao\n"
    "   AND CODIGO_EMPRESA = :codigo_empresa";

// MENSAGEM_AUTOMATICA = 1 makes MostraMensagem close its own dialog by timer.
constexpr const char* kParametros =
    "SELECT /*PRG# 6312*/ MENSAGEM_AUTOMATICA, IMP_ETIQUETA_MONTAGEM_PALLET\n"
    "  FROM NAVIR_PCP.PARAMETROS\n"
    " WHERE CODIGO_EMPRESA = :codigo_empresa";

// A value of 1 makes CaixaLida read the box number longer, by the digits of the factory code.
constexpr const char* kImprimeEmpresa =
    "SELECT IMPRIME_EMPRESA FROM NAVIR_PCP.PARAMETRO_NUMERO_ETIQUETA\n"
    " WHERE CODIGO_EMPRESA = :codigo_empresa";

constexpr const char* kDescricaoOrdem =
    "SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = :id_ordem_venda";

// A box moves from the origin only: another order's box of the same number
// stays where it is.
constexpr const char* kTransfereCaixa =
    "UPDATE NAVIR_PCP.LOTE_ENTRADA SET ID_ORDEM_VENDA = :destino\n"
    " WHERE NUMERO_CAIXA = :numero_caixa\n"
    "   AND ID_ORDEM_VENDA = :origem";

// Moves the boxes on the pallet whatever order each of them holds. The origin is not tested here,
// so the callers compare the pallet's own order with it first.
constexpr const char* kTransfereCaixasPallet =
    "UPDATE NAVIR_PCP.LOTE_ENTRADA SET ID_ORDEM_VENDA = :destino WHERE ID_PALLET = :id_pallet";

// The pallet row carries an order of its own, and both reading paths test it. Once it is changed,
// a second reading of the same pallet is refused.
constexpr const char* kTransferePallet =
    "UPDATE NAVIR_PCP.PALLET SET ID_ORDEM_VENDA = :destino WHERE ID_PALLET = :id_pallet";

using embarque::Consulta;

// Null becomes an empty text, so a comparison with a fixed text simply fails on it.
std::string Texto(const db::TDataSet& q, const char* campo) {
  const db::TField& f = q.FieldByName(campo);
  return f.IsNull() ? std::string() : f.AsString();
}

// Null becomes 0. The checks rely on this: a missing order reads as order 0 and a missing flag
// reads as not set.
std::int64_t Inteiro(const db::TDataSet& q, const char* campo) {
  const db::TField& f = q.FieldByName(campo);
  return f.IsNull() ? 0 : f.AsInteger();
}

// The pallet's boxes as the messages write them.
std::string Caixas(const db::TDataSet& pallet) {
  return std::to_string(Inteiro(pallet, "QUANTIDADE_CAIXAS"));
}

}  // namespace

// Builds the whole dialog in code: controls, serial components, timer and queries. The port is not
// opened here, because its settings depend on the station and company read in FormShow.
TF_OrdemVendaLeituraEtiquetas::TF_OrdemVendaLeituraEtiquetas() {
  SetCaption("Leitura de Etiquetas paraTransferência entre Ordens de Venda");
  SetBounds(0, 0, 560, 330);
  SetPosition(vcl::TPosition::poScreenCenter);
  // Shown without a record: nothing to add or save.
  B_Novo->SetVisible(false);
  B_Grava->SetVisible(false);
  Novo1->SetVisible(false);
  Novo1->SetEnabled(false);
  Grava1->SetVisible(false);
  Grava1->SetEnabled(false);

  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alClient);
  Panel1->SetCaption("");
  // Running top of the rows: the labels stand at 12, 38 and 64, the code edit at 100 and the total
  // at 140.
  int topo = 12;
  auto rotulo = [this](const char* nome, const std::string& legenda, int esquerda, int top,
                       int largura) {
    auto* l = vcl::Create<vcl::TLabel>(*this, nome);
    l->SetParent(Panel1);
    l->SetCaption(legenda);
    l->SetBounds(esquerda, top, largura, 16);
    return l;
  };
  Label1 = rotulo("Label1", "Ordem de Venda Origem", 12, topo, 150);
  lblOrdemVendaOrigem = rotulo("lblOrdemVendaOrigem", "", 170, topo, 360);
  topo += 26;
  Label2 = rotulo("Label2", "Ordem de Venda Destino", 12, topo, 150);
  lblOrdemVendaDestino = rotulo("lblOrdemVendaDestino", "", 170, topo, 360);
  topo += 26;
  Label3 = rotulo("Label3", "Produto", 12, topo, 150);
  lblProduto = rotulo("lblProduto", "", 170, topo, 360);
  topo += 36;
  Label4 = rotulo("Label4", "Código ", 12, topo + 3, 60);
  EdtCodBar = vcl::Create<vcl::TEdit>(*this, "EdtCodBar");
  EdtCodBar->SetParent(Panel1);
  EdtCodBar->SetBounds(80, topo, 300, 24);
  // Starts locked, as codes are expected from the reader until "Manual" is ticked.
  EdtCodBar->SetEnabled(false);
  EdtCodBar->SetColor(vcl::clBtnFace);
  EdtCodBar->OnExit = [this](vcl::TObject* s) { EdtCodBarExit(s); };
  chkManual = vcl::Create<vcl::TCheckBox>(*this, "chkManual");
  chkManual->SetParent(Panel1);
  chkManual->SetCaption("Manual");
  chkManual->SetBounds(392, topo + 3, 80, 17);
  chkManual->OnClick = [this](vcl::TObject* s) { chkManualClick(s); };
  topo += 40;
  lblTotal = rotulo("lblTotal", TextoTotal(0), 12, topo, 360);
  B_Configurar = vcl::Create<vcl::TButton>(*this, "B_Configurar");
  B_Configurar->SetParent(Panel1);
  B_Configurar->SetCaption("&Configurar");
  B_Configurar->SetBounds(430, topo - 4, 100, 28);
  B_Configurar->OnClick = [this](vcl::TObject* s) { B_ConfigurarClick(s); };

  ComPortLeitor = vcl::Create<os::TComPort>(*this, "ComPortLeitor");
  ComDataPacketLeitor = vcl::Create<os::TComDataPacket>(*this, "ComDataPacketLeitor");
  // The packet component cuts the port's stream at each CR LF and passes the piece on, so the
  // reader must end its codes with that pair.
  ComDataPacketLeitor->SetComPort(ComPortLeitor);
  ComDataPacketLeitor->SetStartString("");
  ComDataPacketLeitor->SetStopString("\r\n");
  ComDataPacketLeitor->OnPacket = [this](vcl::TObject* s, const std::string& str) {
    ComDataPacketLeitorPacket(s, str);
  };
  Timer2 = vcl::Create<vcl::TTimer>(*this, "Timer2");
  Timer2->SetInterval(3000);
  // Idle until MostraMensagem starts it; it then gives the operator three seconds to read the
  // message.
  Timer2->SetEnabled(false);
  Timer2->OnTimer = [this](vcl::TObject* s) { Timer2Timer(s); };

  Q_ParametroCodigoBarras = Consulta("Q_ParametroCodigoBarras", kParametroCodigoBarras);
  Q_LoteEntrada = Consulta("Q_LoteEntrada", kLoteEntrada);
  Q_BuscaPallet = Consulta("Q_BuscaPallet", kBuscaPallet);
  Q_ParametroLeitor = Consulta("Q_ParametroLeitor", kParametroLeitor);
  Q_Parametros = Consulta("Q_Parametros", kParametros);
}

std::string TF_OrdemVendaLeituraEtiquetas::MensagemPortaNaoConfigurada() {
  return "É necessário configurar a porta do Leitor\rnos \"Parâmetros de Produção\"!";
}

// The format groups thousands and still shows a zero, so the caption is complete before the first
// transfer.
std::string TF_OrdemVendaLeituraEtiquetas::TextoTotal(int Total) {
  return "Total de Caixas transferidas: " + rtl::FormatFloat(",0", Total);
}

// The order of steps counts: both parameter queries are open and the message form exists before
// ConfiguraLeitor runs, since it reads the first query and may show the form.
void TF_OrdemVendaLeituraEtiquetas::FormShow(vcl::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  Q_ParametroLeitor->Close();
  Q_ParametroLeitor->ParamByName("estacao").SetAsString(rtl::UpperCase(NomeEstacao()));
  Q_ParametroLeitor->ParamByName("codigo_empresa").SetValue(EmpresaAtual());
  Q_ParametroLeitor->Open();
  Q_Parametros->Close();
  Q_Parametros->ParamByName("codigo_empresa").SetValue(EmpresaAtual());
  Q_Parametros->Open();
  // The total covers one showing of the dialog, not the life of the object.
  tot_caixas = 0;
  lblTotal->SetCaption(TextoTotal(0));
  // A new message form per show; the name only while no other form has it.
  auto* mensagem = vcl::Create<TF_ImpressaoEtiquetasMensagem>(vcl::Application(), "");
  const char* nome = "F_ImpressaoEtiquetasMensagem";
  if (vcl::Application().FindComponent(nome) == nullptr) mensagem->SetName(nome);
  mensagem_ = mensagem;
  ConfiguraLeitor();
  // Number and description joined by a hyphen; an order 57 without a description shows as "57-".
  lblOrdemVendaOrigem->SetCaption(std::to_string(OrdemVendaOrigem) + "-" +
                                  DescricaoOrdem(OrdemVendaOrigem));
  lblOrdemVendaDestino->SetCaption(std::to_string(OrdemVendaDestino) + "-" +
                                   DescricaoOrdem(OrdemVendaDestino));
}

// Applies the station's settings to the port and opens it. A port that is already connected is
// left alone, with the settings it has.
void TF_OrdemVendaLeituraEtiquetas::ConfiguraLeitor() {
  if (ComPortLeitor->Connected()) return;
  const std::string porta =
      Q_ParametroLeitor->IsEmpty() ? "" : rtl::Trim(Texto(*Q_ParametroLeitor, "PORTA_LEITOR"));
  // No row for the station, a null and a blank port all end here. The message has no timer, unlike
  // those of MostraMensagem, so it waits for the operator.
  if (porta.empty()) {
    TF_ImpressaoEtiquetasMensagem* m = Mensagem();
    m->Panel1->SetCaption("");
    m->Label1->SetCaption(MensagemPortaNaoConfigurada());
    m->B_Sim->SetVisible(false);
    m->B_Nao->SetVisible(false);
    m->B_OK->SetVisible(true);
    m->ShowModal();
    return;
  }
  try {
    ComPortLeitor->SetPort(porta);
    const auto velocidade =
        os::BaudRateOf(static_cast<int>(Inteiro(*Q_ParametroLeitor, "BITS_SEGUNDOS_LEITOR")));
    // Speeds outside this list fall back to 9600: 57600 does, and so does a null, which was read
    // as 0.
    const bool aceita =
        velocidade &&
        (*velocidade == os::TBaudRate::br2400 || *velocidade == os::TBaudRate::br4800 ||
         *velocidade == os::TBaudRate::br9600 || *velocidade == os::TBaudRate::br14400 ||
         *velocidade == os::TBaudRate::br19200 || *velocidade == os::TBaudRate::br38400);
    ComPortLeitor->SetBaudRate(aceita ? *velocidade : os::TBaudRate::br9600);
    const std::int64_t dados = Inteiro(*Q_ParametroLeitor, "BITS_DADOS_LEITOR");
    // Relies on the enumeration starting at five data bits: 7 becomes value 2, the third entry.
    // Null or a number outside 5 to 8 gives eight bits.
    ComPortLeitor->SetDataBits(dados >= 5 && dados <= 8 ? static_cast<os::TDataBits>(dados - 5)
                                                        : os::TDataBits::dbEight);
    const db::TField& parada = Q_ParametroLeitor->FieldByName("BITS_PARADA_LEITOR");
    // Read as a floating number because 1.5 is a valid setting. What is neither 1 nor 1.5, null
    // included, means two stop bits.
    const double bits_parada = parada.IsNull() ? 0 : parada.AsFloat();
    ComPortLeitor->SetStopBits(bits_parada == 1     ? os::TStopBits::sbOneStopBit
                               : bits_parada == 1.5 ? os::TStopBits::sbOne5StopBits
                                                    : os::TStopBits::sbTwoStopBits);
    const std::string paridade = Texto(*Q_ParametroLeitor, "PARIDADE_LEITOR");
    // The stored Portuguese words are compared exactly, accent and capitals included; a text not
    // listed, or null, ends as space parity.
    ComPortLeitor->SetParity(paridade == "Nenhum"  ? os::TParityBits::prNone
                             : paridade == "Par"   ? os::TParityBits::prEven
                             : paridade == "Ímpar" ? os::TParityBits::prOdd
                             : paridade == "Marca" ? os::TParityBits::prMark
                                                   : os::TParityBits::prSpace);
    const std::string fluxo = Texto(*Q_ParametroLeitor, "CONTROLE_FLUXO_LEITOR");
    // Three separate tests without a default: another text keeps the flow control the component
    // already had.
    if (fluxo == "Nenhum") ComPortLeitor->FlowControl().SetFlowControl(os::TFlowControl::fcNone);
    if (fluxo == "Hardware") {
      ComPortLeitor->FlowControl().SetFlowControl(os::TFlowControl::fcHardware);
    }
    if (fluxo == "Software") {
      ComPortLeitor->FlowControl().SetFlowControl(os::TFlowControl::fcSoftware);
    }
    ComPortLeitor->Open();
    // Drops bytes that were waiting in the port, so that the first packet is a code read from now
    // on.
    ComPortLeitor->ClearBuffer(true, true);
  } catch (const rtl::Exception&) {
    // The port stays closed; typed codes still work.
    ComPortLeitor->Close();
  }
}

// Uses a query of its own on each call, so the form's shared lookups keep their rows. An unknown
// order and a null description both give an empty text.
std::string TF_OrdemVendaLeituraEtiquetas::DescricaoOrdem(std::int64_t Ordem) const {
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(kDescricaoOrdem);
  q.ParamByName("id_ordem_venda").SetAsInteger(Ordem);
  q.Open();
  return q.IsEmpty() ? std::string() : Texto(q, "DESCRICAO");
}

// Returns the first column of the statement as a number, 0 when there is no row or the value is
// null. The statement must have the parameter codigo_empresa.
int TF_OrdemVendaLeituraEtiquetas::ParametroEmpresa(const char* Sql) const {
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(Sql);
  q.ParamByName("codigo_empresa").SetValue(EmpresaAtual());
  q.Open();
  return q.IsEmpty() ? 0 : static_cast<int>(Inteiro(q, q.Fields(0).FieldName().c_str()));
}

// Shows a text in the shared message form and waits until it is closed, so the code after a call
// runs only then. Without a message form the text is dropped.
void TF_OrdemVendaLeituraEtiquetas::MostraMensagem(const std::string& Texto) {
  TF_ImpressaoEtiquetasMensagem* m = Mensagem();
  if (m == nullptr) return;
  m->Panel1->SetCaption(Texto);
  m->Label1->SetCaption("");
  m->B_Sim->SetVisible(false);
  m->B_Nao->SetVisible(false);
  m->B_OK->SetVisible(true);
  if (!Q_Parametros->IsEmpty() && Inteiro(*Q_Parametros, "MENSAGEM_AUTOMATICA") == 1) {
    // Started before ShowModal, which does not return until the dialog closes; the timer fires
    // while the dialog is up.
    Timer2->SetEnabled(true);
  }
  m->ShowModal();
}

// Presses OK on the operator's behalf, then stops the timer so that one start gives one press.
void TF_OrdemVendaLeituraEtiquetas::Timer2Timer(vcl::TObject*) {
  if (TF_ImpressaoEtiquetasMensagem* m = Mensagem()) m->B_OK->Click();
  Timer2->SetEnabled(false);
}

void TF_OrdemVendaLeituraEtiquetas::ComDataPacketLeitorPacket(vcl::TObject*,
                                                              const std::string& Str) {
  TrataCodigo(Str);
}

// Enter in the code edit counts as leaving it. The key is cleared and the inherited handler
// skipped, so the focus stays for the next code; other keys go to the inherited handler.
void TF_OrdemVendaLeituraEtiquetas::FormKeyPress(vcl::TObject* Sender, char32_t& Key) {
  if (Key == U'\r' && ActiveControl() == EdtCodBar) {
    Key = 0;
    EdtCodBarExit(EdtCodBar);
    return;
  }
  TF_DetailGrid5::FormKeyPress(Sender, Key);
}

void TF_OrdemVendaLeituraEtiquetas::EdtCodBarExit(vcl::TObject*) {
  // A code is handled once: its own messages move the focus away.
  if (tratando_) return;
  const std::string codigo = rtl::Trim(EdtCodBar->Text());
  // Leaving a blank edit does nothing, so the operator can tab through it without a message.
  if (codigo.empty()) return;
  tratando_ = true;
  // Resets the flag on the way out of the method, also when a pallet code fails to convert and the
  // exception passes through. In that case the lines below are skipped and the typed text stays
  // for correction.
  struct Fim {
    bool& tratando;
    ~Fim() { tratando = false; }
  } fim{tratando_};
  TrataCodigo(codigo);
  EdtCodBar->SetText("");
  // Focusing a control that cannot take the focus would raise an error, hence the test.
  if (EdtCodBar->CanFocus()) EdtCodBar->SetFocus();
}

// Switches typing on or off only; the reader's port is untouched and its codes are handled in both
// modes.
void TF_OrdemVendaLeituraEtiquetas::chkManualClick(vcl::TObject*) {
  const bool manual = chkManual->Checked();
  EdtCodBar->SetEnabled(manual);
  EdtCodBar->SetColor(manual ? vcl::clWindow : vcl::clBtnFace);
}

// The port is closed while its settings are edited and opened afterwards, even if it was closed
// before. A station without a stored port can thus start its reader from here.
void TF_OrdemVendaLeituraEtiquetas::B_ConfigurarClick(vcl::TObject*) {
  ComPortLeitor->Close();
  ComPortLeitor->ShowSetupDialog();
  try {
    ComPortLeitor->Open();
    ComPortLeitor->ClearBuffer(true, true);
  } catch (...) {
    ComPortLeitor->Close();
    throw;  // the error dialog; typing still works
  }
}

// Single entry for a code from either source. The numbers of the previous code are cleared first,
// so a code that fails early cannot leave an old box or pallet behind.
void TF_OrdemVendaLeituraEtiquetas::TrataCodigo(const std::string& Codigo) {
  numero_caixa.clear();
  numero_pallet.clear();
  DadosEntrada = rtl::Trim(Codigo);
  Q_ParametroCodigoBarras->Close();
  // The layout is found by the length of the trimmed code: 12 characters look for CAMPO_CHAVE 12.
  // This first lookup only tells whether such a layout exists; CaixaLida asks again for single
  // columns.
  Q_ParametroCodigoBarras->ParamByName("campo_chave")
      .SetAsString(std::to_string(rtl::Length(DadosEntrada)));
  Q_ParametroCodigoBarras->ParamByName("coluna_relacionada").SetAsString("");
  Q_ParametroCodigoBarras->Open();
  if (chkManual->Checked() && EdtCodBar->Text().empty()) EdtCodBar->SetText(DadosEntrada);
  // Tested before the layout, so a pallet code needs none and may have a length no layout knows. A
  // small "p" counts as well.
  if (rtl::UpperCase(rtl::Copy(DadosEntrada, 1, 1)) == "P") {
    PalletLido();
  } else if (!Q_ParametroCodigoBarras->IsEmpty()) {
    CaixaLida();
  } else {
    MostraMensagem("Código de Barras não parametrizado!");
    return;
  }
  // Handling may have kept a dialog open for a while; what still waits in the port from that time
  // is discarded.
  if (ComPortLeitor->Connected()) ComPortLeitor->ClearBuffer(true, true);
  DadosEntrada.clear();
}

// Returns the start, counted from 1, and the number of digits of one field in the layout for the
// current code's length, or {0, 0} if the layout lacks it. It reopens the shared query, so earlier
// rows are lost and the result is handed back as plain numbers.
std::pair<int, int> TF_OrdemVendaLeituraEtiquetas::CampoLayout(const std::string& Coluna) {
  Q_ParametroCodigoBarras->Close();
  Q_ParametroCodigoBarras->ParamByName("campo_chave")
      .SetAsString(std::to_string(rtl::Length(DadosEntrada)));
  Q_ParametroCodigoBarras->ParamByName("coluna_relacionada").SetAsString(Coluna);
  Q_ParametroCodigoBarras->Open();
  if (Q_ParametroCodigoBarras->IsEmpty()) return {0, 0};
  return {static_cast<int>(Inteiro(*Q_ParametroCodigoBarras, "POSICAO")),
          static_cast<int>(Inteiro(*Q_ParametroCodigoBarras, "QTD_DIGITOS"))};
}

// Compares codes as numbers, so leading zeros do not matter: "00000123" equals "123". A text that
// is empty or no number matches nothing, not even the same text.
bool TF_OrdemVendaLeituraEtiquetas::MesmoProduto(const std::string& Codigo) const {
  const auto lido = rtl::TryStrToFloat(rtl::Trim(Codigo));
  const auto esperado = rtl::TryStrToFloat(rtl::Trim(CodigoProduto));
  return lido && esperado && *lido == *esperado;
}

// Cuts the box number out of the code, finds the box and checks product, order, shipping and
// cancellation in turn. The first failed check shows its message and ends the reading with nothing
// written.
void TF_OrdemVendaLeituraEtiquetas::CaixaLida() {
  auto [posicao, qtd_digitos] = CampoLayout("NUMERO_CAIXA");
  const int digitos_fabrica = CampoLayout("CODIGO_FABRICA").second;
  // The cut is widened at its end: a number at position 3 with 8 digits and a factory code of 2
  // digits makes 10 characters read from position 3.
  if (ParametroEmpresa(kImprimeEmpresa) == 1) qtd_digitos += digitos_fabrica;
  try {
    // Negative layout values are turned into an exception here, so they end in the same message as
    // a failing cut.
    if (posicao < 0 || qtd_digitos < 0) throw rtl::EConvertError("posição");
    numero_caixa = rtl::Copy(DadosEntrada, posicao, qtd_digitos);
  } catch (const rtl::Exception&) {
    MostraMensagem("Código de barra inválido !");
    return;
  }
  // With 10 digits wanted from position 3, a code of 11 characters yields 9 and stops here,
  // without a message or a search.
  if (rtl::Length(numero_caixa) < qtd_digitos) return;  // the code ends too early

  Q_LoteEntrada->Close();
  Q_LoteEntrada->ParamByName("numero_caixa").SetAsString(numero_caixa);
  Q_LoteEntrada->Open();
  if (Q_LoteEntrada->IsEmpty()) return MostraMensagem("Etiqueta não localizada!");
  if (!MesmoProduto(Texto(*Q_LoteEntrada, "COD_PRODUTO"))) {
    return MostraMensagem("O Produto informado não pertence a caixa lida!");
  }
  // For a box on a pallet the pallet's order decides and the box's own order is not looked at,
  // because the pallet moves as a whole.
  const bool em_pallet = !Q_LoteEntrada->FieldByName("ID_PALLET").IsNull();
  if (em_pallet) {
    Q_BuscaPallet->Close();
    Q_BuscaPallet->ParamByName("id_pallet").SetAsInteger(Inteiro(*Q_LoteEntrada, "ID_PALLET"));
    Q_BuscaPallet->Open();
    // The lookup leaves out pallets that have a warehouse address, so a box on a stored pallet is
    // also refused here.
    if (Q_BuscaPallet->IsEmpty()) {
      return MostraMensagem("Esta caixa pertence a um Pallet não localizado!");
    }
    if (Inteiro(*Q_BuscaPallet, "ID_ORDEM_VENDA") != OrdemVendaOrigem) {
      return MostraMensagem("Este Pallet não pertence a Ordem de Venda Origem !");
    }
    numero_pallet = Texto(*Q_BuscaPallet, "ID_PALLET");
  } else {
    const std::int64_t ordem = Inteiro(*Q_LoteEntrada, "ID_ORDEM_VENDA");
    // A null order arrives as 0 and gets its own message, apart from a box that belongs to another
    // order.
    if (ordem == 0) return MostraMensagem("Esta caixa não pertence a nenhuma Ordem de Venda !");
    if (ordem != OrdemVendaOrigem) {
      return MostraMensagem("Esta caixa não pertence a Ordem de Venda Origem !");
    }
  }
  if (Inteiro(*Q_LoteEntrada, "EXPEDIDO") == 1) {
    return MostraMensagem("Esta caixa está expedida no sistema !");
  }
  if (Inteiro(*Q_LoteEntrada, "CANCELADO") == 1) {
    return MostraMensagem("Esta caixa está cancelada no sistema !");
  }
  // A loose box moves at once, without a question; the confirmation below is for whole pallets.
  if (!em_pallet) return TransfereCaixa();
  if (MessageDlg("Esta caixa pertence a um pallet que possui " + Caixas(*Q_BuscaPallet) +
                     " caixas.\rSomente será possível transferir todas as caixas do pallet."
                     "\rDeseja transferir todas as caixas?",
                 vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNo) == vcl::mrYes) {
    // Q_BuscaPallet still holds this pallet's row and numero_pallet its key, which TransferePallet
    // takes from there. An answer other than Yes changes nothing.
    TransferePallet();
  }
}

void TF_OrdemVendaLeituraEtiquetas::PalletLido() {
  // Takes up to 14 characters after the "P": "P00000000000123" gives "00000000000123", which is
  // pallet 123. Further characters are ignored.
  numero_pallet = rtl::Copy(DadosEntrada, 2, 14);
  Q_BuscaPallet->Close();
  // Letters after the "P": a conversion error, for the error dialog.
  Q_BuscaPallet->ParamByName("id_pallet").SetAsInteger(rtl::StrToInt64(numero_pallet));
  Q_BuscaPallet->Open();
  if (Q_BuscaPallet->IsEmpty()) return MostraMensagem("Pallet não encontrado !");
  // A pallet without a product is still found, through the outer join, but its empty code matches
  // no product and it is refused here.
  if (!MesmoProduto(Texto(*Q_BuscaPallet, "CODIGO_PRODUTO"))) {
    return MostraMensagem("O Produto informado não pertence ao Pallet Lido!");
  }
  if (Inteiro(*Q_BuscaPallet, "ID_ORDEM_VENDA") != OrdemVendaOrigem) {
    return MostraMensagem("Este Pallet não pertence a Ordem de Venda Origem !");
  }
  if (Texto(*Q_BuscaPallet, "SITUACAO") == "E") return MostraMensagem("Pallet encerrado! ");
  if (MessageDlg("Este Pallet possui: " + Caixas(*Q_BuscaPallet) +
                     " caixas. \rDeseja transferir todas as caixas deste pallet?",
                 vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNo) == vcl::mrYes) {
    TransferePallet();
  }
}

// Moves the single box named by numero_caixa. A database error becomes a message and returns
// before the count, so the total stays as it was.
void TF_OrdemVendaLeituraEtiquetas::TransfereCaixa() {
  try {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(kTransfereCaixa);
    q.ParamByName("destino").SetAsInteger(OrdemVendaDestino);
    q.ParamByName("numero_caixa").SetAsString(numero_caixa);
    q.ParamByName("origem").SetAsInteger(OrdemVendaOrigem);
    q.ExecSQL();
  } catch (const rtl::Exception&) {
    return MostraMensagem("Erro na transferência da caixa para a nova ordem de venda !");
  }
  ++tot_caixas;
  lblTotal->SetCaption(TextoTotal(tot_caixas));
}

// Needs numero_pallet and the open row of Q_BuscaPallet, both left by the reading method that
// calls it.
void TF_OrdemVendaLeituraEtiquetas::TransferePallet() {
  const std::int64_t pallet = rtl::StrToInt64(numero_pallet);
  // Taken from the row the operator confirmed, so the total grows by the number shown in the
  // question.
  const int caixas = static_cast<int>(Inteiro(*Q_BuscaPallet, "QUANTIDADE_CAIXAS"));
  db::TQuery caixas_pallet;
  caixas_pallet.SetDatabaseName("Data_Base");
  // This query runs no statement; it only gives access to the database object behind the alias.
  db::TDatabase& base = caixas_pallet.Database();
  // Both updates or neither: the pallet's boxes and its row.
  const bool propria = !base.InTransaction();
  try {
    // If a transaction is already running, the updates join it, and commit and rollback are left
    // to whoever started it.
    if (propria) base.StartTransaction();
    for (const char* sql : {kTransfereCaixasPallet, kTransferePallet}) {
      db::TQuery q;
      q.SetDatabaseName("Data_Base");
      q.SQL().SetText(sql);
      q.ParamByName("destino").SetAsInteger(OrdemVendaDestino);
      q.ParamByName("id_pallet").SetAsInteger(pallet);
      q.ExecSQL();
    }
    if (propria) base.Commit();
  } catch (const rtl::Exception&) {
    // Asked again because StartTransaction itself may have failed, and then there is nothing to
    // roll back.
    if (propria && base.InTransaction()) base.Rollback();
    return MostraMensagem("Erro na transferência do pallet para a nova ordem de venda !");
  }
  // Reached only when both updates succeeded, and after the commit if the transaction is its own.
  // With 4 boxes moved before, a pallet of 12 brings the total to 16.
  tot_caixas += caixas;
  lblTotal->SetCaption(TextoTotal(tot_caixas));
}
