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
#include "soap/attribute_list.h"
#include "soap/port_testing.h"
#include "soap/registries.h"
#include "soap/release_recorder.h"

namespace WSNFe {
namespace {

using fiscal_testing::CountCalls;
using fiscal_testing::KindAndSubject;
using Counts = std::map<std::string, int>;

const std::string kDataContracts = std::string(OST_SOAP_DATA_CONTRACT_ROOT) + "2004/07/";
const std::string kService = OST_SOAP_SERVICE_ROOT;
const std::string kEnvelopes = kDataContracts + "ZEZ.WebService";
const std::string kArrays =
    std::string(OST_SOAP_SERIALIZATION_ROOT) + "2003/10/Serialization/Arrays";
const std::string kMessage = std::string(OST_SOAP_SERIALIZATION_ROOT) + "Message";

std::string Ns(const std::string& path) { return kDataContracts + path; }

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
  EXPECT_EQ(CountCalls(log, 0, 3), (Counts{{"RegisterDefaultSOAPAction", 1},
                                           {"RegisterInterface", 1},
                                           {"RegisterInvokeOptions", 1}}));
  EXPECT_EQ(CountCalls(log, 3, kFirstTypeCall),
            (Counts{{"RegisterMethodInfo", 34}, {"RegisterParamInfo", 82}}));
  EXPECT_EQ(
      CountCalls(log, kFirstTypeCall, kCalls),
      (Counts{{"RegisterExternalPropName", 32}, {"RegisterXSClass", 174}, {"RegisterXSInfo", 80}}));
  EXPECT_EQ(log[0],
            "RegisterInterface(INFe, " + soap::Quoted(kService) + ", \"utf-8\", \"\", \"\")");
  EXPECT_EQ(log[1], "RegisterDefaultSOAPAction(INFe, " +
                        soap::Quoted(kService + "INFe/%operationName%") + ")");
  EXPECT_EQ(log[2], "RegisterInvokeOptions(INFe, ioDocument)");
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
  using Figures = std::tuple<int, int, int>;
  const std::vector<Figures> groups = {
      {10, 0, 0}, {12, 0, 0}, {3, 0, 0},  {12, 0, 0}, {1, 6, 2},  {0, 10, 3}, {0, 2, 2},
      {0, 8, 0},  {1, 0, 0},  {0, 38, 0}, {3, 0, 0},  {0, 4, 1},  {0, 12, 0}, {1, 4, 0},
      {8, 0, 0},  {2, 6, 0},  {6, 0, 0},  {1, 4, 0},  {4, 0, 0},  {2, 10, 1}, {2, 8, 0},
      {1, 0, 0},  {0, 6, 0},  {1, 0, 0},  {0, 6, 0},  {2, 4, 4},  {2, 4, 0},  {0, 3, 0},
      {2, 4, 4},  {1, 4, 7},  {1, 3, 2},  {0, 1, 0},  {0, 11, 0}, {1, 10, 5}, {1, 6, 1}};
  ASSERT_EQ(groups.size(), 35u);
  const std::vector<std::string> log = soap::RecordedCalls(Register);
  std::size_t at = kFirstTypeCall;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto [infos, classes, items] = groups[g];
    const std::size_t end = at + infos + classes + items;
    Counts want;
    if (infos) want["RegisterXSInfo"] = infos;
    if (classes) want["RegisterXSClass"] = classes;
    if (items) want["RegisterExternalPropName"] = items;
    EXPECT_EQ(CountCalls(log, at, end), want) << "group " << g + 1;
    at = end;
  }
  EXPECT_EQ(at, kCalls);
}

// A contract's class, not the runtime's dateTime or decimal class.
bool IsContract(const soap::TTypeInfo* t) {
  return t->kind == soap::TypeKind::kClass && t != &soap::kTXSDateTimeInfo &&
         t != &soap::kTXSDecimalInfo;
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
  ASSERT_EQ(port.methods.size(), kOperations.size());
  int registered_params = 0;
  for (std::size_t i = 0; i < kOperations.size(); ++i) {
    const std::string& op = kOperations[i];
    EXPECT_EQ(port.methods[i].name, op);
    EXPECT_EQ(inv.SOAPAction(port, op), kService + "INFe/" + op);
    const auto method = inv.MethodInfo(port, op);
    ASSERT_TRUE(method) << op;
    EXPECT_EQ(method->xml_options, 5) << op;
    EXPECT_EQ(method->return_attributes, soap::AttributeList({{"ReturnName", op + "Result"}}));
    ASSERT_FALSE(method->params.empty()) << op;
    const soap::TParamRegistration& result = method->params.back();
    EXPECT_EQ(result.internal_name, op + "Result");
    EXPECT_EQ(result.namespace_attributes, soap::AttributeList({{"Namespace", kEnvelopes}}));
    EXPECT_EQ(result.xml_options, 4) << op;
    registered_params += static_cast<int>(method->params.size()) - 1;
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
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  int contracts = 0, members = 0;
  for (const soap::TRemRegEntry& e : rem.Entries()) {
    if (!IsContract(e.info)) continue;
    const auto* cls = static_cast<const soap::TClassInfo*>(e.info);
    if (cls->parent != &soap::kTRemotableInfo) continue;
    ++contracts;
    for (const soap::TPropInfo& p : cls->props) {
      ++members;
      EXPECT_TRUE(p.Optional()) << e.name << "." << p.name;
      if (p.type->kind == soap::TypeKind::kString || p.type->kind == soap::TypeKind::kDynArray ||
          IsContract(p.type)) {
        EXPECT_EQ(p.xml_options & 4, 4) << e.name << "." << p.name;
      }
    }
  }
  EXPECT_EQ(contracts, 87);
  EXPECT_EQ(members, 904);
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
  for (const soap::TDeclaredType& t : DeclaredTypes()) {
    if (t.create == nullptr) continue;
    std::unique_ptr<soap::TRemotable> object(t.create());
    EXPECT_EQ(&object->ClassType(), t.info);
    for (const soap::TPropInfo& p : static_cast<const soap::TClassInfo*>(t.info)->props) {
      EXPECT_FALSE(p.is_stored(*object)) << t.info->name << "." << p.name;
    }
  }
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
    const soap::TPropInfo* found = nullptr;
    for (const soap::TPropInfo& p : cls->props) {
      if (p.name == name) found = &p;
    }
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->type->kind, soap::TypeKind::kEnumeration) << name;
    EXPECT_EQ(found->xml_options, options) << cls->name << "." << name;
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
  const std::size_t before = soap::RegistryLog().Size();
  Initialization();
  EXPECT_EQ(soap::RegistryLog().Size(), before + kCalls);
  Initialization();
  Finalization();
  Initialization();
  EXPECT_EQ(soap::RegistryLog().Size(), before + kCalls);
  EXPECT_TRUE(soap::InvRegistry().Registered(INFe::InterfaceInfo()));
  Finalization();
  Finalization();
}

}  // namespace
}  // namespace WSNFe
