// The CT-e binding: the figures and order of its registration in its four
// steps, what each operation registers, the members of the contracts it
// registers, look-ups of the types that share an XML name, its own contracts'
// presence flags, options and release, and the guard. Figures, names and
// lists are written here from the service's description, independently of the
// binding data.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "WSCTe.h"
#include "WSCargas.h"
#include "call_counts.h"
#include "port_checks.h"
#include "soap/attribute_list.h"
#include "soap/port_testing.h"
#include "soap/registries.h"
#include "soap/release_recorder.h"

namespace WSCTe {
namespace {

using fiscal_testing::CountCalls;
using fiscal_testing::CountTypeCalls;
using fiscal_testing::IsContract;
using fiscal_testing::TypeCall;
using fiscal_testing::TypeCalls;
using fiscal_testing::TypeFigures;
using Counts = std::map<std::string, int>;

using fiscal_testing::kArrays;
using fiscal_testing::kDataContracts;
using fiscal_testing::kEnvelopes;
using fiscal_testing::kMessage;
using fiscal_testing::kService;
using fiscal_testing::Ns;

const std::string kCarga = Ns("Dominio.ObjetosDeValor.WebService.Carga");
const std::string kWebServiceCTe = Ns("Dominio.ObjetosDeValor.WebService.CTe");
const std::string kEmbarcadorCTe = Ns("Dominio.ObjetosDeValor.Embarcador.CTe");
const std::string kEnumeradores = Ns("Dominio.ObjetosDeValor.Embarcador.Enumeradores");

// Positions in the call log: 3 port-type calls, then 42 methods with 110
// parameter registrations (68 parameters and 42 results), then the four
// steps of 108, 109, 127 and 58 type registrations.
constexpr std::size_t kFirstTypeCall = 3 + 42 + 110;
// The step sizes are needed one by one to find where each step starts within the type
// registrations: at 0, 108, 217 and 344, ending at 402. A registration that moves between steps
// changes two of them and leaves the total alone.
constexpr std::size_t kSteps[] = {108, 109, 127, 58};
// 155 calls before the types and 402 for them give 557, the figure the first test writes out as a
// number of its own.
constexpr std::size_t kCalls = kFirstTypeCall + 108 + 109 + 127 + 58;

// Checks the registration twice: as text in the call log, which shows the kinds and positions of
// calls, and as classified type calls, which tell a contract from an element although both are
// logged as RegisterXSClass.
TEST(CTeRegistration, FiguresOfThePortAndTheFourSteps) {
  const std::vector<std::string> log = soap::RecordedCalls(Register);
  // Stops here on a wrong total, since the positions used below would then point at other calls.
  ASSERT_EQ(log.size(), 557u);
  fiscal_testing::ExpectPortTypeCalls(log, "ICTe");
  // The range starts after the three port-type calls and ends where the types begin. 110 is one
  // registration for each of the 42 results plus the 68 parameters that the operations test lists.
  EXPECT_EQ(CountCalls(log, 3, kFirstTypeCall),
            (Counts{{"RegisterMethodInfo", 42}, {"RegisterParamInfo", 110}}));

  // Arrays, enumerations, contracts, elements and item names of each step.
  const std::vector<TypeCall> calls = TypeCalls(Register);
  // TypeCalls leaves out port, method and parameter calls, so its positions start at 0 where the
  // log's start at 155.
  ASSERT_EQ(calls.size(), kCalls - kFirstTypeCall);
  // Each row adds up to its step's size: 24 + 33 + 26 + 17 + 8 = 108 for the first. The columns
  // follow the order of TypeCall, whose values serve as indexes in CountTypeCalls, so reordering
  // that enumeration would shift these figures.
  const std::vector<TypeFigures> steps = {
      {24, 33, 26, 17, 8}, {3, 29, 36, 32, 9}, {19, 0, 40, 41, 27}, {3, 0, 17, 29, 9}};
  // Running start of the step within the type calls; it grows by each step's size in turn.
  std::size_t at = 0;
  for (std::size_t s = 0; s < steps.size(); ++s) {
    EXPECT_EQ(CountTypeCalls(calls, at, at + kSteps[s]), steps[s]) << "step " << s + 1;
    at += kSteps[s];
  }
  // The totals by column, for example 33 + 29 + 0 + 0 = 62 enumerations. Contracts and elements
  // both come to 119, since each contract has a type class and an element class.
  EXPECT_EQ(CountTypeCalls(calls, 0, calls.size()), (TypeFigures{49, 62, 119, 119, 53}));
  // Together with the check of the last call this pins both ends of the type registrations, so a
  // call put before or after them shows even where the counts would agree.
  EXPECT_EQ(log[kFirstTypeCall], "RegisterXSInfo(ArrayOfCTeAnterior, " +
                                     soap::Quoted(kWebServiceCTe) +
                                     ", \"ArrayOfCTeAnterior\", \"\")");
  EXPECT_EQ(log.back(), "RegisterXSClass(Componente, " +
                            soap::Quoted(Ns("Dominio.ObjetosDeValor.Embarcador.Frete")) +
                            ", \"Componente\", \"\", false, ocDefault)");
}

// The step (1 to 4) of each type registration, by the class or type it
// registers; item names are left out.
std::map<const soap::TTypeInfo*, int> StepOfEachType() {
  // Walks two results side by side: the registry's entries, which give the type information, and
  // the classified calls, which give the position. They come from separate runs of Register, which
  // works because both runs register in the same order and hand over the same type objects, so the
  // pointers can serve as map keys.
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  const std::vector<soap::TRemRegEntry> entries = rem.Entries();
  const std::vector<TypeCall> calls = TypeCalls(Register);
  std::map<const soap::TTypeInfo*, int> step;
  // The two counters advance differently: at moves with each type call, entry with each one that
  // creates a registry entry. The first two entries are there before Register runs and belong to
  // no step.
  std::size_t entry = 2, at = 0;
  for (int s = 0; s < 4; ++s) {
    // The end is fixed when the step begins, before at moves on: the second step runs from 108 up
    // to, but not including, 217.
    for (std::size_t end = at + kSteps[s]; at < end; ++at) {
      // An item name adds a name to a class already registered and no entry of its own, so entry
      // stays put for it. Advancing there would pair each later call with the wrong type.
      if (calls[at] != TypeCall::kItemName) step[entries.at(entry++).info] = s + 1;
    }
  }
  return step;
}

// An element class derives from its type class, so the two are separate registrations and may fall
// in different steps. The test finds the pairs that are split and compares them with the list
// below, then checks in the log that item names directly follow their class.
TEST(CTeRegistration, ElementsInALaterStepAndItemNamesRightAfterTheirClass) {
  // The 17 contracts whose element class comes in a later step than their
  // type class, with the two steps.
  using Later = std::tuple<std::string, std::string, int, int>;
  // These pairs explain the uneven figures of contracts and elements in the first test. In step 2,
  // 36 contracts are registered, 7 of them wait for their element and 3 elements arrive from step
  // 1, which gives 36 - 7 + 3 = 32 elements.
  const std::set<Later> want = {{"FaturasCTe", "WebService.CTe", 1, 2},
                                {"Pais", "Embarcador.Localidade", 1, 2},
                                {"Localidade", "", 1, 2},
                                {"Porto", "Embarcador.Carga", 1, 4},
                                {"Anexo", "Embarcador.Carga", 1, 4},
                                {"TipoContainer", "Embarcador.Carga", 1, 4},
                                {"DadosBancarios", "Embarcador.Pessoas", 1, 4},
                                {"Schedule", "Embarcador.Carga", 1, 4},
                                {"TerminalPorto", "Embarcador.Carga", 1, 4},
                                {"Observacao", "Embarcador.CTe", 2, 3},
                                {"Empresa", "Embarcador.Pessoas", 2, 3},
                                {"Viagem", "Embarcador.Carga", 2, 4},
                                {"Navio", "Embarcador.Carga", 2, 4},
                                {"Motorista", "Embarcador.Carga", 2, 4},
                                {"MotoristaContato", "Embarcador.Carga", 2, 4},
                                {"Pessoa", "Embarcador.Pessoas", 2, 4},
                                {"ICMS", "Embarcador.ICMS", 3, 4}};
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  const std::map<const soap::TTypeInfo*, int> step = StepOfEachType();
  std::set<Later> later;
  int elements = 0;
  for (const soap::TRemRegEntry& e : rem.Entries()) {
    // Arrays and enumerations have no parent class to follow, so they have to be passed over
    // before the cast to class information.
    if (!IsContract(e.info)) continue;
    const auto* parent = static_cast<const soap::TClassInfo*>(e.info)->parent;
    // A class directly below the remotable base is a type class; what remains are the element
    // classes.
    if (parent == &soap::kTRemotableInfo) continue;
    ++elements;
    // The parent must have a step of its own, or the look-ups that follow would throw and hide
    // which class was at fault.
    ASSERT_TRUE(step.count(parent)) << e.name << " before its type class";
    // A pair within one step is the ordinary case and is not listed.
    if (step.at(parent) == step.at(e.info)) continue;
    std::string path = e.name_space.substr(kDataContracts.size());
    // Shortens the name space to the form used in the list. sizeof counts the literal's
    // terminating null, 22 letters and dots plus 1, so the cut also takes the dot that follows:
    // "Dominio.ObjetosDeValor.Embarcador.Carga" becomes "Embarcador.Carga". The bare name space
    // has nothing after it, so it is handled first.
    path = path == "Dominio.ObjetosDeValor" ? "" : path.substr(sizeof("Dominio.ObjetosDeValor"));
    later.insert({e.XMLName(), path, step.at(parent), step.at(e.info)});
  }
  // Guards against a loop that skipped too much: with elements missed, the set of split pairs
  // could still match.
  EXPECT_EQ(elements, 119);
  EXPECT_EQ(later, want);

  // An item name's class is the class registered last, and a type class.
  const std::vector<std::string> log = soap::RecordedCalls(Register);
  // Name of the class whose item names may follow at this point of the log. It is kept across
  // consecutive item names, so a class may have several.
  std::string last_class;
  for (std::size_t i = kFirstTypeCall; i < log.size(); ++i) {
    const auto [kind, subject] = fiscal_testing::KindAndSubject(log[i]);
    if (kind == "RegisterXSClass") last_class = subject;
    // After an array or an enumeration no item name may come; with the name cleared, a stray one
    // is compared with an empty string and fails.
    if (kind == "RegisterXSInfo") last_class.clear();
    if (kind != "RegisterExternalPropName") continue;
    EXPECT_EQ(subject, last_class) << log[i];
  }
}

// The operations in slot order with the XML name of their result envelope.
const std::vector<fiscal_testing::Operation> kOperations = {
    {"BuscarAverbacaoCTes", "RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU"},
    {"BuscarCTes", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU"},
    {"BuscarCTesTk", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU"},
    {"BuscarCTesPorCarga", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU"},
    {"BuscarCTesPorOcorrencia", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU"},
    {"BuscarCTesPorBoleto", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU"},
    {"BuscarCTesPorPeriodo", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU"},
    {"BuscarCTesPorPeriodoTk", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU"},
    {"BuscarCTesComplementaresAguardandoIntegracao",
     "RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU"},
    {"ConfirmarIntegracaoCTeComplementar", "RetornoOfboolean"},
    {"GerarCCe", "RetornoOfboolean"},
    {"EnviarCCe", "RetornoOfboolean"},
    {"ConfirmarRecebimentoCancelamentoCTeComplementar", "RetornoOfboolean"},
    {"BuscarCTePorProtocolo", "RetornoOfCTepIzbOyUQ"},
    {"InformarPrevisaoPagamentoCTe", "RetornoOfboolean"},
    {"ConfirmarPagamentoCTe", "RetornoOfboolean"},
    {"BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta",
     "RetornoOfPaginacaoOfint51p1vPsU"},
    {"BuscarTitulosPorPeriodo", "RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU"},
    {"BuscarCTeCanceladoPorProtocolo", "RetornoOfCTepIzbOyUQ"},
    {"ConfirmarConsultaCTeCancelado", "RetornoOfboolean"},
    {"BuscarOutrosDocsPorPeriodo", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU"},
    {"BuscarFaturaCTes", "RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU"},
    {"QuitarTituloCTe", "RetornoOfboolean"},
    {"BuscarFaturasCTePorProtocolo", "RetornoOfFaturasCTepIzbOyUQ"},
    {"BuscarNotaFiscal", "RetornoOfDocumentosCTepIzbOyUQ"},
    {"BuscarCTesFaturadosPendenteDeIntegracao", "RetornoOfPaginacaoOfint51p1vPsU"},
    {"ConfirmarIntegracaoCTeFaturado", "RetornoOfboolean"},
    {"VerificarSituacaoCTe", "RetornoOfArrayOfSituacaoCTepIzbOyUQ"},
    {"EnviarArquivoXMLCTe", "RetornoOfstring"},
    {"AnularCTe", "RetornoOfboolean"},
    {"IntegrarDadosCTesAnteriores", "RetornoOfboolean"},
    {"IntegrarCTesAnteriores", "RetornoOfboolean"},
    {"ReemitirCTesRejeitados", "RetornoOfboolean"},
    {"RetornarIntegracaoPagamento", "RetornoOfboolean"},
    {"BuscarCTePorChave", "RetornoOfCTe_S2VakUsz"},
    {"EnviarCTeAnterior", "RetornoOfboolean"},
    {"EnviarDadosAverbacao", "RetornoOfboolean"},
    {"BuscarDadosAverbacao", "RetornoOfArrayOfDadosAverbacao_S2VakUsz"},
    {"SalvarDadosDoMercante", "RetornoOfboolean"},
    {"IntegrarDadosCTeAnteriores", "RetornoOfboolean"},
    {"RealizarAnulacaoGerencial", "RetornoOfboolean"},
    {"EnviarCTe", "RetornoOfboolean"},
};

// Compares each operation with hand-written expectations in three ways: its result envelope by
// slot, the parameters registered for it by name, and for some operations the full parameter
// order, including those that are not registered.
TEST(CTeRegistration, EachOperationItsResultAndItsParameters) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  const soap::TInterfaceInfo& port = ICTe::InterfaceInfo();
  EXPECT_EQ(port.guid, "{34419398-8DEB-8BCA-3692-08ABF2F5E622}");
  fiscal_testing::ExpectOperations(inv, rem, port, kService, kEnvelopes, kOperations);

  // Every registered parameter, operation by operation; the int and decimal
  // ones have none.
  using P = soap::testing::ParamRegistration;
  // Builds a string parameter, which has an empty name space. The tally further down recognises
  // strings by exactly that.
  const auto str = [](const char* name) { return P{name, "", "", 4}; };
  // This parameter and the next recur in many operations, so they are written once. It is used in
  // 6 operations, which the last check of this test counts again from the registry.
  const P protocolo{"protocolo", kCarga, "", 4};
  const P tipo{"tipoDocumentoRetorno", kEnumeradores, "", 0};
  // An operation whose parameters are all unregistered still has a row, with an empty list, so
  // that a registration appearing there by mistake is noticed. A third name, such as "CTe" for
  // Ctes, is given for the array parameters.
  const soap::testing::ParamCases cases = {
      {"BuscarAverbacaoCTes", {protocolo, tipo}},
      {"BuscarCTes", {protocolo, tipo}},
      {"BuscarCTesTk", {protocolo, tipo, str("token")}},
      {"BuscarCTesPorCarga", {tipo}},
      {"BuscarCTesPorOcorrencia", {tipo}},
      {"BuscarCTesPorBoleto", {str("nossoNumeroBoleto"), str("numeroBanco"), tipo}},
      {"BuscarCTesPorPeriodo",
       {str("dataInicial"), str("dataFinal"), tipo, str("codigoTipoOperacao"), str("situacao")}},
      {"BuscarCTesPorPeriodoTk",
       {str("dataInicial"), str("dataFinal"), tipo, str("codigoTipoOperacao"), str("situacao"),
        str("token")}},
      {"BuscarCTesComplementaresAguardandoIntegracao", {tipo, str("codificarUTF8")}},
      {"ConfirmarIntegracaoCTeComplementar", {}},
      {"GerarCCe", {{"camposCCe", kWebServiceCTe, "", 4}}},
      {"EnviarCCe", {{"cce", kWebServiceCTe, "", 4}}},
      {"ConfirmarRecebimentoCancelamentoCTeComplementar", {}},
      {"BuscarCTePorProtocolo", {tipo}},
      {"InformarPrevisaoPagamentoCTe", {str("dataPrevisaoPagamento"), str("observacao")}},
      {"ConfirmarPagamentoCTe", {str("dataPagamento"), str("observacao")}},
      {"BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta", {}},
      {"BuscarTitulosPorPeriodo", {str("dataInicial"), str("dataFinal")}},
      {"BuscarCTeCanceladoPorProtocolo", {str("statusCTe")}},
      {"ConfirmarConsultaCTeCancelado", {}},
      {"BuscarOutrosDocsPorPeriodo", {str("dataInicial"), str("dataFinal"), tipo}},
      {"BuscarFaturaCTes", {protocolo, tipo}},
      {"QuitarTituloCTe", {str("dataPagamento"), str("observacao")}},
      {"BuscarFaturasCTePorProtocolo", {}},
      {"BuscarNotaFiscal", {str("chaveNFe")}},
      {"BuscarCTesFaturadosPendenteDeIntegracao", {}},
      {"ConfirmarIntegracaoCTeFaturado", {}},
      {"VerificarSituacaoCTe", {{"chavesCTe", kArrays, "string", 4}}},
      {"EnviarArquivoXMLCTe", {{"arquivo", kMessage, "", 0}}},
      {"AnularCTe",
       {str("dataEventoDesacordo"), str("cnpjTomador"), str("observacaoCTeAnulacao"),
        str("observacaoCTeSustituicao")}},
      {"IntegrarDadosCTesAnteriores", {protocolo, {"Ctes", kEmbarcadorCTe, "CTe", 4}}},
      {"IntegrarCTesAnteriores", {protocolo, {"TokensXMLCtes", kEmbarcadorCTe, "TokenCte", 4}}},
      {"ReemitirCTesRejeitados", {}},
      {"RetornarIntegracaoPagamento",
       {{"retornoIntegracaoPagamento", Ns("Dominio.ObjetosDeValor.Embarcador.Escrituracao"), "",
         4}}},
      {"BuscarCTePorChave", {str("chaveCTe")}},
      {"EnviarCTeAnterior",
       {{"cte", kEmbarcadorCTe, "", 4}, str("numeroCarga"), str("numeroBooking"), str("numeroOS")}},
      {"EnviarDadosAverbacao",
       {{"dadosAverbacao", kEmbarcadorCTe, "", 4},
        str("numeroCarga"),
        str("numeroBooking"),
        str("numeroOS")}},
      {"BuscarDadosAverbacao", {str("chaveCTe")}},
      {"SalvarDadosDoMercante", {{"dadosDoMercante", kWebServiceCTe, "", 4}}},
      {"IntegrarDadosCTeAnteriores", {{"dadosCtes", kWebServiceCTe, "", 4}}},
      {"RealizarAnulacaoGerencial", {{"requestAnulacao", kWebServiceCTe, "", 4}}},
      {"EnviarCTe", {{"cte", kEmbarcadorCTe, "", 4}}},
  };
  // One row per operation, 42 in all; an operation left out of the cases would otherwise go
  // unchecked.
  ASSERT_EQ(cases.size(), kOperations.size());
  soap::testing::ExpectParams(inv, port, cases);
  // 18 contract and array, 12 enumeration, 1 byte stream and 37 string
  // parameters.
  Counts kinds;
  // Tallies the expectations themselves, as a check on the hand-written list: 1 + 18 + 12 + 37 =
  // 68 parameters, the number behind the 110 registrations in the first test.
  for (const auto& [op, params] : cases) {
    for (const P& p : params) {
      // The order of the conditions matters: strings, enumerations and the byte stream are picked
      // out by their name spaces, and whatever is left counts as a contract or array.
      kinds[p.ns.empty()            ? "string"
            : p.ns == kEnumeradores ? "enumeration"
            : p.ns == kMessage      ? "byte stream"
                                    : "contract or array"]++;
    }
  }
  EXPECT_EQ(
      kinds,
      (Counts{{"byte stream", 1}, {"contract or array", 18}, {"enumeration", 12}, {"string", 37}}));

  // The token is third in BuscarCTesTk but last in BuscarCTesPorPeriodoTk; the
  // securities search takes its page before its dates.
  const auto names = [&](std::size_t slot) {
    // Reads the port's own description, not the registry, so the int parameters show up as well.
    // That is why "inicio" and "limite" appear in these lists and not in the cases above. Slots
    // count from 0, so 2 is BuscarCTesTk and 17 is BuscarTitulosPorPeriodo.
    std::vector<std::string> out;
    for (const soap::TParamInfo& p : port.methods[slot].params) out.emplace_back(p.name);
    return out;
  };
  EXPECT_EQ(names(2), (std::vector<std::string>{"protocolo", "tipoDocumentoRetorno", "token",
                                                "inicio", "limite"}));
  // Seen through the cases alone the token is last in both operations; in slot 2 the two
  // unregistered page parameters come after it.
  EXPECT_EQ(names(7).back(), "token");
  EXPECT_EQ(names(17), (std::vector<std::string>{"inicio", "limite", "dataInicial", "dataFinal"}));
  // Looks the name up across the whole port: all 6 uses must share one name space, so a single use
  // bound elsewhere would add a second key to the map.
  EXPECT_EQ(soap::testing::WhereRegistered(inv, port, "protocolo"),
            (std::map<std::string, int>{{kCarga, 6}}));
}

TEST(CTeContracts, MembersOfTheRegisteredContracts) {
  // 119 is again the number of type classes, as in the registration figures; the second figure is
  // the sum of their members. A member lost from one contract changes it even where no other test
  // names that contract.
  EXPECT_EQ(fiscal_testing::ContractsAndMembers(Register), std::make_pair(119, 1058));
}

// One XML name can stand for different classes, and the name space decides which. A look-up that
// went by the name alone would read a reply into the wrong class.
TEST(CTeLookups, SameNamesByNamespace) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  // Most names appear twice, with different classes expected, so swapping two registrations fails
  // on both rows. The last row expects nothing: this binding registers no Pedido in that name
  // space, and the look-up must not fall back on the Pedido of another.
  const std::vector<std::tuple<std::string, std::string, const soap::TClassInfo*>> classes = {
      {kEmbarcadorCTe, "CTe", &WSCargas::CTe3::ClassInfo()},
      {kWebServiceCTe, "CTe", &WSCargas::CTe4::ClassInfo()},
      {kEmbarcadorCTe, "CTeComplementar", &WSCargas::CTeComplementar2::ClassInfo()},
      {kWebServiceCTe, "CTeComplementar", &CTeComplementar3::ClassInfo()},
      {kEmbarcadorCTe, "Observacao", &WSCargas::Observacao3::ClassInfo()},
      {Ns("Dominio.ObjetosDeValor.CTe"), "Observacao", &WSCargas::Observacao4::ClassInfo()},
      {Ns("Dominio.ObjetosDeValor"), "Motorista", &WSCargas::Motorista5::ClassInfo()},
      {Ns("Dominio.ObjetosDeValor.Embarcador.Carga"), "Motorista",
       &WSCargas::Motorista6::ClassInfo()},
      {Ns("Dominio.ObjetosDeValor.Embarcador.Financeiro"), "CentroResultado",
       &WSCargas::CentroResultado3::ClassInfo()},
      {Ns("Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil"), "CentroResultado",
       &WSCargas::CentroResultado4::ClassInfo()},
      {kEmbarcadorCTe, "UnidadeMedida", &WSCargas::UnidadeMedida3::ClassInfo()},
      {Ns("Dominio.ObjetosDeValor.WebService.Ocorrencia"), "Pedido", &Pedido2::ClassInfo()},
      {kCarga, "Pedido", nullptr},
  };
  for (const auto& [ns, name, cls] : classes) {
    EXPECT_EQ(rem.FindClass(ns, name), cls) << ns << " " << name;
  }
  // UnidadeMedida is an enumeration in Dominio.Enumeradores.
  EXPECT_EQ(rem.FindType(Ns("Dominio.Enumeradores"), "UnidadeMedida"),
            &WSCargas::typeinfo::UnidadeMedida2);
  // The same pair finds a type but no class, because FindClass does not return an enumeration. In
  // the other name space UnidadeMedida is a class, as the table above expects.
  EXPECT_EQ(rem.FindClass(Ns("Dominio.Enumeradores"), "UnidadeMedida"), nullptr);
  // Arrays share names as well: ArrayOfCTe is a different array type in each of the two name
  // spaces.
  EXPECT_EQ(rem.FindType(kEmbarcadorCTe, "ArrayOfCTe"), &WSCargas::typeinfo::ArrayOfCTe);
  EXPECT_EQ(rem.FindType(kWebServiceCTe, "ArrayOfCTe"), &WSCargas::typeinfo::ArrayOfCTe2);
}

// Two bindings can register the same cargo class in one pair of registries, in either order. The
// result of a look-up must not depend on which came first.
TEST(CTeLookups, CargoComplementaryCTeIsTheCargoClassWhicheverRegistersFirst) {
  // The cargo binding's element class goes in under a local name of this
  // binding, with its XML name as external name.
  const std::vector<std::string> log = soap::RecordedCalls(Register);
  const std::string local = "RegisterXSClass(CTeComplementar, " + soap::Quoted(kEmbarcadorCTe) +
                            ", \"CTeComplementar4\", \"CTeComplementar\", false, ocDefault)";
  // Exactly one such call: none would mean the class went in under its plain name, two that it was
  // registered twice.
  EXPECT_EQ(std::count(log.begin(), log.end(), local), 1);
  // Each pass builds new registries, since entries left from the first order would decide the
  // outcome of the second.
  for (const bool cargo_first : {true, false}) {
    soap::TInvokableRegistry inv;
    soap::TRemotableClassRegistry rem;
    if (cargo_first) WSCargas::Register(inv, rem);
    Register(inv, rem);
    if (!cargo_first) WSCargas::Register(inv, rem);
    // The look-up by XML name yields CTeComplementar2, not the element class CTeComplementar that
    // the local name belongs to.
    EXPECT_EQ(rem.FindClass(kEmbarcadorCTe, "CTeComplementar"),
              &WSCargas::CTeComplementar2::ClassInfo())
        << cargo_first;
    // This binding's own class of the same XML name has to remain reachable beside the cargo one.
    EXPECT_EQ(rem.FindClass(kWebServiceCTe, "CTeComplementar"), &CTeComplementar3::ClassInfo())
        << cargo_first;
    // The opposite direction, from the element class to its XML name. It must give the external
    // name "CTeComplementar"; the local "CTeComplementar4" would put a wrong element name in a
    // message.
    const auto element = rem.XSDInfo(WSCargas::CTeComplementar::ClassInfo());
    // Stops before the result is dereferenced when the class is not registered.
    ASSERT_TRUE(element);
    EXPECT_EQ(std::tie(element->name_space, element->xml_name),
              std::tie(kEmbarcadorCTe, "CTeComplementar"));
  }
}

// Presence is kept apart from the value: a member counts as present once it has been set, even to
// an empty value. Otherwise a caller could not send an explicit 0 or false, since it would look
// the same as a member left alone.
TEST(CTeContracts, PresenceFlagsOptionsAndNamesAsWritten) {
  // New: every presence test false.
  fiscal_testing::ExpectNewContractsStoreNothing(DeclaredTypes());
  // Written with "", 0, false or an empty array: exactly those present.
  CampoCCe2 campo;
  // Three values that equal a type's default, so a presence test that compared with the default
  // would wrongly report them as absent.
  campo.SetDescricao("");
  campo.SetNumeroItemAlterado(0);
  campo.SetIndicadorRepeticao(false);
  // Goes over all the members, so it also catches a setter that marks a neighbouring member as
  // present.
  for (const soap::TPropInfo& p : CampoCCe2::ClassInfo().props) {
    EXPECT_EQ(p.is_stored(campo), p.name == "Descricao" || p.name == "NumeroItemAlterado" ||
                                      p.name == "IndicadorRepeticao")
        << p.name;
  }
  // An empty array that was set is present too, unlike one that was not set at all.
  CamposCCe2 campos;
  campos.SetCampoCCe({});
  EXPECT_TRUE(campos.IsCampoCCeStored());

  // Members whose options set them apart: the nillable enumeration and
  // decimal, the dateTime that is not nillable, and value members that are
  // optional only.
  const std::vector<std::tuple<const soap::TClassInfo*, std::string, int>> options = {
      {&Faturas2::ClassInfo(), "SituacaoFatura", 5},
      {&CTeFatura2::ClassInfo(), "SituacaoFatura", 5},
      {&Titulo2::ClassInfo(), "StatusPagamento", 1},
      {&Faturas2::ClassInfo(), "DataEmissaoFatura", 5},
      {&FaturasCTe2::ClassInfo(), "Desconto", 1},
      {&DadosAverbacao2::ClassInfo(), "Percentual", 5},
      {&DadosAverbacao2::ClassInfo(), "Adicional", 1},
      {&ApoliceSeguro2::ClassInfo(), "DataUltimoAlerta", 5},
      {&ApoliceSeguro2::ClassInfo(), "FimVigencia", 1},
      {&ApoliceSeguro2::ClassInfo(), "InicioVigencia", 1},
      {&CCe2::ClassInfo(), "Status", 1},
      {&RetornoOfArrayOfDadosAverbacao_S2VakUsz2::ClassInfo(), "Objeto", 5},
  };
  // Looks members up by name, so the table does not depend on their position, and names class and
  // member when an option differs.
  for (const auto& [cls, member, want] : options) {
    EXPECT_EQ(fiscal_testing::Member(*cls, member).xml_options, want) << cls->name << "." << member;
  }
  // Letters as the service writes them.
  const auto last = [](const soap::TClassInfo& cls) { return cls.props.back().name; };
  EXPECT_EQ(last(RetornoIntegracaoPagamento2::ClassInfo()), "ProtolocoIntegracao");
  EXPECT_EQ(last(DadosAverbacao2::ClassInfo()), "tentativasIntegracao");
  // The unusual spellings in these checks are expected as they stand. They are the names in the
  // service's messages, so tidying one here and in the binding would break the match with the XML.
  EXPECT_EQ(DadosAverbacao2::ClassInfo().props[15].name, "NummeroBooking");
  // The same idea is spelt with a small t here and a capital T in the next contract; the names are
  // compared letter by letter, so the two cannot be unified.
  EXPECT_EQ(DadosDoMercante2::ClassInfo().props[0].name, "ChaveCte");
  EXPECT_EQ(SituacaoCTe2::ClassInfo().props[0].name, "ChaveCTe");
  EXPECT_EQ(typeinfo::SituacaoFatura.values[0], "EmAntamento");
  EXPECT_EQ(typeinfo::StatusTitulo.values[2], "Atrazada");
  // The third value differs between the two enumerations, so this line and the next show that they
  // were not swapped.
  EXPECT_EQ(typeinfo::IntegradoraAverbacao.values[2], "Quorum");
  EXPECT_EQ(typeinfo::SeguradoraAverbacao.values[2], "Bradesco");
  // SeguradoraAverbacao of DadosAverbacao is the other enumeration.
  EXPECT_EQ(DadosAverbacao2::ClassInfo().props[18].type, &typeinfo::IntegradoraAverbacao);
  // Compares addresses, as the two enumerations are told apart by their type objects and not by
  // the name of the member that uses them.
  EXPECT_EQ(ApoliceSeguro2::ClassInfo().props[11].type, &typeinfo::SeguradoraAverbacao);
}

// Each object notes its label when it is released. The order shows that an owner's members go
// before the owner itself and that they go in the order the contract declares them, through all
// levels of the tree.
TEST(CTeContracts, ReleasingAnEndorsementReleasesItsTreeInMemberOrder) {
  soap::testing::ReleaseRecorder rec;
  {
    // The top of the tree and the one object still owned locally when the block ends. Leaving the
    // block is what releases everything.
    auto dados = rec.Make<DadosAverbacao2>("endorsement");
    auto policy = rec.Make<ApoliceSeguro2>("policy");
    policy->SetDataUltimoAlerta(rec.Make<soap::TXSDateTime>("last alert"));
    policy->SetEmpresa(rec.Make<WSCargas::Empresa3>("company"));
    policy->SetFimVigencia(rec.Make<soap::TXSDateTime>("end"));
    policy->SetGrupoPessoa(rec.Make<WSCargas::GrupoPessoa2>("group"));
    policy->SetInicioVigencia(rec.Make<soap::TXSDateTime>("start"));
    policy->SetPessoa(rec.Make<WSCargas::Pessoa2>("person"));
    // Adds a third level: the insurer's customer has to go before the insurer, and both before the
    // policy that holds them.
    auto insurer = rec.Make<Seguradora2>("insurer");
    insurer->SetClienteSeguradora(rec.Make<WSCargas::Pessoa2>("insurer's customer"));
    // Ownership moves into the policy, so the local variable is empty afterwards. The same happens
    // to the policy when it is handed to the endorsement.
    policy->SetSeguradora(std::move(insurer));
    policy->SetValorLimiteApolice(rec.Make<soap::TXSDecimal>("limit"));
    // Set out of member order: release follows the members, not the setters.
    dados->SetPercentual(rec.Make<soap::TXSDecimal>("percentage"));
    dados->SetCTe(rec.Make<WSCargas::CTe3>("cte"));
    dados->SetApoliceSeguroAverbacao(std::move(policy));
    dados->SetAdicional(rec.Make<soap::TXSDecimal>("additional"));
    dados->SetDataRetorno(rec.Make<soap::TXSDateTime>("returned"));
    dados->SetDesconto(rec.Make<soap::TXSDecimal>("discount"));
    dados->SetIOF(rec.Make<soap::TXSDecimal>("iof"));
  }
  // All 17 objects made above appear exactly once, so the list rules out a leak and a double
  // release as well as a wrong order. The policy's whole subtree comes between "additional" and
  // "cte", at the place of its member, although "percentage" was set first.
  EXPECT_EQ(rec.Order(), (std::vector<std::string>{
                             "additional", "last alert", "company", "end", "group", "start",
                             "person", "insurer's customer", "insurer", "limit", "policy", "cte",
                             "returned", "discount", "iof", "percentage", "endorsement"}));
}

// The same rule for a member that holds an array: its items are released in array order, before
// the object that has the array.
TEST(CTeContracts, ReleasingAnOccurrenceReleasesItsOrdersFirst) {
  soap::testing::ReleaseRecorder rec;
  {
    auto complementar = rec.Make<CTeComplementar3>("complementary");
    auto ocorrencia = rec.Make<Ocorrencia2>("occurrence");
    std::vector<std::unique_ptr<Pedido2>> pedidos;
    // Made in the order of their labels, so the expected list can show that the array keeps and
    // releases them from first to last.
    for (const char* n : {"order 1", "order 2", "order 3"}) pedidos.push_back(rec.Make<Pedido2>(n));
    ocorrencia->SetPedidos(soap::testing::Items<Pedido2>(std::move(pedidos)));
    // Set before the CT-e, yet released after it, since the member order decides.
    complementar->SetOcorrencia(std::move(ocorrencia));
    complementar->SetCTe(rec.Make<WSCargas::CTe4>("cte"));
  }
  // "cte" comes first as the earlier member, then the three orders, the occurrence that held them,
  // and last the outer contract.
  EXPECT_EQ(rec.Order(), (std::vector<std::string>{"cte", "order 1", "order 2", "order 3",
                                                   "occurrence", "complementary"}));
}

// Runs the binding's own Initialization and Finalization instead of calling Register on local
// registries as the other tests do. It expects the same 557 calls, so a change in the step sizes
// reaches this test through kCalls.
TEST(CTeBinding, GuardRegistersOnce) {
  fiscal_testing::ExpectGuardRegistersOnce(Initialization, Finalization, ICTe::InterfaceInfo(),
                                           kCalls);
}

}  // namespace
}  // namespace WSCTe
