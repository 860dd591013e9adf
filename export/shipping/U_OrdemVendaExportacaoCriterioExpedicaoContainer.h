// Unit U_OrdemVendaExportacaoCriterioExpedicaoContainer:
// TF_OrdemVendaExportacaoCriterioExpedicaoContainer ("Critério Expedição
// Container"), the shipping criteria of one container line: date windows
// with a quantity each (written at once), the line's three shipping flags
// (written with the line), and the copy of the current criterion to the
// container's other lines. The product dialog creates it for one click of
// "&Critérios Expedição", as its owner, on the container dialog's data
// source on the lines; the flags are bound to that source's current row.
#pragma once

#include <memory>

#include "C_Form5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoCriterioExpedicaoContainer : public TF_Single_Form5 {
 public:
  static const char* SemDados() { return "Informe todos os dados para poder gravar o registro !"; }
  static const char* DatasInvertidas() {
    return "A Data Final deverá ser maior que a Data Inicial! ";
  }
  // The refusal of criteria summing to `soma` on a line of `quantidade`.
  static std::string SomaExcedida(double soma, double quantidade);

  // `Produtos` is the container dialog's data source on its lines; it
  // outlives the form.
  explicit TF_OrdemVendaExportacaoCriterioExpedicaoContainer(db::TDataSource& Produtos);
  const char* ClassName() const override {
    return "TF_OrdemVendaExportacaoCriterioExpedicaoContainer";
  }

  // The line's criteria read; the other lines with the current one's marks.
  void FormShow(vcl::TObject* Sender) override;
  // A pending criterion posted, then the line posted and written, put back
  // into edit and its CRITERIOS set to what is stored.
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
  // "Inclui Item" and "Exclui Item" (asks first).
  void b_adicionaClick(vcl::TObject* Sender);
  void b_excluiClick(vcl::TObject* Sender);
  // "Alterar" read-only on the line's own product.
  void cxGrid2DBTableView1FocusedRecordChanged(vcl::TcxGridDBTableView* Sender,
                                               vcl::TcxCustomGridRecord* Previous,
                                               vcl::TcxCustomGridRecord* Focused);
  // "Alterar" of another line changed: the current criterion copied under
  // that line (ticked) or removed from it (cleared), at once.
  void cxGrid2DBTableView1ALTERARPropertiesChange(vcl::TObject* Sender);
  void Q_CriterioExpedicaoAfterInsert(db::TDataSet& DataSet);
  // The checks of a criterion, in order; a failure shows its message and
  // aborts the post.
  void Q_CriterioExpedicaoBeforePost(db::TDataSet& DataSet);
  void Q_CriterioExpedicaoAfterPost(db::TDataSet& DataSet);
  void Q_CriterioExpedicaoAfterDelete(db::TDataSet& DataSet);
  void Q_CriterioExpedicaoAfterScroll(db::TDataSet& DataSet);

  // The line's flags, '1' marked.
  vcl::TDBCheckBox* DBCheckBox1;  // Permite Carregar Produção Dia
  vcl::TDBCheckBox* DBCheckBox2;  // Desativar Validação do Contrato de Produção
  vcl::TDBCheckBox* DBCheckBox3;  // Desativar Tolerância

  // The line's criteria (ID_CONTAINER_PRODUTO), cached, each change
  // written at once through Upd_CriterioExpedicao.
  std::unique_ptr<db::TQuery> Q_CriterioExpedicao;
  std::unique_ptr<db::TUpdateSQL> Upd_CriterioExpedicao;
  std::unique_ptr<db::TDataSource> DS_CriterioExpedicao;
  vcl::TPanel* Panel1;  // the criteria and their buttons
  vcl::TcxGrid* cxGridCriterios;
  vcl::TcxGridDBTableView* cxGridCriteriosDBTableView1;
  vcl::TSpeedButton* b_adiciona;  // Inclui Item
  vcl::TSpeedButton* b_exclui;    // Exclui Item

  // The container's lines, each with ALTERAR 1 when it holds a criterion
  // of the current one's dates and quantity; cached, never written.
  std::unique_ptr<db::TQuery> Q_Produtos;
  std::unique_ptr<db::TDataSource> DS_Produtos;
  vcl::TGroupBox* GroupBox1;  // Produtos do Container
  vcl::TcxGrid* cxGrid2;
  vcl::TcxGridDBTableView* cxGrid2DBTableView1;

 private:
  db::TDataSet& L() const { return *produtos_.DataSet(); }
  // Q_Produtos read for the current criterion, or closed without one.
  void AbreProdutos();
  // Whether the current row of Q_Produtos is the line's own product.
  bool ProprioProduto(const char* produto) const;

  db::TDataSource& produtos_;
};
