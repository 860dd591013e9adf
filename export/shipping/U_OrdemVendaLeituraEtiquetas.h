// Unit U_OrdemVendaLeituraEtiquetas: TF_OrdemVendaLeituraEtiquetas, the
// label-reading dialog of the label transfer between orders. The transfer
// dialog creates it (owned by the application), sets the origin and
// destination orders, the product label and CodigoProduto, shows it modally
// and releases it. Each label read by the station's serial bar-code reader
// (ComPortLeitor and its packets, handed to the UI thread) or typed into
// EdtCodBar with "Manual" ticked moves its box, or the whole pallet it lies
// on, from the origin to the destination at once; every refusal shows in a
// TF_ImpressaoEtiquetasMensagem with the error sound, closing itself after
// three seconds when the company's MENSAGEM_AUTOMATICA is 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "C_DetailGrid5.h"
#include "U_ImpressaoEtiquetasMensagem.h"
#include "db/query.h"
#include "os/vcl_comport.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaLeituraEtiquetas : public TF_DetailGrid5 {
 public:
  TF_OrdemVendaLeituraEtiquetas();
  const char* ClassName() const override { return "TF_OrdemVendaLeituraEtiquetas"; }

  void FormShow(vcl::TObject* Sender) override;
  void FormKeyPress(vcl::TObject* Sender, char32_t& Key) override;
  void ComDataPacketLeitorPacket(vcl::TObject* Sender, const std::string& Str);
  void EdtCodBarExit(vcl::TObject* Sender);
  void chkManualClick(vcl::TObject* Sender);
  void B_ConfigurarClick(vcl::TObject* Sender);
  void Timer2Timer(vcl::TObject* Sender);

  // Handles one code read or typed (the steps of a code: box or pallet
  // label, refusals in the message form).
  void TrataCodigo(const std::string& Codigo);

  // Texts of the dialog.
  static std::string MensagemPortaNaoConfigurada();
  static std::string TextoTotal(int Total);

  std::unique_ptr<db::TQuery> Q_ParametroCodigoBarras;
  std::unique_ptr<db::TQuery> Q_LoteEntrada;
  std::unique_ptr<db::TQuery> Q_BuscaPallet;
  std::unique_ptr<db::TQuery> Q_ParametroLeitor;
  std::unique_ptr<db::TQuery> Q_Parametros;

  vcl::TPanel* Panel1;
  vcl::TLabel* Label1;  // "Ordem de Venda Origem"
  vcl::TLabel* lblOrdemVendaOrigem;
  vcl::TLabel* Label2;  // "Ordem de Venda Destino"
  vcl::TLabel* lblOrdemVendaDestino;
  vcl::TLabel* Label3;  // "Produto"
  vcl::TLabel* lblProduto;
  vcl::TLabel* lblTotal;
  vcl::TLabel* Label4;  // "Código "
  vcl::TEdit* EdtCodBar;
  vcl::TCheckBox* chkManual;
  vcl::TButton* B_Configurar;
  os::TComPort* ComPortLeitor;
  os::TComDataPacket* ComDataPacketLeitor;
  vcl::TTimer* Timer2;

  std::int64_t OrdemVendaOrigem = 0;
  std::int64_t OrdemVendaDestino = 0;
  // The product code a box or pallet must carry (set by the transfer dialog).
  std::string CodigoProduto;
  std::string DadosEntrada;
  std::string numero_caixa;
  std::string numero_pallet;
  int tot_caixas = 0;

  // The message form of the current show (owned by the application).
  TF_ImpressaoEtiquetasMensagem* Mensagem() const { return mensagem_.Get(); }

 private:
  void ConfiguraLeitor();
  void CaixaLida();
  void PalletLido();
  void TransfereCaixa();
  void TransferePallet();
  // A refusal: the text in the message form's panel, only "&OK", the timer
  // when messages close themselves.
  void MostraMensagem(const std::string& Texto);
  // The layout field `Coluna` of the code's length: its position and length
  // (0 and 0 when the layout lacks it).
  std::pair<int, int> CampoLayout(const std::string& Coluna);
  bool MesmoProduto(const std::string& Codigo) const;
  std::string DescricaoOrdem(std::int64_t Ordem) const;
  int ParametroEmpresa(const char* Sql) const;

  vcl::ComponentRef<TF_ImpressaoEtiquetasMensagem> mensagem_;
  bool tratando_ = false;
};
