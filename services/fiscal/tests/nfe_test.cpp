// The NF-e binding: the figures and order of its registration, what each
// operation registers, the members of the contracts it registers, look-ups of
// shared and same-named types, its own contracts' presence flags and release,
// and the guard. Figures, names and groups are written here from the
// service's description, independently of the binding data.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "WSCargas.h"
#include "WSNFe.h"
#include "call_counts.h"
#include "port_checks.h"
#include "soap/attribute_list.h"
#include "soap/port_testing.h"
#include "soap/registries.h"
#include "soap/release_recorder.h"

namespace WSNFe {
namespace {

using fiscal_testing::CountCalls;
using fiscal_testing::IsContract;
using fiscal_testing::KindAndSubject;
using Counts = std::map<std::string, int>;

using fiscal_testing::kArrays;
using fiscal_testing::kDataContracts;
using fiscal_testing::kEnvelopes;
using fiscal_testing::kMessage;
using fiscal_testing::kService;
using fiscal_testing::Ns;

// The operations in slot order.
const std::vector<std::string> kOperations = {
    "BuscarNotasFiscaisVinculadas",
    "EnviarStreamImagemCanhoto",
    "EnviarImagemCanhotoLeituraOCR",
    "EnviarImagemCanhoto",
    "BuscarCargasAguardandoNotasFiscais",
    "ConfirmarRecebimentoCargaAguardandoNotasFiscais",
    "EnviarArquivoXMLNFe",
    "IntegrarNotasFiscais",
    "IntegrarNotasFiscaisComAverbacaoeValePedagio",
    "IntegrarNotaFiscal",
    "InformarCancelamentoNotaFiscal",
    "IntegrarNotaFiscalPorPedido",
    "SolicitarNotasFiscais",
    "BuscarCanhotosAvulsos",
    "BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario",
    "ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario",
    "ExcluirNotaFiscalPorChave",
    "ExcluirNotaFiscal",
    "RemoverNotaFiscal",
    "InformarNotasFiscaisPorNumeroControle",
    "InformarDadosContabeisNotaFiscal",
    "IntegrarDadosNotasFiscais",
    "EnviarStreamImagemOcorrencia",
    "EnviarDigitalizacaoCanhoto",
    "EnviarImagemOcorrencia",
    "BuscarCanhotosNotasFiscaisDigitalizados",
    "ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais",
    "BuscarCanhoto",
    "BuscarCanhotoPorChaveNFe",
    "SolicitarCancelamentoDoPedido",
    "EnvioNFeColeta",
    "BuscarNotasPorNumeroCarga",
    "EnviarXMLNotaFiscal",
    "VincularNotaFiscal",
};

// Positions in the call log: 3 port-type calls, then 34 methods with 82
// parameter registrations, then the 286 type registrations.
constexpr std::size_t kFirstTypeCall = 3 + 34 + 82;
constexpr std::size_t kCalls = kFirstTypeCall + 286;

TEST(NFeRegistration, FiguresOnFreshRegistries) {
  const std::vector<std::string> log = soap::RecordedCalls(Register);
  ASSERT_EQ(log.size(), kCalls);
  fiscal_testing::ExpectPortTypeCalls(log, "INFe");
  EXPECT_EQ(CountCalls(log, 3, kFirstTypeCall),
            (Counts{{"RegisterMethodInfo", 34}, {"RegisterParamInfo", 82}}));
  EXPECT_EQ(
      CountCalls(log, kFirstTypeCall, kCalls),
      (Counts{{"RegisterExternalPropName", 32}, {"RegisterXSClass", 174}, {"RegisterXSInfo", 80}}));
  EXPECT_EQ(log[kFirstTypeCall], "RegisterXSInfo(ArrayOfNotaFiscal2, " +
                                     soap::Quoted(Ns("Dominio.ObjetosDeValor.Embarcador.NFe")) +
                                     ", \"ArrayOfNotaFiscal2\", \"ArrayOfNotaFiscal\")");
  EXPECT_EQ(log.back(), "RegisterXSClass(Viagem, " +
                            soap::Quoted(Ns("Dominio.ObjetosDeValor.Embarcador.Carga")) +
                            ", \"Viagem\", \"\", false, ocDefault)");
}

TEST(NFeRegistration, TypesInTheServicesGroups) {
  // Each group's arrays and enumerations, classes (type and element) and item
  // names, in the order of the groups.
  const std::vector<fiscal_testing::GroupFigures> groups = {
      {10, 0, 0}, {12, 0, 0}, {3, 0, 0},  {12, 0, 0}, {1, 6, 2},  {0, 10, 3}, {0, 2, 2},
      {0, 8, 0},  {1, 0, 0},  {0, 38, 0}, {3, 0, 0},  {0, 4, 1},  {0, 12, 0}, {1, 4, 0},
      {8, 0, 0},  {2, 6, 0},  {6, 0, 0},  {1, 4, 0},  {4, 0, 0},  {2, 10, 1}, {2, 8, 0},
      {1, 0, 0},  {0, 6, 0},  {1, 0, 0},  {0, 6, 0},  {2, 4, 4},  {2, 4, 0},  {0, 3, 0},
      {2, 4, 4},  {1, 4, 7},  {1, 3, 2},  {0, 1, 0},  {0, 11, 0}, {1, 10, 5}, {1, 6, 1}};
  ASSERT_EQ(groups.size(), 35u);
  fiscal_testing::ExpectGroups(soap::RecordedCalls(Register), kFirstTypeCall, groups);
}

TEST(NFeRegistration, ElementsAfterTypeClassesAndItemNamesRightAfterTheirClass) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  std::set<const soap::TTypeInfo*> type_classes;
  int elements = 0;
  for (const soap::TRemRegEntry& e : rem.Entries()) {
    if (!IsContract(e.info)) continue;
    const auto* parent = static_cast<const soap::TClassInfo*>(e.info)->parent;
    if (parent == &soap::kTRemotableInfo) {
      type_classes.insert(e.info);
    } else if (parent != nullptr) {
      ++elements;
      EXPECT_EQ(type_classes.count(parent), 1u) << e.name << " before its type class";
    }
  }
  EXPECT_EQ(type_classes.size(), 87u);
  EXPECT_EQ(elements, 87);

  // An item name's class is the class registered last, and a type class.
  const std::vector<std::string> log = soap::RecordedCalls(Register);
  std::string last_class;
  for (std::size_t i = kFirstTypeCall; i < log.size(); ++i) {
    const auto [kind, subject] = KindAndSubject(log[i]);
    if (kind == "RegisterXSClass") last_class = subject;
    if (kind == "RegisterXSInfo") last_class.clear();
    if (kind != "RegisterExternalPropName") continue;
    EXPECT_EQ(subject, last_class) << log[i];
  }
}

TEST(NFeRegistration, EachOperationAndItsParameters) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  const soap::TInterfaceInfo& port = INFe::InterfaceInfo();
  std::vector<fiscal_testing::Operation> operations;
  for (const std::string& op : kOperations) operations.push_back({op, ""});
  fiscal_testing::ExpectOperations(inv, rem, port, kService, kEnvelopes, operations);
  int registered_params = 0;
  for (const std::string& op : kOperations) {
    if (const auto method = inv.MethodInfo(port, op)) {
      registered_params += static_cast<int>(method->params.size()) - 1;
    }
  }
  EXPECT_EQ(registered_params, 48);

  const std::string carga = Ns("Dominio.ObjetosDeValor.WebService.Carga");
  const std::string nfe = Ns("Dominio.ObjetosDeValor.Embarcador.NFe");
  const soap::testing::ParamCases cases = {
      {"EnviarStreamImagemCanhoto", {{"imagem", kMessage, "", 0}}},
      {"EnviarArquivoXMLNFe", {{"arquivo", kMessage, "", 0}}},
      {"EnviarStreamImagemOcorrencia", {{"imagem", kMessage, "", 0}}},
      {"EnviarXMLNotaFiscal", {{"arquivo", kMessage, "", 0}}},
      {"BuscarNotasFiscaisVinculadas", {{"chaveCTe", "", "", 4}}},
      {"EnviarImagemCanhoto",
       {{"latitude", "", "", 4},
        {"longitude", "", "", 4},
        {"tokenImagem", "", "", 4},
        {"dataEntregaNotaCliente", "", "", 4},
        {"chaveNFe", "", "", 4},
        {"cnpjCpfEmissor", "", "", 4}}},
      {"IntegrarNotasFiscaisComAverbacaoeValePedagio",
       {{"protocolo", carga, "", 4},
        {"TokensXMLNotasFiscais", nfe, "TokenNF", 4},
        {"Averbacao", Ns("Dominio.ObjetosDeValor.Embarcador.Carga"), "", 4},
        {"ValePedagio", Ns("Dominio.ObjetosDeValor.MDFe"), "", 4}}},
      {"IntegrarNotaFiscal", {{"tokenXML", nfe, "", 4}}},
      {"IntegrarNotaFiscalPorPedido",
       {{"Pedido", carga, "", 4}, {"TokenXMLNotaFiscal", nfe, "", 4}}},
      {"RemoverNotaFiscal", {{"notaFiscal", carga, "", 4}}},
      {"InformarNotasFiscaisPorNumeroControle",
       {{"notasFiscais", nfe, "NotaFiscal", 4}, {"NumeroControle", "", "", 4}}},
      {"IntegrarDadosNotasFiscais",
       {{"protocolo", carga, "", 4}, {"notasFiscais", nfe, "NotaFiscal", 4}}},
      {"EnviarDigitalizacaoCanhoto", {{"canhotoIntegracao", nfe, "", 4}}},
      {"ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais", {}},
      {"BuscarCanhoto", {}},
      {"BuscarCanhotosAvulsos", {}},
      {"EnvioNFeColeta",
       {{"numeroOS", "", "", 4},
        {"numeroContainer", "", "", 4},
        {"listaLacres", kArrays, "string", 4},
        {"listaChaves", kArrays, "string", 4}}},
      {"BuscarNotasPorNumeroCarga",
       {{"numerosCarga", kArrays, "string", 4},
        {"dataCriacaoCargaInicial", "", "", 4},
        {"dataCriacaoCargaFinal", "", "", 4},
        {"codigoIntegracaoFilial", "", "", 4},
        {"destinatario", "", "", 4},
        {"codigoTipoOperacao", "", "", 4}}},
      {"VincularNotaFiscal",
       {{"protocolo", carga, "", 4}, {"listaNotasFiscaisChaves", nfe, "NotaFiscalChave", 4}}},
  };
  soap::testing::ExpectParams(inv, port, cases);

  // `protocolo`: a Protocolos of the cargo namespace in seven operations, an
  // int without registration in two.
  EXPECT_EQ(soap::testing::WhereRegistered(inv, port, "protocolo"),
            (std::map<std::string, int>{{carga, 7}, {"none", 2}}));
}

TEST(NFeContracts, MembersOfTheRegisteredContracts) {
  EXPECT_EQ(fiscal_testing::ContractsAndMembers(Register), std::make_pair(87, 904));
}

TEST(NFeLookups, SameNamesByNamespaceAndTheElementsTypeClass) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  const std::string carga = Ns("Dominio.ObjetosDeValor.WebService.Carga");
  const std::string nfe = Ns("Dominio.ObjetosDeValor.Embarcador.NFe");
  EXPECT_EQ(rem.FindClass(carga, "NotaFiscal"), &WSCargas::NotaFiscal4::ClassInfo());
  EXPECT_EQ(rem.FindClass(nfe, "NotaFiscal"), &WSCargas::NotaFiscal5::ClassInfo());
  EXPECT_EQ(rem.FindType(carga, "ArrayOfNotaFiscal"), &WSCargas::typeinfo::ArrayOfNotaFiscal);
  EXPECT_EQ(rem.FindType(nfe, "ArrayOfNotaFiscal"), &WSCargas::typeinfo::ArrayOfNotaFiscal2);
  EXPECT_EQ(rem.FindClass(Ns("Dominio.ObjetosDeValor.Embarcador.Pessoas"), "Empresa"),
            &WSCargas::Empresa3::ClassInfo());
  EXPECT_EQ(rem.FindClass(Ns("Dominio.ObjetosDeValor"), "Empresa"),
            &WSCargas::Empresa4::ClassInfo());
  EXPECT_EQ(rem.FindClass(nfe, "TokenNF"), &TokenNF2::ClassInfo());
  const auto type = rem.XSDInfo(TokenNF2::ClassInfo());
  const auto element = rem.XSDInfo(TokenNF::ClassInfo());
  ASSERT_TRUE(type && element);
  EXPECT_EQ(std::tie(type->name_space, type->xml_name), std::tie(nfe, "TokenNF"));
  EXPECT_EQ(std::tie(element->name_space, element->xml_name), std::tie(nfe, "TokenNF"));
  // The toll voucher is the one of the MDF-e namespace; the cargo port's of
  // WebService.Carga is not the NF-e port's.
  EXPECT_EQ(rem.FindClass(Ns("Dominio.ObjetosDeValor.MDFe"), "ValePedagio"),
            &ValePedagio2::ClassInfo());
  EXPECT_EQ(rem.FindClass(carga, "ValePedagio"), nullptr);
}

TEST(NFeLookups, SharedContractIsTheCargoClassWhicheverBindingRegistersFirst) {
  const std::string frota = Ns("Dominio.ObjetosDeValor.Embarcador.Frota");
  for (const bool cargo_first : {true, false}) {
    soap::TInvokableRegistry inv;
    soap::TRemotableClassRegistry rem;
    if (cargo_first) WSCargas::Register(inv, rem);
    Register(inv, rem);
    if (!cargo_first) WSCargas::Register(inv, rem);
    EXPECT_EQ(rem.FindClass(frota, "Veiculo"), &WSCargas::Veiculo4::ClassInfo()) << cargo_first;
    int entries = 0;
    for (const soap::TRemRegEntry& e : rem.Entries()) {
      entries += e.info == &WSCargas::Veiculo4::ClassInfo();
    }
    EXPECT_EQ(entries, 1) << cargo_first;
    EXPECT_EQ(rem.ArrayItemName(WSCargas::Veiculo2::ClassInfo(), "Reboques"), "Veiculo");
  }
}

TEST(NFeContracts, PresenceFlags) {
  // New: every presence test false.
  fiscal_testing::ExpectNewContractsStoreNothing(DeclaredTypes());
  // Written with "", 0 or an empty array: exactly those present.
  DadosNotaFiscal2 dados;
  dados.SetNumero(0);
  dados.SetChave("");
  for (const soap::TPropInfo& p : DadosNotaFiscal2::ClassInfo().props) {
    EXPECT_EQ(p.is_stored(dados), p.name == "Numero" || p.name == "Chave") << p.name;
  }
  PaginacaoOfCanhotoAvulso6G1AQy_Sx2 page;
  page.SetItens({});
  EXPECT_TRUE(page.IsItensStored());
  EXPECT_FALSE(page.IsNumeroTotalDeRegistroStored());

  // Enumeration elements: TipoCompra alone is also nillable.
  const std::vector<std::tuple<const soap::TClassInfo*, std::string, int>> enums = {
      {&ValePedagio2::ClassInfo(), "TipoCompra", 5},
      {&CanhotoAvulso2::ClassInfo(), "SituacaoCanhoto", 1},
      {&TokenNF2::ClassInfo(), "TipoNotaFiscalIntegrada", 1},
      {&NotaFiscalChave2::ClassInfo(), "Status", 1},
      {&NotaFiscalChave2::ClassInfo(), "TipoNotaFiscalIntegrada", 1}};
  for (const auto& [cls, name, options] : enums) {
    const soap::TPropInfo& member = fiscal_testing::Member(*cls, name);
    EXPECT_EQ(member.type->kind, soap::TypeKind::kEnumeration) << name;
    EXPECT_EQ(member.xml_options, options) << cls->name << "." << name;
  }
}

TEST(NFeContracts, ReleasingTheLooseReceiptsEnvelopeReleasesTheTree) {
  soap::testing::ReleaseRecorder rec;
  {
    auto envelope = rec.Make<RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2>("envelope");
    auto page = rec.Make<PaginacaoOfCanhotoAvulso6G1AQy_Sx2>("page");
    std::vector<std::unique_ptr<CanhotoAvulso2>> receipts;
    for (const char* n : {"1", "2"}) {
      auto receipt = rec.Make<CanhotoAvulso2>(std::string("receipt ") + n);
      receipt->SetDestinatario(rec.Make<WSCargas::Pessoa2>(std::string("consignee ") + n));
      receipts.push_back(std::move(receipt));
    }
    receipts.push_back(rec.Make<CanhotoAvulso2>("receipt 3"));  // no consignee
    page->SetItens(soap::testing::Items<CanhotoAvulso2>(std::move(receipts)));
    envelope->SetObjeto(std::move(page));
  }
  EXPECT_EQ(rec.Order(), (std::vector<std::string>{"consignee 1", "receipt 1", "consignee 2",
                                                   "receipt 2", "receipt 3", "page", "envelope"}));
}

TEST(NFeBinding, GuardRegistersOnce) {
  fiscal_testing::ExpectGuardRegistersOnce(Initialization, Finalization, INFe::InterfaceInfo(),
                                           kCalls);
}

}  // namespace
}  // namespace WSNFe
