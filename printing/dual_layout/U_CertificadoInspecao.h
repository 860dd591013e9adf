// Unit U_CertificadoInspecao: TF_CertificadoInspecao, the host's certificate
// form as the print editions see it. The host creates the form and every
// component below (its own copy of the layers builds them), prepares the
// queries and the report, and hands the form to a print export; the
// library's editions only read the components, write the private fields
// named here, place texts on the report components and move Q_Relatorio.
//
// The form crosses the module boundary, so this header holds no module-wide
// state: the methods below work on the form alone (and on the database of
// the module that runs them, for the configuration).
#pragma once

#include <memory>
#include <string>

#include "C_Print_Form5.h"
#include "NumEdit.h"
#include "db/data_source.h"
#include "db/query.h"
#include "textprint/rdprint.h"
#include "vcl/cxeditors.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/stdctrls.h"

// The line-break routine of both certificate forms: `Texto` with every
// carriage return and line feed among its first n characters made a blank,
// n being the length of the text trimmed of blanks and control characters.
std::string RemoveQuebraLinhaTexto(const std::string& Texto);

class TF_CertificadoInspecao : public TF_Print_Form5 {
 public:
  TF_CertificadoInspecao();
  ~TF_CertificadoInspecao() override;
  const char* ClassName() const override { return "TF_CertificadoInspecao"; }

  // The per-row "DIVERSOS" decision: reads calculo_faturamento on every
  // call (under "METODO_C" the last pair becomes the first), keeps the
  // current row's consignee and destination, and decides once per print
  // (until the host clears DiversosVerificado).
  void VerificaDiversos();
  // `Texto` with every carriage return and line feed among its first n
  // characters made a blank, n being the length of the text trimmed of
  // blanks and control characters; nothing is cut.
  std::string RemoveQuebraLinha(const std::string& Texto) const;

  // The footer blocks of the compact editions (U_CertificadoInspecaoRodapes):
  // the Silvek and Orimbu guides' own blocks, the alternative guide block,
  // the Orimbu certificate block and the Parul guide block. Each prints on
  // RDprint1 with DeslocamentoColuna added to every column, reads
  // Q_Relatorio's current row without moving it, and leaves
  // DeslocamentoColuna as it found it; the Silvek, Orimbu and certificate
  // blocks reopen Q_SIF and leave it at its end, and under "METODO_C" copy
  // QuantidadeTotal and PesoTotal into QuantidadeRodape and PesoRodape.
  void ImprimeRodapeGuiaSilvek();
  void ImprimeRodapeGuiaOrimbu();
  void ImprimeRodapeGuiaAlternativo();
  void ImprimeRodapeCertificadoOrimbu();
  void ImprimeRodapeGuiaParul();

  // Components read by the prints (owned by the form).
  vcl::TcxRadioGroup* VexlorRadioGroup1 = nullptr;
  vcl::TDBGrid* DBGrid2 = nullptr;
  vcl::TEdit* edSerie = nullptr;
  vcl::TEdit* edGrau1 = nullptr;
  vcl::TEdit* edGrau2 = nullptr;
  TNumEdit* edVias = nullptr;
  TNumEdit* edCertificado = nullptr;
  vcl::TEdit* edit_notas = nullptr;
  vcl::TEdit* edit_consignatario = nullptr;
  vcl::TEdit* edit_destino = nullptr;
  vcl::TEdit* edit_endereco = nullptr;
  vcl::TCheckBox* CheckBox1 = nullptr;
  vcl::TEdit* edtNLacre = nullptr;
  vcl::TcxTimeEdit* VexlorDateTimeEdit3 = nullptr;
  vcl::TEdit* EdtSIF = nullptr;
  vcl::TDBMemo* DBMemo1 = nullptr;
  vcl::TMemo* Memo1 = nullptr;
  vcl::TEdit* edObsGeral = nullptr;
  vcl::TEdit* edit_embarcador = nullptr;
  vcl::TEdit* edit_remetente = nullptr;
  vcl::TcxDateEdit* edit_data_emissao = nullptr;
  vcl::TCheckBox* CheckBox2 = nullptr;
  vcl::TEdit* edtPontoEmbarque = nullptr;
  vcl::TEdit* edtMarca = nullptr;
  vcl::TEdit* edtEstabelecimentoOrigem = nullptr;
  vcl::TEdit* edtRemetente = nullptr;
  vcl::TEdit* edtEmbarcador = nullptr;
  // The host's own parts of the form.
  vcl::TButton* b_seleciona = nullptr;

  // Queries on "Data_Base" (owned by the form).
  db::TQuery* Q_Relatorio = nullptr;
  db::TQuery* Q_Empresa = nullptr;
  db::TQuery* Q_Pedidos = nullptr;
  db::TQuery* Q_Verifica_Imprime_Dados = nullptr;
  db::TQuery* Q_SIF = nullptr;
  db::TQuery* Q_Romaneio = nullptr;
  db::TQuery* Q_Paramentros_Impressao = nullptr;
  db::TQuery* Q_Obs_Certificado_Insp = nullptr;
  db::TUpdateSQL* UpdateSqlPedidos = nullptr;
  db::TDataSource* DS_Pedidos = nullptr;
  db::TDataSource* DS_Romaneio = nullptr;

  // The text-mode report components (owned by the form).
  textprint::TRDprint* RDprint1 = nullptr;
  textprint::TRDprint* RDprint2 = nullptr;

  // Private fields the host and the prints share.
  int DeslocamentoColuna = 0;
  bool Diversos = false;
  bool DiversosVerificado = false;
  std::string PrimeiroConsignatario;
  std::string ConsignatarioAtual;
  std::string PrimeiroDestino;
  std::string DestinoAtual;
  double QuantidadeRodape = 0;
  double PesoRodape = 0;
  std::string UltimoConsignatario;
  std::string UltimoDestino;
  double QuantidadeTotal = 0;
  double PesoTotal = 0;
  int NumeroDocumento = 0;
  int QuantidadePedidos = 0;
  int LayoutAlternativo = 0;

  // Storage of the queries, data sources and report components, which are
  // not components of the forms layer.
  template <typename T>
  T* Own(std::unique_ptr<T> object) {
    T* raw = object.get();
    owned_.push_back(std::shared_ptr<void>(std::move(object)));
    return raw;
  }

 private:
  std::vector<std::shared_ptr<void>> owned_;
};
