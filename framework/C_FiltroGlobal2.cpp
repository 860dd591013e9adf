/*
 * Turns criteria rows composed by the user into SQL and reopens a list query with them. Filtro
 * takes the statement's lines, shows the form and, when confirmed, calls AplicaCriterios, which
 * swaps the part from the WHERE marker on and sets the sort part aside. LinhaCriterio makes one
 * line per row, with Valor and Lista rendering the values. TestaCriterio opens the result on
 * QryTeste before the list query is touched. ParametersValues carries the parameter values across
 * the rewrite, and OK becomes true as the last step.
 */
#include "C_FiltroGlobal2.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "db/errors.h"
#include "detail/consulta.h"
#include "rtl/datetime.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

namespace {

// UltimaLinha looks for this text and AplicaCriterios writes it back, so that the next run can
// find these criteria and replace them.
constexpr const char* kMarcaWhere = "/* Clausula WHERE */";
constexpr const char* kMarcaOrderBy = "/* Clausula ORDER BY */";

// How an operator writes its value.
enum class TForma { Um, Entre, Lista, Nenhum };

struct TOperador {
  std::string_view palavra;
  std::string_view sql;
  TForma forma;
  std::string_view antes;  // put before the value (the % of LIKE)
  std::string_view depois;
};

// Serves both the operator combo box and the lookup of a row's operator. A new word has to fit the
// 15 characters of OPERADOR; MAIOR IGUAL takes 11.
constexpr TOperador kOperadores[] = {
    {"IGUAL", "=", TForma::Um, "", ""},          {"DIFERENTE", "<>", TForma::Um, "", ""},
    {"MAIOR", ">", TForma::Um, "", ""},          {"MAIOR IGUAL", ">=", TForma::Um, "", ""},
    {"MENOR", "<", TForma::Um, "", ""},          {"MENOR IGUAL", "<=", TForma::Um, "", ""},
    {"INICIADO", "LIKE", TForma::Um, "", "%"},   {"FINALIZADO", "LIKE", TForma::Um, "%", ""},
    {"CONTENDO", "LIKE", TForma::Um, "%", "%"},  {"ENTRE", "BETWEEN", TForma::Entre, "", ""},
    {"NULO", "IS NULL", TForma::Nenhum, "", ""}, {"DENTRO", "IN", TForma::Lista, "", ""},
};

const TOperador* AchaOperador(std::string_view palavra) {
  for (const TOperador& op : kOperadores)
    if (op.palavra == palavra) return &op;
  return nullptr;
}

enum class TTipoValor { Texto, Data, Numero };

TTipoValor TipoValor(const db::TField& campo) {
  switch (campo.DataType()) {
    case db::ftString:
    case db::ftMemo:
      return TTipoValor::Texto;
    case db::ftDate:
    case db::ftTime:
    case db::ftDateTime:
    case db::ftTimeStamp:
      return TTipoValor::Data;
    // A type not named above counts as a number, so its values must parse as one or the row is
    // refused.
    default:
      return TTipoValor::Numero;
  }
}

// Dates are typed day, month, year, whatever the library's short date says.
rtl::TFormatSettings FormatoData() {
  rtl::TFormatSettings formato = rtl::FormatSettings();
  formato.ShortDateFormat = "dd/mm/yyyy";
  formato.DateSeparator = "/";
  return formato;
}

// A number in the form the SQL parser reads: '.' as the decimal point.
rtl::TFormatSettings FormatoNumeroSql() {
  rtl::TFormatSettings formato;
  formato.DecimalSeparator = ".";
  formato.ThousandSeparator = "";
  return formato;
}

// One value in the form of its column's kind.
std::string Valor(std::string_view digitado, TTipoValor tipo) {
  const std::string valor = rtl::Trim(digitado);
  switch (tipo) {
    case TTipoValor::Texto:
      return rtl::QuotedStr(valor);
    case TTipoValor::Data: {
      const rtl::TFormatSettings formato = FormatoData();
      // 5/3/2024 is read as 5 March and written as TO_DATE('05/03/2024', 'DD-MM-YYYY'). Both steps
      // get the same settings, since the '/' in a format stands for the DateSeparator.
      const std::optional<rtl::TDateTime> data = rtl::TryStrToDate(valor, formato);
      if (!data) throw EDataInvalida();
      return "TO_DATE('" + rtl::FormatDateTime("dd/mm/yyyy", *data, formato) + "', 'DD-MM-YYYY')";
    }
    case TTipoValor::Numero: {
      // Read with the library's settings: where the decimal sign is a comma, 1,5 goes out as 1.5.
      // Infinity and NaN have no numeric literal, hence the second test.
      const std::optional<double> numero = rtl::TryStrToFloat(valor);
      if (!numero || !std::isfinite(*numero)) throw ECriterioInvalido();
      return rtl::FloatToStr(*numero, FormatoNumeroSql());
    }
  }
  return {};
}

// The elements of a comma-separated list, each in the column's form.
std::string Lista(std::string_view digitado, TTipoValor tipo) {
  // Splits at every comma, quotes or not, so an element cannot contain one: A, B over a text
  // column gives ('A','B'), the blank being trimmed by Valor.
  std::string lista;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t virgula = digitado.find(',', inicio);
    if (!lista.empty()) lista += ",";
    lista += Valor(digitado.substr(inicio, virgula - inicio), tipo);
    if (virgula == std::string_view::npos) break;
    inicio = virgula + 1;
  }
  return "(" + lista + ")";
}

// The last line (not the first) that contains `marca`; -1 when none.
int UltimaLinha(const rtl::TStringList& linhas, std::string_view marca) {
  // Index 0 is not examined, so a hit is at least 1 and callers can test for > 0.
  for (int i = linhas.Count() - 1; i > 0; --i)
    if (rtl::Pos(marca, linhas[i]) > 0) return i;
  return -1;
}

// Pairs parameters by position, not by name, up to the shorter of the two sets, so the new
// statement must keep its parameters in the old order.
void AtribuiParametros(db::TQuery& consulta, const db::TParams& valores) {
  db::TParams& destino = consulta.Params();
  for (int i = 0; i < destino.Count() && i < valores.Count(); ++i) {
    destino[i].SetDataType(valores[i].DataType());
    destino[i].SetValue(valores[i].Value());
  }
}

void MostraErro(const char* texto) {
  vcl::MessageDlg(texto, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
}

// The braces fill TCriterio by position, so this order must follow the order of its members.
TCriterio LeCriterio(const db::TDataSet& criterios) {
  return {criterios.FieldByName("CONECTOR").AsString(), criterios.FieldByName("CAMPO").AsString(),
          criterios.FieldByName("OPERADOR").AsString(), criterios.FieldByName("VALOR1").AsString(),
          criterios.FieldByName("VALOR2").AsString()};
}

}  // namespace

// Each column is a literal with as many blanks as the column is wide; the condition 1 = 0 drops
// the single row of DUAL.
std::string CriteriosSQL() {
  auto coluna = [](int largura, const char* nome) {
    return "'" + std::string(static_cast<std::size_t>(largura), ' ') + "' " + nome;
  };
  return "SELECT " + coluna(2, "CONECTOR") + ", " + coluna(30, "CAMPO") + ", " +
         coluna(15, "OPERADOR") + ", " + coluna(40, "VALOR1") + ", " + coluna(40, "VALOR2") +
         " FROM DUAL WHERE 1 = 0";
}

// The first bad part raises, in the order connector, column, operator, value. Connector E, text
// column NOME, operator INICIADO and value ab give AND  "NOME" LIKE 'ab%'.
std::string LinhaCriterio(const TCriterio& criterio, const db::TDataSet& tabela, bool primeira) {
  std::string conector;
  if (!primeira) {
    const std::string palavra = rtl::Trim(criterio.Conector);
    if (palavra == "E")
      conector = "AND";
    else if (palavra == "OU")
      conector = "OR";
    else
      throw ECriterioInvalido();
  }
  const db::TField* campo = tabela.FindField(rtl::Trim(criterio.Campo));
  // Fields that are not fkData, such as calculated ones, are refused here although the combo box
  // lists them.
  if (campo == nullptr || campo->FieldKind() != db::fkData) throw ECriterioInvalido();
  const TOperador* op = AchaOperador(rtl::Trim(criterio.Operador));
  if (op == nullptr) throw ECriterioInvalido();

  const TTipoValor tipo = TipoValor(*campo);
  std::string valor;
  switch (op->forma) {
    case TForma::Um:
      // Trimmed before the % is joined on, or the column's padding would end up inside the
      // pattern, between the text and the %.
      valor = Valor(std::string(op->antes) + rtl::Trim(criterio.Valor1) + std::string(op->depois),
                    tipo);
      break;
    case TForma::Entre:
      valor = Valor(criterio.Valor1, tipo) + " AND " + Valor(criterio.Valor2, tipo);
      break;
    case TForma::Lista:
      valor = Lista(criterio.Valor1, tipo);
      break;
    case TForma::Nenhum:
      break;
  }
  return conector + "  \"" + campo->FieldName() + "\" " + std::string(op->sql) + " " + valor;
}

TF_FiltroGlobal2::TF_FiltroGlobal2() {
  SetCaption("Filtro");
  SetBorderStyle(vcl::TFormBorderStyle::bsDialog);
  SetPosition(vcl::TPosition::poScreenCenter);

  Q_Criterio = framework::detail::NovaConsulta({CriteriosSQL()});
  Q_Criterio->SetName("Q_Criterio");
  Q_Criterio->SetDatabaseName("Data_base");
  Q_Criterio->SetCachedUpdates(true);
  Upd_Criterio = std::make_unique<db::TUpdateSQL>();
  Upd_Criterio->SetName("Upd_Criterio");
  Upd_Criterio->ModifySQL().Add("/* inserido para permitir alterar */");
  Upd_Criterio->InsertSQL().Add("/* inserido para permitir inserir */");
  Upd_Criterio->DeleteSQL().Add("/* inserido para permitir excluir */");
  Q_Criterio->SetUpdateObject(Upd_Criterio.get());
  Q_Criterio->AfterInsert = [this](db::TDataSet& ds) { Q_CriterioAfterInsert(ds); };
  DS_Criterio = std::make_unique<db::TDataSource>(Q_Criterio.get());
  DS_Criterio->SetName("DS_Criterio");
  QryTeste = framework::detail::NovaConsulta({});
  QryTeste->SetName("QryTeste");

  auto rotulo = [this](const char* nome, const char* texto) {
    vcl::TLabel* label = vcl::Create<vcl::TLabel>(*this, nome);
    label->SetParent(this);
    label->SetCaption(texto);
    return label;
  };
  Label1 = rotulo("Label1", "Critério de Seleção");
  Label2 = rotulo("Label2", "Campo");
  Label3 = rotulo("Label3", "Operador");
  Label4 = rotulo("Label4", "Valor");

  DBCtrlGrid1 = vcl::Create<vcl::TDBCtrlGrid>(*this, "DBCtrlGrid1");
  DBCtrlGrid1->SetParent(this);
  DBCtrlGrid1->SetRowCount(8);
  DBCtrlGrid1->SetDataSource(DS_Criterio.get());
  auto combo = [this](const char* nome, const char* campo) {
    return vcl::CreateBound<vcl::TDBComboBox>(*this, nome, DBCtrlGrid1->Panel(), DS_Criterio.get(),
                                              campo);
  };
  DBComboBox3 = combo("DBComboBox3", "CONECTOR");
  DBComboBox3->Items().Add("E");
  DBComboBox3->Items().Add("OU");
  DBComboBox1 = combo("DBComboBox1", "CAMPO");
  DBComboBox2 = combo("DBComboBox2", "OPERADOR");
  DBComboBox2->Items().SetSorted(true);
  for (const TOperador& op : kOperadores) DBComboBox2->Items().Add(std::string(op.palavra));
  DBComboBox2->OnChange = [this](vcl::TObject* s) { DBComboBox2Change(s); };
  // One handler serves click, double click and enter, so the read-only state is worked out afresh
  // however the user gets into the field.
  auto edit = [this](const char* nome, const char* campo,
                     void (TF_FiltroGlobal2::*clique)(vcl::TObject*)) {
    vcl::TDBEdit* e =
        vcl::CreateBound<vcl::TDBEdit>(*this, nome, DBCtrlGrid1->Panel(), DS_Criterio.get(), campo);
    auto handler = [this, clique](vcl::TObject* s) { (this->*clique)(s); };
    e->OnClick = handler;
    e->OnDblClick = handler;
    e->OnEnter = handler;
    return e;
  };
  DBEdit1 = edit("DBEdit1", "VALOR1", &TF_FiltroGlobal2::DBEdit1Click);
  DBEdit2 = edit("DBEdit2", "VALOR2", &TF_FiltroGlobal2::DBEdit2Click);

  DBNavigator1 = vcl::Create<vcl::TDBNavigator>(*this, "DBNavigator1");
  DBNavigator1->SetParent(this);
  DBNavigator1->SetDataSource(DS_Criterio.get());
  DBNavigator1->SetVisibleButtons({vcl::TNavigateBtn::nbInsert, vcl::TNavigateBtn::nbDelete});
  DBNavigator1->SetConfirmDelete(false);

  auto botao = [this](const char* nome, const char* texto,
                      void (TF_FiltroGlobal2::*clique)(vcl::TObject*)) {
    vcl::TBitBtn* b = vcl::Create<vcl::TBitBtn>(*this, nome);
    b->SetParent(this);
    b->SetCaption(texto);
    b->OnClick = [this, clique](vcl::TObject* s) { (this->*clique)(s); };
    return b;
  };
  B_OK = botao("B_OK", "&OK", &TF_FiltroGlobal2::B_OK1Click);
  B_Cancela = botao("B_Cancela", "&Cancela", &TF_FiltroGlobal2::B_Cancela1Click);
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() {
  // The data source goes first (it lets its controls go), the update object
  // after its query.
  DS_Criterio.reset();
  QryTeste.reset();
  Q_Criterio.reset();
  Upd_Criterio.reset();
}

// The criteria set is opened only when closed, so rows already in it stay. The column list is
// rebuilt from MTable on each call.
void TF_FiltroGlobal2::Filtro(db::TQuery& MTable) {
  DBComboBox1->Items().Clear();
  for (int i = 0; i < MTable.FieldCount(); ++i)
    DBComboBox1->Items().Add(MTable.Fields(i).FieldName());
  CampoDefault = MTable.FieldCount() > 0 ? MTable.Fields(0).FieldName() : "";
  ParametersValues = MTable.Params();
  rtl::TStringList linhas;
  for (const std::string& linha : MTable.SQL().Lines()) linhas.Add(linha);
  if (!Q_Criterio->Active()) Q_Criterio->Open();
  Q_Criterio->First();
  OK = false;

  // The destructor clears the parameter values on each way out: cancel, normal end, or an
  // exception such as the one from rtl::Abort.
  struct Limpa {
    db::TParams& valores;
    ~Limpa() { valores.Clear(); }
  } limpa{ParametersValues};
  if (ShowModal() != vcl::mrOk) return;
  AplicaCriterios(MTable, linhas);
}

void TF_FiltroGlobal2::AplicaCriterios(db::TQuery& MTable, rtl::TStringList& linhas) {
  // A row still being typed is written to the set and posted first, or the loop below would miss
  // its latest text.
  if (Q_Criterio->State() == db::dsEdit || Q_Criterio->State() == db::dsInsert) {
    Q_Criterio->UpdateRecord();
    Q_Criterio->CheckBrowseMode();
  }

  const int where = UltimaLinha(linhas, kMarcaWhere);
  const int order_by = UltimaLinha(linhas, kMarcaOrderBy);
  rtl::TStringList ordem;
  if (order_by > 0) {
    for (int i = order_by; i < linhas.Count(); ++i) ordem.Add(linhas[i]);
    while (linhas.Count() > order_by) linhas.Delete(linhas.Count() - 1);
  }
  if (where > 0)
    while (linhas.Count() > where) linhas.Delete(linhas.Count() - 1);

  bool com_criterios = false;
  try {
    for (Q_Criterio->First(); !Q_Criterio->Eof(); Q_Criterio->Next()) {
      // Marker and WHERE come with the first row, so an empty set leaves both out; a later run
      // without a marker appends after the remaining lines.
      if (!com_criterios) {
        linhas.Add(kMarcaWhere);
        linhas.Add("WHERE ");
      }
      linhas.Add(LinhaCriterio(LeCriterio(*Q_Criterio), MTable, !com_criterios));
      com_criterios = true;
    }
  } catch (const ECriterioInvalido&) {
    MostraErro(kErroCriterio);
    return;
  } catch (const EDataInvalida&) {
    MostraErro(kDataInvalida);
    // Leaves Filtro by an exception, unlike the invalid row above, which returns to the caller
    // with OK false.
    rtl::Abort();
  }

  // The sort part is left out of the test, because the closing condition has to follow the WHERE
  // lines directly.
  QryTeste->Close();
  QryTeste->SetDatabaseName(MTable.DatabaseName());
  QryTeste->SQL().Clear();
  for (const std::string& linha : linhas.Lines()) QryTeste->SQL().Add(linha);
  if (!TestaCriterio(*QryTeste, com_criterios)) {
    MostraErro(kErroCriterio);
    return;
  }

  MTable.Close();
  MTable.SQL().Clear();
  for (const std::string& linha : linhas.Lines()) MTable.SQL().Add(linha);
  for (const std::string& linha : ordem.Lines()) MTable.SQL().Add(linha);
  AtribuiParametros(MTable, ParametersValues);
  MTable.Open();
  // Set after Open, so a reopen that raises leaves it false.
  OK = true;
}

// A library exception on opening counts as a bad statement and becomes false; the caller shows the
// message.
bool TF_FiltroGlobal2::TestaCriterio(db::TQuery& Teste, bool com_criterios) {
  Teste.SQL().Add(com_criterios ? "AND 1 = 0" : "WHERE 1 = 0");
  AtribuiParametros(Teste, ParametersValues);
  try {
    Teste.Open();
  } catch (const rtl::Exception&) {
    return false;
  }
  Teste.Close();
  return true;
}

void TF_FiltroGlobal2::B_OK1Click(vcl::TObject*) { SetModalResult(vcl::mrOk); }

void TF_FiltroGlobal2::B_Cancela1Click(vcl::TObject*) { SetModalResult(vcl::mrCancel); }

void TF_FiltroGlobal2::Q_CriterioAfterInsert(db::TDataSet& DataSet) {
  DataSet.FieldByName("CONECTOR").SetAsString("E");
  DataSet.FieldByName("OPERADOR").SetAsString("IGUAL");
  if (DBComboBox1->Text().empty()) DataSet.FieldByName("CAMPO").SetAsString(CampoDefault);
}

void TF_FiltroGlobal2::DBEdit1Click(vcl::TObject*) {
  // NULO writes no value, so the field is locked for it; the text is trimmed because OPERADOR is a
  // padded column.
  const bool nulo = rtl::Trim(DBComboBox2->Text()) == "NULO";
  DBEdit1->SetReadOnly(nulo);
  DBEdit1->SetCursor(nulo ? vcl::crNo : vcl::crIBeam);
}

void TF_FiltroGlobal2::DBEdit2Click(vcl::TObject*) {
  const bool entre = rtl::Trim(DBComboBox2->Text()) == "ENTRE";
  DBEdit2->SetReadOnly(!entre);
  DBEdit2->SetCursor(entre ? vcl::crIBeam : vcl::crNo);
}

void TF_FiltroGlobal2::DBComboBox2Change(vcl::TObject*) {
  const std::string operador = rtl::Trim(DBComboBox2->Text());
  db::TDataSet& criterios = *Q_Criterio;
  // Fields can be written only in edit or insert state. Going from ENTRE to IGUAL then clears
  // VALOR2, and going to NULO clears both values.
  if (criterios.State() != db::dsEdit && criterios.State() != db::dsInsert) criterios.Edit();
  if (operador == "NULO") criterios.FieldByName("VALOR1").Clear();
  if (operador != "ENTRE") criterios.FieldByName("VALOR2").Clear();
}
