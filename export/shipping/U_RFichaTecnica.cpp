/*
 * Turns a product key and a set of layout letters into previewed, printed or PDF reports. The
 * constructor builds the queries, data sources and pipelines from one table, then the controls and
 * two reports, and hooks the band events. An output click or gerarPDF stores the letter in
 * tipoRelatorio, opens the report's main query and starts the report; from then on the report's
 * events do the work. The group header opens the section queries and arranges the sheet for the
 * current product, and the detail bands size their memos and photos. Both reports share the set of
 * unreadable photo names, cleared as a report starts and shown when it ends.
 */
#include "U_RFichaTecnica.h"

#include <cmath>

#include "U_NAVIR.h"
#include "U_Preview.h"
#include "U_RFichaTecnica.Consultas.h"
#include "detail/consulta.h"
#include "detail/relatorio.h"
#include "os/system.h"
#include "report/definition.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

namespace ft = ficha_tecnica;

// The set hands over the names sorted and without repeats, so a photo that failed on several pages
// is listed once. With a.jpg and b.png the text is the heading followed by two lines.
std::string ficha_tecnica::ImagensIlegiveis(const std::set<std::string>& arquivos) {
  std::string texto = "Atenção! As imagens abaixo não puderam ser lidas e não foram impressas:";
  for (const std::string& a : arquivos) texto += "\n" + a;
  return texto;
}

namespace {

// The queries, their pipelines (by their names in the report definitions)
// and statements.
struct TConsulta {
  // A pointer to member lets this static table name a query before any form exists; the
  // constructor resolves it against its own object.
  std::unique_ptr<db::TQuery> TF_RFichaTecnica::*query;
  const char* pipeline;
  // The lambdas in the table capture nothing, which is what lets them convert to this plain
  // function pointer.
  std::string (*sql)();
};
const TConsulta kConsultas[] = {
    {&TF_RFichaTecnica::Q_ProdutoPrincipal, "ppDBProdutoPrincipal", ft::ProdutoPrincipal},
    {&TF_RFichaTecnica::Q_Produto, "ppDBProduto", ft::Produto},
    {&TF_RFichaTecnica::Q_DescricaoIdiomas, "ppDBDescricaoIdiomas",
     [] { return std::string(ft::kDescricaoIdiomas); }},
    {&TF_RFichaTecnica::Q_PadraoQualidade, "ppDBPadraoQualidade", [] { return ft::Padrao('Q'); }},
    {&TF_RFichaTecnica::Q_PadraoMicrobiologico, "ppDBPadraoMicrobiologico",
     [] { return ft::Padrao('M'); }},
    {&TF_RFichaTecnica::Q_InformacaoNutricional, "ppDBInformacaoNutricional",
     [] { return std::string(ft::kInformacaoNutricional); }},
    {&TF_RFichaTecnica::Q_ImagensProduto, "ppDBImagensProduto", [] { return ft::Imagens("PR"); }},
    {&TF_RFichaTecnica::Q_ImagensEmbalagemPrimaria, "ppDBImagensEmbalagemPrimaria",
     [] { return ft::Imagens("EP"); }},
    {&TF_RFichaTecnica::Q_ImagensEmbalagemSecundaria, "ppDBImagensEmbalagemSecundaria",
     [] { return ft::Imagens("ES"); }},
    {&TF_RFichaTecnica::Q_EmbalagemPrimaria, "ppDBEmbalagemPrimaria",
     [] { return ft::Embalagem('P'); }},
    {&TF_RFichaTecnica::Q_EmbalagemSecundaria, "ppDBEmbalagemSecundaria",
     [] { return ft::Embalagem('S'); }},
    {&TF_RFichaTecnica::Q_Revisao, "ppDBRevisao", [] { return std::string(ft::kRevisao); }},
    {&TF_RFichaTecnica::Q_ProdutoFiscal, "ppDBProdutoFiscal",
     [] { return std::string(ft::kProdutoFiscal); }},
    {&TF_RFichaTecnica::Q_ProdutoFiscalLog, "ppDBProdutoFiscalLog",
     [] { return std::string(ft::kProdutoFiscalLog); }},
};

using TQueryMember = std::unique_ptr<db::TQuery> TF_RFichaTecnica::*;

// What each sheet layout shows of a product, and where the characteristics
// go. Each layout reads the standards and the three kinds of photos, and the
// datasets of the sections it shows.
struct TLayout {
  char letra;
  // Except for regiao_produto, each flag decides both whether a section is visible and whether its
  // dataset is opened, so a hidden section costs no query. materiais covers the lists of both
  // packagings.
  bool regiao_produto, idiomas, nutricao, materiais, revisoes;
  // Name of the element the characteristics are shifted below. It has to be one the layout shows:
  // E hides the nutrition table and so uses another anchor.
  const char* caracteristicas_abaixo_de;
};
const TLayout kLayouts[] = {
    {'C', true, false, true, false, false, "ppSubReportTabelaNutricional"},
    {'E', false, true, false, false, false, "RegionPadraoProduto"},
    {'F', true, false, true, true, false, "ppSubReportTabelaNutricional"},
    {'P', true, false, true, true, true, "ppSubReportTabelaNutricional"},
};

// The datasets a product's sections read (closed before the next product).
const TQueryMember kSecoes[] = {
    &TF_RFichaTecnica::Q_DescricaoIdiomas,
    &TF_RFichaTecnica::Q_PadraoQualidade,
    &TF_RFichaTecnica::Q_PadraoMicrobiologico,
    &TF_RFichaTecnica::Q_InformacaoNutricional,
    &TF_RFichaTecnica::Q_ImagensProduto,
    &TF_RFichaTecnica::Q_ImagensEmbalagemPrimaria,
    &TF_RFichaTecnica::Q_ImagensEmbalagemSecundaria,
    &TF_RFichaTecnica::Q_EmbalagemPrimaria,
    &TF_RFichaTecnica::Q_EmbalagemSecundaria,
    &TF_RFichaTecnica::Q_Revisao,
};

// The letters of the layout boxes, in panel order, and of gerarPDF's layouts.
constexpr const char* kLetras[] = {"C", "E", "F", "P", "I"};

constexpr int kTamanhoLinha = 150;
constexpr double kAlturaLinha = 0.1667;

// Binds each of `valores` the query has, then opens it.
void Reabre(db::TQuery& q, std::initializer_list<std::pair<const char*, rtl::Variant>> valores) {
  // Closed first so that the Open below runs the statement with the new values instead of finding
  // the query already open.
  q.Close();
  for (const auto& [nome, valor] : valores) {
    // A name the statement lacks is skipped without an error, so a misspelt name here goes
    // unnoticed and its parameter keeps its former value.
    if (db::TParam* p = q.Params().FindParam(nome)) p->SetValue(valor);
  }
  q.Open();
}

// A memo's height by the sheet's line rule; one line when it cannot be
// computed.
double AlturaMemo(const std::string& texto) {
  // The fallback covers failures only: an empty text is computed normally and gives height 0, not
  // one line.
  try {
    return TF_RFichaTecnica::retornaTamanhoMemo(texto, kTamanhoLinha, kAlturaLinha);
  } catch (const std::exception&) {
    return kAlturaLinha;
  }
}

// Null and empty are tested before the conversion to text. The "0" case matches the key that
// habilitaPesquisaProduto and edtProdutoExit store when no product is chosen.
bool SemProduto(const rtl::Variant& chave) {
  return chave.IsNull() || chave.IsEmpty() || rtl::VarToStr(chave) == "0";
}

void Aviso(const std::string& texto) {
  vcl::MessageDlg(texto, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
}

}  // namespace

// The order of the steps matters: the queries must exist before the photo handlers take their
// pointers, and the controls before the search and the final reset use them.
TF_RFichaTecnica::TF_RFichaTecnica() {
  SetCaption("Ficha Técnica");
  SetBounds(0, 0, 420, 266);

  // Data source and pipeline refer to objects held by unique_ptr. Moving the pointers into the
  // members and the vector leaves the objects where they are, so those references stay valid even
  // when Fontes grows.
  for (const TConsulta& c : kConsultas) {
    auto query = std::make_unique<db::TQuery>();
    query->SetDatabaseName("data_base");
    query->SQL().SetText(c.sql());
    auto fonte = std::make_unique<db::TDataSource>(query.get());
    Pipelines.Add(std::make_unique<report::TDBPipeline>(std::string("rbpl_") + c.pipeline,
                                                        c.pipeline, *fonte));
    this->*c.query = std::move(query);
    Fontes.push_back(std::move(fonte));
  }

  pnlProduto = vcl::Create<vcl::TPanel>(*this, "pnlProduto");
  pnlProduto->SetParent(this);
  pnlProduto->SetBounds(0, ToolBar1->Height(), 420, 60);
  lblProduto = vcl::Create<vcl::TLabel>(*this, "lblProduto");
  lblProduto->SetParent(pnlProduto);
  lblProduto->SetCaption("Produto");
  edtProduto = vcl::Create<TNumEdit>(*this, "edtProduto");
  edtProduto->SetParent(pnlProduto);
  edtProduto->SetDecimals(0);
  edtProduto->SetShowSeparator(false);
  edtProduto->SetAlignment(vcl::TAlignment::taRightJustify);
  txtProduto = vcl::Create<vcl::TLabel>(*this, "txtProduto");
  txtProduto->SetParent(pnlProduto);
  txtProduto->SetCaption("");
  // The code field's search: F3 and the button, which fills the code and
  // runs its exit.
  buscas_.Cria(*this, {{.edit = "edtProduto",
                        .botao = "btnProduto",
                        .sql = [] { return std::string(ft::kPesquisaProduto); },
                        .escolha =
                            [this](const rtl::Variant& codigo) {
                              edtProduto->SetValue(codigo.AsDouble());
                              // Running the exit handler sends a picked code through the same
                              // lookup as a typed one, which sets the key and the description.
                              // btnProduto is assigned after Cria returns; the lambda reads it
                              // through this when a choice is made.
                              edtProdutoExit(btnProduto);
                            },
                        .saida = [this](vcl::TObject* s) { edtProdutoExit(s); }}});
  btnProduto = buscas_.Botao("edtProduto");
  btnProduto->SetFlat(true);

  pnlTipoRelatorio = vcl::Create<vcl::TPanel>(*this, "pnlTipoRelatorio");
  pnlTipoRelatorio->SetParent(this);
  pnlTipoRelatorio->SetBounds(0, ToolBar1->Height() + 60, 420, 150);
  // Boxes are stacked 26 apart: the fifth, ordem 4, starts at 8 + 26 * 4 = 112 and ends at 129,
  // inside the panel's height of 150.
  auto caixa = [&](const char* nome, const char* texto, int ordem) {
    auto* c = vcl::Create<vcl::TCheckBox>(*this, nome);
    c->SetParent(pnlTipoRelatorio);
    c->SetCaption(texto);
    c->SetBounds(16, 8 + 26 * ordem, 200, 17);
    return c;
  };
  ckbLayoutComercial = caixa("ckbLayoutComercial", "Layout Comercial", 0);
  ckbLayoutExportacao = caixa("ckbLayoutExportacao", "Layout Exportação", 1);
  ckbLayoutFabrica = caixa("ckbLayoutFabrica", "Layout Fábrica", 2);
  // A single ampersand in a caption marks the shortcut letter; the doubled one is drawn as one,
  // giving "P&D".
  ckbLayoutPD = caixa("ckbLayoutPD", "Layout P&&D", 3);
  ckbLayoutFiscal = caixa("ckbLayoutFiscal", "Layout Fiscal", 4);
  ckbLayoutComercial->SetChecked(true);

  // Shared setup of both reports; they differ in definition and in the handler run before
  // printing. The handlers keep a reference to the report, which belongs to a component of this
  // form and so outlives this constructor.
  auto relatorio = [&](const char* nome, const char* definicao, std::function<void()> antes) {
    auto* componente = vcl::Create<report::TReportComponent>(*this, nome);
    componente->SetReport(report::ReportFromText(definicao));
    report::TReport& r = componente->Report();
    r.SetPipelineOwner(&Pipelines);
    r.OnPrintDialog = report::ExecutePrintDialog;
    r.BeforePrint = std::move(antes);
    r.AfterPrint = [this, &r] {
      // A two-pass report ends twice, so the warning waits for pass 2; with one pass it comes
      // after pass 1. Without this test a single unreadable photo would be reported twice.
      if (r.Pass() == (r.PassSetting() == report::TPassSetting::TwoPass ? 2 : 1)) AvisaImagens();
    };
    return componente;
  };
  ppRelatorio = relatorio("ppRelatorio", ft::Definicao(), [this] { ppRelatorioBeforePrint(); });
  ppReportFiscal =
      relatorio("ppReportFiscal", ft::DefinicaoFiscal(), [this] { ppReportFiscalBeforePrint(); });

  report::TReport& r = ppRelatorio->Report();
  // The group header comes before the detail bands of its product, so the section queries are open
  // and the elements placed when those bands print.
  r.FindGroup("ppGroup1")->Header().BeforePrint = [this] { ppGroupHeaderBand1BeforePrint(); };
  const std::pair<const char*, void (TF_RFichaTecnica::*)()> bandas[] = {
      {"ppDetailBand7", &TF_RFichaTecnica::ppDetailBand7BeforePrint},
      {"ppDetailBand8", &TF_RFichaTecnica::ppDetailBand8BeforePrint},
      {"ppDetailBand9", &TF_RFichaTecnica::ppDetailBand9BeforePrint},
      {"ppDetailBand10", &TF_RFichaTecnica::ppDetailBand10BeforePrint},
      {"ppDetailBand11", &TF_RFichaTecnica::ppDetailBand11BeforePrint},
      {"ppDetailBand12", &TF_RFichaTecnica::ppDetailBand12BeforePrint},
      {"ppDetailBand15", &TF_RFichaTecnica::ppDetailBand15BeforePrint},
  };
  for (const auto& [nome, evento] : bandas) {
    // The member pointer is copied into the handler, which lives on after the loop and its local
    // table are gone.
    r.FindBandByName(nome)->BeforePrint = [this, evento = evento] { (this->*evento)(); };
  }
  report::TReport& fiscal = ppReportFiscal->Report();
  fiscal.FindBandByName("ppDetailBand16")->BeforePrint = [this] { ppDetailBand16BeforePrint(); };
  fiscal.FindBandByName("ppDetailBand17")->BeforePrint = [this] { ppDetailBand17BeforePrint(); };
  // A photo its type cannot read leaves its box empty; the report names it
  // in one warning at its end.
  const std::pair<const char*, db::TQuery*> fotos[] = {
      {"ppDBImageProduto", Q_ImagensProduto.get()},
      {"ppDBImageEmbalagemPrimaria", Q_ImagensEmbalagemPrimaria.get()},
      {"ppDBImageEmbalagemSecundaria", Q_ImagensEmbalagemSecundaria.get()}};
  for (const auto& [imagem, query] : fotos) {
    // The name comes from the row the photo query stands on when the picture fails, so the handler
    // must not move the query. It copies the query pointer and relies on the form keeping the same
    // query object.
    r.Find<report::TDBImage>(imagem)->OnPictureError = [this, query = query](const std::string&) {
      imagens_ilegiveis_.insert(query->FieldByName("NOME_ARQUIVO").AsString());
    };
  }

  B_Visualiza->OnClick = [this](vcl::TObject* s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](vcl::TObject* s) { B_VisualizaClick(s); };

  // Done last because it writes to the panel, the code field and the description label created
  // above, and gives the key its starting value of 0.
  habilitaPesquisaProduto(true);
}

// Showing the panel also discards the chosen product. Hiding it leaves the key alone, so a caller
// can set one with setSequencialProduto, and cuts the height by the panel's 60, from 266 to 206.
void TF_RFichaTecnica::habilitaPesquisaProduto(bool ativar) {
  pnlProduto->SetVisible(ativar);
  if (ativar) {
    edtProduto->SetValue(0);
    setSequencialProduto(rtl::Variant(0));
    txtProduto->SetCaption("");
    SetHeight(266);
  } else {
    SetHeight(266 - pnlProduto->Height());
  }
}

// Takes the database key, not the code the user types; edtProdutoExit translates one into the
// other.
void TF_RFichaTecnica::setSequencialProduto(const rtl::Variant& pSequencialProduto) {
  vSequencialProduto = pSequencialProduto;
}

void TF_RFichaTecnica::btnProdutoClick(vcl::TObject*) { buscas_.Pesquisa("edtProduto"); }

// Passes the key on to the handler the code field carries and does nothing when there is none.
void TF_RFichaTecnica::edtProdutoKeyDown(vcl::TObject* Sender, vcl::Word& Key,
                                         vcl::TShiftState Shift) {
  if (edtProduto->OnKeyDown) edtProduto->OnKeyDown(Sender, Key, Shift);
}

// Translates the typed code into the key the reports use. Code 0 means no product and clears key
// and description without a message; an unknown code warns, clears both and aborts.
void TF_RFichaTecnica::edtProdutoExit(vcl::TObject*) {
  const double codigo = edtProduto->Value();
  if (codigo == 0) {
    txtProduto->SetCaption("");
    setSequencialProduto(rtl::Variant(0));
    return;
  }
  db::TQuery q;
  q.SetDatabaseName("data_base");
  q.SQL().SetText(ft::kProdutoPorCodigo);
  // CODIGO_PRODUTO is a text column: the code is bound as its digits.
  q.ParamByName("CODIGO_PRODUTO").SetAsString(rtl::FormatFloat("0", codigo));
  q.Open();
  if (q.IsEmpty()) {
    Aviso(ft::kProdutoNaoLocalizado);
    setSequencialProduto(rtl::Variant(0));
    txtProduto->SetCaption("");
    // Abort leaves by a silent exception, so key and description are reset before it; otherwise
    // the former product would stay selected under the new code.
    rtl::Abort();
  }
  setSequencialProduto(q.FieldByName("SEQUENCIAL_PRODUTO").Value());
  txtProduto->SetCaption(q.FieldByName("DESCRICAO").AsString());
}

report::TReport& TF_RFichaTecnica::AbreRelatorio(const std::string& letra) {
  if (letra == "I") {
    Reabre(*Q_ProdutoFiscal, {{"SEQUENCIAL_PRODUTO", vSequencialProduto}});
    return ppReportFiscal->Report();
  }
  Reabre(*Q_ProdutoPrincipal,
         {{"CODIGO_EMPRESA", EmpresaAtual()}, {"SEQUENCIAL_PRODUTO", vSequencialProduto}});
  return ppRelatorio->Report();
}

void TF_RFichaTecnica::B_VisualizaClick(vcl::TObject* Sender) {
  TF_Print_Form5::B_VisualizaClick(Sender);
  if (SemProduto(vSequencialProduto)) {
    Aviso(ft::kInformeProduto);
    rtl::Abort();
  }
  // Must keep the order of kLetras, because the loop below pairs box and letter by index: box 4,
  // the fiscal one, gives "I".
  vcl::TCheckBox* const caixas[] = {ckbLayoutComercial, ckbLayoutExportacao, ckbLayoutFabrica,
                                    ckbLayoutPD, ckbLayoutFiscal};
  bool alguma = false;
  for (vcl::TCheckBox* c : caixas) alguma = alguma || c->Checked();
  if (!alguma) {
    Aviso(ft::kSelecioneRelatorio);
    rtl::Abort();
  }
  tipoRelatorio.clear();
  for (int i = 0; i < 5; ++i) {
    if (!caixas[i]->Checked()) continue;
    // Set before the report starts, because the group header reads it during printing to choose
    // the layout.
    tipoRelatorio = kLetras[i];
    report::TReport& relatorio = AbreRelatorio(tipoRelatorio);
    if (Sender == B_Visualiza) {
      Visualiza(relatorio);
    } else {
      relatorio.SetDeviceType("Printer");
      relatorio.Print();
    }
  }
}

void TF_RFichaTecnica::Visualiza(report::TReport& relatorio) {
  relatorio.SetDeviceType("Screen");
  relatorio.SetAllowPrintToFile(true);
  vcl::Owned<TF_Preview> previa = vcl::Make<TF_Preview>();
  F_Preview = previa.get();
  // Takes the report out of the viewer before the preview form is destroyed. Being declared after
  // previa, it is destroyed first, also when Execute throws.
  struct Esvazia {
    TF_Preview* form;
    ~Esvazia() { form->ppViewer1->SetReport(nullptr); }
  } esvazia{previa.get()};
  previa->Execute(relatorio);
}

// Without a temporary path the result is empty, and gerarPDF then uses a bare file name.
std::string TF_RFichaTecnica::retornaDiretorioTemporario() { return os::TempPath().value_or(""); }

// The enum value is the index into kLetras, so both must keep the same order: ltPD is 3 and gives
// "P". The key stays stored in the form afterwards, and neither the code field nor the layout
// boxes are consulted.
std::string TF_RFichaTecnica::gerarPDF(const rtl::Variant& pSequencialProduto, TLayoutType layout) {
  setSequencialProduto(pSequencialProduto);
  tipoRelatorio = kLetras[layout];
  report::TReport& relatorio = AbreRelatorio(tipoRelatorio);
  relatorio.SetAllowPrintToFile(true);
  // Keeps the report from asking for a printer, so a calling form gets its file without a dialog.
  relatorio.SetShowPrintDialog(false);
  relatorio.SetDeviceType("PDF");
  relatorio.SetTextFileName(retornaDiretorioTemporario() + "Produto" +
                            rtl::VarToStr(pSequencialProduto) + ".pdf");
  relatorio.Print();
  return relatorio.TextFileName();
}

// A line of 3 characters and one of 310, at 150 per line, count 1 + 3 = 4, and 4 * 0.1667 gives
// 0.6668. Blank lines add nothing.
double TF_RFichaTecnica::retornaTamanhoMemo(const std::string& pTexto, int pTamanhoLinha,
                                            double pAlturaLinha) {
  // Guards the division below against zero and negative lengths.
  if (pTamanhoLinha <= 0) throw rtl::Exception("Invalid memo line length");
  double linhas = 0;
  std::size_t inicio = 0;
  // Start equal to the size is still allowed, for the empty piece after a final line break; the
  // next start is then size + 1, which ends the loop.
  while (inicio <= pTexto.size()) {
    std::size_t fim = pTexto.find('\n', inicio);
    if (fim == std::string::npos) fim = pTexto.size();
    std::string_view linha(pTexto.data() + inicio, fim - inicio);
    // Drops the carriage return of a Windows line end. Left in, a full line of 150 characters
    // would count as 151 and take two printed lines.
    if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
    // The cast keeps the fraction for ceil: 151 / 150 in whole numbers would already be 1, and the
    // second line would be lost.
    linhas += std::ceil(static_cast<double>(rtl::Length(linha)) / pTamanhoLinha);
    inicio = fim + 1;
  }
  return linhas * pAlturaLinha;
}

// Runs once per product group. The same report object serves all the sheet layouts, one after
// another, so each property is set for both outcomes; setting it only when a section is shown
// would leave the previous layout's state behind.
void TF_RFichaTecnica::preparaRelatorio(const std::string& letra) {
  // Sections the layout skips are not reopened below, so closing them all here keeps the previous
  // product's rows out of this one.
  for (TQueryMember q : kSecoes) (this->*q)->Close();
  // The key comes from the current row of the main query, not from vSequencialProduto, since a run
  // may cover more products than the chosen one.
  Reabre(*Q_Produto, {{"SEQUENCIAL_PRODUTO", Q_ProdutoPrincipal->FieldValues("SEQUENCIAL_PRODUTO")},
                      {"CODIGO_EMPRESA", EmpresaAtual()}});
  const TLayout* layout = nullptr;
  for (const TLayout& l : kLayouts) {
    if (letra.size() == 1 && letra[0] == l.letra) layout = &l;
  }
  // A letter without a row leaves the section queries closed and the elements as they were.
  if (layout == nullptr) return;
  report::TReport& r = ppRelatorio->Report();
  auto elemento = [&](const char* nome) { return r.FindElement(nome); };
  elemento("ppRegionProduto")->SetVisible(layout->regiao_produto);
  report::TElement* idiomas = elemento("ppSubReportIdiomas");
  idiomas->SetVisible(layout->idiomas);
  // Without the product region the languages open their band.
  idiomas->SetTop(layout->regiao_produto ? elemento("ppRegionProduto")->Height() + 0.02 : 0);
  elemento("ppSubReportTabelaNutricional")->SetVisible(layout->nutricao);
  elemento("ppSubReportCaracteristicasProduto")
      ->SetShiftRelativeTo(elemento(layout->caracteristicas_abaixo_de), report::TShiftMode::Below);
  elemento("ppSubReportRevisao")->SetVisible(layout->revisoes);

  const rtl::Variant produto = Q_Produto->FieldValues("SEQUENCIAL_PRODUTO");
  auto abre = [&](db::TQuery& q) { Reabre(q, {{"SEQUENCIAL_PRODUTO", produto}}); };
  abre(*Q_PadraoMicrobiologico);
  if (layout->idiomas) abre(*Q_DescricaoIdiomas);
  abre(*Q_PadraoQualidade);
  if (layout->nutricao) abre(*Q_InformacaoNutricional);
  abre(*Q_ImagensProduto);
  // Materials are found by the technical sheet's ID from Q_Produto, not by the product key as the
  // other sections are.
  if (layout->materiais) {
    Reabre(*Q_EmbalagemPrimaria,
           {{"ID_FICHA_TECNICA", Q_Produto->FieldValues("ID_FICHA_TECNICA")}});
  }
  abre(*Q_ImagensEmbalagemPrimaria);
  abre(*Q_ImagensEmbalagemSecundaria);
  if (layout->materiais) {
    Reabre(*Q_EmbalagemSecundaria,
           {{"ID_FICHA_TECNICA", Q_Produto->FieldValues("ID_FICHA_TECNICA")}});
  }
  if (layout->revisoes) abre(*Q_Revisao);
  // The packagings' materials, and their photos under them when there are
  // materials to follow.
  const std::pair<db::TQuery*, const char*> embalagens[] = {
      {Q_EmbalagemPrimaria.get(), "Primaria"}, {Q_EmbalagemSecundaria.get(), "Secundaria"}};
  for (const auto& [materiais, nome] : embalagens) {
    report::TElement* lista =
        elemento(("ppSubReportMaterialEmbalagem" + std::string(nome)).c_str());
    // The spelling "Emabagem" is part of the element's name and is repeated in the handlers of
    // bands 9 and 11; all of them must agree.
    report::TElement* fotos = elemento(("ppSubReportImagemEmabagem" + std::string(nome)).c_str());
    lista->SetVisible(layout->materiais);
    // Active is tested before IsEmpty because the query may be closed. Without rows to follow, the
    // photos are given no element to shift with.
    const bool segue = layout->materiais && materiais->Active() && !materiais->IsEmpty();
    fotos->SetShiftRelativeTo(segue ? lista : nullptr, report::TShiftMode::Below);
  }
}

void TF_RFichaTecnica::ppGroupHeaderBand1BeforePrint() { preparaRelatorio(tipoRelatorio); }

// Reads the text through the field the memo is bound to, so the measured text is the printed one.
// The characteristics and both packaging descriptions share it.
void TF_RFichaTecnica::AjustaMemo(const char* memo, const char* moldura, const char* seguinte) {
  report::TReport& r = ppRelatorio->Report();
  auto* m = r.Find<report::TDBMemo>(memo);
  report::TElement* f = r.FindElement(moldura);
  report::TElement* s = r.FindElement(seguinte);
  const std::string texto = Q_Produto->FieldByName(m->Binding()->field).AsString();
  if (texto.empty()) {
    m->SetVisible(false);
    f->SetVisible(false);
    // With nothing to print, the next element moves up to where the frame began, leaving no gap.
    s->SetTop(f->Top());
    return;
  }
  // Shown again explicitly, since an earlier product with an empty text may have hidden both.
  m->SetVisible(true);
  f->SetVisible(true);
  const double altura = AlturaMemo(texto);
  m->SetHeight(altura);
  f->SetHeight(altura + 0.0937);
  // Uses the frame height just set, so it must come after it. For 310 characters the memo is
  // 0.5001 high, the frame 0.5938, and the next element starts 0.7438 below the frame's top.
  s->SetTop(f->Top() + f->Height() + 0.15);
}

void TF_RFichaTecnica::ppDetailBand7BeforePrint() {
  AjustaMemo("ppDBMemoCaracteristicas", "ppShapeCaracteristicas", "ppSubReportImagemProduto");
}

void TF_RFichaTecnica::ppDetailBand9BeforePrint() {
  report::TReport& r = ppRelatorio->Report();
  // What follows the memo is the materials list, or the photos when the layout hides that list.
  // The visibility was decided by preparaRelatorio in the group header, so this must run after it.
  AjustaMemo("ppDBMemoEmbalagemPrimaria", "ppShapeEmbalagemPrimaria",
             r.FindElement("ppSubReportMaterialEmbalagemPrimaria")->Visible()
                 ? "ppSubReportMaterialEmbalagemPrimaria"
                 : "ppSubReportImagemEmabagemPrimaria");
}

void TF_RFichaTecnica::ppDetailBand11BeforePrint() {
  report::TReport& r = ppRelatorio->Report();
  AjustaMemo("ppDBMemoEmbalagemSecundaria", "ppShapeEmbalagemSecundaria",
             r.FindElement("ppSubReportMaterialEmbalagemSecundaria")->Visible()
                 ? "ppSubReportMaterialEmbalagemSecundaria"
                 : "ppSubReportImagemEmabagemSecundaria");
}

// Set again for each photo because files of different types can follow one another in the same
// band; the type of the previous photo would otherwise remain.
void TF_RFichaTecnica::TipoImagem(const char* imagem, db::TQuery& fotos) {
  // By the file's extension in any case; what no other type claims is
  // drawn as a metafile.
  report::TPictureType tipo =
      report::PictureTypeFromExtension(fotos.FieldByName("NOME_ARQUIVO").AsString());
  if (tipo == report::TPictureType::Auto) tipo = report::TPictureType::MetaFile;
  ppRelatorio->Report().Find<report::TDBImage>(imagem)->SetPictureType(tipo);
}

void TF_RFichaTecnica::ppDetailBand8BeforePrint() {
  TipoImagem("ppDBImageProduto", *Q_ImagensProduto);
}
void TF_RFichaTecnica::ppDetailBand10BeforePrint() {
  TipoImagem("ppDBImageEmbalagemPrimaria", *Q_ImagensEmbalagemPrimaria);
}
void TF_RFichaTecnica::ppDetailBand12BeforePrint() {
  TipoImagem("ppDBImageEmbalagemSecundaria", *Q_ImagensEmbalagemSecundaria);
}

// Fits the ruled box of a revision to its text. For 200 characters the memo takes two lines,
// 0.3334, and the vertical rules become 0.3934 high.
void TF_RFichaTecnica::ppDetailBand15BeforePrint() {
  report::TReport& r = ppRelatorio->Report();
  report::TElement* memo = r.FindElement("ppDBMemoRevisao");
  const double altura = AlturaMemo(Q_Revisao->FieldByName("DESCRITIVO").AsString());
  memo->SetHeight(altura);
  for (const char* regua : {"ppLineRevisaoEsquerda", "ppLineRevisaoMeio", "ppLineRevisaoDireita"})
    r.FindElement(regua)->SetHeight(altura + 0.06);
  report::TElement* baixo = r.FindElement("ppLineRevisaoBaixo");
  // Subtracting the rule's own height puts its lower edge 0.05 below the memo, just inside the
  // ends of the vertical rules at 0.06 if they start level with the memo.
  baixo->SetTop(memo->Top() + altura + 0.05 - baixo->Height());
}

void TF_RFichaTecnica::ppDetailBand16BeforePrint() {
  // Uses the same key AbreRelatorio gave the fiscal query, so the log belongs to the product being
  // printed.
  Reabre(*Q_ProdutoFiscalLog, {{"SEQUENCIAL_PRODUTO", vSequencialProduto}});
}

void TF_RFichaTecnica::ppDetailBand17BeforePrint() {
  report::TElement* memo = ppReportFiscal->Report().FindElement("ppDBMemoDescritivo");
  // Measures the log row the query stands on, so this has to run for each row before its band
  // prints.
  memo->SetHeight(AlturaMemo(Q_ProdutoFiscalLog->FieldByName("DESCRITIVO").AsString()));
}

void TF_RFichaTecnica::AvisaImagens() {
  if (imagens_ilegiveis_.empty()) return;
  const std::string texto = ft::ImagensIlegiveis(imagens_ilegiveis_);
  // The text is already built, so the names can go before the dialog opens; left in place they
  // could be announced a second time.
  imagens_ilegiveis_.clear();
  Aviso(texto);
}

void TF_RFichaTecnica::InicioRelatorio(report::TReport& relatorio) {
  // Starting each pass with an empty set means the final warning lists what failed in the last
  // pass, not leftovers of an earlier pass or report.
  imagens_ilegiveis_.clear();
  // Logo and user label are looked up by name in the report passed in, so both definitions must
  // contain elements with these names.
  framework::detail::CarregaLogotipo(*relatorio.Find<report::TImage>("ppImage1"));
  relatorio.Find<report::TLabel>("ppNomeUsuario")->SetCaption("Usuário: " + UsuarioBanco());
}

void TF_RFichaTecnica::ppRelatorioBeforePrint() { InicioRelatorio(ppRelatorio->Report()); }

void TF_RFichaTecnica::ppReportFiscalBeforePrint() { InicioRelatorio(ppReportFiscal->Report()); }
