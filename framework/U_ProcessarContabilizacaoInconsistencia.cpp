#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "U_NAVIR.h"
#include "detail/consulta.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia() {
  SetCaption("Inconsistências Contábeis");
  Q_Inconsistencia = framework::detail::NovaConsulta(
      {"SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO",
       "  FROM NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO I", " ORDER BY I.DATA, I.ESPECIE"});
  Q_Inconsistencia->SetName("Q_Inconsistencia");
  DS_Inconsistencia = std::make_unique<db::TDataSource>();
  DS_Inconsistencia->SetDataSet(Q_Inconsistencia.get());
  cxGrid1 = vcl::Create<vcl::TcxGrid>(*this, "cxGrid1");
  cxGrid1->SetParent(this);
  cxGrid1->SetAlign(vcl::TAlign::alClient);
  cxGrid1DBTableView1 = vcl::Create<vcl::TcxGridDBTableView>(*this, "cxGrid1DBTableView1");
  cxGrid1DBTableView1->SetDataSource(DS_Inconsistencia.get());
  cxGrid1DBTableView1->OptionsData().footer = true;
  cxGrid1->Levels().Add().SetGridView(cxGrid1DBTableView1);
  struct Coluna {
    const char* campo;
    const char* titulo;
  };
  for (const Coluna& c : {Coluna{"CODIGO_EMPRESA", "Empresa"}, Coluna{"DATA", "Data"},
                          Coluna{"CHAVE", "Chave"}, Coluna{"ESPECIE", "Espécie"},
                          Coluna{"DOCUMENTO", "Documento"}, Coluna{"DESCRICAO", "Descrição"}}) {
    vcl::TcxGridDBColumn* coluna =
        cxGrid1DBTableView1->CreateColumn(std::string("cxGrid1DBTableView1") + c.campo);
    coluna->SetFieldName(c.campo);
    coluna->SetCaption(c.titulo);
  }
  cxGrid1DBTableView1->FooterSummaryItems().push_back(
      {cxGrid1DBTableView1->GetColumnByFieldName("CODIGO_EMPRESA"), vcl::TcxSummaryKind::skCount,
       "Total:,0"});
  B_Imprime = NovoBotao("B_Imprime", "&Imprime", "Imprimir o relatório",
                        [this](vcl::TObject* sender) { B_ImprimeClick(sender); });
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  DS_Inconsistencia.reset();
  Q_Inconsistencia.reset();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(vcl::TObject* Sender) {
  TF_Single_Form5::FormCreate(Sender);
  sEmpresaContabil = NomeEmpresa(EmpresaAtual().AsDouble());
  const std::string hoje = rtl::DateToStr(DataServidor());
  sPeriodoContabil = hoje + " a " + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(vcl::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(vcl::TObject*) {
  // FIXME: the report "Relação Inconsistências Contabilização" is built with
  // the listing forms; until then the button says so.
  throw rtl::Exception("The inconsistency report is not available in this build");
}
