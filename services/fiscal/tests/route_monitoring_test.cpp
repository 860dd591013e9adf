// The route-monitoring binding: its registration call for call, the look-ups
// it makes possible, the three port types, and its contracts' members,
// presence and release. The expected figures and rows are written from the
// service's description, not from the binding data.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "SiviraFullWebService.h"

namespace SiviraFullWebService {
namespace {

const std::string kNamespace = std::string(OST_SOAP_RAVEX_ROOT) + "sivirafull/Service.asmx";

std::string Q(std::string_view text) { return soap::Quoted(text); }

TEST(RouteMonitoring, RegistrationCallForCall) {
  const std::string ns = Q(kNamespace);
  std::vector<std::string> expected = {
      "RegisterInterface(SiviraFullWebServiceSoap, " + ns + ", \"utf-8\", \"\", \"\")",
      "RegisterDefaultSOAPAction(SiviraFullWebServiceSoap, " + Q(kNamespace + "/%operationName%") +
          ")",
      "RegisterInvokeOptions(SiviraFullWebServiceSoap, ioDocument)",
      "RegisterInterface(SiviraFullWebServiceHttpGet, " + ns + ", \"utf-8\", \"\", \"\")",
      R"(RegisterDefaultSOAPAction(SiviraFullWebServiceHttpGet, ""))",
      "RegisterInterface(SiviraFullWebServiceHttpPost, " + ns + ", \"utf-8\", \"\", \"\")",
      R"(RegisterDefaultSOAPAction(SiviraFullWebServiceHttpPost, ""))",
  };
  // Rows 8 to 64: 'C' contract, 'A' array, 'I' item name of a member; the last
  // column is the XML name where it differs (empty: the same), or the item name.
  struct Row {
    char call;
    const char* subject;
    const char* value;
  };
  const Row rows[] = {
      {'C', "sgrRetornaReservasClienteResult2", "sgrRetornaReservasClienteResult"},
      {'C', "ReturnDataset", ""},
      {'C', "ReturnDataset2", "ReturnDataset"},
      {'A', "ArrayOfEntrega", ""},
      {'A', "ArrayOfTable1", ""},
      {'C', "sgrRetornaReservasCliente", ""},
      {'I', "sgrRetornaReservasCliente.Table", "Table1"},
      {'C', "sgrRetornaReservasClienteResult", ""},
      {'A', "ArrayOfDestinatarioProgramacao", ""},
      {'C', "sgrAdicionarProgramacaoResult", ""},
      {'C', "Retorno2", "Retorno"},
      {'C', "Retorno", ""},
      {'C', "Table1", ""},
      {'C', "sgrCancelaProgramacaoResult2", "sgrCancelaProgramacaoResult"},
      {'C', "sgrCancelaProgramacaoResult", ""},
      {'C', "sgrEditarProgramacaoResult", ""},
      {'C', "programacao", ""},
      {'I', "programacao.destinatarios", "DestinatarioProgramacao"},
      {'C', "DestinatarioProgramacao", ""},
      {'C', "Viagem", ""},
      {'A', "ArrayOfAnomalia2", "ArrayOfAnomalia"},
      {'A', "ArrayOfAnomalia", ""},
      {'A', "ArrayOfItemAnomalia", ""},
      {'C', "Anomalia", ""},
      {'I', "Anomalia.ItensDevolvidos", "ItemAnomalia"},
      {'C', "CoordenadaRoteiro", ""},
      {'C', "Indicadores", ""},
      {'A', "ArrayOfCoordenadaRoteiro", ""},
      {'C', "RoteiroViagem", ""},
      {'I', "RoteiroViagem.Coordenadas", "CoordenadaRoteiro"},
      {'A', "ArrayOfEntregaPlanejada", ""},
      {'C', "ViagemPlanejada", ""},
      {'I', "ViagemPlanejada.Entregas", "EntregaPlanejada"},
      {'C', "EntregaPlanejada", ""},
      {'C', "StatusVeiculo2", "StatusVeiculo"},
      {'C', "StatusVeiculo", ""},
      {'C', "ItemAnomalia", ""},
      {'A', "ArrayOfNotaEntregue2", "ArrayOfNotaEntregue"},
      {'A', "ArrayOfNotaEntregue", ""},
      {'C', "NotaEntregue", ""},
      {'A', "ArrayOfIndicadores", ""},
      {'C', "Pessoa", ""},
      {'C', "Motorista", ""},
      {'C', "Item", ""},
      {'A', "ArrayOfNotaFiscal", ""},
      {'C', "Entrega", ""},
      {'A', "ArrayOfItem", ""},
      {'C', "NotaFiscal", ""},
      {'A', "ArrayOfItemDevolucao", ""},
      {'C', "RetornoDevolucao", ""},
      {'I', "RetornoDevolucao.ItensDevolvidos", "ItemDevolucao"},
      {'C', "ItemDevolucao", ""},
      {'A', "ArrayOfRetornoDevolucao2", "ArrayOfRetornoDevolucao"},
      {'A', "ArrayOfRetornoDevolucao", ""},
      {'C', "Cliente", ""},
      {'C', "Transportadora", ""},
      {'C', "Produto", ""},
  };
  for (const Row& row : rows) {
    const std::string subject = row.subject;
    switch (row.call) {
      case 'C':
        expected.push_back("RegisterXSClass(" + subject + ", " + ns + ", " + Q(subject) + ", " +
                           Q(row.value) + ", false, ocDefault)");
        break;
      case 'A':
        expected.push_back("RegisterXSInfo(" + subject + ", " + ns + ", " + Q(subject) + ", " +
                           Q(row.value) + ")");
        break;
      default: {
        const std::size_t dot = subject.find('.');
        expected.push_back("RegisterExternalPropName(" + subject.substr(0, dot) + ", " +
                           Q(subject.substr(dot + 1)) + ", \"[ArrayItemName=" + Q(row.value) +
                           "]\")");
      }
    }
  }
  ASSERT_EQ(expected.size(), 64u);
  EXPECT_EQ(soap::RecordedCalls(Register), expected);
}

TEST(RouteMonitoring, LookUpsAfterTheRegistration) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  using soap::TIntfInvokeOption;
  const soap::TInterfaceInfo& soap_port = SiviraFullWebServiceSoap::InterfaceInfo();
  const soap::TInterfaceInfo& get = SiviraFullWebServiceHttpGet::InterfaceInfo();
  const soap::TInterfaceInfo& post = SiviraFullWebServiceHttpPost::InterfaceInfo();
  EXPECT_TRUE(inv.InvokeOptions(soap_port).Contains(TIntfInvokeOption::ioDocument));
  EXPECT_TRUE(inv.InvokeOptions(get).Empty());
  EXPECT_TRUE(inv.InvokeOptions(post).Empty());
  EXPECT_EQ(inv.SOAPAction(soap_port, "Autenticar"), kNamespace + "/Autenticar");
  EXPECT_EQ(inv.SOAPAction(get, "Autenticar"), "");
  EXPECT_EQ(inv.SOAPAction(post, "Autenticar"), "");
  // A shared XML name finds the declaration registered first under it.
  struct Found {
    const char* xml_name;
    const soap::TTypeInfo* type;
  };
  for (const Found& f :
       {Found{"Retorno", &Retorno2::ClassInfo()},
        Found{"StatusVeiculo", &StatusVeiculo2::ClassInfo()},
        Found{"sgrCancelaProgramacaoResult", &sgrCancelaProgramacaoResult2::ClassInfo()},
        Found{"ReturnDataset", &ReturnDataset::ClassInfo()},
        Found{"ArrayOfAnomalia", &typeinfo::ArrayOfAnomalia2},
        Found{"ArrayOfNotaEntregue", &typeinfo::ArrayOfNotaEntregue2}}) {
    EXPECT_EQ(rem.FindType(kNamespace, f.xml_name), f.type) << f.xml_name;
  }
  EXPECT_EQ(rem.ArrayItemName(Anomalia::ClassInfo(), "ItensDevolvidos"), "ItemAnomalia");
  EXPECT_EQ(rem.ArrayItemName(RetornoDevolucao::ClassInfo(), "ItensDevolvidos"), "ItemDevolucao");
  for (const char* member : {"Entregas"}) {
    EXPECT_EQ(rem.ArrayItemName(Viagem::ClassInfo(), member), std::nullopt);
  }
  EXPECT_EQ(rem.ArrayItemName(Entrega::ClassInfo(), "NotasFiscais"), std::nullopt);
  EXPECT_EQ(rem.ArrayItemName(NotaFiscal::ClassInfo(), "Itens"), std::nullopt);
}

std::vector<std::string> Names(const soap::TInterfaceInfo& port) {
  std::vector<std::string> names;
  for (const auto& m : port.methods) names.emplace_back(m.name);
  return names;
}

TEST(RouteMonitoring, PortTypes) {
  const soap::TInterfaceInfo& soap_port = SiviraFullWebServiceSoap::InterfaceInfo();
  EXPECT_EQ(soap_port.guid, "{E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99}");
  EXPECT_EQ(SiviraFullWebServiceHttpGet::InterfaceInfo().guid,
            "{B967EE7D-5068-8102-A688-E873E4CF59D9}");
  EXPECT_EQ(SiviraFullWebServiceHttpPost::InterfaceInfo().guid,
            "{6C49A10C-1583-6431-6EDC-3E776CC236E0}");
  EXPECT_EQ(Names(soap_port), (std::vector<std::string>{"sgrImportarProgramacao",
                                                        "sgrAdicionarProgramacao",
                                                        "sgrCancelaProgramacao",
                                                        "sgrEditarProgramacao",
                                                        "sgrRetornaReservasCliente",
                                                        "Autenticar",
                                                        "ImportarViagem",
                                                        "ImportarVendedor",
                                                        "ImportarGerente",
                                                        "ImportarSupervisor",
                                                        "ImportarPromotor",
                                                        "ImportarMotorista",
                                                        "GravarLog",
                                                        "ImportarCliente",
                                                        "ImportarTransportadora",
                                                        "ImportarProduto",
                                                        "RetornarViagemDevolucao",
                                                        "CancelarViagem",
                                                        "ConsultaIndicadores",
                                                        "ImportarRoteiroViagem",
                                                        "RetornarAnomalias",
                                                        "RetornarNFsEntregues",
                                                        "RetornarStatusVeiculo",
                                                        "ConsultarPlacaDisponivel",
                                                        "ImportarViagemFaturada",
                                                        "ImportarViagemPlanejada",
                                                        "CancelarViagemPlanejada"}));
  const std::vector<std::string> http = {"sgrCancelaProgramacao",
                                         "sgrRetornaReservasCliente",
                                         "Autenticar",
                                         "GravarLog",
                                         "RetornarViagemDevolucao",
                                         "CancelarViagem",
                                         "RetornarAnomalias",
                                         "RetornarNFsEntregues",
                                         "RetornarStatusVeiculo",
                                         "ConsultarPlacaDisponivel",
                                         "CancelarViagemPlanejada"};
  for (const soap::TInterfaceInfo* port :
       {&soap_port, &SiviraFullWebServiceHttpGet::InterfaceInfo(),
        &SiviraFullWebServiceHttpPost::InterfaceInfo()}) {
    EXPECT_EQ(port->parent, &soap::kIInvokableInfo) << port->name;
    if (port != &soap_port) {
      EXPECT_EQ(Names(*port), http) << port->name;
    }
    for (const soap::TMethodInfo& m : port->methods) {
      ASSERT_GE(m.params.size(), 2u) << m.name;
      EXPECT_EQ(m.params[0].name, "Login") << m.name;
      EXPECT_EQ(m.params[1].name, "Senha") << m.name;
      for (const soap::TParamInfo& p : m.params) {
        EXPECT_EQ(p.kind, soap::ParamKind::kIn) << m.name << "." << p.name;
        if (port != &soap_port) {
          EXPECT_EQ(p.type, &soap::kStringInfo) << m.name << "." << p.name;
        }
      }
    }
  }
  // Results: the SOAP port the suffix-2 declarations, the HTTP ports the
  // global elements; GravarLog has none.
  struct Result {
    const soap::TInterfaceInfo& port;
    const char* op;
    const soap::TTypeInfo* type;
  };
  const soap::TInterfaceInfo& get = SiviraFullWebServiceHttpGet::InterfaceInfo();
  for (const Result& r :
       {Result{soap_port, "Autenticar", &Retorno2::ClassInfo()},
        Result{get, "Autenticar", &Retorno::ClassInfo()},
        Result{soap_port, "RetornarStatusVeiculo", &StatusVeiculo2::ClassInfo()},
        Result{get, "ConsultarPlacaDisponivel", &StatusVeiculo::ClassInfo()},
        Result{soap_port, "RetornarAnomalias", &typeinfo::ArrayOfAnomalia2},
        Result{get, "RetornarAnomalias", &typeinfo::ArrayOfAnomalia},
        Result{soap_port, "sgrImportarProgramacao", &sgrAdicionarProgramacaoResult::ClassInfo()},
        Result{soap_port, "GravarLog", nullptr}, Result{get, "GravarLog", nullptr}}) {
    const soap::TMethodInfo* m = nullptr;
    for (const auto& candidate : r.port.methods) {
      if (candidate.name == r.op) m = &candidate;
    }
    ASSERT_NE(m, nullptr) << r.op;
    EXPECT_EQ(m->result, r.type) << r.port.name << "." << r.op;
  }
}

// The 35 contract declarations: the type classes and, for the four element
// wrappers, the global elements.
const soap::TClassInfo* const kContracts[] = {
    &programacao::ClassInfo(),
    &DestinatarioProgramacao::ClassInfo(),
    &sgrAdicionarProgramacaoResult::ClassInfo(),
    &sgrEditarProgramacaoResult::ClassInfo(),
    &ReturnDataset::ClassInfo(),
    &ReturnDataset2::ClassInfo(),
    &sgrCancelaProgramacaoResult2::ClassInfo(),
    &sgrCancelaProgramacaoResult::ClassInfo(),
    &sgrRetornaReservasClienteResult2::ClassInfo(),
    &sgrRetornaReservasClienteResult::ClassInfo(),
    &sgrRetornaReservasCliente::ClassInfo(),
    &Table1::ClassInfo(),
    &Viagem::ClassInfo(),
    &Entrega::ClassInfo(),
    &NotaFiscal::ClassInfo(),
    &Item::ClassInfo(),
    &Retorno2::ClassInfo(),
    &Retorno::ClassInfo(),
    &ViagemPlanejada::ClassInfo(),
    &EntregaPlanejada::ClassInfo(),
    &RoteiroViagem::ClassInfo(),
    &CoordenadaRoteiro::ClassInfo(),
    &Pessoa::ClassInfo(),
    &Motorista::ClassInfo(),
    &Cliente::ClassInfo(),
    &Transportadora::ClassInfo(),
    &Produto::ClassInfo(),
    &RetornoDevolucao::ClassInfo(),
    &ItemDevolucao::ClassInfo(),
    &Anomalia::ClassInfo(),
    &ItemAnomalia::ClassInfo(),
    &NotaEntregue::ClassInfo(),
    &Indicadores::ClassInfo(),
    &StatusVeiculo2::ClassInfo(),
    &StatusVeiculo::ClassInfo(),
};

TEST(RouteMonitoring, MembersAndTheirFlags) {
  std::map<int, int> by_options;
  std::size_t members = 0;
  for (const soap::TClassInfo* cls : kContracts) {
    members += cls->props.size();
    for (const soap::TPropInfo& p : cls->props) ++by_options[p.xml_options];
  }
  EXPECT_EQ(std::size(kContracts), 35u);
  EXPECT_EQ(members, 346u);
  EXPECT_EQ(by_options,
            (std::map<int, int>{
                {0, 93}, {soap::kOptional, 200}, {soap::kNillable, 51}, {soap::kRef, 2}}));
  for (const soap::TClassInfo* element :
       {&Retorno::ClassInfo(), &StatusVeiculo::ClassInfo(),
        &sgrCancelaProgramacaoResult::ClassInfo(), &sgrRetornaReservasClienteResult::ClassInfo()}) {
    EXPECT_TRUE(element->props.empty()) << element->name;
  }
  EXPECT_EQ(Retorno::ClassInfo().parent, &Retorno2::ClassInfo());

  // Names and types that are easy to get wrong.
  struct Member {
    const soap::TClassInfo& cls;
    std::size_t index;
    const char* name;
    const soap::TTypeInfo* type;
  };
  for (const Member& m : {
           Member{Entrega::ClassInfo(), 0, "Sequencia", &soap::kSmallIntInfo},
           Member{NotaFiscal::ClassInfo(), 0, "Sequencia", &soap::kSmallIntInfo},
           Member{Item::ClassInfo(), 0, "Sequencia", &soap::kByteInfo},
           Member{CoordenadaRoteiro::ClassInfo(), 2, "Orderm", &soap::kIntegerInfo},
           Member{ItemDevolucao::ClassInfo(), 5, "CubagemDevolida", &soap::kTXSDecimalInfo},
           Member{Table1::ClassInfo(), 16, "NRCONTROLEPROGRAMACAO6", &soap::kStringInfo},
           Member{Table1::ClassInfo(), 17, "DTINCL", &soap::kTXSDateTimeInfo},
           Member{Motorista::ClassInfo(), 4, "Cep", &soap::kStringInfo},
           Member{Transportadora::ClassInfo(), 5, "CEP", &soap::kStringInfo},
           Member{NotaEntregue::ClassInfo(), 3, "NotaFiscal", &soap::kStringInfo},
           Member{ReturnDataset::ClassInfo(), 0, "schema", &soap::kXMLDocumentInfo},
       }) {
    ASSERT_LT(m.index, m.cls.props.size()) << m.cls.name;
    EXPECT_EQ(m.cls.props[m.index].name, m.name) << m.cls.name;
    EXPECT_EQ(m.cls.props[m.index].type, m.type) << m.cls.name << "." << m.name;
  }
}

TEST(RouteMonitoring, ATripCarriesItsRequiredMembersOnly) {
  Viagem trip;
  int required = 0, absent = 0;
  for (const soap::TPropInfo& p : Viagem::ClassInfo().props) {
    if (p.is_stored == nullptr) {
      ++required;
    } else if (!p.is_stored(trip)) {
      ++absent;
    }
  }
  EXPECT_EQ(required, 18);
  EXPECT_EQ(absent, 14);
  trip.SetIdentificador("");
  EXPECT_TRUE(trip.IsIdentificadorStored());
}

TEST(RouteMonitoring, ReleasingATripReleasesItsWholeTree) {
  std::set<const soap::TRemotable*> made, released;
  soap::TRemotable::SetReleaseHook(
      [&](const soap::TRemotable* object) { released.insert(object); });
  {
    auto trip = std::make_unique<Viagem>();
    made.insert(trip.get());
    trip->SetInicioCarregamento(std::make_unique<soap::TXSDateTime>());
    trip->SetEstimativaInicio(std::make_unique<soap::TXSDateTime>());
    trip->SetCubagem(std::make_unique<soap::TXSDecimal>());
    made.insert({trip->InicioCarregamento(), trip->EstimativaInicio(), trip->Cubagem()});
    ArrayOfEntrega deliveries;
    deliveries.SetLength(2);
    for (int d = 0; d < 2; ++d) {
      deliveries[d] = std::make_unique<Entrega>();
      made.insert(deliveries[d].get());
      deliveries[d]->SetPeso(std::make_unique<soap::TXSDecimal>());
      made.insert(deliveries[d]->Peso());
      ArrayOfNotaFiscal invoices;
      invoices.SetLength(1);
      invoices[0] = std::make_unique<NotaFiscal>();
      made.insert(invoices[0].get());
      ArrayOfItem items;
      items.SetLength(3);
      for (int i = 0; i < 3; ++i) {
        items[i] = std::make_unique<Item>();
        made.insert(items[i].get());
        items[i]->SetValidoAte(std::make_unique<soap::TXSDateTime>());
        made.insert(items[i]->ValidoAte());
      }
      invoices[0]->SetItens(std::move(items));
      deliveries[d]->SetNotasFiscais(std::move(invoices));
    }
    trip->SetEntregas(std::move(deliveries));
    EXPECT_EQ(made.count(nullptr), 0u);
    EXPECT_TRUE(released.empty());
  }
  soap::TRemotable::SetReleaseHook({});
  EXPECT_EQ(released, made);
}

TEST(RouteMonitoring, ADatasetDropsOnlyItsReferenceToTheDocument) {
  soap::IXMLDocumentRef document = soap::NewXMLDocument("<schema/>");
  {
    auto result = std::make_unique<sgrAdicionarProgramacaoResult>();
    auto dataset = std::make_unique<ReturnDataset>();
    dataset->Setschema(document);
    result->SetReturnDataset(std::move(dataset));
  }
  EXPECT_EQ(document.use_count(), 1);
  EXPECT_EQ(document->XML(), "<schema/>");
}

}  // namespace
}  // namespace SiviraFullWebService
