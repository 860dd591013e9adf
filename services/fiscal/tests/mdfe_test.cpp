// The MDF-e binding: the figures and order of its registration in the
// service's 31 groups, what each operation registers, the members of the
// contracts it registers, look-ups of the two Empresa contracts, its own
// contracts' options and release, and the guard. Figures, names and groups are
// written here from the service's description, independently of the binding
// data.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "WSCTe.h"
#include "WSCargas.h"
#include "WSMDFe.h"
#include "WSNFe.h"
#include "call_counts.h"
#include "port_checks.h"
#include "soap/attribute_list.h"
#include "soap/port_testing.h"
#include "soap/registries.h"
#include "soap/release_recorder.h"

namespace WSMDFe {
namespace {

using fiscal_testing::CountCalls;
using fiscal_testing::CountTypeCalls;
using fiscal_testing::TypeCalls;
using fiscal_testing::TypeFigures;
using Counts = std::map<std::string, int>;

using fiscal_testing::kDataContracts;
using fiscal_testing::kEnvelopes;
using fiscal_testing::kMessage;
using fiscal_testing::kService;
using fiscal_testing::Ns;

const std::string kWebServiceMDFe = Ns("Dominio.ObjetosDeValor.WebService.MDFe");

// Positions in the call log: 3 port-type calls, then 11 methods with 28
// parameter registrations, then the 164 type registrations.
constexpr std::size_t kFirstTypeCall = 3 + 11 + 28;
constexpr std::size_t kCalls = kFirstTypeCall + 164;

TEST(MDFeRegistration, FiguresOnFreshRegistries) {
  const std::vector<std::string> log = soap::RecordedCalls(Register);
  ASSERT_EQ(log.size(), 206u);
  fiscal_testing::ExpectPortTypeCalls(log, "IMDFe");
  EXPECT_EQ(CountCalls(log, 3, kFirstTypeCall),
            (Counts{{"RegisterMethodInfo", 11}, {"RegisterParamInfo", 28}}));
  EXPECT_EQ(
      CountCalls(log, kFirstTypeCall, kCalls),
      (Counts{{"RegisterExternalPropName", 21}, {"RegisterXSClass", 94}, {"RegisterXSInfo", 49}}));
  // 17 arrays, 32 enumerations, 47 contracts with 47 elements, 21 item names.
  const auto calls = TypeCalls(Register);
  EXPECT_EQ(CountTypeCalls(calls, 0, calls.size()), (TypeFigures{17, 32, 47, 47, 21}));
  // The last call is the element of GrupoPessoa.
  EXPECT_EQ(log.back(), "RegisterXSClass(GrupoPessoa, " +
                            soap::Quoted(Ns("Dominio.ObjetosDeValor.Embarcador.Pessoas")) +
                            ", \"GrupoPessoa\", \"\", false, ocDefault)");
}

TEST(MDFeRegistration, TypesInTheServicesGroups) {
  // Each group's arrays and enumerations, classes (type and element) and item
  // names, in the order of the groups.
  const std::vector<fiscal_testing::GroupFigures> groups = {
      {5, 0, 0}, {20, 0, 0}, {1, 0, 0}, {0, 8, 0}, {1, 0, 0},  {0, 2, 0},  {0, 4, 0}, {0, 2, 1},
      {0, 6, 0}, {1, 0, 0},  {0, 2, 2}, {0, 1, 0}, {0, 22, 0}, {11, 0, 0}, {0, 1, 0}, {0, 2, 0},
      {3, 7, 1}, {0, 2, 2},  {0, 2, 0}, {0, 5, 0}, {2, 6, 0},  {0, 2, 0},  {2, 4, 0}, {1, 2, 2},
      {0, 2, 4}, {0, 2, 4},  {1, 2, 0}, {0, 2, 1}, {0, 2, 0},  {1, 2, 2},  {0, 2, 2}};
  ASSERT_EQ(groups.size(), 31u);
  fiscal_testing::ExpectGroups(soap::RecordedCalls(Register), kFirstTypeCall, groups);
}

TEST(MDFeRegistration, EachOperationItsResultAndItsParameters) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  const std::vector<fiscal_testing::Operation> operations = {
      {"BuscarMDFes", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU"},
      {"BuscarMDFesPorCarga", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU"},
      {"BuscarMDFesPorPeriodo", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU"},
      {"BuscarMDFePorProtocolo", "RetornoOfMDFeUBGeyIFJ"},
      {"SolicitarEncerramentoMDFePorChaveCTe", "RetornoOfboolean"},
      {"EnviarArquivoXMLMDFe", "RetornoOfstring"},
      {"ConsultaStatusMDFePorChaveCTe", "RetornoOfStatusMDFeCgwIm_SdB"},
      {"SolicitarEmissaoMDFe", "RetornoOfProtocoloMDFeManualUBGeyIFJ"},
      {"BuscarMDFesPorMDFeManual", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU"},
      {"EnviarMDFeAquaviario", "RetornoOfboolean"},
      {"AtualizarSituacaoMDFeAquaviario", "RetornoOfboolean"},
  };
  const soap::TInterfaceInfo& port = IMDFe::InterfaceInfo();
  EXPECT_EQ(port.guid, "{5C66A51F-2581-396D-29FE-2EF0CA825275}");
  fiscal_testing::ExpectOperations(inv, rem, port, kService, kEnvelopes, operations);

  // The int parameters and the dateTime dataEvento have no registration;
  // statusMDFe goes in Dominio.Enumeradores, not nillable.
  using P = soap::testing::ParamRegistration;
  const auto str = [](const char* name) { return P{name, "", "", 4}; };
  const P tipo{"tipoDocumentoRetorno", Ns("Dominio.ObjetosDeValor.Embarcador.Enumeradores"), "", 0};
  const soap::testing::ParamCases cases = {
      {"BuscarMDFes", {tipo}},
      {"BuscarMDFesPorCarga", {tipo}},
      {"BuscarMDFesPorPeriodo", {str("dataInicial"), str("dataFinal"), tipo}},
      {"BuscarMDFePorProtocolo", {tipo}},
      {"SolicitarEncerramentoMDFePorChaveCTe", {str("chaveCTe")}},
      {"EnviarArquivoXMLMDFe", {{"arquivo", kMessage, "", 0}}},
      {"ConsultaStatusMDFePorChaveCTe", {str("chaveCTe")}},
      {"SolicitarEmissaoMDFe", {{"mdfeManual", kWebServiceMDFe, "", 4}}},
      {"BuscarMDFesPorMDFeManual", {tipo}},
      {"EnviarMDFeAquaviario", {{"mdfeAquaviario", kWebServiceMDFe, "", 4}}},
      {"AtualizarSituacaoMDFeAquaviario",
       {str("chaveMDFe"),
        {"statusMDFe", Ns("Dominio.Enumeradores"), "", 0},
        str("protocolo"),
        str("mensagemRetornoSefaz"),
        str("motivo")}},
  };
  ASSERT_EQ(cases.size(), operations.size());
  soap::testing::ExpectParams(inv, port, cases);
  EXPECT_EQ(port.methods[10].params[3].name, "dataEvento");
  EXPECT_EQ(port.methods[10].params[3].type, &soap::kTXSDateTimeInfo);
  // The parameter type is the CT-e binding's enumeration.
  EXPECT_EQ(port.methods[0].params[1].type, &WSCTe::typeinfo::TipoDocumentoRetorno);
}

TEST(MDFeContracts, MembersOfTheRegisteredContracts) {
  EXPECT_EQ(fiscal_testing::ContractsAndMembers(Register), std::make_pair(47, 453));
}

TEST(MDFeContracts, TypesAndOptionsOfTheMembersThatDiffer) {
  using Case = std::tuple<const soap::TClassInfo*, std::string, const soap::TTypeInfo*, int>;
  const std::vector<Case> cases = {
      {&MDFe2::ClassInfo(), "DataAutorizacao", &soap::kTXSDateTimeInfo, 1},
      {&MDFe2::ClassInfo(), "DataEmissao", &soap::kStringInfo, 5},
      {&MDFe2::ClassInfo(), "StatusMDFe", &WSCargas::typeinfo::StatusMDFe, 1},
      {&MDFe2::ClassInfo(), "TransportadoraEmitente", &WSCargas::Empresa3::ClassInfo(), 5},
      {&MDFeAquaviario2::ClassInfo(), "TransportadoraEmitente", &WSCargas::Empresa4::ClassInfo(),
       5},
      {&MDFeAquaviario2::ClassInfo(), "TipoModalMDFe", &typeinfo::TipoModalMDFe, 1},
      {&MDFeManual2::ClassInfo(), "ListaValePedagio", &typeinfo::ArrayOfValePedagio, 5},
      {&ProtocoloMDFeManual2::ClassInfo(), "protocoloMDFeManual", &soap::kIntegerInfo, 1},
      {&RetornoOfStatusMDFeCgwIm_SdB2::ClassInfo(), "Objeto", &WSCargas::typeinfo::StatusMDFe, 1},
      {&RetornoOfMDFeUBGeyIFJ2::ClassInfo(), "Objeto", &MDFe2::ClassInfo(), 5},
  };
  for (const auto& [cls, name, type, options] : cases) {
    const soap::TPropInfo& p = fiscal_testing::Member(*cls, name);
    EXPECT_EQ(p.type, type) << cls->name << "." << name;
    EXPECT_EQ(p.xml_options, options) << cls->name << "." << name;
  }
  // The toll vouchers are the NF-e binding's of Dominio.ObjetosDeValor.MDFe.
  EXPECT_EQ(typeinfo::ArrayOfValePedagio.item, &WSNFe::ValePedagio2::ClassInfo());
  EXPECT_EQ(typeinfo::TipoModalMDFe.values.size(), 3u);
  EXPECT_EQ(typeinfo::TipoModalMDFe.values[2], "Aquaviario");

  // A new contract stores none of its members (MDFe's values among them,
  // although they are not nillable); the page stores its items only once they
  // are set.
  fiscal_testing::ExpectNewContractsStoreNothing(DeclaredTypes());
  PaginacaoOfMDFeUBGeyIFJ2 page;
  page.SetItens({});
  EXPECT_TRUE(page.IsItensStored());
  EXPECT_FALSE(page.IsNumeroTotalDeRegistroStored());
}

TEST(MDFeLookups, TheTwoEmpresaContractsByNamespace) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  EXPECT_EQ(rem.FindClass(Ns("Dominio.ObjetosDeValor.Embarcador.Pessoas"), "Empresa"),
            &WSCargas::Empresa3::ClassInfo());
  EXPECT_EQ(rem.FindClass(Ns("Dominio.ObjetosDeValor"), "Empresa"),
            &WSCargas::Empresa4::ClassInfo());
  EXPECT_EQ(WSCargas::Empresa3::ClassInfo().props.size(), 19u);
  EXPECT_EQ(WSCargas::Empresa4::ClassInfo().props.size(), 37u);
  EXPECT_EQ(rem.FindClass(kWebServiceMDFe, "MDFe"), &MDFe2::ClassInfo());
  EXPECT_EQ(rem.FindType(Ns("Dominio.ObjetosDeValor.MDFe"), "ArrayOfValePedagio"),
            &typeinfo::ArrayOfValePedagio);
  EXPECT_EQ(rem.FindType(Ns("Dominio.ObjetosDeValor.WebService.Carga"), "ArrayOfValePedagio"),
            nullptr);
}

TEST(MDFeContracts, ReleasingAWaterwayManifestReleasesTerminalsFirstThenItsMembers) {
  soap::testing::ReleaseRecorder rec;
  {
    auto aquaviario = rec.Make<MDFeAquaviario2>("waterway");
    // Members set out of order: release follows the members.
    aquaviario->SetViagem(rec.Make<WSCargas::Viagem2>("voyage"));
    aquaviario->SetTransportadoraEmitente(rec.Make<WSCargas::Empresa4>("carrier"));
    std::vector<std::unique_ptr<WSCargas::TerminalPorto2>> destino, origem;
    destino.push_back(rec.Make<WSCargas::TerminalPorto2>("destination terminal 1"));
    destino.push_back(rec.Make<WSCargas::TerminalPorto2>("destination terminal 2"));
    origem.push_back(rec.Make<WSCargas::TerminalPorto2>("origin terminal"));
    aquaviario->SetTerminaisOrigem(
        soap::testing::Items<WSCargas::TerminalPorto2>(std::move(origem)));
    aquaviario->SetTerminaisDestino(
        soap::testing::Items<WSCargas::TerminalPorto2>(std::move(destino)));
    aquaviario->SetPortoEmbarque(rec.Make<WSCargas::Porto2>("loading port"));
    aquaviario->SetPortoDesembarque(rec.Make<WSCargas::Porto2>("unloading port"));
    aquaviario->SetOrigem(rec.Make<WSCargas::Localidade2>("origin"));
    auto mdfe = rec.Make<MDFe2>("mdfe");
    mdfe->SetTransportadoraEmitente(rec.Make<WSCargas::Empresa3>("issuer"));
    mdfe->SetDataAutorizacao(rec.Make<soap::TXSDateTime>("authorized"));
    aquaviario->SetMDFe(std::move(mdfe));
    aquaviario->SetDestino(rec.Make<WSCargas::Localidade2>("destination"));
  }
  EXPECT_EQ(rec.Order(), (std::vector<std::string>{
                             "destination terminal 1", "destination terminal 2", "origin terminal",
                             "destination", "authorized", "issuer", "mdfe", "origin",
                             "unloading port", "loading port", "carrier", "voyage", "waterway"}));
}

TEST(MDFeContracts, TheStatusEnvelopeOwnsNothing) {
  soap::testing::ReleaseRecorder rec;
  {
    auto envelope = rec.Make<RetornoOfStatusMDFeCgwIm_SdB2>("status envelope");
    envelope->SetObjeto(WSCargas::StatusMDFe{});
    EXPECT_TRUE(envelope->IsObjetoStored());
  }
  EXPECT_EQ(rec.Order(), (std::vector<std::string>{"status envelope"}));
}

TEST(MDFeBinding, GuardRegistersOnce) {
  fiscal_testing::ExpectGuardRegistersOnce(Initialization, Finalization, IMDFe::InterfaceInfo(),
                                           kCalls);
}

}  // namespace
}  // namespace WSMDFe
