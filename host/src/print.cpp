// The host's print step: the print table, the preparation of the
// certificate form before an export, the call, and the outputs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "db/database.h"
#include "host/certificado.h"
#include "host/library.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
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
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().Add(sql);
  bind(q);
  q.ExecSQL();
}

void Reabre(db::TQuery& q) {
  q.Close();
  q.Open();
}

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
  for (int i = 0; i < rows.Count(); ++i) {
    q.GotoBookmark(rows.Items(i));
    pedidos.push_back(q.FieldByName("SEQUENCIAL_PEDIDO").AsInteger());
  }
  return pedidos;
}

// Selects the orders named in `lista` ("1,3"), all of them for "*".
void SelecionaPedidos(TF_CertificadoInspecao& form, const std::string& lista) {
  vcl::TBookmarkList& rows = form.DBGrid2->SelectedRows();
  rows.Clear();
  std::vector<std::string> numeros;
  std::stringstream in(lista);
  for (std::string n; std::getline(in, n, ',');) numeros.push_back(rtl::Trim(n));
  db::TQuery& q = *form.Q_Pedidos;
  for (const std::string& n : numeros) {
    bool achou = false;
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

// A date "DD/MM/YYYY" or a time "HH:MM[:SS]" of a choice.
double Data(const std::string& text) {
  int d = 0, m = 0, y = 0;
  if (std::sscanf(text.c_str(), "%d/%d/%d", &d, &m, &y) != 3) {
    throw rtl::EConvertError("'" + text + "' is not a date DD/MM/YYYY");
  }
  return rtl::EncodeDate(y, m, d).Value();
}
double Hora(const std::string& text) {
  int h = 0, m = 0, s = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) < 2) {
    throw rtl::EConvertError("'" + text + "' is not a time HH:MM:SS");
  }
  return rtl::EncodeTime(h, m, s, 0).Value();
}

std::string SemEscapes(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

// Sets the value of the control `name` of `form` as a user would.
void AplicaValor(vcl::TCustomForm& form, const char* what, const std::string& name,
                 const std::string& value) {
  vcl::TComponent* c = form.FindComponent(name);
  if (c == nullptr) throw rtl::Exception(std::string(what) + " has no component " + name);
  if (auto* date = dynamic_cast<vcl::TcxDateEdit*>(c)) {
    date->SetDate(value.empty() ? 0 : Data(value));
  } else if (auto* time = dynamic_cast<vcl::TcxTimeEdit*>(c)) {
    time->SetTime(value.empty() ? 0 : Hora(value));
  } else if (auto* radio = dynamic_cast<vcl::TRadioGroup*>(c)) {
    radio->SetItemIndex(rtl::StrToInt(value));
  } else if (auto* check = dynamic_cast<vcl::TCheckBox*>(c)) {
    check->SetChecked(value == "1");
  } else if (auto* edit = dynamic_cast<vcl::TCustomEdit*>(c)) {
    edit->SetText(value);
  } else {
    throw rtl::Exception("The component " + name + " takes no value");
  }
}

// Moves the form's Q_Empresa to company `empresa`, which the user must be
// allowed to work with.
void PosicionaEmpresa(db::TQuery& empresas, std::int64_t empresa) {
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
    if (partes.size() != 4) {
      throw rtl::Exception("An item row is PRODUCT;WEIGHT;VOLUME;KIND, not '" + value + "'");
    }
    Executa(
        "INSERT INTO NAVIR_VEN.TEMP_CERTIFICADO_AVULSA (SEQUENCIAL, SEQUENCIAL_PRODUTO, PESO, "
        "VOLUME, NATUREZA) VALUES (NAVIR_VEN.SQ_TEMP_CERTIFICADO_AVULSA.NEXTVAL, :PRODUTO, "
        ":PESO, :VOLUME, :NATUREZA)",
        [&partes](db::TQuery& q) {
          q.ParamByName("PRODUTO").SetAsInteger(rtl::StrToInt(partes[0]));
          q.ParamByName("PESO").SetAsFloat(rtl::StrToFloat(partes[1]));
          q.ParamByName("VOLUME").SetAsFloat(rtl::StrToFloat(partes[2]));
          q.ParamByName("NATUREZA").SetAsString(partes[3]);
        });
  }
}

}  // namespace

const std::vector<PrintExport>& PrintExports() {
  static const std::vector<PrintExport> table = {
#define OST_PRINT_EXPORT(name, procedure, form, component) {#name, #form, #component},
#include "print_exports.def"
#undef OST_PRINT_EXPORT
  };
  return table;
}

void CarregaRomaneio(TF_CertificadoInspecao& form, int romaneio) {
  db::TQuery& pedidos = *form.Q_Pedidos;
  pedidos.Close();
  pedidos.ParamByName("sequencial_romaneio").SetAsInteger(romaneio);
  pedidos.Open();
  if (pedidos.IsEmpty()) {
    throw rtl::Exception("The loading list " + std::to_string(romaneio) + " has no orders");
  }
  const std::int64_t empresa = pedidos.FieldByName("CODIGO_EMPRESA").AsInteger();
  PosicionaEmpresa(*form.Q_Empresa, empresa);
  for (db::TQuery* q :
       {form.Q_Verifica_Imprime_Dados, form.Q_Paramentros_Impressao, form.Q_Obs_Certificado_Insp}) {
    q->Close();
    q->ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa);
    q->Open();
  }
  db::TQuery& padrao = *form.Q_Paramentros_Impressao;
  if (!padrao.IsEmpty()) {
    form.edSerie->SetText(padrao.FieldByName("SERIE").AsString());
    form.edGrau1->SetText(padrao.FieldByName("GRAUS").AsString());
    form.edVias->SetValue(padrao.FieldByName("VIAS").AsFloat());
  }
  SelecionaPedidos(form, "*");
}

void AplicaEscolhas(TF_CertificadoInspecao& form,
                    const std::vector<std::pair<std::string, std::string>>& choices) {
  for (const auto& [name, raw] : choices) {
    const std::string value = SemEscapes(raw);
    if (name == "DBGrid2") {
      SelecionaPedidos(form, value);
      continue;
    }
    if (name == "LayoutAlternativo") {
      form.LayoutAlternativo = rtl::StrToInt(value);
      continue;
    }
    if (name == "RDprint1.TamanhoQteColunas" || name == "RDprint2.TamanhoQteColunas") {
      Componente(form, name.substr(0, 8)).SetTamanhoQteColunas(rtl::StrToInt(value));
      continue;
    }
    AplicaValor(form, "The certificate form", name, value);
  }
}

void PreparaImpressao(TF_CertificadoInspecao& form, textprint::TRDprint& component) {
  component.Abrir();
  const std::vector<std::int64_t> pedidos = PedidosSelecionados(form);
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
  for (relatorio.First(); !relatorio.Eof(); relatorio.Next()) {
    quantidade += relatorio.FieldByName("QUANTIDADE").AsFloat();
    peso += relatorio.FieldByName("PESO").AsFloat();
  }
  relatorio.First();
  form.QuantidadeRodape = quantidade;
  form.PesoRodape = peso;
  Reabre(*form.Q_SIF);
  form.NumeroDocumento = static_cast<int>(form.edCertificado->Value());
  form.QuantidadePedidos = static_cast<int>(pedidos.size());
  form.DeslocamentoColuna = 0;
  form.Diversos = false;
  form.DiversosVerificado = false;
  const std::string consignatario =
      relatorio.IsEmpty() ? "" : relatorio.FieldByName("CONSIGNATARIO").AsString();
  const std::string destino =
      relatorio.IsEmpty() ? "" : relatorio.FieldByName("DESTINO").AsString();
  form.PrimeiroConsignatario = consignatario;
  form.PrimeiroDestino = destino;
  form.UltimoConsignatario = consignatario;
  form.UltimoDestino = destino;
}

namespace {

// Calls the export on the form variable `form` whose report the host opened
// on `component`, finishes the report and writes its outputs.
template <typename Form>
void ExecutaImpressao(Library& library, const PrintExport& entry, Form*& form,
                      textprint::TRDprint& component, const PrintRequest& request,
                      std::ostream& out) {
  try {
    library.Print(entry.name, &form);
  } catch (const rtl::Exception& e) {
    component.Fechar();
    if (std::string(e.ClassName()) != "EAbort") throw;
    out << "Print " << entry.name << ": aborted\n";
  }
  component.Fechar();
  fs::create_directories(request.output_dir);
  const fs::path base = fs::path(request.output_dir) / entry.name;
  auto write = [](const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) throw rtl::EOSError("Cannot write " + path.string());
  };
  write(base.string() + ".dump", textprint::PageDump(component.Pages()));
  write(base.string() + ".preview", textprint::PreviewText(component.Pages()));
  const bool hp = component.Model() == textprint::PrinterModel::HP;
  write(base.string() + (hp ? ".pdf" : ".prn"), textprint::PrinterOutput(component.Pages()));
  out << "Print " << entry.name << ": " << component.Pages().pages.size() << " page(s) to "
      << base.string() << ".*\n";
  if (request.preview) request.preview(component.Pages(), entry.name);
}

// Frees the form when the print ends.
template <typename Form>
struct Libera {
  Form*& form;
  ~Libera() {
    if (form) form->Free();
  }
};

}  // namespace

void Print(Library& library, engine::Connection& handle, const PrintRequest& request,
           std::ostream& out) {
  const PrintExport* entry = nullptr;
  for (const PrintExport& e : PrintExports()) {
    if (request.export_name == e.name) entry = &e;
  }
  if (entry == nullptr)
    throw rtl::Exception("The library has no print export " + request.export_name);
  const std::string form_class = entry->form_class;
  if (form_class != "TF_CertificadoInspecao" && form_class != "TF_CertificadoInspecaoAvulsa") {
    throw rtl::Exception("The host cannot print " + request.export_name + " yet: its form " +
                         entry->form_class + " has no print step");
  }
  // The host's own database object for its forms' queries.
  db::TDatabase database;
  database.SetDatabaseName("Data_Base");
  database.SetHandle(&handle);
  if (form_class == "TF_CertificadoInspecaoAvulsa") {
    // The number names the company whose city the form shows.
    TF_CertificadoInspecaoAvulsa* form = CriaCertificadoInspecaoAvulsa(vcl::Application());
    Libera<TF_CertificadoInspecaoAvulsa> libera{form};
    PosicionaEmpresa(*form->Q_Empresa, request.romaneio);
    AplicaEscolhasAvulsa(*form, request.choices);
    form->Q_Certificado_Avulsa->Close();
    form->Q_Certificado_Avulsa->Open();
    form->RDprint1->Abrir();
    ExecutaImpressao(library, *entry, form, *form->RDprint1, request, out);
    return;
  }
  TF_CertificadoInspecao* form = CriaCertificadoInspecao(vcl::Application());
  Libera<TF_CertificadoInspecao> libera{form};
  CarregaRomaneio(*form, request.romaneio);
  AplicaEscolhas(*form, request.choices);
  textprint::TRDprint& component = Componente(*form, entry->component);
  PreparaImpressao(*form, component);
  ExecutaImpressao(library, *entry, form, component, request, out);
}

}  // namespace host
