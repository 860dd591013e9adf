/*
 * Lists the recorded posting inconsistencies in a grid and prints the same rows as an A4 report.
 * One query feeds one data source, from which both the grid and the report's pipeline read. The
 * constructor builds everything in code; FormCreate then prepares the company and period texts,
 * which reach the header labels only when the report's BeforePrint runs.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "Grades.h"
#include "U_NAVIR.h"
#include "detail/consulta.h"
#include "detail/relatorio.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"

namespace {

using framework::detail::NovoElemento;
using framework::detail::NovoRotulo;

// The report's columns: title, field, left and width in millimetres.
struct TColunaRelatorio {
  const char* titulo;
  const char* campo;
  double left, width;
};
// Each column starts 1 mm after the previous one ends: "Espécie" covers 16 to 38 and "Documento"
// starts at 39. The last ends at 167 + 30.3 = 197.3, the width of the title and the rules, so a
// changed width means moving every column to its right.
constexpr TColunaRelatorio kColunas[] = {
    {"Empresa", "CODIGO_EMPRESA", 0, 15},
    {"Espécie", "ESPECIE", 16, 22},
    {"Documento", "DOCUMENTO", 39, 22},
    {"Descrição", "DESCRICAO_ERRO", 62, 85},
    {"Data", "DATA", 148, 18},
    {"Chave", "CHAVE", 167, 30.3},
};

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia() {
  SetCaption("Inconsistências Contábeis");
  // I.* keeps the full DESCRICAO_ERRO for the report, while the alias DESCRICAO holds its first
  // 250 characters for the grid.
  Q_Inconsistencia = framework::detail::NovaConsulta(
      {"SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO",
       "  FROM NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO I", " ORDER BY I.DATA, I.ESPECIE"});
  Q_Inconsistencia->SetName("Q_Inconsistencia");
  DS_Inconsistencia = std::make_unique<db::TDataSource>();
  DS_Inconsistencia->SetDataSet(Q_Inconsistencia.get());
  const framework::Grades grades =
      framework::CriaGrades(*this, {{.grade = "cxGrid1",
                                     .lugar = "",
                                     .nome = "cxGrid1DBTableView1",
                                     .fonte = DS_Inconsistencia.get(),
                                     .colunas = {{"CODIGO_EMPRESA", "Empresa"},
                                                 {"DATA", "Data"},
                                                 {"CHAVE", "Chave"},
                                                 {"ESPECIE", "Espécie"},
                                                 {"DOCUMENTO", "Documento"},
                                                 {"DESCRICAO", "Descrição"}},
                                     .somas = {{.campo = "CODIGO_EMPRESA",
                                                .formato = "Total:,0",
                                                .tipo = vcl::TcxSummaryKind::skCount}},
                                     .rodape = true}});
  // The names repeat those given to CriaGrades above; change them together.
  grades.Liga(cxGrid1, "cxGrid1");
  grades.Liga(cxGrid1DBTableView1, "cxGrid1DBTableView1");
  B_Imprime = NovoBotao("B_Imprime", "&Imprime", "Imprimir o relatório",
                        [this](vcl::TObject* sender) { B_ImprimeClick(sender); });

  // The pipeline takes the data source by reference, so DS_Inconsistencia must exist first and
  // outlive it.
  Q_Relatorio =
      std::make_unique<report::TDBPipeline>("Q_Relatorio", "Q_Relatorio", *DS_Inconsistencia);
  Relatorio = vcl::Create<report::TReportComponent>(*this, "Relatorio");
  report::TReport& r = Relatorio->Report();
  r.SetName("Relatorio");
  r.SetUnits(report::TUnits::Millimeters);
  r.SetPaperSize(report::TPaperSize::A4);
  r.SetOrientation(report::TOrientation::Portrait);
  r.SetDataPipeline(*Q_Relatorio);
  // Runs at print time, so changes made to the two texts after FormCreate still reach the header.
  r.BeforePrint = [this] { RelatorioBeforePrint(); };

  report::TBand& cabecalho = r.Band(report::TBandKind::PageHeader, "ppHeaderBand1");
  cabecalho.SetHeight(29);
  report::TLabel& titulo = NovoRotulo(
      cabecalho, "ppTitulo", "Relação Inconsistências Contabilização", 0, 0, 197.3, 7, true);
  titulo.Font().size = 12;
  titulo.SetAlignment(report::TAlignment::Center);
  NovoRotulo(cabecalho, "ppLabelEmpresa", "Empresa:", 0, 9, 18, 5, true);
  // Created empty and kept by pointer, as is pplbPeriodo below, for RelatorioBeforePrint to fill.
  pplbEmpresa = &NovoRotulo(cabecalho, "pplbEmpresa", "", 19, 9, 120, 5);
  NovoRotulo(cabecalho, "ppLabelPeriodo", "Período:", 0, 15, 18, 5, true);
  pplbPeriodo = &NovoRotulo(cabecalho, "pplbPeriodo", "", 19, 15, 60, 5);
  report::TBand& detalhe = r.Band(report::TBandKind::Detail, "ppDetailBand1");
  detalhe.SetHeight(5);
  // Places each title in the page header and its field in the detail band at the same left and
  // width, so the two stay aligned. The field name also ends both element names, as in
  // "ppTituloDATA" and "ppDBDATA", so a field listed twice would repeat them.
  for (const TColunaRelatorio& c : kColunas) {
    NovoRotulo(cabecalho, std::string("ppTitulo") + c.campo, c.titulo, c.left, 22, c.width, 5,
               true);
    const std::string nome = std::string("ppDB") + c.campo;
    // The string_view makes this compare the text; == on two char pointers would compare
    // addresses.
    if (std::string_view(c.campo) == "DESCRICAO_ERRO") {
      auto& memo = NovoElemento<report::TDBMemo>(detalhe, nome, c.left, 0, c.width, 5);
      // The error text can be longer than one line, so this element may grow past the 5 mm given
      // to it.
      memo.SetStretch(true);
      memo.SetDataPipeline(*Q_Relatorio);
      memo.SetDataField(c.campo);
    } else {
      auto& texto = NovoElemento<report::TDBText>(detalhe, nome, c.left, 0, c.width, 5);
      texto.SetDataPipeline(*Q_Relatorio);
      texto.SetDataField(c.campo);
      if (std::string_view(c.campo) == "DATA") texto.SetDisplayFormat("dd/mm/yyyy");
    }
  }
  NovoElemento<report::TLine>(cabecalho, "ppLineCabecalho", 0, 27.5, 197.3, 1);

  report::TBand& rodape = r.Band(report::TBandKind::PageFooter, "ppFooterBand1");
  rodape.SetHeight(8);
  NovoElemento<report::TLine>(rodape, "ppLineRodape", 0, 0, 197.3, 1);
  NovoRotulo(rodape, "ppSistema", "NAVIR - Sistemas Corporativos", 0, 2, 80, 5);
  NovoRotulo(rodape, "ppLabelEmissao", "Emissão:", 120, 2, 15, 5);
  NovoElemento<report::TSystemVariable>(rodape, "ppEmissao", 136, 2, 25, 5)
      .SetVarType(report::TSystemVariableKind::PrintDate);
  NovoRotulo(rodape, "ppLabelPagina", "Pag.:", 170, 2, 10, 5);
  NovoElemento<report::TSystemVariable>(rodape, "ppPagina", 181, 2, 16.3, 5)
      .SetVarType(report::TSystemVariableKind::PageNumber);
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  // Releases each reader before what it reads: the pipeline refers to the data source, which
  // refers to the query.
  Q_Relatorio.reset();
  DS_Inconsistencia.reset();
  Q_Inconsistencia.reset();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(vcl::TObject* Sender) {
  // The base's creation steps run before the company and the server date are asked for.
  TF_Single_Form5::FormCreate(Sender);
  sEmpresaContabil = NomeEmpresa(EmpresaAtual().AsDouble());
  // Read once for both ends of the period, so they cannot differ if midnight passes in between.
  const std::string hoje = rtl::DateToStr(DataServidor());
  sPeriodoContabil = hoje + " a " + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(vcl::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(vcl::TObject*) {
  // Chosen before Print, so the output goes to the printer whatever device was set earlier.
  Relatorio->Report().SetDeviceType("Printer");
  Relatorio->Report().Print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
  pplbEmpresa->SetCaption(sEmpresaContabil);
  pplbPeriodo->SetCaption(sPeriodoContabil);
}
