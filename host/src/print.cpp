// The host's print step: the print table, the preparation of the
// certificate form before an export, the call, and the outputs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "db/database.h"
#include "host/certificado.h"
#include "host/library.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "textprint/output.h"
#include "vcl/forms.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Runs `sql` on the form's database with `bind` setting its params.
template <typename Bind>
void Executa(const std::string& sql, Bind&& bind) {
  // The statement text goes in before bind runs, because bind looks its parameters up by name;
  // ExecSQL comes last and returns no rows. A statement with no parameters passes an empty lambda.
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().Add(sql);
  bind(q);
  q.ExecSQL();
}

// Closing first makes Open run the query again, so it picks up rows and parameter values that
// changed since the last opening.
void Reabre(db::TQuery& q) {
  q.Close();
  q.Open();
}

// The reference points into the form, so it must not outlive it. Names are matched exactly, case
// included.
textprint::TRDprint& Componente(TF_CertificadoInspecao& form, const std::string& name) {
  if (name == "RDprint1") return *form.RDprint1;
  if (name == "RDprint2") return *form.RDprint2;
  throw rtl::Exception("The certificate form has no report component " + name);
}

// The orders of Q_Pedidos the grid has selected, in the grid's order.
std::vector<std::int64_t> PedidosSelecionados(TF_CertificadoInspecao& form) {
  std::vector<std::int64_t> pedidos;
  vcl::TBookmarkList& rows = form.DBGrid2->SelectedRows();
  db::TQuery& q = *form.Q_Pedidos;
  // Each bookmark moves the cursor of Q_Pedidos itself, so after the loop it stands on the last
  // selected order. With nothing selected the result is empty and the cursor stays put.
  for (int i = 0; i < rows.Count(); ++i) {
    q.GotoBookmark(rows.Items(i));
    pedidos.push_back(q.FieldByName("SEQUENCIAL_PEDIDO").AsInteger());
  }
  return pedidos;
}

// Selects the orders named in `lista` ("1,3"), all of them for "*".
void SelecionaPedidos(TF_CertificadoInspecao& form, const std::string& lista) {
  vcl::TBookmarkList& rows = form.DBGrid2->SelectedRows();
  // The new selection replaces the old one instead of adding to it, which lets a DBGrid2 choice
  // override the full selection CarregaRomaneio makes.
  rows.Clear();
  std::vector<std::string> numeros;
  std::stringstream in(lista);
  // Spaces around a number are dropped, so "1, 3" gives "1" and "3". An empty list gives no
  // numbers and leaves nothing selected, while "1,,3" yields an empty entry that is looked up like
  // the others.
  for (std::string n; std::getline(in, n, ',');) numeros.push_back(rtl::Trim(n));
  db::TQuery& q = *form.Q_Pedidos;
  for (const std::string& n : numeros) {
    bool achou = false;
    // The scan runs on after a match, because "*" has to mark each row it passes. It restarts from
    // the first row for each number, so the list need not follow the grid's order.
    for (q.First(); !q.Eof(); q.Next()) {
      if (n == "*" || q.FieldByName("SEQUENCIAL_PEDIDO").AsString() == n) {
        rows.SetCurrentRowSelected(true);
        achou = true;
      }
    }
    if (!achou) throw rtl::Exception("The loading list has no order " + n);
  }
  q.First();
}

// The int limits are held as 64-bit values so that Inteiro can compare before the result is
// narrowed to int.
constexpr std::int64_t kMinInt = std::numeric_limits<int>::min();
constexpr std::int64_t kMaxInt = std::numeric_limits<int>::max();

// A choice refused: the control `name` does not take `value`.
[[noreturn]] void Recusa(const std::string& name, const std::string& takes,
                         const std::string& value) {
  // For example: LayoutAlternativo takes a whole number from -2147483648 to 2147483647, not 'x'.
  // The function never returns, which is why Data and Hora can end with a call to it and no return
  // value.
  throw rtl::EConvertError(name + " takes " + takes + ", not '" + value + "'");
}

// The digits of `text` from `at`, exactly `count` of them (0: one or more).
bool Digitos(const std::string& text, std::size_t at, std::size_t count) {
  // A start at or past the end fails even when count is 0, so an empty text or a lone "-" is not a
  // number. Digitos("12/05/2024", 3, 2) looks at "05" alone.
  if (at >= text.size() || (count != 0 && at + count > text.size())) return false;
  const std::size_t end = count == 0 ? text.size() : at + count;
  for (std::size_t i = at; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Aceita and the parsers share these words, so the described format and the refusal message stay
// the same.
constexpr const char* kAceitaData = "a date DD/MM/YYYY";
constexpr const char* kAceitaHora = "a time HH:MM:SS";

std::string IntervaloInteiro(std::int64_t min, std::int64_t max) {
  return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

// What the control `c` takes as a choice, in the words of its refusal; ""
// for a component that takes none.
std::string Aceita(const vcl::TComponent& c) {
  // The order of the tests matters: the general TCustomEdit comes last, so an edit class derived
  // from it is described by its own rule first. AplicaValor tests the classes in the same order,
  // and the two must change together.
  if (dynamic_cast<const vcl::TcxDateEdit*>(&c)) return kAceitaData;
  if (dynamic_cast<const vcl::TcxTimeEdit*>(&c)) return kAceitaHora;
  if (auto* radio = dynamic_cast<const vcl::TRadioGroup*>(&c)) {
    return IntervaloInteiro(0, radio->Items().Count() - 1);
  }
  if (dynamic_cast<const vcl::TCheckBox*>(&c)) return "1 (ticked) or 0 (not ticked)";
  if (auto* edit = dynamic_cast<const TNumEdit*>(&c)) {
    std::string takes = edit->Decimals() == 0 ? "a whole number"
                                              : "a number with at most " +
                                                    std::to_string(edit->Decimals()) + " decimals";
    // A minimum and maximum that are both 0 mean the edit has no range; Numero uses the same test.
    if (edit->MinValue() != 0 || edit->MaxValue() != 0) {
      takes += " from " + std::to_string(static_cast<std::int64_t>(edit->MinValue())) + " to " +
               std::to_string(static_cast<std::int64_t>(edit->MaxValue()));
    }
    return takes;
  }
  if (dynamic_cast<const vcl::TCustomEdit*>(&c)) return "a text (\\n for a line break)";
  return "";
}

// A whole number from `min` to `max` written in decimal digits (a leading
// "-" when `min` is negative), as a choice `name` takes it.
std::int64_t Inteiro(const std::string& name, const std::string& value, std::int64_t min,
                     std::int64_t max) {
  const std::string takes = IntervaloInteiro(min, max);
  const std::size_t sign = !value.empty() && value[0] == '-' ? 1 : 0;
  // At most 18 digits are let through, because any 18-digit number fits in 64 bits and std::stoll
  // then cannot overflow. A leading "+", blanks and a lone "-" are refused here too.
  if (!Digitos(value, sign, 0) || value.size() - sign > 18) Recusa(name, takes, value);
  const std::int64_t n = std::stoll(value);
  // The sign is judged by the range: "-5" with a minimum of 0 parses to -5 and is refused at this
  // point.
  if (n < min || n > max) Recusa(name, takes, value);
  return n;
}

// A date "DD/MM/YYYY" or a time "HH:MM[:SS]" of a choice; "" clears it.
double Data(const std::string& name, const std::string& text) {
  if (text.empty()) return 0;
  // The widths are fixed, so "1/5/2024" is refused. The shape is checked first so that the
  // std::stoi calls below see nothing but digits.
  if (text.size() == 10 && Digitos(text, 0, 2) && text[2] == '/' && Digitos(text, 3, 2) &&
      text[5] == '/' && Digitos(text, 6, 4)) {
    // The parts are passed as year, month, day. "31/02/2024" has the right shape but is no
    // calendar date, so no value comes back and control falls through to the refusal.
    if (auto date = rtl::TryEncodeDate(std::stoi(text.substr(6)), std::stoi(text.substr(3, 2)),
                                       std::stoi(text.substr(0, 2)))) {
      return date->Value();
    }
  }
  Recusa(name, kAceitaData, text);
}
double Hora(const std::string& name, const std::string& text) {
  if (text.empty()) return 0;
  // The length decides the form: 5 characters are HH:MM with 0 seconds, 8 are HH:MM:SS, and other
  // lengths are refused.
  const bool seconds = text.size() == 8;
  if ((text.size() == 5 || seconds) && Digitos(text, 0, 2) && text[2] == ':' &&
      Digitos(text, 3, 2) && (!seconds || (text[5] == ':' && Digitos(text, 6, 2)))) {
    const int h = std::stoi(text.substr(0, 2)), m = std::stoi(text.substr(3, 2));
    const int sec = seconds ? std::stoi(text.substr(6, 2)) : 0;
    // "23:59" passes and "24:00" does not; a time out of range falls through to the same refusal
    // as a malformed one.
    if (h < 24 && m < 60 && sec < 60) return rtl::EncodeTime(h, m, sec, 0).Value();
  }
  Recusa(name, kAceitaHora, text);
}

// A number edit's value as a user could type it: digits with a leading "-",
// at most the edit's decimals after one separator ("," or "."), within the
// edit's range when it has one.
double Numero(const TNumEdit& edit, const std::string& name, const std::string& value) {
  const int decimals = edit.Decimals();
  const bool ranged = edit.MinValue() != 0 || edit.MaxValue() != 0;
  const std::string takes = Aceita(edit);
  const std::size_t sign = !value.empty() && value[0] == '-' ? 1 : 0;
  // The first separator ends the whole part. A second one lands in the fraction and fails the
  // digit test there, so thousands separators are refused: "1.234,5" leaves "234,5" as the
  // fraction.
  const std::size_t separator = value.find_first_of(".,");
  const std::size_t whole_end = separator == std::string::npos ? value.size() : separator;
  // At least one digit must stand before the separator, so ",5" is refused. The limit of 15 digits
  // keeps the whole part within what a double holds exactly.
  if (whole_end == sign || !Digitos(value.substr(0, whole_end), sign, 0) || whole_end - sign > 15) {
    Recusa(name, takes, value);
  }
  if (separator != std::string::npos) {
    const std::size_t fraction = value.size() - separator - 1;
    // "12," is refused for its empty fraction, and an edit with 0 decimals refuses any fraction,
    // since even one digit is more than it allows.
    if (fraction == 0 || fraction > static_cast<std::size_t>(decimals) ||
        !Digitos(value, separator + 1, fraction)) {
      Recusa(name, takes, value);
    }
  }
  std::string text = value;
  // The comma becomes the point that std::stod reads in the default C locale: "12,50" turns into
  // "12.50" and gives 12.5.
  if (separator != std::string::npos) text[separator] = '.';
  const double number = std::stod(text);
  if (ranged && (number < edit.MinValue() || number > edit.MaxValue())) {
    Recusa(name, takes, value);
  }
  return number;
}

// A backslash followed by n becomes a line break; any other backslash, including one at the end,
// is copied as it stands.
std::string SemEscapes(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
      out += '\n';
      // Steps over the n, which belongs to the pair just replaced.
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

// Sets the value of the control `name` of `form` as a user would, or
// refuses a value the control would not take.
void AplicaValor(vcl::TCustomForm& form, const char* what, const std::string& name,
                 const std::string& value) {
  // The name is looked up among the form's components at run time, so a misspelt choice ends the
  // print instead of being ignored.
  vcl::TComponent* c = form.FindComponent(name);
  if (c == nullptr) throw rtl::Exception(std::string(what) + " has no component " + name);
  if (auto* date = dynamic_cast<vcl::TcxDateEdit*>(c)) {
    date->SetDate(Data(name, value));
  } else if (auto* time = dynamic_cast<vcl::TcxTimeEdit*>(c)) {
    time->SetTime(Hora(name, value));
  } else if (auto* radio = dynamic_cast<vcl::TRadioGroup*>(c)) {
    // A group of three items takes 0 to 2. A group with no items has the range 0 to -1 and so
    // refuses any number.
    radio->SetItemIndex(static_cast<int>(Inteiro(name, value, 0, radio->Items().Count() - 1)));
  } else if (auto* check = dynamic_cast<vcl::TCheckBox*>(c)) {
    if (value != "1" && value != "0") Recusa(name, Aceita(*check), value);
    check->SetChecked(value == "1");
  } else if (auto* number = dynamic_cast<TNumEdit*>(c)) {
    number->SetValue(Numero(*number, name, value));
  } else if (auto* edit = dynamic_cast<vcl::TCustomEdit*>(c)) {
    // A plain edit takes the text unchecked; the callers have already turned its line-break
    // escapes into real ones.
    edit->SetText(value);
  } else {
    throw rtl::Exception("The component " + name + " takes no value");
  }
}

// Moves the form's Q_Empresa to company `empresa`, which the user must be
// allowed to work with.
void PosicionaEmpresa(db::TQuery& empresas, std::int64_t empresa) {
  // The result is the cursor position: on a match the function returns with the query standing on
  // that company's row, and later reads of Q_Empresa depend on it. Moving the cursor afterwards
  // would change the company.
  Reabre(empresas);
  for (empresas.First(); !empresas.Eof(); empresas.Next()) {
    if (empresas.FieldByName("CODIGO_EMPRESA").AsInteger() == empresa) return;
  }
  throw rtl::Exception("The user may not work with company " + std::to_string(empresa));
}

// The stand-alone form's choices: "Item" = "PRODUCT;WEIGHT;VOLUME;KIND"
// adds one typed item row (in the order given), any other name sets a
// control.
void AplicaEscolhasAvulsa(TF_CertificadoInspecaoAvulsa& form,
                          const std::vector<std::pair<std::string, std::string>>& choices) {
  // The table is emptied first so that rows of an earlier print do not appear among the ones given
  // now.
  Executa("DELETE FROM NAVIR_VEN.TEMP_CERTIFICADO_AVULSA", [](db::TQuery&) {});
  for (const auto& [name, raw] : choices) {
    const std::string value = SemEscapes(raw);
    if (name != "Item") {
      AplicaValor(form, "The stand-alone form", name, value);
      continue;
    }
    std::vector<std::string> partes;
    std::stringstream in(value);
    for (std::string p; std::getline(in, p, ';');) partes.push_back(p);
    // A final ";" adds no empty part, so "12;10,5;2,5;" counts three parts and is refused, while
    // "12;10,5;2,5;X" gives the four needed.
    if (partes.size() != 4) {
      throw rtl::Exception("An item row is PRODUCT;WEIGHT;VOLUME;KIND, not '" + value + "'");
    }
    // The row must name a product of the register, as a row typed on the
    // form does (the form's query joins the product; a row naming none
    // would silently not print).
    const std::int64_t produto = Inteiro("The product of an item row", partes[0], 1, 9999999999);
    // COUNT(*) returns one row even when nothing matches, so N can be read without testing for an
    // empty result.
    db::TQuery existe;
    existe.SetDatabaseName("Data_Base");
    existe.SQL().Add(
        "SELECT COUNT(*) N FROM NAVIR_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :PRODUTO");
    existe.ParamByName("PRODUTO").SetAsInteger(produto);
    existe.Open();
    if (existe.FieldByName("N").AsInteger() == 0) {
      throw rtl::Exception("The item row '" + value + "' names no product: there is no product " +
                           partes[0]);
    }
    Executa(
        "INSERT INTO NAVIR_VEN.TEMP_CERTIFICADO_AVULSA (SEQUENCIAL, SEQUENCIAL_PRODUTO, PESO, "
        "VOLUME, NATUREZA) VALUES (NAVIR_VEN.SQ_TEMP_CERTIFICADO_AVULSA.NEXTVAL, :PRODUTO, "
        ":PESO, :VOLUME, :NATUREZA)",
        [&partes, produto](db::TQuery& q) {
          q.ParamByName("PRODUTO").SetAsInteger(produto);
          // Weight and volume are converted while the parameters are bound, before ExecSQL, so a
          // failed conversion inserts no row for this item. Rows from earlier items are already in
          // the table by then.
          q.ParamByName("PESO").SetAsFloat(rtl::StrToFloat(partes[1]));
          q.ParamByName("VOLUME").SetAsFloat(rtl::StrToFloat(partes[2]));
          q.ParamByName("NATUREZA").SetAsString(partes[3]);
        });
  }
}

}  // namespace

const std::vector<PrintExport>& PrintExports() {
  // Each OST_PRINT_EXPORT entry of the included list becomes one row of strings; the procedure
  // argument is dropped here. The table is built on the first call and lives until the program
  // ends, so Print may keep a pointer to a row.
  static const std::vector<PrintExport> table = {
#define OST_PRINT_EXPORT(name, procedure, form, component) {#name, #form, #component},
#include "print_exports.def"
#undef OST_PRINT_EXPORT
  };
  return table;
}

void CarregaRomaneio(TF_CertificadoInspecao& form, int romaneio) {
  db::TQuery& pedidos = *form.Q_Pedidos;
  // The query is closed before its parameter changes, so that the opening below runs for this
  // loading list.
  pedidos.Close();
  pedidos.ParamByName("sequencial_romaneio").SetAsInteger(romaneio);
  pedidos.Open();
  if (pedidos.IsEmpty()) {
    throw rtl::Exception("The loading list " + std::to_string(romaneio) + " has no orders");
  }
  // The company of the first order stands for the whole loading list. The empty test above has to
  // come first, or there would be no row to read it from.
  const std::int64_t empresa = pedidos.FieldByName("CODIGO_EMPRESA").AsInteger();
  // Checked before the company's other queries are opened, so a company the user may not work with
  // stops the load here.
  PosicionaEmpresa(*form.Q_Empresa, empresa);
  for (db::TQuery* q :
       {form.Q_Verifica_Imprime_Dados, form.Q_Paramentros_Impressao, form.Q_Obs_Certificado_Insp}) {
    q->Close();
    q->ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa);
    q->Open();
  }
  db::TQuery& padrao = *form.Q_Paramentros_Impressao;
  // The company's print parameters are defaults. Without a row the edits keep what the form gave
  // them, and Print applies the choices later, so a choice wins over a default.
  if (!padrao.IsEmpty()) {
    form.edSerie->SetText(padrao.FieldByName("SERIE").AsString());
    form.edGrau1->SetText(padrao.FieldByName("GRAUS").AsString());
    form.edVias->SetValue(padrao.FieldByName("VIAS").AsFloat());
  }
  SelecionaPedidos(form, "*");
}

void AplicaEscolhas(TF_CertificadoInspecao& form,
                    const std::vector<std::pair<std::string, std::string>>& choices) {
  // Choices are applied in the order given, so when a control is named twice the second value
  // stands. The names handled first are not plain control values and must not reach AplicaValor.
  for (const auto& [name, raw] : choices) {
    const std::string value = SemEscapes(raw);
    if (name == "DBGrid2") {
      SelecionaPedidos(form, value);
      continue;
    }
    if (name == "LayoutAlternativo") {
      form.LayoutAlternativo = static_cast<int>(Inteiro(name, value, kMinInt, kMaxInt));
      continue;
    }
    if (name == "RDprint1.TamanhoQteColunas" || name == "RDprint2.TamanhoQteColunas") {
      // The first 8 characters are the component's name: "RDprint1.TamanhoQteColunas" gives
      // "RDprint1".
      Componente(form, name.substr(0, 8))
          .SetTamanhoQteColunas(static_cast<int>(Inteiro(name, value, kMinInt, kMaxInt)));
      continue;
    }
    AplicaValor(form, "The certificate form", name, value);
  }
}

// Runs after the choices are applied, because it reads the grid selection, the seal edit and the
// certificate number from the form.
void PreparaImpressao(TF_CertificadoInspecao& form, textprint::TRDprint& component) {
  component.Abrir();
  const std::vector<std::int64_t> pedidos = PedidosSelecionados(form);
  // Key 0 is emptied before it is filled, so it ends up holding just this selection: orders 1 and
  // 3 leave the rows (0, 1) and (0, 3).
  Executa("DELETE FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 0", [](db::TQuery&) {});
  for (std::int64_t pedido : pedidos) {
    Executa("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :NUMERO)",
            [pedido](db::TQuery& q) { q.ParamByName("NUMERO").SetAsInteger(pedido); });
  }
  db::TQuery& relatorio = *form.Q_Relatorio;
  relatorio.Close();
  relatorio.ParamByName("P_NUMERO_LACRE").SetAsString(form.edtNLacre->Text());
  relatorio.Open();
  // The document's totals, which the form's footer methods print.
  double quantidade = 0, peso = 0;
  // The totals need a full pass over the report before printing: rows with quantities 10 and 5
  // give 15. An empty report leaves both at 0.
  for (relatorio.First(); !relatorio.Eof(); relatorio.Next()) {
    quantidade += relatorio.FieldByName("QUANTIDADE").AsFloat();
    peso += relatorio.FieldByName("PESO").AsFloat();
  }
  // The pass above ended past the last row. Going back to the first makes the consignee and
  // destination below come from it and leaves the export a query at its start.
  relatorio.First();
  form.QuantidadeRodape = quantidade;
  form.PesoRodape = peso;
  Reabre(*form.Q_SIF);
  // The edit's value is a double; the conversion cuts any fraction.
  form.NumeroDocumento = static_cast<int>(form.edCertificado->Value());
  form.QuantidadePedidos = static_cast<int>(pedidos.size());
  form.DeslocamentoColuna = 0;
  form.Diversos = false;
  form.DiversosVerificado = false;
  // An empty report has no current row, so the field is not read and the text stays empty.
  const std::string consignatario =
      relatorio.IsEmpty() ? "" : relatorio.FieldByName("CONSIGNATARIO").AsString();
  const std::string destino =
      relatorio.IsEmpty() ? "" : relatorio.FieldByName("DESTINO").AsString();
  form.PrimeiroConsignatario = consignatario;
  form.PrimeiroDestino = destino;
  // The first and last values start out equal, both from the first row.
  form.UltimoConsignatario = consignatario;
  form.UltimoDestino = destino;
}

namespace {

// Calls the export on the form variable `form` whose report the host opened
// on `component`, finishes the report and writes its outputs. All or
// nothing: what the export writes to the database (the stamps of the
// printed lots) is committed only once every output is complete in its
// place; a failure anywhere rolls it back and leaves no output file.
template <typename Form>
void ExecutaImpressao(Library& library, engine::Connection& handle, const PrintExport& entry,
                      Form*& form, textprint::TRDprint& component, const PrintRequest& request,
                      std::ostream& out) {
  // The transaction opens before the export is called, so that the export's own writes fall inside
  // it.
  handle.StartTransaction();
  try {
    try {
      // The export receives the address of the form variable, not the form, so it can change the
      // variable. The code below therefore tests form for null before using it.
      library.Print(entry.name, &form);
    } catch (const rtl::Exception& e) {
      component.Fechar();
      // EAbort counts as a normal end: the pages made so far are still written and the transaction
      // is still committed. Other exceptions go on to the outer handler, which rolls back.
      if (std::string(e.ClassName()) != "EAbort") throw;
      out << "Print " << entry.name << ": aborted\n";
    }
    component.Fechar();
    // The error_code overload does not throw for a filesystem error, which lets the failure be
    // reported with the folder's name.
    std::error_code error;
    fs::create_directories(request.output_dir, error);
    if (error) {
      throw rtl::EOSError("Cannot make the folder " + request.output_dir + ": " + error.message());
    }
    const std::string base = (fs::path(request.output_dir) / entry.name).string();
    // The printer model picks the extension alone: .pdf for HP, .prn for the rest. The bytes come
    // from PrinterOutput either way.
    const bool hp = component.Model() == textprint::PrinterModel::HP;
    rtl::TFileSet outputs;
    outputs.Add(base + ".dump", textprint::PageDump(component.Pages()));
    outputs.Add(base + ".preview", textprint::PreviewText(component.Pages()));
    outputs.Add(base + (hp ? ".pdf" : ".prn"), textprint::PrinterOutput(component.Pages()));
    // The files go in place before the commit. If placing them fails, the database can still be
    // rolled back; if the commit fails, the files can still be withdrawn. The reverse order could
    // leave lots stamped with no output.
    outputs.Place();
    try {
      handle.Commit();
    } catch (...) {
      outputs.Withdraw();
      throw;
    }
    out << "Print " << entry.name << ": " << component.Pages().pages.size() << " page(s) to "
        << base << ".*\n";
  } catch (...) {
    // A failed commit may already have ended the transaction, so it is rolled back only while one
    // is open. The original exception then goes on to the caller.
    if (handle.InTransaction()) handle.Rollback();
    throw;
  }
  // The preview is titled as the form the export printed from.
  if (request.preview)
    request.preview(component.Pages(),
                    form != nullptr && !form->Caption().empty() ? form->Caption() : entry.name);
}

// Frees the form when the print ends.
template <typename Form>
struct Libera {
  // A reference to the caller's pointer variable, not a copy: if the export sets the variable to
  // null or to another form, the destructor sees the new value.
  Form*& form;
  ~Libera() {
    if (form) form->Free();
  }
};

}  // namespace

namespace {

// The choices of `form`: its controls that take a value, in the order it
// makes them, after the `special` ones the print step reads itself.
void DescreveEscolhas(std::ostream& out, const vcl::TComponent& form,
                      const std::vector<std::pair<std::string, std::string>>& special) {
  out << "| Choice | Takes |\n|---|---|\n";
  for (const auto& [name, takes] : special) out << "| `" << name << "` | " << takes << " |\n";
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const vcl::TComponent& c = *form.Components(i);
    std::string takes = Aceita(c);
    // Labels, queries and other components without a value give an empty text and are left out of
    // the table.
    if (takes.empty()) continue;
    if (auto* radio = dynamic_cast<const vcl::TRadioGroup*>(&c)) {
      takes += ":";
      // The items are listed with their indexes, so a group with items A and B reads: a whole
      // number from 0 to 1: 0 "A", 1 "B".
      for (int k = 0; k < radio->Items().Count(); ++k) {
        takes += (k == 0 ? " " : ", ") + std::to_string(k) + " \"" + radio->Items()[k] + "\"";
      }
    }
    out << "| `" << c.Name() << "` | " << takes << " |\n";
  }
}

}  // namespace

void DescribePrintExports(std::ostream& out) {
  out << "| Export | Form | Report component |\n|---|---|---|\n";
  for (const PrintExport& e : PrintExports()) {
    out << "| `" << e.name << "` | `" << e.form_class << "` | `" << e.component << "` |\n";
  }
  // The form is created just to read its controls and column counts, so the description follows
  // the form's real contents. No loading list is loaded for it.
  TF_CertificadoInspecao* form = CriaCertificadoInspecao(vcl::Application());
  Libera<TF_CertificadoInspecao> libera{form};
  out << "\nOn the certificate form (`TF_CertificadoInspecao`), LIST is a loading list:\n\n";
  DescreveEscolhas(
      out, *form,
      {{"DBGrid2",
        "the orders of the loading list to print, by number, comma separated (all "
        "unless given)"},
       {"LayoutAlternativo", IntervaloInteiro(kMinInt, kMaxInt) + " (not 0: the second layout)"},
       {"RDprint1.TamanhoQteColunas", "the column count of RDprint1 (the host opens it with " +
                                          std::to_string(form->RDprint1->TamanhoQteColunas()) +
                                          ")"},
       {"RDprint2.TamanhoQteColunas", "the column count of RDprint2 (the host opens it with " +
                                          std::to_string(form->RDprint2->TamanhoQteColunas()) +
                                          ")"}});
  // The first form is still alive here; both are freed when the function returns, in reverse order
  // of creation.
  TF_CertificadoInspecaoAvulsa* avulsa = CriaCertificadoInspecaoAvulsa(vcl::Application());
  Libera<TF_CertificadoInspecaoAvulsa> libera_avulsa{avulsa};
  out << "\nOn the stand-alone form (`TF_CertificadoInspecaoAvulsa`), LIST is a company:\n\n";
  DescreveEscolhas(out, *avulsa,
                   {{"Item",
                     "one typed item row PRODUCT;WEIGHT;VOLUME;KIND (a product of the "
                     "register; weight and volume with a decimal comma), once per row"}});
}

void Print(Library& library, engine::Connection& handle, const PrintRequest& request,
           std::ostream& out) {
  const PrintExport* entry = nullptr;
  for (const PrintExport& e : PrintExports()) {
    if (request.export_name == e.name) entry = &e;
  }
  if (entry == nullptr)
    throw rtl::Exception("The library has no print export " + request.export_name);
  const std::string form_class = entry->form_class;
  // Checked before a form is created or the database touched. The export table can list exports
  // for other forms, and these are refused by name.
  if (form_class != "TF_CertificadoInspecao" && form_class != "TF_CertificadoInspecaoAvulsa") {
    throw rtl::Exception("The host cannot print " + request.export_name + " yet: its form " +
                         entry->form_class + " has no print step");
  }
  // The host's own database object for its forms' queries.
  db::TDatabase database;
  // The name matches the one Executa gives its queries, which ties them to the connection passed
  // in. The object is declared before the forms, so it is destroyed after them and outlives their
  // queries.
  database.SetDatabaseName("Data_Base");
  database.SetHandle(&handle);
  if (form_class == "TF_CertificadoInspecaoAvulsa") {
    // The number names the company whose city the form shows.
    TF_CertificadoInspecaoAvulsa* form = CriaCertificadoInspecaoAvulsa(vcl::Application());
    Libera<TF_CertificadoInspecaoAvulsa> libera{form};
    PosicionaEmpresa(*form->Q_Empresa, request.romaneio);
    AplicaEscolhasAvulsa(*form, request.choices);
    // Reopened after the item rows are inserted, since a query opened earlier would not show them.
    form->Q_Certificado_Avulsa->Close();
    form->Q_Certificado_Avulsa->Open();
    form->RDprint1->Abrir();
    ExecutaImpressao(library, handle, *entry, form, *form->RDprint1, request, out);
    return;
  }
  TF_CertificadoInspecao* form = CriaCertificadoInspecao(vcl::Application());
  Libera<TF_CertificadoInspecao> libera{form};
  // The order matters: loading opens Q_Pedidos, which a DBGrid2 choice searches, and sets the
  // defaults that choices override. PreparaImpressao then reads the final values.
  CarregaRomaneio(*form, request.romaneio);
  AplicaEscolhas(*form, request.choices);
  // The export's table row names the report component it prints on, so the one opened here is the
  // one ExecutaImpressao closes and reads pages from.
  textprint::TRDprint& component = Componente(*form, entry->component);
  PreparaImpressao(*form, component);
  ExecutaImpressao(library, handle, *entry, form, component, request, out);
}

}  // namespace host
