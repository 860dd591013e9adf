/*
 * Lists an order's invoices and document models and, for every marked invoice with every marked
 * model, produces a Word file or a report that is shown to the user or handed to the e-mail
 * dialog. The invoice list drives the document list through AfterScroll, and the document list
 * drives the model query that both producers read. The flag `executando` cuts the first link while
 * rows are walked, so marks held in the document cache survive. NomeArquivo carries the path of
 * the produced file to the e-mail dialog. FormShow has to run before any sending, since it sets
 * the temporary folder and opens the lists.
 */
#include "U_OrdemVendaExportacaoDocumentos.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <tuple>

#include "Arquivos.h"
#include "Grades.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacaoDocumentosEmail.h"
#include "U_Preview.h"
#include "db/params.h"
#include "office/word.h"
#include "os/private_files.h"
#include "os/shell.h"
#include "os/system.h"
#include "report/dataset_pipeline.h"
#include "report/definition.h"
#include "rtl/config.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/forms.h"

namespace {

// The outer join keeps invoices without a log row. COUNT skips their null id and gives 0, which
// DECODE turns into ENVIAR 1, so they start marked; an invoice with two log rows counts 2 and
// starts unmarked.
constexpr const char* kInvoicesSQL =
    "SELECT /*PROG# 7521*/ I.ID_INVOICE, I.NUMERO_INVOICE,\n"
    "       DECODE(COUNT(L.ID_LOG_IMPRESSAO_DOC_INVOICE), 0, 1, 0) ENVIAR\n"
    "  FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE L\n"
    " WHERE L.ID_INVOICE(+) = I.ID_INVOICE\n"
    "   AND I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " GROUP BY I.ID_INVOICE, I.NUMERO_INVOICE\n"
    " ORDER BY I.ID_INVOICE";
// The order's models of folders some user reaches, with the invoice's
// latest log row (none: marked).
constexpr const char* kDocumentosSQL =
    "SELECT DISTINCT /*PROG# 7521*/ P.ID_GRUPO_DOCUMENTO_PASTA, P.DESCRICAO PASTA, I.ID_INVOICE,\n"
    "       M.DESCRICAO, L.DATA_IMPRESSAO ENVIO, L.USUARIO,\n"
    "       DECODE(L.FORMA_ENVIO, 'E', 'E-mail', 'I', 'Impresso') DESCRICAO_FORMA_ENVIO,\n"
    "       L.FORMA_ENVIO, DECODE(U.ID_INVOICE, NULL, 1, 0) ENVIAR, M.ID_MODELO_DOCUMENTO, M.TIPO\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO D, NAVIR.MODELO_DOCUMENTO M,\n"
    "       NAVIR.GRUPO_DOCUMENTO_PASTA P, NAVIR_VEN.INVOICE I,\n"
    "       (SELECT ID_INVOICE, MAX(DATA_IMPRESSAO) ENVIO\n"
    "          FROM NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE GROUP BY ID_INVOICE) U,\n"
    "       NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE L\n"
    " WHERE M.ID_MODELO_DOCUMENTO = D.ID_MODELO_DOCUMENTO\n"
    "   AND P.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA\n"
    "   AND EXISTS (SELECT 1 FROM NAVIR.GRUPO_DOCUMENTO_USUARIO G\n"
    "                WHERE G.ID_GRUPO_DOCUMENTO = P.ID_GRUPO_DOCUMENTO)\n"
    "   AND D.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    "   AND I.ID_INVOICE = :ID_INVOICE\n"
    "   AND U.ID_INVOICE(+) = I.ID_INVOICE\n"
    "   AND L.ID_INVOICE(+) = U.ID_INVOICE\n"
    "   AND L.DATA_IMPRESSAO(+) = U.ENVIO\n"
    " ORDER BY P.ID_GRUPO_DOCUMENTO_PASTA, M.DESCRICAO";
// One row for each statement of the model, in id order; GeraDocumentoWord uses only the first. The
// inner join gives no row at all for a model without statements.
constexpr const char* kModeloDocumentoSQL =
    "SELECT /*PROG# 7521*/ Q.COMANDO_SQL, M.NOME_ARQUIVO, M.MODELO, M.DESCRICAO\n"
    "  FROM NAVIR.MODELO_DOCUMENTO_QUERY Q, NAVIR.MODELO_DOCUMENTO M\n"
    " WHERE M.ID_MODELO_DOCUMENTO = Q.ID_MODELO_DOCUMENTO\n"
    "   AND M.ID_MODELO_DOCUMENTO = :id_modelo_documento\n"
    " ORDER BY Q.ID_MODELO_DOCUMENTO_QUERY";
// Finds the report by its description, not its id. If two models share a description, LoadReport
// takes the first row, the one with the lowest id.
constexpr const char* kReportsSQL =
    "SELECT /*PROG# 7521*/ ID_MODELO_DOCUMENTO, ID_GRUPO_DOCUMENTO_PASTA, DESCRICAO, TIPO,\n"
    "       NOME_ARQUIVO, MODELO\n"
    "  FROM NAVIR.MODELO_DOCUMENTO\n"
    " WHERE DESCRICAO = :NOME\n"
    " ORDER BY ID_MODELO_DOCUMENTO";
// Statements without a master sort first under key 0, then the others by their master's id. With
// statement 5 free, 7 under 5 and 9 under 7, the keys are 0, 5 and 7, so each master is created
// and opened before its detail.
constexpr const char* kModeloDocumentoQuerySQL =
    "SELECT /*PROG# 7521*/ Q.ID_MODELO_DOCUMENTO_QUERY, Q.NOME, Q.COMANDO_SQL,\n"
    "       MQ.NOME MASTER_NAME, NVL(Q.ID_QUERY_MASTER, 0) ID_QUERY_MASTER\n"
    "  FROM NAVIR.MODELO_DOCUMENTO_QUERY Q, NAVIR.MODELO_DOCUMENTO_QUERY MQ\n"
    " WHERE MQ.ID_MODELO_DOCUMENTO_QUERY(+) = Q.ID_QUERY_MASTER\n"
    "   AND Q.ID_MODELO_DOCUMENTO = :id_modelo_documento\n"
    "   AND Q.PESQUISA = 0\n"
    " ORDER BY NVL(Q.ID_QUERY_MASTER, 0), Q.ID_MODELO_DOCUMENTO_QUERY";
// Parameters belong to the model as a whole, not to one statement, so CreateReportDataSource has
// to try each of them on each query.
constexpr const char* kParamSQL =
    "SELECT /*PRG# 7491*/ ID_MODELO_DOCUMENTO, NOME, TIPO, PARAMETRO_INTERNO, VALOR_DEFAULT\n"
    "  FROM NAVIR.MODELO_DOCUMENTO_PARAMETRO\n"
    " WHERE ID_MODELO_DOCUMENTO = :id_modelo_documento";
// The print time is the database server's clock. FORMA_ENVIO takes the letters that the document
// list decodes, 'I' for printed and 'E' for e-mail.
constexpr const char* kRegistraEnvioSQL =
    "INSERT /*PROG# 7521*/ INTO NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE\n"
    "  (ID_LOG_IMPRESSAO_DOC_INVOICE, ID_INVOICE, USUARIO, DATA_IMPRESSAO, FORMA_ENVIO)\n"
    "VALUES (:ID_LOG_IMPRESSAO_DOC_INVOICE, :ID_INVOICE, :USUARIO, SYSDATE, :FORMA_ENVIO)";

// These texts are both the items of the combo box and the values its Text() is compared with, so
// the choice and the tests cannot drift apart.
constexpr const char* kImpressora = "Impressora";
constexpr const char* kEmail = "E-mail";

// A cached query whose update object has no statements: its marks stay in
// the cache and are never written.
std::unique_ptr<db::TQuery> Marcas(const char* nome, const char* sql,
                                   std::unique_ptr<db::TUpdateSQL>& upd,
                                   std::unique_ptr<db::TDataSource>& ds) {
  auto q = NovaConsulta(nome, sql);
  q->SetCachedUpdates(true);
  upd = std::make_unique<db::TUpdateSQL>();
  // The query gets plain pointers here and the data source below gets one back; the caller's
  // unique_ptrs own all three objects and must keep them together.
  q->SetUpdateObject(upd.get());
  ds = std::make_unique<db::TDataSource>();
  ds->SetDataSet(q.get());
  return q;
}

// The run-time data of a report model, as named components of the form so
// that the component layer's name rule holds for them.
class TConsultaRelatorio : public vcl::TComponent {
 public:
  const char* ClassName() const override { return "TQuery"; }
  db::TQuery Query;
};
class TFonteRelatorio : public vcl::TComponent {
 public:
  const char* ClassName() const override { return "TDataSource"; }
  db::TDataSource Source;
};
// The wrapper type is also how FindPipeline tells report pipelines from the form's other
// components. The pipeline is built on the source passed in, so it has to be freed before that
// source.
class TPipelineRelatorio : public vcl::TComponent {
 public:
  TPipelineRelatorio(std::string nome, std::string usuario, db::TDataSource& fonte)
      : Pipeline(std::move(nome), std::move(usuario), fonte) {}
  const char* ClassName() const override { return "TppBDEPipeline"; }
  report::TDBPipeline Pipeline;
};

// Compares without regard to case, byte by byte. The size test comes first because std::equal
// reads as many bytes from `b` as `a` has; the casts keep accented bytes from reaching tolower as
// negative values.
bool MesmoNome(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool Marcado(const db::TDataSet& ds) { return ds.FieldByName("ENVIAR").AsString() == "1"; }

// Every row of `ds` from the first, `acao` on the marked ones.
template <class Acao>
void Marcados(db::TDataSet& ds, Acao acao) {
  ds.First();
  while (!ds.Eof()) {
    if (Marcado(ds)) acao();
    ds.Next();
  }
}

}  // namespace

// The form keeps a reference to `Empresa`, which must outlive it, and passes it on to each e-mail
// dialog. Nothing is opened here; the queries are only wired, and FormShow opens them.
TF_OrdemVendaExportacaoDocumentos::TF_OrdemVendaExportacaoDocumentos(
    const rtl::Variant& IdOrdemVenda, db::TDataSet& Empresa)
    : empresa_(Empresa), ordem_(IdOrdemVenda) {
  SetCaption("Enviar Documentos");
  Q_Invoices = Marcas("Q_Invoices", kInvoicesSQL, Upd_Invoices, DS_Invoices);
  Q_Documentos = Marcas("Q_Documentos", kDocumentosSQL, Upd_Documentos, DS_Documentos);
  Q_ModeloDocumento = NovaConsulta("Q_ModeloDocumento", kModeloDocumentoSQL);
  Q_Reports = NovaConsulta("Q_Reports", kReportsSQL);
  DS_Reports = std::make_unique<db::TDataSource>();
  DS_Reports->SetDataSet(Q_Reports.get());
  Q_ModeloDocumentoQuery = NovaConsulta("Q_ModeloDocumentoQuery", kModeloDocumentoQuerySQL);
  Q_Param = NovaConsulta("Q_Param", kParamSQL);
  Q_Temp = NovaConsulta("Q_Temp", "");

  // The document list follows the invoice list (not while sending); the
  // model's statements follow the document list.
  Q_Invoices->AfterScroll = [this](db::TDataSet& ds) {
    // Reopening the document query would throw away the marks in its cache. While sending, the
    // same marked models must hold for each marked invoice.
    if (executando) return;
    Q_Documentos->Close();
    Q_Documentos->ParamByName("ID_ORDEM_VENDA").SetValue(ordem_);
    Q_Documentos->ParamByName("ID_INVOICE").SetValue(ds.FieldByName("ID_INVOICE").Value());
    Q_Documentos->Open();
  };
  // This handler runs during sending too, on purpose: GeraDocumentoWord and LoadReport read
  // Q_ModeloDocumento and need it on the document being produced.
  Q_Documentos->AfterScroll = [this](db::TDataSet& ds) {
    Q_ModeloDocumento->Close();
    Q_ModeloDocumento->ParamByName("id_modelo_documento")
        .SetValue(ds.FieldByName("ID_MODELO_DOCUMENTO").Value());
    Q_ModeloDocumento->Open();
  };

  // The invoices and their documents, read-only but the "Enviar" box; the
  // documents grouped by folder.
  using C = framework::TipoCelula;
  auto lido = [](const char* campo, const char* legenda) {
    return framework::ColunaDeGrade{.campo = campo, .legenda = legenda, .leitura = true};
  };
  // The one editable column, shared by both lists; its value goes into the cached ENVIAR field
  // that Marcado tests.
  const framework::ColunaDeGrade enviar{"ENVIAR", "Enviar", C::Check};
  const framework::Grades g = framework::CriaGrades(
      *this,
      {{.grade = "cxGrid1",
        .lugar = "",
        .nome = "cxGrid1DBTableView1",
        .fonte = DS_Invoices.get(),
        .colunas = {lido("NUMERO_INVOICE", "Número"), enviar},
        .insere = false,
        .exclui = false,
        .caixa_grupo = false},
       {.grade = "cxGrid2",
        .lugar = "",
        .nome = "cxGrid2DBTableView1",
        .fonte = DS_Documentos.get(),
        .colunas =
            {{.campo = "PASTA", .legenda = "Pasta", .leitura = true, .visivel = false, .grupo = 0},
             lido("DESCRICAO", "Descrição"),
             lido("ENVIO", "Envio"),
             lido("USUARIO", "Usuário"),
             lido("DESCRICAO_FORMA_ENVIO", "Forma"),
             enviar},
        .insere = false,
        .exclui = false,
        .caixa_grupo = false}});
  g.Liga(cxGrid1, "cxGrid1");
  g.Liga(cxGrid1DBTableView1, "cxGrid1DBTableView1");
  g.Liga(cxGrid2, "cxGrid2");
  g.Liga(cxGrid2DBTableView1, "cxGrid2DBTableView1");
  cxGrid1->SetAlign(vcl::TAlign::alLeft);
  // The view clicked last decides what "&Selecionar Todos" marks.
  for (vcl::TcxGridDBTableView* v : {cxGrid1DBTableView1, cxGrid2DBTableView1}) {
    v->OnCellClick = [this](vcl::TcxGridDBTableView* s, vcl::TcxCustomGridRecord*,
                            vcl::TcxGridDBColumn*, vcl::TShiftState, bool&) { Grid = s->Name(); };
  }
  // Each list under its title, in the place the list had.
  for (const auto& [grade, nome, titulo] : {std::tuple{cxGrid1, "gbInvoices", "Invoices"},
                                            std::tuple{cxGrid2, "gbDocumentos", "Documentos"}}) {
    auto* caixa = vcl::Create<vcl::TGroupBox>(*this, nome);
    caixa->SetParent(this);
    // The box copies the grid's alignment before the grid is set to fill its box; in the other
    // order the box would take alClient and the invoice list would lose its place on the left.
    caixa->SetAlign(grade->Align());
    caixa->SetCaption(titulo);
    grade->SetParent(caixa);
    grade->SetAlign(vcl::TAlign::alClient);
  }

  // The destination and the two buttons above the lists.
  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alTop);
  Label1 = vcl::Create<vcl::TLabel>(*this, "Label1");
  Label1->SetParent(Panel1);
  Label1->SetCaption("Destino");
  ComboBox1 = vcl::Create<vcl::TComboBox>(*this, "ComboBox1");
  ComboBox1->SetParent(Panel1);
  // The printer must stay the first item, because FormShow selects index 0 as the default
  // destination.
  ComboBox1->Items().Add(kImpressora);
  ComboBox1->Items().Add(kEmail);
  ComboBox1->OnChange = [this](vcl::TObject* s) { ComboBox1Change(s); };
  auto botao = [this](const char* nome, const char* legenda,
                      void (TF_OrdemVendaExportacaoDocumentos::*acao)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TButton>(*this, nome);
    b->SetParent(Panel1);
    b->SetCaption(legenda);
    // The member pointer is captured by value, since the click comes long after this helper has
    // returned.
    b->OnClick = [this, acao](vcl::TObject* s) { (this->*acao)(s); };
    return b;
  };
  B_Enviar = botao("B_Enviar", "&Enviar", &TF_OrdemVendaExportacaoDocumentos::B_EnviarClick);
  B_SelecionaTodos = botao("B_SelecionaTodos", "&Selecionar Todos",
                           &TF_OrdemVendaExportacaoDocumentos::B_SelecionaTodosClick);
  OpenDialog2 = vcl::Create<vcl::TOpenDialog>(*this, "OpenDialog2");
  OpenDialog2->SetTitle("Localize o programa Word para abrir o arquivo");
  OpenDialog2->SetFilter("Todos os Arquivos (*)|*");
  OpenDialog2->SetFileName("WINWORD.EXE");
}

TF_OrdemVendaExportacaoDocumentos::~TF_OrdemVendaExportacaoDocumentos() {
  // The views and pipelines read the datasets: they go first.
  for (db::TQuery* q : {Q_Invoices.get(), Q_Documentos.get()}) {
    // The handlers reopen other queries of the form, so they are removed before anything is torn
    // down and can no longer fire on half-destroyed objects.
    q->AfterScroll = nullptr;
  }
  DestroyComponents();
}

// Reads both lists again, which replaces the user's marks with the ones the log gives.
// `executando` must be false here, or the invoice handler returns early and the document list
// stays closed.
void TF_OrdemVendaExportacaoDocumentos::AbreListas() {
  Q_Documentos->Close();
  Q_Invoices->Close();
  Q_Invoices->ParamByName("ID_ORDEM_VENDA").SetValue(ordem_);
  Q_Invoices->Open();  // the document list follows it
  // Without an invoice the document query is opened here with a null ID_INVOICE. The comparison
  // with null matches no row, so the list is open but empty and Habilita turns the buttons off.
  if (Q_Invoices->IsEmpty()) {
    Q_Documentos->ParamByName("ID_ORDEM_VENDA").SetValue(ordem_);
    Q_Documentos->ParamByName("ID_INVOICE").Clear();
    Q_Documentos->Open();
  }
}

// Both lists need at least one row, since sending walks every pair of them. The marks are not
// looked at: with none set, sending simply produces nothing.
void TF_OrdemVendaExportacaoDocumentos::Habilita() {
  const bool pode = Q_Invoices->Active() && !Q_Invoices->IsEmpty() && Q_Documentos->Active() &&
                    !Q_Documentos->IsEmpty();
  B_Enviar->SetEnabled(pode);
  B_SelecionaTodos->SetEnabled(pode);
}

void TF_OrdemVendaExportacaoDocumentos::FormShow(vcl::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  // File paths are made by plain concatenation, as in TempDir + "ABRE.INI", so the folder has to
  // end in a separator. The system's folder is the fallback when the user's own is not available.
  TempDir = os::TempPath().value_or(os::SystemTempPath());
  // Cleared before AbreListas, which relies on the invoice handler to open the documents.
  executando = false;
  AbreListas();
  ComboBox1->SetItemIndex(0);
  Habilita();
}

void TF_OrdemVendaExportacaoDocumentos::ComboBox1Change(vcl::TObject*) { Habilita(); }

void TF_OrdemVendaExportacaoDocumentos::B_SelecionaTodosClick(vcl::TObject*) {
  // Walking the invoices would otherwise reload the documents at each row and lose their marks.
  // The local guard drops the flag on every exit, exceptions included.
  executando = true;
  struct Fim {
    bool& flag;
    ~Fim() { flag = false; }
  } fim{executando};
  // Any value of Grid other than the invoice view's name, including the one before a first click,
  // selects the document list.
  db::TDataSet& ds = Grid == "cxGrid1DBTableView1" ? static_cast<db::TDataSet&>(*Q_Invoices)
                                                   : static_cast<db::TDataSet&>(*Q_Documentos);
  ds.First();
  while (!ds.Eof()) {
    // Edit and Post reach only the dataset's cache; the marks are not written to the database.
    ds.Edit();
    ds.FieldByName("ENVIAR").SetAsString("1");
    ds.Post();
    ds.Next();
  }
  ds.First();
}

// Sends each marked document for each marked invoice. Two marked invoices and three marked
// documents make six runs of Produz and, for the printer, six log rows. The inner block ends
// before AbreListas so that the flag is already down when the lists are read again.
void TF_OrdemVendaExportacaoDocumentos::B_EnviarClick(vcl::TObject*) {
  {
    executando = true;
    struct Fim {
      bool& flag;
      ~Fim() { flag = false; }
    } fim{executando};
    const std::string destino = ComboBox1->Text();
    // The inner walk starts from the first document for every invoice. Produz takes no arguments:
    // it reads the current rows of both lists, so neither may be moved inside the action.
    Marcados(*Q_Invoices, [&] {
      Marcados(*Q_Documentos, [&] {
        Produz();
        if (destino == kEmail) {
          auto* email = vcl::Create<TF_OrdemVendaExportacaoDocumentosEmail>(*this, "", empresa_);
          struct Libera {
            vcl::TCustomForm* f;
            ~Libera() { f->Free(); }
          } libera{email};
          // Produz has just set NomeArquivo for this pair. The dialog is modal, so the file is
          // dealt with before the next run, which may write to the same path.
          email->arquivo = NomeArquivo;
          email->ShowModal();
        } else {
          // Reached only when Produz returned normally: an exception or a cancelled file dialog
          // leaves the loops before this row is written.
          RegistraEnvio(destino == kImpressora ? "I" : "E",
                        Q_Invoices->FieldByName("ID_INVOICE").Value());
        }
      });
    });
  }
  AbreListas();
  Habilita();
}

// Type "D" is a Word document; every other value is handled as a report.
void TF_OrdemVendaExportacaoDocumentos::Produz() {
  if (Q_Documentos->FieldByName("TIPO").AsString() == "D") {
    GeraDocumentoWord();
  } else {
    GeraRelatorio();
  }
}

// Writes the stored model to the temporary folder, fills its marks from the model's first
// statement and saves it under the same name. Only the row the query stands on after opening is
// used, so a statement with several rows contributes just that one.
void TF_OrdemVendaExportacaoDocumentos::GeraDocumentoWord() {
  db::TQuery& modelo = *Q_ModeloDocumento;
  // A model without statements gives an empty join, and there would be neither a file nor a
  // statement to work with.
  if (!modelo.Active() || modelo.IsEmpty()) {
    throw rtl::Exception("Modelo de documento \"" +
                         Q_Documentos->FieldByName("DESCRICAO").AsString() + "\" sem consulta");
  }
  Q_Temp->Close();
  Q_Temp->SQL().SetText(modelo.FieldByName("COMANDO_SQL").AsString());
  NomeArquivo = GravaNaPasta(TempDir, modelo.FieldByName("NOME_ARQUIVO").AsString(),
                             modelo.FieldByName("MODELO").AsString());
  office::WordApplication word;
  word.SetVisible(false);
  office::WordDocument& documento = word.OpenDocument(NomeArquivo);
  // Set after the SQL text, because the parameter belongs to the statement just loaded. The
  // statement is expected to have an :id_invoice.
  Q_Temp->ParamByName("id_invoice").SetValue(Q_Invoices->FieldByName("ID_INVOICE").Value());
  Q_Temp->Open();
  for (int i = 0; i < Q_Temp->FieldCount(); ++i) {
    const db::TField& campo = Q_Temp->Fields(i);
    // A column NUMERO_INVOICE replaces <<NUMERO_INVOICE>> in the text. When the query finds no row
    // the marks are replaced by nothing, so they do not show in the document.
    documento.FindAndReplace("<<" + campo.FieldName() + ">>",
                             Q_Temp->IsEmpty() ? std::string() : campo.AsString());
  }
  Q_Temp->Close();
  documento.SaveAs(NomeArquivo);
  documento.Close();
  word.Quit();
  // Opened only after Word has closed the document and quit. For the other destinations the file
  // just stays at NomeArquivo.
  if (ComboBox1->Text() == kImpressora) AbreDocumentoWord(NomeArquivo);
}

void TF_OrdemVendaExportacaoDocumentos::AbreDocumentoWord(const std::string& Arquivo) {
  namespace fs = std::filesystem;
  // The program is searched in three steps: the configured path, then the one kept in ABRE.INI,
  // then the user's choice in the dialog. The later steps run only if the configured file does not
  // exist.
  std::string programa =
      rtl::Configuration::Current().ValueOr("Ostrivel", "word_processor", "/usr/bin/libreoffice");
  if (!fs::exists(programa)) {
    // ABRE.INI is read only as the user's own file in the user's own
    // folder: one another account planted never names the program.
    const std::string ini = TempDir + "ABRE.INI";
    if (const std::optional<std::string> lido = os::ReadPrivateFile(ini)) {
      programa = rtl::Configuration::Parse(*lido, ini).ValueOr("Editor", "WinWord", "");
    } else {
      // Cancelling aborts the whole sending, so this document gets no log row and the remaining
      // ones are not produced.
      if (!OpenDialog2->Execute()) rtl::Abort();
      programa = OpenDialog2->FileName();
      // Keeps the choice, so that the next document does not ask again.
      os::WritePrivateFile(ini, "[Editor]\nWinWord=" + programa + "\n");
    }
  }
  // The document's path is the program's one argument; nothing runs
  // through a shell.
  if (!os::StartProgram(programa, {Arquivo}, true)) {
    throw rtl::Exception("Não foi possível iniciar o programa \"" + programa + "\".");
  }
}

// LoadReport must come first: it creates the queries that AssignParameters fills and opens, and it
// sets CurrentReportID. The report reference is taken only afterwards, because loading puts a new
// report into the component.
void TF_OrdemVendaExportacaoDocumentos::GeraRelatorio() {
  LoadReport();
  AssignParameters(CurrentReportID);
  report::TReport& relatorio = CurrentReport->Report();
  relatorio.SetPassSetting(report::TPassSetting::OnePass);
  if (ComboBox1->Text() == kImpressora) {
    relatorio.SetDeviceType("Screen");
    TF_Preview* previa = vcl::Create<TF_Preview>(*this, "");
    struct Libera {
      TF_Preview* f;
      ~Libera() { f->Free(); }
    } libera{previa};
    // The preview works on this form's report and is released at the end of the block, while the
    // report stays until the next NewReport.
    previa->Execute(relatorio);
  } else {
    // Every report gets the same file name, so each one replaces the last; B_EnviarClick hands it
    // to the e-mail dialog before producing another.
    NomeArquivo = TempDir + "relatorio.pdf";
    relatorio.SetDeviceType("PDFFile");
    relatorio.SetShowPrintDialog(false);
    relatorio.SetTextFileName(NomeArquivo);
    relatorio.Print();
    // The user's alone, as every file of the private folder it is in.
    ::chmod(NomeArquivo.c_str(), 0600);
  }
}

// Replaces the report component with a fresh one. LoadReport then puts the parsed model into it,
// which is why GeraRelatorio sets the pass setting again.
void TF_OrdemVendaExportacaoDocumentos::NewReport() {
  if (CurrentReport != nullptr) CurrentReport->Free();
  CurrentReport = vcl::Create<report::TReportComponent>(*this, "");
  report::TReport& relatorio = CurrentReport->Report();
  relatorio.SetAllowPrintToFile(true);
  relatorio.SetPassSetting(report::TPassSetting::OnePass);
}

void TF_OrdemVendaExportacaoDocumentos::LoadReport() {
  // An id above 0 means an earlier report left its components on the form. They must go before new
  // ones are made: the same model sent for a second invoice would create the same component names
  // and be stopped by the name rule.
  if (CurrentReportID > 0) DestroyReportDataSource(CurrentReportID);
  NewReport();
  // Both queries describe the same model. The document list supplies the name when the model query
  // has no row, as for a model without statements.
  const std::string descricao = Q_ModeloDocumento->Active() && !Q_ModeloDocumento->IsEmpty()
                                    ? Q_ModeloDocumento->FieldByName("DESCRICAO").AsString()
                                    : Q_Documentos->FieldByName("DESCRICAO").AsString();
  Q_Reports->Close();
  Q_Reports->ParamByName("NOME").SetAsString(descricao);
  Q_Reports->Open();
  if (Q_Reports->IsEmpty()) {
    throw rtl::Exception("Modelo de documento \"" + descricao + "\" não encontrado");
  }
  // Stored before the data sources are created, so that if their creation fails halfway the next
  // LoadReport still knows which model's components to remove.
  CurrentReportID = Q_Reports->FieldByName("ID_MODELO_DOCUMENTO").AsFloat();
  CreateReportDataSource(CurrentReportID);
  std::unique_ptr<report::TReport> carregado =
      report::ReportFromText(Q_Reports->FieldByName("MODELO").AsString());
  // The parsed report refers to its data by pipeline name; with the form as owner those names are
  // resolved against the pipelines just created.
  carregado->SetPipelineOwner(this);
  CurrentReport->SetReport(std::move(carregado));
}

// Rebuilds the component names from the model's statements instead of keeping a list. A name that
// is not found is skipped, so a set that was only partly created can be removed as well.
void TF_OrdemVendaExportacaoDocumentos::DestroyReportDataSource(double ReportID) {
  Q_ModeloDocumentoQuery->Close();
  Q_ModeloDocumentoQuery->ParamByName("id_modelo_documento").SetAsFloat(ReportID);
  Q_ModeloDocumentoQuery->Open();
  // Pipelines first, then their sources, then the queries.
  for (const char* prefixo : {"rbpl_", "rbds_", "rbq_"}) {
    for (Q_ModeloDocumentoQuery->First(); !Q_ModeloDocumentoQuery->Eof();
         Q_ModeloDocumentoQuery->Next()) {
      const std::string nome = prefixo + Q_ModeloDocumentoQuery->FieldByName("NOME").AsString();
      if (vcl::TComponent* c = FindComponent(nome)) c->Free();
    }
  }
}

// Builds a chain of query, source and pipeline for each statement. A statement named Itens gives
// rbq_Itens, rbds_Itens and rbpl_Itens, all owned by the form. The queries stay closed here;
// AssignParameters opens them.
void TF_OrdemVendaExportacaoDocumentos::CreateReportDataSource(double ReportID) {
  Q_ModeloDocumentoQuery->Close();
  Q_ModeloDocumentoQuery->ParamByName("id_modelo_documento").SetAsFloat(ReportID);
  Q_ModeloDocumentoQuery->Open();
  Q_Param->Close();
  Q_Param->ParamByName("id_modelo_documento").SetAsFloat(ReportID);
  Q_Param->Open();
  for (Q_ModeloDocumentoQuery->First(); !Q_ModeloDocumentoQuery->Eof();
       Q_ModeloDocumentoQuery->Next()) {
    const std::string nome = Q_ModeloDocumentoQuery->FieldByName("NOME").AsString();
    const std::string mestre = Q_ModeloDocumentoQuery->FieldByName("MASTER_NAME").AsString();
    // The component layer's rule: a name that is no identifier, or that is
    // taken, stops here.
    auto* consulta = vcl::Create<TConsultaRelatorio>(*this, "rbq_" + nome);
    db::TQuery& q = consulta->Query;
    q.SetName("rbq_" + nome);
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(Q_ModeloDocumentoQuery->FieldByName("COMANDO_SQL").AsString());
    // Linking to the master's source lets the detail follow the master's current row. The master
    // must already exist, which the order of the statement query provides for; if its source is
    // not found, the query stays unlinked.
    if (!mestre.empty()) {
      if (auto* m = dynamic_cast<TFonteRelatorio*>(FindComponent("rbds_" + mestre))) {
        q.SetDataSource(&m->Source);
      }
    }
    for (Q_Param->First(); !Q_Param->Eof(); Q_Param->Next()) {
      db::TParam* p = q.Params().FindParam(Q_Param->FieldByName("NOME").AsString());
      if (p == nullptr) continue;  // a parameter of another statement
      const std::string tipo = Q_Param->FieldByName("TIPO").AsString();
      // Any other type text leaves the parameter's data type as it was.
      if (tipo == "Caracter") p->SetDataType(db::ftString);
      if (tipo == "Numérico") p->SetDataType(db::ftFloat);
      if (tipo == "Data") p->SetDataType(db::ftDateTime);
      // Only parameters that are not internal take the stored default, always as text. Internal
      // ones are left for AssignParameters to fill.
      if (Q_Param->FieldByName("PARAMETRO_INTERNO").AsFloat() == 0) {
        p->SetValue(rtl::Variant(Q_Param->FieldByName("VALOR_DEFAULT").AsString()));
      }
    }
    auto* fonte = vcl::Create<TFonteRelatorio>(*this, "rbds_" + nome);
    fonte->Source.SetDataSet(&q);
    // The pipeline gets two names, the prefixed one and the statement's plain one as user name;
    // FindPipeline accepts either.
    vcl::Create<TPipelineRelatorio>(*this, "rbpl_" + nome, "rbpl_" + nome, nome, fonte->Source);
  }
}

// Works in two passes: the first closes each query and fills its parameters, the second sets the
// invoice and opens them. No query is opened until all are filled, and the opening follows the
// statement order, masters before details.
void TF_OrdemVendaExportacaoDocumentos::AssignParameters(double ReportID) {
  Q_ModeloDocumentoQuery->Close();
  Q_ModeloDocumentoQuery->ParamByName("id_modelo_documento").SetAsFloat(ReportID);
  Q_ModeloDocumentoQuery->Open();
  std::vector<db::TQuery*> consultas;
  for (Q_ModeloDocumentoQuery->First(); !Q_ModeloDocumentoQuery->Eof();
       Q_ModeloDocumentoQuery->Next()) {
    auto* c = dynamic_cast<TConsultaRelatorio*>(
        FindComponent("rbq_" + Q_ModeloDocumentoQuery->FieldByName("NOME").AsString()));
    // A statement without its component on the form is left out of both passes.
    if (c == nullptr) continue;
    c->Query.Close();
    // A parameter named as a control of the form takes its text.
    for (int i = 0; i < c->Query.ParamCount(); ++i) {
      db::TParam& p = c->Query.Params()[i];
      // A parameter called ComboBox1, for instance, would receive the destination text. Names that
      // match no control keep the value they had.
      if (auto* controle = dynamic_cast<vcl::TControl*>(FindComponent(p.Name()))) {
        p.SetValue(rtl::Variant(controle->Text()));
      }
    }
    consultas.push_back(&c->Query);
  }
  const rtl::Variant invoice = Q_Invoices->FieldByName("ID_INVOICE").Value();
  for (db::TQuery* q : consultas) {
    q->Close();
    // Set last, so the current invoice wins over a default or a control's text. Each statement of
    // a report is expected to have this parameter.
    q->ParamByName("id_invoice").SetValue(invoice);
    q->Open();
  }
}

// Adds one log row, with its key drawn from the sequence first. The row makes the invoice come up
// unmarked the next time the lists are read.
void TF_OrdemVendaExportacaoDocumentos::RegistraEnvio(const std::string& FormaEnvio,
                                                      const rtl::Variant& IdInvoice) {
  auto q = NovaConsulta("Q_RegistraEnvio", kRegistraEnvioSQL);
  q->ParamByName("ID_LOG_IMPRESSAO_DOC_INVOICE")
      .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_LOG_IMPRESSAO_DOC_INVOICE"));
  q->ParamByName("ID_INVOICE").SetValue(IdInvoice);
  q->ParamByName("USUARIO").SetAsString(rtl::Trim(UsuarioBanco()));
  q->ParamByName("FORMA_ENVIO").SetAsString(FormaEnvio);
  q->ExecSQL();
}

// Looks through the form's components in order and returns the first pipeline whose user name or
// name matches, ignoring case. The pointer belongs to the form and is valid only until
// DestroyReportDataSource frees that pipeline; an unknown name gives null.
report::TPipeline* TF_OrdemVendaExportacaoDocumentos::FindPipeline(std::string_view name) const {
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* p = dynamic_cast<TPipelineRelatorio*>(Components(i));
    if (p != nullptr &&
        (MesmoNome(p->Pipeline.UserName(), name) || MesmoNome(p->Pipeline.Name(), name))) {
      return &p->Pipeline;
    }
  }
  return nullptr;
}
