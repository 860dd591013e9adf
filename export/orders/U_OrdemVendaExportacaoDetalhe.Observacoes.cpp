// The order detail's aids for its free-text fields and items: the three
// address buttons that show the complement form on one memo, the searches
// that fill the beneficiary bank's observation, the co-responsible bank's
// text and the requirement observation from stored texts, the requirement
// catalogue, and the item copy dialog.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <memory>
#include <string>

#include "U_NAVIR.h"
#include "U_OrdemVendaDetalheExigencia.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoComplemento.h"
#include "U_OrdemVendaExportacaoCopia.h"
#include "detail/comum.h"
#include "vcl/forms.h"

using Form = TF_OrdemVendaExportacaoDetalhe;
using Endereco = TF_OrdemVendaExportacaoComplemento::Endereco;

namespace {

namespace texto {
constexpr const char* kInformeBanco = "Informe o Banco.";
constexpr const char* kPesquisaObservacao = "Pesquisa Observação";
}  // namespace texto

// The stored observations of one bank, each with its key, which the search
// returns.
constexpr const char* kObservacoesBancoSQL =
    "SELECT /*PRG #7313*/ CODIGO_BANCO \"Banco\", SUBSTR(OBSERVACAO, 1, 250) \"Observação\",\n"
    "       ID_ORDEM_VENDA_OBS_BANCO \"Código\"\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_OBS_BANCO\n"
    " WHERE CODIGO_BANCO = :banco";
// The customer-bank texts of the export orders, as the search shows them.
constexpr const char* kBancosExteriorSQL =
    "SELECT /*PRG #7313*/ DISTINCT SUBSTR(BANCO_EXTERIOR, 1, 250) \"Observação\"\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA\n"
    " WHERE BANCO_EXTERIOR IS NOT NULL";
// The whole text of the first order whose text begins with the one shown.
constexpr const char* kBancoExteriorSQL =
    "SELECT /*PRG #7313*/ BANCO_EXTERIOR\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA\n"
    " WHERE SUBSTR(BANCO_EXTERIOR, 1, 250) = :texto\n"
    " ORDER BY ID_ORDEM_VENDA";
// The key is the first column here, and the search over this list sets no `resultado`; the bank's
// search has its key third and sets `resultado = 3`. Moving a column in either list changes what
// `escolha` receives.
constexpr const char* kExigenciasSQL =
    "SELECT ID_ORDEM_VENDA_EXIGENCIA \"Código\", SUBSTR(OBSERVACAO, 1, 250) \"Observação\"\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_EXIGENCIA";

// The field takes `texto` in place of what it held (Null clears it).
void Substitui(db::TField& campo, const rtl::Variant& texto) {
  // Clearing first means a null `texto` leaves the field null instead of keeping its old content.
  campo.Clear();
  if (!texto.IsNull()) campo.SetAsString(texto.AsString());
}

// A button beside `vizinho` showing `dica`, running `acao`.
vcl::TSpeedButton* Botao(Form& form, vcl::TControl& vizinho, const char* nome, const char* dica,
                         void (Form::*acao)(vcl::TObject*)) {
  // The button gets no bounds here, only the parent of `vizinho`, so that both sit in the same
  // container.
  auto* b = vcl::Create<vcl::TSpeedButton>(form, nome);
  b->SetParent(vizinho.Parent());
  b->SetHint(dica);
  b->SetShowHint(true);
  // The handler keeps a reference to the form and the member pointer, so the form must outlive the
  // button.
  b->OnClick = [&form, acao](vcl::TObject* s) { (form.*acao)(s); };
  return b;
}

}  // namespace

// Runs once the edits and `btnCopiar` exist, since it dereferences them. The memos are looked up
// first because `btnAddObservacaoExigencia` is placed beside one of them. The address and copy
// buttons use dialogs made by `CriaDialogosObservacoes`, which must have run before a click.
void Form::CriaObservacoes() {
  DBMemo2 = vcl::FindRequired<vcl::TDBMemo>(*this, "DBMemo2");
  DBMemo4 = vcl::FindRequired<vcl::TDBMemo>(*this, "DBMemo4");
  memObservacaoExigencia = vcl::FindRequired<vcl::TDBMemo>(*this, "memObservacaoExigencia");
  SpeedButton9 =
      Botao(*this, *DBEdit4, "SpeedButton9", "Endereço Importador", &Form::SpeedButton9Click);
  SpeedButton10 =
      Botao(*this, *DBEdit15, "SpeedButton10", "Endereço Notificado", &Form::SpeedButton10Click);
  SpeedButton11 =
      Botao(*this, *DBEdit5, "SpeedButton11", "Endereço Consignatário", &Form::SpeedButton11Click);
  buscas_.Cria(
      *this,
      {
          // The chosen row's own observation, by its key.
          {.edit = "DBMemo2",
           .botao = "SpeedButton13",
           .sql = [] { return std::string(kObservacoesBancoSQL); },
           .valores =
               [this] {
                 // Binds `:banco` to the order's current bank, so the list holds that bank's
                 // observations alone. `pode` has already refused an order without a bank.
                 return framework::Valores{
                     {"banco", rtl::Variant(static_cast<double>(ordem::Chave(F("CODIGO_BANCO"))))}};
               },
           .resultado = 3,
           .coluna = 1,
           .f3 = false,
           .pode =
               [this] {
                 // The focus moves before the test, so the memo gets it even when the search is
                 // refused.
                 FocaControle(DBMemo2);
                 // Without a bank the SQL would compare `CODIGO_BANCO` with nothing and list no
                 // rows, so the user is told to enter one instead.
                 if (!ordem::Vazio(F("CODIGO_BANCO"))) return true;
                 vcl::Application().MessageBox(texto::kInformeBanco, kTituloAdvertencia,
                                               vcl::MB_OK | vcl::MB_ICONWARNING);
                 return false;
               },
           .escolha =
               [this](const rtl::Variant& chave) {
                 // The list shows at most 250 characters, so the whole `OBSERVACAO` is read again
                 // by its key. A null result clears `BANCO_BRASIL`.
                 Substitui(F("BANCO_BRASIL"),
                           BuscaValor("NAVIR_VEN.ORDEM_VENDA_OBS_BANCO", "OBSERVACAO",
                                      "ID_ORDEM_VENDA_OBS_BANCO", chave));
               }},
          // The search shows 250 characters; the memo takes the whole text.
          {.edit = "DBMemo4",
           .botao = "SpeedButton14",
           .sql = [] { return std::string(kBancosExteriorSQL); },
           .coluna = 1,
           .f3 = false,
           .escolha =
               [this](const rtl::Variant& mostrado) {
                 // This list has no key, because DISTINCT works on the shown text, so the whole
                 // text is found by its first 250 characters. Two longer texts that agree that far
                 // appear as one row, and the order with the lowest `ID_ORDEM_VENDA` supplies the
                 // text.
                 const std::unique_ptr<db::TQuery> q = ordem::Consulta(kBancoExteriorSQL);
                 q->ParamByName("texto").SetAsString(mostrado.AsString());
                 q->Open();
                 // If no order holds that text any more, the shown one is used as it stands, at
                 // most 250 characters of it.
                 Substitui(F("BANCO_CO_RESPONSAVEL"),
                           q->IsEmpty() ? mostrado : q->Fields(0).Value());
               }},
          {.edit = "memObservacaoExigencia",
           .botao = "btnObservacaoExigencia",
           .sql = [] { return std::string(kExigenciasSQL); },
           .coluna = 1,
           .f3 = false,
           .escolha =
               [this](const rtl::Variant& chave) {
                 // The order receives a copy of the catalogue text, not its key.
                 Substitui(F("OBSERVACAO_EXIGENCIA"),
                           BuscaValor("NAVIR_VEN.ORDEM_VENDA_EXIGENCIA", "OBSERVACAO",
                                      "ID_ORDEM_VENDA_EXIGENCIA", chave));
               }},
      });
  // These buttons are made by `buscas_.Cria`, so they can be fetched only after it, by the name of
  // the memo each serves.
  SpeedButton13 = buscas_.Botao("DBMemo2");
  SpeedButton14 = buscas_.Botao("DBMemo4");
  btnObservacaoExigencia = buscas_.Botao("memObservacaoExigencia");
  for (vcl::TSpeedButton* b : {SpeedButton13, SpeedButton14}) {
    b->SetHint(texto::kPesquisaObservacao);
    b->SetShowHint(true);
  }
  btnAddObservacaoExigencia = Botao(*this, *memObservacaoExigencia, "btnAddObservacaoExigencia", "",
                                    &Form::btnAddObservacaoExigenciaClick);
  btnCopiar->OnClick = [this](vcl::TObject* s) { btnCopiarClick(s); };
}

void Form::CriaDialogosObservacoes() {
  // Component names must be unique under one owner, and both dialogs belong to the application.
  // With a second detail form open the name is already taken, so its dialog is created without it.
  auto nome = [](const char* n) { return vcl::Application().FindComponent(n) == nullptr ? n : ""; };
  // The complement form works on the list's own data source, and so on the order that is current
  // there.
  dlgComplemento = vcl::Create<TF_OrdemVendaExportacaoComplemento>(
      vcl::Application(), nome("F_OrdemVendaExportacaoComplemento"), *Lista.DS_MainTable);
  dlgCopia = vcl::Create<TF_OrdemVendaExportacaoCopia>(vcl::Application(),
                                                       nome("F_OrdemVendaExportacaoCopia"), *this);
}

namespace {

// Needs `CriaDialogosObservacoes` to have filled `dlgComplemento`; the three address buttons
// differ only in the `endereco` they pass.
void Complemento(Form& form, Endereco endereco) { form.dlgComplemento.Get()->Exibe(endereco); }

}  // namespace

void Form::SpeedButton9Click(vcl::TObject*) { Complemento(*this, Endereco::Importador); }

void Form::SpeedButton10Click(vcl::TObject*) { Complemento(*this, Endereco::Notificado); }

void Form::SpeedButton11Click(vcl::TObject*) { Complemento(*this, Endereco::Consignatario); }

void Form::btnAddObservacaoExigenciaClick(vcl::TObject*) {
  auto* catalogo =
      vcl::Create<TF_OrdemVendaDetalheExigencia>(*this, "F_OrdemVendaDetalheExigencia");
  // Frees the catalogue when the handler is left, even by an exception from `ShowModal`. Because
  // it is gone by then, the next click can create it again under the same name.
  struct Libera {
    TF_OrdemVendaDetalheExigencia* form;
    ~Libera() { form->Free(); }
  } libera{catalogo};
  catalogo->ShowModal();
}

void Form::btnCopiarClick(vcl::TObject*) {
  dlgCopia.Get()->ShowModal();
  // The result of the dialog is not looked at: the items are reloaded however it was closed, so
  // that copied ones show up.
  CarregaProdutos();
}
