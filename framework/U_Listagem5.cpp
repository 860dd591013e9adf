#include "U_Listagem5.h"

#include <algorithm>
#include <initializer_list>

#include "report/dataset_pipeline.h"

namespace {

bool TipoEm(const db::TField* campo, std::initializer_list<db::TFieldType> tipos) {
  return campo != nullptr &&
         std::find(tipos.begin(), tipos.end(), campo->DataType()) != tipos.end();
}

bool Numerico(const db::TField* campo) {
  return TipoEm(campo, {db::ftSmallint, db::ftInteger, db::ftLargeint, db::ftWord, db::ftFloat,
                        db::ftCurrency, db::ftBCD, db::ftFMTBcd});
}

bool TextoOuData(const db::TField* campo) {
  return TipoEm(campo, {db::ftString, db::ftDate, db::ftTime, db::ftDateTime, db::ftTimeStamp});
}

report::TAlignment Alinhamento(bool direita) {
  return direita ? report::TAlignment::Right : report::TAlignment::Left;
}

}  // namespace

std::vector<TColunaListagem> ColunasListagem(const vcl::TDBGrid& Grid) {
  std::vector<TColunaListagem> colunas;
  for (int i = 0; i < Grid.Columns().Count(); ++i) {
    const vcl::TColumn& coluna = Grid.Columns()[i];
    colunas.push_back({coluna.Title().Caption(), coluna.Width(), coluna.FieldName(),
                       Alinhamento(Numerico(coluna.Field()))});
  }
  return colunas;
}

std::vector<TColunaListagem> ColunasListagem(const vcl::TcxGridDBTableView& View) {
  std::vector<TColunaListagem> colunas;
  for (int i = 0; i < View.ColumnCount(); ++i) {
    const vcl::TcxGridDBColumn& coluna = *View.Columns(i);
    const db::TField* campo = coluna.Field();
    colunas.push_back({coluna.Caption(), coluna.Width(), coluna.FieldName(),
                       Alinhamento(Numerico(campo) || TextoOuData(campo))});
  }
  return colunas;
}

TF_Listagem5::TF_Listagem5() {
  ColumnHeaderBand1 = &QuickRep->Band(report::TBandKind::ColumnHeader, "ColumnHeaderBand1");
  ColumnHeaderBand1->SetHeight(20);
  DetailBand1 = &QuickRep->Band(report::TBandKind::Detail, "DetailBand1");
  DetailBand1->SetHeight(16);
}

TF_Listagem5::~TF_Listagem5() = default;

void TF_Listagem5::CriaRelatorio(vcl::TDBGrid& Grid) {
  CriaRelatorio(Grid.DataSource(), ColunasListagem(Grid));
}

void TF_Listagem5::CriaRelatorio(vcl::TcxGridDBTableView& cxGridTV) {
  CriaRelatorio(cxGridTV.DataSource(), ColunasListagem(cxGridTV));
}

void TF_Listagem5::CriaRelatorio(vcl::TcxGridDBBandedTableView& cxGridBDTV) {
  CriaRelatorio(cxGridBDTV.DataSource(), ColunasListagem(cxGridBDTV));
}

void TF_Listagem5::CriaRelatorio(db::TDataSource* fonte,
                                 const std::vector<TColunaListagem>& colunas) {
  if (fonte == nullptr || fonte->DataSet() == nullptr) return;
  dados_ = std::make_unique<report::TDBPipeline>("rbpl_Listagem", "Listagem", *fonte->DataSet());
  CriaColunas(*dados_, colunas);
}

void TF_Listagem5::CriaColunas(report::TPipeline& dados,
                               const std::vector<TColunaListagem>& colunas) {
  QuickRep->SetDataPipeline(dados);
  double esquerda = 0;
  int numero = 0;
  for (const TColunaListagem& coluna : colunas) {
    const std::string sufixo = std::to_string(++numero);
    report::TLabel& titulo = ColumnHeaderBand1->Add<report::TLabel>("QRLabelColuna" + sufixo);
    titulo.SetCaption(coluna.Titulo);
    titulo.SetBounds(esquerda, 2, coluna.Largura, 16);
    titulo.Font().size = 8;
    titulo.Font().bold = true;
    titulo.SetAlignment(coluna.Alinhamento);
    report::TDBText& texto = DetailBand1->Add<report::TDBText>("QRDBTextColuna" + sufixo);
    texto.SetDataPipeline(dados);
    texto.SetDataField(coluna.Campo);
    texto.SetBounds(titulo.Left(), 0, titulo.Width(), 16);
    texto.Font().size = 8;
    texto.SetAlignment(coluna.Alinhamento);

    const double fim = texto.Left() + texto.Width();
    if (fim > LarguraBanda() && QuickRep->Orientation() == report::TOrientation::Portrait) {
      QuickRep->SetOrientation(report::TOrientation::Landscape);
      for (report::TElement* e :
           std::initializer_list<report::TElement*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2})
        e->SetLeft(e->Left() + kDeslocamentoPaisagem);
    }
    if (fim > LarguraBanda()) {
      ColumnHeaderBand1->Remove(titulo.Name());
      DetailBand1->Remove(texto.Name());
      continue;
    }
    esquerda = fim + kEspacoColunas;
  }
}

void ImprimeListagem(vcl::TDBGrid* grid, vcl::TcxGridDBTableView* table_view,
                     vcl::TcxGridDBBandedTableView* banded_view, const std::string& titulo) {
  TF_Listagem5* listagem = vcl::Create<TF_Listagem5>(vcl::Application(), "");
  struct Libera {
    TF_Listagem5* form;
    ~Libera() { form->Free(); }
  } libera{listagem};
  if (grid != nullptr)
    listagem->CriaRelatorio(*grid);
  else if (table_view != nullptr)
    listagem->CriaRelatorio(*table_view);
  else
    listagem->CriaRelatorio(*banded_view);
  listagem->QRLabel1->SetCaption(titulo);
  listagem->Preview();
}
