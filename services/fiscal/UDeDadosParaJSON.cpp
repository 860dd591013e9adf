/*
 * Turns five constant tables into string lists whose lines each carry a heap-allocated mapping
 * entry, and takes them down again. Initialization walks the descriptors in kLists, creates each
 * list in its namespace-level variable and adds one entry per row, so a row's position in its
 * table is its index in the list. The lists hold plain pointers, so Finalization deletes the
 * entries before it drops the list that points to them. Between those two calls Entrada turns a
 * list index back into a typed entry. Constructor and destructor keep a shared count, by which a
 * caller can tell whether each entry built was also freed.
 */
#include "UDeDadosParaJSON.h"

#include <span>
#include <string_view>

namespace UDeDadosParaJSON {

std::unique_ptr<rtl::TStringList> CamposTitulo;
std::unique_ptr<rtl::TStringList> CamposImpressao;
std::unique_ptr<rtl::TStringList> CamposCedente;
std::unique_ptr<rtl::TStringList> CamposConta;
std::unique_ptr<rtl::TStringList> CamposConvenio;

namespace {

// Raised by the constructor and lowered by the destructor, so after a matching Initialization and
// Finalization it is back at its earlier value.
int live_entries = 0;

using T = TJSONTipoCampo;

// One entry: its key, its API field and its JSON type. In the lists keyed by
// column the key is also the dataset column (an empty key for an API field
// that no column feeds); in the lists keyed by API field both names of the
// entry stay empty.
struct Row {
  // The views point into string literals, which live as long as the program. Initialization copies
  // them into std::string for the list and the entry, so nothing built from a row depends on the
  // table.
  std::string_view key;
  std::string_view api;
  T type;
};

// The empty key occurs in 26 of these 58 rows, so a key does not identify every row, but the
// position does: TituloCodDesconto is at index 25 and TituloDataDesconto at 26. Inserting a row
// shifts the index of each row after it. Dates are typed as strings here, and VALOR is the one row
// typed as money.
constexpr Row kCamposTitulo[] = {
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", T::tpString},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", T::tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", T::tpString},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", T::tpString},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", T::tpString},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", T::tpString},
    {"EMAIL_FINANCEIRO", "SacadoEmail", T::tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", T::tpString},
    {"BAIRRO", "SacadoEnderecoBairro", T::tpString},
    {"CEP", "SacadoEnderecoCep", T::tpString},
    {"CIDADE", "SacadoEnderecoCidade", T::tpString},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", T::tpString},
    {"ENDERECO", "SacadoEnderecoLogradouro", T::tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", T::tpString},
    {"UF", "SacadoEnderecoUf", T::tpString},
    {"NOME_CLIENTE", "SacadoNome", T::tpString},
    {"SacadoTelefone", "SacadoTelefone", T::tpString},
    {"SacadoCelular", "SacadoCelular", T::tpString},
    {"DATA_EMISSAO", "TituloDataEmissao", T::tpString},
    {"DATA_VENCIMENTO", "TituloDataVencimento", T::tpString},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", T::tpString},
    {"NUMERO_TITULO", "TituloNumeroDocumento", T::tpString},
    {"VALOR", "TituloValor", T::tpMoney},
    {"ACEITE_COBRANCA", "TituloAceite", T::tpString},
    {"TituloDocEspecie", "TituloDocEspecie", T::tpString},
    {"", "TituloCodDesconto", T::tpString},
    {"DATA_DESCONTO", "TituloDataDesconto", T::tpString},
    {"DESCONTO", "TituloValorDescontoTaxa", T::tpString},
    {"", "TituloCodDesconto2", T::tpString},
    {"", "TituloDataDesconto2", T::tpString},
    {"", "TituloValorDescontoTaxa2", T::tpString},
    {"", "TituloCodigoJuros", T::tpString},
    {"", "TituloDataJuros", T::tpString},
    {"", "TituloValorJuros", T::tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", T::tpString},
    {"TituloDataMulta", "TituloDataMulta", T::tpString},
    {"MULTA", "TituloValorMultaTaxa", T::tpString},
    {"TituloCodProtesto", "TituloCodProtesto", T::tpString},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", T::tpString},
    {"", "TituloCodBaixaDevolucao", T::tpString},
    {"", "TituloPrazoBaixa", T::tpString},
    {"", "TituloSacadorAvalista", T::tpString},
    {"", "TituloSacadorAvalistaEndereco", T::tpString},
    {"", "TituloSacadorAvalistaCidade", T::tpString},
    {"", "TituloSacadorAvalistaCEP", T::tpString},
    {"", "TituloSacadorAvalistaUF", T::tpString},
    {"", "TituloInscricaoSacadorAvalista", T::tpString},
    {"", "TituloEmissaoBoleto", T::tpString},
    {"", "TituloCategoria", T::tpString},
    {"", "TituloPostagemBoleto", T::tpString},
    {"", "TituloCodEmissaoBloqueto", T::tpString},
    {"", "TituloOutrosAcrescimos", T::tpString},
    {"", "TituloInformacoesAdicionais", T::tpString},
    {"", "TituloInstrucoes", T::tpString},
    {"", "TituloParcela", T::tpString},
    {"", "TituloVariacaoCarteira", T::tpString},
    {"", "TituloCodigoReferencia", T::tpString},
    {"", "TituloTipoCobranca", T::tpString},
};
constexpr Row kCamposImpressao[] = {
    {"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", T::tpInteger},
};
// The key is itself the API field name here, so the api column is left blank rather than repeating
// it.
constexpr Row kCamposCedente[] = {
    {"CedenteRazaoSocial", "", T::tpString},
    {"CedenteNomeFantasia", "", T::tpString},
    {"CedenteCPFCNPJ", "", T::tpString},
    {"CedenteEnderecoLogradouro", "", T::tpString},
    {"CedenteEnderecoNumero", "", T::tpString},
    {"CedenteEnderecoComplemento", "", T::tpString},
    {"CedenteEnderecoBairro", "", T::tpString},
    {"CedenteEnderecoCEP", "", T::tpString},
    {"CedenteEnderecoCidadeIBGE", "", T::tpString},
    {"CedenteTelefone", "", T::tpString},
    {"CedenteEmail", "", T::tpString},
};
constexpr Row kCamposConta[] = {
    {"ContaCodigoBanco", "", T::tpString},        {"ContaAgencia", "", T::tpString},
    {"ContaAgenciaDV", "", T::tpString},          {"ContaNumero", "", T::tpString},
    {"ContaNumeroDV", "", T::tpString},           {"ContaTipo", "", T::tpString},
    {"ContaCodigoBeneficiario", "", T::tpString}, {"ContaCodigoEmpresa", "", T::tpString},
    {"ContaValidacaoAtiva", "", T::tpBoolean},    {"ContaImpressaoAtualizada", "", T::tpBoolean},
};
constexpr Row kCamposConvenio[] = {
    {"ConvenioNumero", "", T::tpString},
    {"ConvenioDescricao", "", T::tpString},
    {"ConvenioCarteira", "", T::tpString},
    {"ConvenioEspecie", "", T::tpString},
    {"ConvenioPadraoCNAB", "", T::tpString},
    {"ConvenioReiniciarDiariamente", "", T::tpBoolean},
    {"ConvenioNumeroRemessa", "", T::tpString},
    {"ConvenioUtilizaVan", "", T::tpBoolean},
    {"Conta", "", T::tpInteger},
    {"ConvenioDensidaDeRemessa", "", T::tpInteger},
    {"ConvenioApiId", "", T::tpString},
    {"ConvenioApiKey", "", T::tpString},
    {"ConvenioApiSecret", "", T::tpString},
    {"ConvenioEstacao", "", T::tpString},
    {"ConvenioNossoNumeroBanco", "", T::tpBoolean},
};

// Tells whether a row's key is also copied into its entry as the dataset column. With kColumn,
// "DATA_VENCIMENTO" becomes both the line and the entry's column; with kApiField, "ContaAgencia"
// becomes the line and the entry's column stays empty.
enum class Key { kColumn, kApiField };

struct List {
  // Address of the variable, not of the list: the list does not exist until Initialization fills
  // the variable, and Finalization has to empty it again.
  std::unique_ptr<rtl::TStringList>* variable;
  // Takes its length from the array, so a row added to a table is picked up without a count to
  // update.
  std::span<const Row> rows;
  Key key;
};

// The lists in the order they are built and released.
const List kLists[] = {
    {&CamposTitulo, kCamposTitulo, Key::kColumn},
    {&CamposImpressao, kCamposImpressao, Key::kColumn},
    {&CamposCedente, kCamposCedente, Key::kApiField},
    {&CamposConta, kCamposConta, Key::kApiField},
    {&CamposConvenio, kCamposConvenio, Key::kApiField},
};

}  // namespace

TDeDadosParaJSON::TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(std::move(ANomeColunaDataSet)),
      FNomeColunaAPI(std::move(ANomeColunaAPI)),
      FTipoDoCampoJSON(ATipoDoCampoJSon) {
  // Copying is deleted for this class, so this constructor is the one place where an entry comes
  // into being and the count cannot miss one.
  ++live_entries;
}

TDeDadosParaJSON::~TDeDadosParaJSON() { --live_entries; }

int TDeDadosParaJSON::LiveCount() { return live_entries; }

// The cast is unchecked: the line's object must be a TDeDadosParaJSON, as it is for each line
// Initialization adds, and the index must exist in the list. The reference dies with Finalization.
TDeDadosParaJSON& Entrada(const rtl::TStringList& list, int index) {
  return *static_cast<TDeDadosParaJSON*>(list.Objects(index));
}

void Initialization() {
  // CamposTitulo stands for all five lists, being the first one built. Without this test a second
  // call would replace the lists and lose the pointers to their entries. Finalization empties the
  // variable, so a later call builds again.
  if (CamposTitulo) return;
  for (const List& list : kLists) {
    *list.variable = std::make_unique<rtl::TStringList>();
    for (const Row& row : list.rows) {
      // Decides whether the entry gets the key as its column name. The line's text is the key in
      // both cases.
      const bool by_column = list.key == Key::kColumn;
      // The entry has an owner until the list has accepted it, so an exception from AddObject
      // frees it instead of leaking it.
      auto entry = std::make_unique<TDeDadosParaJSON>(std::string(by_column ? row.key : ""),
                                                      std::string(row.api), row.type);
      (*list.variable)->AddObject(std::string(row.key), entry.get());
      // From here the list's pointer is the sole handle on the entry, and Finalization has to
      // delete it.
      entry.release();
    }
  }
}

void Finalization() {
  for (const List& list : kLists) {
    // Makes a second Finalization, or one without an Initialization, harmless: an emptied variable
    // is skipped.
    if (!*list.variable) continue;
    rtl::TStringList& entries = **list.variable;
    for (int i = 0; i < entries.Count(); ++i) {
      // The cast gives delete the concrete type, so the destructor runs, frees both strings and
      // lowers the count. The list still holds the stale pointer afterwards, so nothing may read
      // its objects before it is released below.
      delete static_cast<TDeDadosParaJSON*>(entries.Objects(i));
    }
    // The variable reads as empty before the list goes.
    std::unique_ptr<rtl::TStringList> released = std::move(*list.variable);
    // Frees the list's own lines; the entries are already gone.
    released.reset();
  }
}

}  // namespace UDeDadosParaJSON
