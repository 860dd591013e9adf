// Unit C_FiltroGlobal2: TF_FiltroGlobal2, the dialog "Filtro" of the list
// forms. The user composes rows of criteria (connector, column, operator,
// one or two values) over the list query's own columns; on confirmation the
// rows become SQL lines written after the statement's marker line
// "/* Clausula WHERE */", the new statement is proved by a test that returns
// no rows, and only then does the list query reopen with it. The list form
// creates the dialog per filter, seeds its criteria set and reads them back.
//
// Values never reach the statement as typed: a text becomes a literal with
// its quotes doubled, a date is read and written again, a number is read in
// the library's format and written in canonical form, and the column must
// be one of the list query's.
#pragma once

#include <memory>
#include <string>

#include "db/data_source.h"
#include "db/params.h"
#include "db/query.h"
#include "rtl/exceptions.h"
#include "rtl/string_list.h"
#include "vcl/dbcgrids.h"
#include "vcl/dbctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

// The texts the dialog shows.
inline constexpr const char* kErroCriterio = "Erro no Critério de Seleção!";
inline constexpr const char* kDataInvalida = "Data Inválida!\n\rFormato válido : DD/MM/AAAA";

// A criteria row that cannot become SQL (unknown column, connector or
// operator; a value that is no number).
class ECriterioInvalido : public rtl::Exception {
 public:
  ECriterioInvalido() : rtl::Exception(kErroCriterio) {}
  const char* ClassName() const override { return "ECriterioInvalido"; }
};
// A date criterion whose value is no date.
class EDataInvalida : public rtl::Exception {
 public:
  EDataInvalida() : rtl::Exception(kDataInvalida) {}
  const char* ClassName() const override { return "EDataInvalida"; }
};

// The statement of an empty criteria set: blank-padded texts CONECTOR (2),
// CAMPO (30), OPERADOR (15), VALOR1 and VALOR2 (40) from DUAL, no rows.
std::string CriteriosSQL();

// One row of the criteria set, as typed (blank padding included).
struct TCriterio {
  std::string Conector;
  std::string Campo;
  std::string Operador;
  std::string Valor1;
  std::string Valor2;
};

// The SQL line of `criterio` over the columns of `tabela` (an open
// dataset): the connector ("AND", "OR"; none for the first row), two blanks,
// the column in double quotes, the operator and the value in the form of
// the column's kind. Raises ECriterioInvalido or EDataInvalida.
std::string LinhaCriterio(const TCriterio& criterio, const db::TDataSet& tabela, bool primeira);

class TF_FiltroGlobal2 : public vcl::TForm {
 public:
  TF_FiltroGlobal2();
  ~TF_FiltroGlobal2() override;
  const char* ClassName() const override { return "TF_FiltroGlobal2"; }

  // Runs the dialog for the list query MTable; OK tells afterwards whether
  // the new criteria were applied. A rejected set leaves MTable as it was.
  void Filtro(db::TQuery& MTable);

  void B_OK1Click(vcl::TObject* Sender);
  void B_Cancela1Click(vcl::TObject* Sender);
  void Q_CriterioAfterInsert(db::TDataSet& DataSet);
  // Also on double click and on enter.
  void DBEdit1Click(vcl::TObject* Sender);
  void DBEdit2Click(vcl::TObject* Sender);
  void DBComboBox2Change(vcl::TObject* Sender);

  // The criteria, in memory only (the update object's statements are
  // comments).
  std::unique_ptr<db::TQuery> Q_Criterio;
  std::unique_ptr<db::TUpdateSQL> Upd_Criterio;
  std::unique_ptr<db::TDataSource> DS_Criterio;
  std::unique_ptr<db::TQuery> QryTeste;

  vcl::TLabel* Label1;
  vcl::TLabel* Label2;
  vcl::TLabel* Label3;
  vcl::TLabel* Label4;
  vcl::TDBCtrlGrid* DBCtrlGrid1;
  vcl::TDBComboBox* DBComboBox3;
  vcl::TDBComboBox* DBComboBox1;
  vcl::TDBComboBox* DBComboBox2;
  vcl::TDBEdit* DBEdit1;
  vcl::TDBEdit* DBEdit2;
  vcl::TDBNavigator* DBNavigator1;
  vcl::TBitBtn* B_OK;
  vcl::TBitBtn* B_Cancela;

  // The list query's parameter values, kept while the dialog runs.
  db::TParams ParametersValues;
  // The list query's first column.
  std::string CampoDefault;
  // The last run was confirmed and applied.
  bool OK = false;

 private:
  // Opens `Teste` with "AND 1 = 0" (criteria given) or "WHERE 1 = 0" after
  // its statement; true when it opened.
  bool TestaCriterio(db::TQuery& Teste, bool com_criterios);
  // The statement and sort part for the confirmed criteria, then the test.
  void AplicaCriterios(db::TQuery& MTable, rtl::TStringList& linhas);
};
