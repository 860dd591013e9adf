// Unit U_RFichaTecnica: TF_RFichaTecnica, "Ficha Técnica", the technical
// sheet of meat products in five layouts. The user (or a calling form)
// chooses a product by code and marks layouts; either output button then
// previews or prints one report per marked layout, in panel order: the
// sheet report ppRelatorio (one group of pages per product: the chosen one
// and those under key 1 of NAVIR.CLAUSULA_IN) in its commercial, export,
// factory and research layouts, and the fiscal report ppReportFiscal.
// gerarPDF writes one product's sheet to a PDF file in the temporary
// folder. Both layouts are report definitions compiled in; the form owns
// its queries, data sources and pipelines.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Buscas.h"
#include "C_Print_Form5.h"
#include "NumEdit.h"
#include "db/data_source.h"
#include "db/query.h"
#include "report/dataset_pipeline.h"
#include "report/vcl_report.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_RFichaTecnica : public TF_Print_Form5 {
 public:
  enum TLayoutType { ltComercial, ltExportacao, ltFabrica, ltPD, ltFiscal };

  TF_RFichaTecnica();
  const char* ClassName() const override { return "TF_RFichaTecnica"; }

  // Both output buttons: Sender B_Visualiza previews, any other prints.
  void B_VisualizaClick(vcl::TObject* Sender) override;
  void edtProdutoExit(vcl::TObject* Sender);
  void btnProdutoClick(vcl::TObject* Sender);
  void edtProdutoKeyDown(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);
  void setSequencialProduto(const rtl::Variant& pSequencialProduto);
  // Shows (true) or hides the product panel; the form is 266 high with it.
  void habilitaPesquisaProduto(bool ativar);
  // Writes the sheet of one product in one layout to
  // <temporary folder>Produto<key>.pdf and returns that name.
  std::string gerarPDF(const rtl::Variant& pSequencialProduto, TLayoutType layout);
  // The printed height of a memo: per line of pTexto, its length in
  // pTamanhoLinha-character lines rounded up, times pAlturaLinha.
  static double retornaTamanhoMemo(const std::string& pTexto, int pTamanhoLinha,
                                   double pAlturaLinha);

  void ppRelatorioBeforePrint();
  void ppReportFiscalBeforePrint();
  void ppGroupHeaderBand1BeforePrint();
  void ppDetailBand7BeforePrint();
  void ppDetailBand8BeforePrint();
  void ppDetailBand9BeforePrint();
  void ppDetailBand10BeforePrint();
  void ppDetailBand11BeforePrint();
  void ppDetailBand12BeforePrint();
  void ppDetailBand15BeforePrint();
  void ppDetailBand16BeforePrint();
  void ppDetailBand17BeforePrint();

  vcl::TPanel* pnlProduto;
  vcl::TLabel* lblProduto;
  TNumEdit* edtProduto;
  vcl::TSpeedButton* btnProduto;
  vcl::TLabel* txtProduto;
  vcl::TPanel* pnlTipoRelatorio;
  vcl::TCheckBox* ckbLayoutComercial;
  vcl::TCheckBox* ckbLayoutExportacao;
  vcl::TCheckBox* ckbLayoutFabrica;
  vcl::TCheckBox* ckbLayoutPD;
  vcl::TCheckBox* ckbLayoutFiscal;

  // Not components of the form layer: the form owns them.
  std::unique_ptr<db::TQuery> Q_ProdutoPrincipal, Q_Produto, Q_DescricaoIdiomas, Q_PadraoQualidade,
      Q_PadraoMicrobiologico, Q_InformacaoNutricional, Q_ImagensProduto, Q_ImagensEmbalagemPrimaria,
      Q_ImagensEmbalagemSecundaria, Q_EmbalagemPrimaria, Q_EmbalagemSecundaria, Q_Revisao,
      Q_ProdutoFiscal, Q_ProdutoFiscalLog;
  // Their data sources, which the pipelines read through.
  std::vector<std::unique_ptr<db::TDataSource>> Fontes;
  report::TPipelineList Pipelines;
  report::TReportComponent* ppRelatorio;
  report::TReportComponent* ppReportFiscal;

  rtl::Variant vSequencialProduto;
  std::string tipoRelatorio;

 private:
  // Prepares the sheet of the group's product in layout `letra`.
  void preparaRelatorio(const std::string& letra);
  static std::string retornaDiretorioTemporario();
  // Reopens Q_ProdutoPrincipal (letters C, E, F, P) or Q_ProdutoFiscal (I)
  // for the key and returns the report of that letter.
  report::TReport& AbreRelatorio(const std::string& letra);
  void Visualiza(report::TReport& relatorio);
  // Sizes a band's memo and frame and places what follows them.
  void AjustaMemo(const char* memo, const char* moldura, const char* seguinte);
  // Sets a photo band's picture type from its file's extension.
  void TipoImagem(const char* imagem, db::TQuery& fotos);
  // At each pass of a report: the logo (loaded once), the user line.
  void InicioRelatorio(report::TReport& relatorio);
  // Warns once per report of the photos whose bytes could not be read.
  void AvisaImagens();

  framework::Buscas buscas_;
  std::set<std::string> imagens_ilegiveis_;
};

namespace ficha_tecnica {
// The report definitions of the sheet and of the fiscal layout.
const char* Definicao();
const char* DefinicaoFiscal();
inline constexpr const char* kProdutoNaoLocalizado = "ATENÇÃO! Produto não localizado.";
inline constexpr const char* kInformeProduto =
    "Atenção! É necessário informar um produto. Por favor verifique!";
inline constexpr const char* kSelecioneRelatorio =
    "Atenção! É necessário selecionar ao menos uma opção de Relatório. Por favor verifique!";
// The warning naming the photos whose bytes their type could not read.
std::string ImagensIlegiveis(const std::set<std::string>& arquivos);
}  // namespace ficha_tecnica
