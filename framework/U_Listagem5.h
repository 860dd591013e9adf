// Unit U_Listagem5: TF_Listagem5, the listing the list forms print: a
// report built at run time whose columns copy those of the list's grid (a
// data grid or a grid-pack view), one line per row of the grid's dataset.
// Numeric columns are right-aligned; a listing wider than the portrait page
// turns to landscape, and the columns that still do not fit are left out.
// The list form creates it, sets the title, previews it and frees it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "U_Relatorio_Default5.h"
#include "db/dataset.h"
#include "vcl/cxgrid.h"
#include "vcl/dbgrids.h"

// A grid column as the listing copies it.
struct TColunaListagem {
  std::string Titulo;
  int Largura = 0;
  std::string Campo;
  report::TAlignment Alinhamento = report::TAlignment::Left;
};

// The columns of a data grid, in order: numeric columns right-aligned.
std::vector<TColunaListagem> ColunasListagem(const vcl::TDBGrid& Grid);
// The columns of a grid-pack view (banded or not), in order: numeric, text
// and date-time columns right-aligned.
std::vector<TColunaListagem> ColunasListagem(const vcl::TcxGridDBTableView& View);

class TF_Listagem5 : public TF_Relatorio_Default5 {
 public:
  // How far the footer's date and page number move on a landscape page.
  static constexpr double kDeslocamentoPaisagem = 328;
  // The room between two columns.
  static constexpr double kEspacoColunas = 4;

  TF_Listagem5();
  ~TF_Listagem5() override;
  const char* ClassName() const override { return "TF_Listagem5"; }

  // The listing of a grid's columns over the grid's dataset; a grid
  // without a dataset gives no columns.
  void CriaRelatorio(vcl::TDBGrid& Grid);
  void CriaRelatorio(vcl::TcxGridDBTableView& cxGridTV);
  void CriaRelatorio(vcl::TcxGridDBBandedTableView& cxGridBDTV);

  // Adds a header label and a detail text per column, in order, the texts
  // reading `dados`.
  void CriaColunas(report::TPipeline& dados, const std::vector<TColunaListagem>& colunas);

  report::TBand* ColumnHeaderBand1;
  report::TBand* DetailBand1;

 private:
  void CriaRelatorio(db::TDataSource* fonte, const std::vector<TColunaListagem>& colunas);
  // The pipeline over the grid's dataset (named, not owned, by the report).
  std::unique_ptr<report::TPipeline> dados_;
};

// The listing of the one grid or view given (the others nullptr), titled,
// previewed maximized and freed.
void ImprimeListagem(vcl::TDBGrid* grid, vcl::TcxGridDBTableView* table_view,
                     vcl::TcxGridDBBandedTableView* banded_view, const std::string& titulo);
