// The cargo binding's registration: the port type with its 101 operations,
// then the data types in seven steps. The figures, the operations' names and
// the step of each contract are written here from the service's description,
// independently of the binding data.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "WSCargas.h"
#include "soap/attribute_list.h"
#include "soap/port_testing.h"

namespace WSCargas {
namespace {

const std::string kDataContracts = std::string(OST_SOAP_DATA_CONTRACT_ROOT) + "2004/07/";
const std::string kService = OST_SOAP_SERVICE_ROOT;
const std::string kEnvelopes = kDataContracts + "ZEZ.WebService";
const std::string kArrays =
    std::string(OST_SOAP_SERIALIZATION_ROOT) + "2003/10/Serialization/Arrays";

// The operations of the port in declaration order.
const std::vector<std::string> kOperations = {
    "GerarEncaixeRetira",
    "AtualizarPLPeObejtoPostalCorreios",
    "RecebimentoBooking",
    "SolicitarPreCalculoCarga",
    "InformarRotaCarga",
    "IntegrarValePedagioCarga",
    "InformarDadosTransporteCarga",
    "InformarEmbarqueContainer",
    "GerarCarregamento",
    "AjustarDatasPedido",
    "CallbackIntegracaoBooking",
    "SalvarDocumentoTransporte",
    "AdicionarCargaCompleta",
    "EnviarCancelamentoCarga",
    "EnviarCargaDocumentos",
    "ConfirmarFrete",
    "InformarSeparacaoMercadoria",
    "SalvarNavioViagemDirecao",
    "AlterarQuantidadeContainerBooking",
    "BuscarCargasPorTransportador",
    "BuscarCargasPorTransportadorV2",
    "ConfirmarIntegracaoCargaTransportador",
    "EncerrarCarga",
    "BuscaTiposDeOperacao",
    "BuscarModelosVeiculares",
    "BuscarTiposDeCargaEmbarcador",
    "ConsultarCargaAtivaPorNumero",
    "AtualizarPedido",
    "AdicionarCarga",
    "AdicionarAgrupamentoDeCargas",
    "AgruparCargas",
    "AtualizarCarga",
    "AtualizarValorFrete",
    "AtualizarStatusPreCarga",
    "AtualizarRolagemCarga",
    "BuscarCarga",
    "BuscarCargasAgrupadasAguardandoIntegracao",
    "ConfirmarIntegracaoCargasAgrupadas",
    "BuscarSituacaoCarga",
    "BuscarDocumentacao",
    "BuscarDocumentacoesPendentesIntegracao",
    "BuscarCargasPendentesIntegracao",
    "BuscarCargasRedespachoPendenteIntegracao",
    "AdicionarPedido",
    "TransferirPedidoEntreCargas",
    "RemoverPedido",
    "ConfirmarIntegracaoCarga",
    "FecharCarga",
    "AverbarCarga",
    "BloquearCancelamentoCarga",
    "InformarSinitroAvariaCarga",
    "BuscarCargasAguardandoConfirmacaoCancelamento",
    "ConfirmarRecebimentoCancelamentoCarga",
    "SolicitarCancelamentoDaCarga",
    "SolicitarCancelamentoDosDocumentosDaCarga",
    "SolicitarCancelamentoDoPedido",
    "ConsultarDetalhesCancelamentoDaCarga",
    "ConsultarDetalhesCancelamentoDocumentosDaCarga",
    "ConsultarRateioFreteProdutos",
    "BuscarCargaPorCodigosIntegracao",
    "BuscarResumoCargaPorCodigosIntegracao",
    "BuscarCarregamentoEmMontagemPendenteIntegracao",
    "BuscarCarregamentosPendentesIntegracao",
    "BuscarPreCarga",
    "ConfirmarIntegracaoCarregamento",
    "ConfirmarIntegracaoCarregamentoEmMontagem",
    "VincularCargas",
    "BloquearCargaFilaCarregamento",
    "LiberarCargaFilaCarregamento",
    "LiberarEmissaoSemNFe",
    "SolicitarEnvioEmailDocumentosDaCarga",
    "ConfirmarImpressaoCarga",
    "ConfirmarIntegracaoCargaComCanhotosDigitalizados",
    "AlterarNumeroCarga",
    "RemoverOutrosNumerosCarga",
    "ConsultarCargaPedido",
    "InformarInicioViagemCarga",
    "BuscarCargasCanceladasPorTransportador",
    "ConfirmarIntegracaoCancelamentoTransportador",
    "BuscarDiarioBordo",
    "AlterarPedido",
    "AtualizarModeloVeicularCarga",
    "BuscarReciboValePedagio",
    "BuscarListaReciboValePedagio",
    "BuscarDocumentoCIOT",
    "ConsultarAlteracoesPedidosFinalizadas",
    "BuscarCargasComCanhotosDigitalizados",
    "CriarFaixaTemperatura",
    "AtualizarFaixaTemperatura",
    "BuscarEDINotfisCargas",
    "BuscarAgrupamentoCarga",
    "ConfirmarConsultaAlteracoesPedidosFinalizadas",
    "BuscarCargaPedidoDestinado",
    "BuscarDetalhesValePedagio",
    "ConfirmarIntegracaoCargaPedidoDestinado",
    "DisponibilizarCargaPedidosDestinadoParaSeparacao",
    "BuscarCargaPorTransportador",
    "SalvarProduto",
    "IniciarViagem",
    "FinalizarViagem",
    "AtualizarPrevisaoEntrega",
};

// The port's calls: 3 for the port type, 101 methods, 187 parameters.
constexpr std::size_t kPortCalls = 3 + 101 + 187;

// One line of the call log taken apart: the call and its arguments, the quotes
// around texts removed.
struct Call {
  std::string name;
  std::vector<std::string> args;
};

std::string Unquote(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

Call Parse(const std::string& line) {
  Call call;
  const std::size_t open = line.find('(');
  call.name = line.substr(0, open);
  const std::string body = line.substr(open + 1, line.size() - open - 2);
  // Attribute lists hold ", " between their pairs: split outside brackets only.
  int depth = 0;
  std::string arg;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '[') ++depth;
    if (body[i] == ']') --depth;
    if (depth == 0 && body.compare(i, 2, ", ") == 0) {
      call.args.push_back(Unquote(arg));
      arg.clear();
      ++i;
      continue;
    }
    arg += body[i];
  }
  call.args.push_back(Unquote(arg));
  return call;
}

// Where the type registrations begin: the first call to the remotable-type
// registry.
std::size_t FirstTypeCall(const std::vector<Call>& calls) {
  std::size_t i = 0;
  while (i < calls.size() && calls[i].name.rfind("RegisterXS", 0) != 0 &&
         calls[i].name != "RegisterExternalPropName") {
    ++i;
  }
  return i;
}

std::vector<Call> Calls() {
  std::vector<Call> calls;
  for (const std::string& line : soap::RecordedCalls(Register)) calls.push_back(Parse(line));
  return calls;
}

// The binding's declaration of a type by its internal name.
const soap::TDeclaredType& Declared(const std::string& name) {
  static const std::map<std::string, const soap::TDeclaredType*> by_name = [] {
    std::map<std::string, const soap::TDeclaredType*> m;
    for (const soap::TDeclaredType& t : DeclaredTypes()) m[std::string(t.info->name)] = &t;
    return m;
  }();
  return *by_name.at(name);
}

bool IsElementClass(const soap::TDeclaredType& t) {
  return t.info->kind == soap::TypeKind::kClass &&
         static_cast<const soap::TClassInfo*>(t.info)->parent != &soap::kTRemotableInfo;
}

TEST(CargoRegistration, PortTypeAndItsOperations) {
  const std::vector<Call> calls = Calls();
  ASSERT_EQ(calls.size(), 1056u);
  const std::vector<std::string> port = soap::RecordedCalls(Register);
  EXPECT_EQ(port[0],
            "RegisterInterface(ICargas, " + soap::Quoted(kService) + ", \"utf-8\", \"\", \"\")");
  EXPECT_EQ(port[1], "RegisterDefaultSOAPAction(ICargas, " +
                         soap::Quoted(kService + "ICargas/%operationName%") + ")");
  EXPECT_EQ(port[2], "RegisterInvokeOptions(ICargas, ioDocument)");

  // Each operation: its method, the parameters that need one, its result last.
  int with_items = 0, contracts = 0, enumerations = 0, plain = 0, results = 0;
  std::size_t i = 3;
  for (const std::string& op : kOperations) {
    ASSERT_LT(i, calls.size());
    const Call& method = calls[i++];
    EXPECT_EQ(method.name, "RegisterMethodInfo") << op;
    EXPECT_EQ(method.args, (std::vector<std::string>{"ICargas", op, "",
                                                     "[ReturnName=\"" + op + "Result\"]", "5"}));
    std::vector<const Call*> params;
    while (i < calls.size() && calls[i].name == "RegisterParamInfo" && calls[i].args[1] == op) {
      params.push_back(&calls[i++]);
    }
    ASSERT_FALSE(params.empty()) << op;
    const Call& result = *params.back();
    params.pop_back();
    EXPECT_EQ(result.args, (std::vector<std::string>{"ICargas", op, op + "Result", "",
                                                     "[Namespace=\"" + kEnvelopes + "\"]", "4"}));
    ++results;
    for (const Call* p : params) {
      const std::string& attributes = p->args[4];
      const std::string& options = p->args[5];
      EXPECT_EQ(p->args[3], "") << op;
      if (soap::AttributeValue(attributes, "ArrayItemName")) {
        ++with_items;
        EXPECT_EQ(options, "4") << op;
      } else if (attributes.empty()) {
        ++plain;
        EXPECT_EQ(options, "4") << op;
      } else if (options == "0") {
        ++enumerations;
      } else {
        ++contracts;
        EXPECT_EQ(options, "4") << op;
      }
    }
  }
  EXPECT_EQ(i, kPortCalls);
  EXPECT_EQ(results, 101);
  EXPECT_EQ(contracts + with_items, 49);
  EXPECT_EQ(with_items, 7);
  EXPECT_EQ(enumerations, 1);
  EXPECT_EQ(plain, 33 + 3);
}

// What an operation's parameters register: name, namespace path (empty: none),
// item name and XML options.
struct Param {
  std::string name, path, items;
  int options;
};

std::string NamespaceOf(const std::string& path) {
  if (path.empty()) return "";
  return path == "Arrays" ? kArrays : kDataContracts + path;
}

TEST(CargoRegistration, WhatEachParameterRegisters) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  const std::string carga = "Dominio.ObjetosDeValor.WebService.Carga";
  const std::vector<std::pair<std::string, std::vector<Param>>> cases = {
      {"AverbarCarga",
       {{"numeroBooking", "", "", 4},
        {"numeroOrgemServico", "", "", 4},
        {"forma", "Dominio.Enumeradores", "", 0}}},
      {"CriarFaixaTemperatura", {{"codigoIntegracao", "", "", 4}, {"descricao", "", "", 4}}},
      {"AtualizarFaixaTemperatura",
       {{"codigoIntegracao", "", "", 4},
        {"descricao", "", "", 4},
        {"faixaInicial", "", "", 4},
        {"faixaFinal", "", "", 4}}},
      {"BuscarCargasPorTransportadorV2", {{"naoRetornarCargasComplementares", "", "", 4}}},
      {"InformarSeparacaoMercadoria", {}},
      {"BuscarCargasPorTransportador", {}},
      {"BuscarCargasAgrupadasAguardandoIntegracao", {}},
      {"BuscarCargasCanceladasPorTransportador", {}},
      {"BuscarCargaPedidoDestinado", {}},
      {"ConfirmarFrete", {{"protocolo", carga, "", 4}}},
      {"BuscarDocumentacao",
       {{"protocolo", "Dominio.ObjetosDeValor.Embarcador.Documentos", "", 4}}},
      {"TransferirPedidoEntreCargas",
       {{"protocoloOriginal", carga, "", 4}, {"protocoloFinal", carga, "", 4}}},
      {"AtualizarValorFrete",
       {{"protocolo", carga, "", 4},
        {"valorFrete", "Dominio.ObjetosDeValor.Embarcador.Frete", "", 4}}},
      {"GerarEncaixeRetira",
       {{"carregamentoIntegracao", "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira",
         "", 4}}},
      {"GerarCarregamento", {{"carregamento", "Dominio.ObjetosDeValor.Embarcador.Carga", "", 4}}},
      {"AtualizarPLPeObejtoPostalCorreios", {{"postagensCorreios", carga, "PostagemCorreios", 4}}},
      {"AgruparCargas", {{"ProtocoloCargas", "Arrays", "int", 4}}},
      {"ConfirmarIntegracaoCargasAgrupadas", {{"ListaProtocoloCarga", "Arrays", "int", 4}}},
      {"ConfirmarConsultaAlteracoesPedidosFinalizadas",
       {{"protocolosIntegracaoPedido", "Arrays", "int", 4}}},
      {"AtualizarStatusPreCarga",
       {{"protocolo", carga, "", 4},
        {"etapas", "Dominio.ObjetosDeValor.WebService.GestaoPatio", "AtualizacaoStatusEtapa", 4}}},
      {"VincularCargas", {{"protocolos", carga, "Protocolos", 4}}},
      {"DisponibilizarCargaPedidosDestinadoParaSeparacao", {{"pedidos", carga, "Pedido", 4}}},
  };
  soap::testing::ParamCases full;
  for (const auto& [op, expected] : cases) {
    std::vector<soap::testing::ParamRegistration> params;
    for (const Param& p : expected) {
      params.push_back({p.name, NamespaceOf(p.path), p.items, p.options});
    }
    full.emplace_back(op, std::move(params));
  }
  soap::testing::ExpectParams(inv, ICargas::InterfaceInfo(), full);

  // `protocolo`: a Protocolos of the cargo namespace in twelve operations, of
  // the documents' namespace in one, an int without registration in ten.
  EXPECT_EQ(soap::testing::WhereRegistered(inv, ICargas::InterfaceInfo(), "protocolo"),
            (std::map<std::string, int>{
                {kDataContracts + carga, 12},
                {kDataContracts + "Dominio.ObjetosDeValor.Embarcador.Documentos", 1},
                {"none", 10}}));
}

// A step's figures: registrations, arrays, enumerations, contracts, elements,
// item names.
using Figures = std::tuple<int, int, int, int, int, int>;

// The step (1 to 7) of each type call, and for each contract (namespace, XML
// name) the steps of its type class and of its element class.
struct Steps {
  std::vector<int> of_call;
  std::map<std::pair<std::string, std::string>, std::pair<int, int>> of_contract;
};

Steps StepsOf(const std::vector<Call>& calls) {
  const int sizes[] = {100, 116, 122, 109, 130, 133, 55};
  Steps steps;
  for (int s = 0; s < 7; ++s) steps.of_call.insert(steps.of_call.end(), sizes[s], s + 1);
  const std::size_t first = FirstTypeCall(calls);
  for (std::size_t i = first; i < calls.size() && i - first < steps.of_call.size(); ++i) {
    const Call& c = calls[i];
    if (c.name != "RegisterXSClass") continue;
    const std::string xml = c.args[3].empty() ? c.args[2] : c.args[3];
    const int step = steps.of_call[i - first];
    auto [it, first] = steps.of_contract.insert({{c.args[1], xml}, {step, 0}});
    if (!first) it->second.second = step;
  }
  return steps;
}

TEST(CargoRegistration, TypesInSevenSteps) {
  const std::vector<Call> calls = Calls();
  const std::size_t first = FirstTypeCall(calls);
  EXPECT_EQ(first, kPortCalls);
  ASSERT_EQ(calls.size() - first, 765u);
  const Steps steps = StepsOf(calls);
  ASSERT_EQ(steps.of_call.size(), 765u);
  std::vector<Figures> figures(7);
  std::set<std::string> registered;
  std::map<std::string, int> by_call;
  int external_names = 0;
  std::string last_class;  // the type class item names may still follow
  for (std::size_t i = first; i < calls.size(); ++i) {
    const Call& c = calls[i];
    auto& [total, arrays, enumerations, contracts, elements, items] =
        figures[steps.of_call[i - first] - 1];
    ++total;
    ++by_call[c.name];
    const std::string& subject = c.args[0];
    if (c.name == "RegisterExternalPropName") {
      ++items;
      EXPECT_EQ(subject, last_class) << "item name of " << c.args[1] << " not after its type class";
      EXPECT_EQ(soap::AttributeValue(c.args[2], "ArrayItemName").has_value(), true);
      continue;
    }
    last_class.clear();
    EXPECT_TRUE(registered.insert(subject).second) << subject << " registered twice";
    const soap::TDeclaredType& d = Declared(subject);
    EXPECT_EQ(c.args[1], d.name_space) << subject;
    EXPECT_EQ(c.args[2], subject);
    EXPECT_EQ(c.args[3], d.xml_name == subject ? "" : d.xml_name) << subject;
    if (c.name == "RegisterXSInfo") {
      if (!c.args[3].empty()) ++external_names;
      (d.info->kind == soap::TypeKind::kDynArray ? arrays : enumerations)++;
    } else if (IsElementClass(d)) {
      ++elements;
      const auto* parent = static_cast<const soap::TClassInfo*>(d.info)->parent;
      EXPECT_EQ(registered.count(std::string(parent->name)), 1u)
          << subject << " before its type class";
    } else {
      ++contracts;
      last_class = subject;
    }
  }
  const std::vector<Figures> expected = {{100, 42, 48, 5, 5, 0},   {116, 3, 0, 52, 45, 16},
                                         {122, 0, 0, 50, 50, 22},  {109, 2, 42, 28, 28, 9},
                                         {130, 25, 1, 41, 33, 30}, {133, 12, 0, 46, 42, 33},
                                         {55, 5, 0, 12, 31, 7}};
  for (int s = 0; s < 7; ++s) EXPECT_EQ(figures[s], expected[s]) << "step " << s + 1;
  EXPECT_EQ(by_call, (std::map<std::string, int>{{"RegisterXSClass", 468},
                                                 {"RegisterXSInfo", 180},
                                                 {"RegisterExternalPropName", 117}}));
  EXPECT_EQ(external_names, 14);
  EXPECT_EQ(registered.size(), 648u);
  EXPECT_EQ(registered.size(), DeclaredTypes().size());

  // Elements registered in a later step than their type class, by the steps.
  std::map<std::pair<int, int>, int> late;
  for (const auto& [contract, step] : steps.of_contract) {
    if (step.second != step.first) ++late[step];
  }
  EXPECT_EQ(late, (std::map<std::pair<int, int>, int>{
                      {{6, 7}, 18}, {{5, 6}, 8}, {{2, 6}, 6}, {{2, 7}, 1}}));
  // A page registered after the envelope that holds it.
  const auto at = [&](const std::string& xml) { return steps.of_contract.at({kEnvelopes, xml}); };
  EXPECT_EQ(at("PaginacaoOfTipoCargaEmbarcadorYCIsJlsP"), std::make_pair(6, 6));
  EXPECT_EQ(at("RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU"), std::make_pair(3, 3));
}

// The steps the users of the cargo contracts name for them: XML name,
// namespace path, step of the type class, step of the element class.
struct NamedSteps {
  const char* xml;
  const char* path;
  int type_step, element_step;
};
const NamedSteps kNamedSteps[] = {
    {"Agrupador", "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento", 2, 2},
    {"AjusteDatasPedido", "Dominio.ObjetosDeValor.WebService.Carga", 4, 4},
    {"AlteracaoPedido", "Dominio.ObjetosDeValor.WebService.Pedido", 2, 2},
    {"AtualizacaoStatusEtapa", "Dominio.ObjetosDeValor.WebService.GestaoPatio", 2, 2},
    {"Banco", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 2, 2},
    {"BlocoCarregamento", "Dominio.ObjetosDeValor.Embarcador.Carga.MontagemCarga", 2, 2},
    {"BlocosPedidosCarregamento", "Dominio.ObjetosDeValor.Embarcador.Pedido", 2, 6},
    {"Booking", "Dominio.ObjetosDeValor.WebService.Carga", 5, 5},
    {"BookingContainer", "Dominio.ObjetosDeValor.WebService.Carga", 1, 1},
    {"BookingContainerDetails", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"BookingPortage", "Dominio.ObjetosDeValor.WebService.Carga", 1, 1},
    {"BookingPortageCargoDetails", "Dominio.ObjetosDeValor.WebService.Carga", 3, 3},
    {"BookingPortageFreight", "Dominio.ObjetosDeValor.WebService.Carga", 4, 4},
    {"BookingPortageRoutingInformation", "Dominio.ObjetosDeValor.WebService.Carga", 3, 3},
    {"BookingStatus", "Dominio.ObjetosDeValor.WebService.Carga", 5, 5},
    {"BookingStatusAir", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"BookingStatusMaritme", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"CanalEntrega", "Dominio.ObjetosDeValor.Embarcador.Pedido", 2, 6},
    {"CanalVenda", "Dominio.ObjetosDeValor.Embarcador.Pedido", 2, 6},
    {"Canhoto", "Dominio.ObjetosDeValor.Embarcador.NFe", 4, 4},
    {"Carga", "Dominio.ObjetosDeValor.WebService.Carga", 4, 4},
    {"Carga", "Dominio.ObjetosDeValor.WebService.Carga.Resumo", 3, 3},
    {"CargaAgrupadaAguardandoIntegracao", "Dominio.ObjetosDeValor.WebService.Carga", 3, 3},
    {"CargaAtualizacaoRolagem", "Dominio.ObjetosDeValor.WebService.Carga", 6, 6},
    {"CargaCancelamento", "Dominio.ObjetosDeValor.WebService.Carga", 4, 4},
    {"CargaCancelamento", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", 3, 3},
    {"CargaDocumentos", "Dominio.ObjetosDeValor.WebService.Carga", 5, 5},
    {"CargaFilhaAguardandoIntegracao", "Dominio.ObjetosDeValor.WebService.Carga", 3, 3},
    {"CargaIntegracaoCompleta", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"CargaPedidoProduto", "Dominio.ObjetosDeValor.Embarcador.Carga", 6, 7},
    {"CargaPreCalculoFrete", "Dominio.ObjetosDeValor.WebService.Carga", 3, 3},
    {"CargaPreCalculoFreteDadosPedido", "Dominio.ObjetosDeValor.WebService.Carga", 3, 3},
    {"CargaRotaFrete", "Dominio.ObjetosDeValor.WebService.Carga", 3, 3},
    {"CargaSituacao", "Dominio.ObjetosDeValor.WebService.Carga", 3, 3},
    {"CentroResultado", "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil", 5, 5},
    {"CentroResultado", "Dominio.ObjetosDeValor.Embarcador.Financeiro", 2, 2},
    {"Certificado", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 1, 1},
    {"Cliente", "Dominio.ObjetosDeValor", 4, 4},
    {"CodigosIntegracao", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"Componente", "Dominio.ObjetosDeValor.Embarcador.Frete", 5, 5},
    {"ComponenteAdicional", "Dominio.ObjetosDeValor.Embarcador.Frete", 5, 5},
    {"ContaContabil", "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil", 5, 5},
    {"CTe", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 6},
    {"CTe", "Dominio.ObjetosDeValor.WebService.CTe", 5, 5},
    {"CTeAnterior", "Dominio.ObjetosDeValor.WebService.CTe", 5, 5},
    {"CTeAnteriorNota", "Dominio.ObjetosDeValor.WebService.CTe", 5, 5},
    {"CTeAnulacao", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 6},
    {"CTeComplementar", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 6},
    {"CTeSubstituicao", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 6},
    {"DadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 4, 4},
    {"DadosTransporte", "Dominio.ObjetosDeValor.WebService.Carga", 4, 4},
    {"DadosTransporteMaritimo", "Dominio.ObjetosDeValor.WebService.Carga", 4, 4},
    {"Despachante", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"Documentacao", "Dominio.ObjetosDeValor.Embarcador.Documentos", 4, 4},
    {"Documento", "Dominio.ObjetosDeValor.WebService.Carga.Resumo", 2, 2},
    {"DocumentoAnterior", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 6},
    {"DocumentoAnteriorPapel", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 6},
    {"DocumentosCTe", "Dominio.ObjetosDeValor.WebService.CTe", 5, 5},
    {"DocumentoTransporte", "Dominio.ObjetosDeValor.WebService.Rest", 2, 2},
    {"Duplicata", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"EmbarqueContainer", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"Empresa", "Dominio.ObjetosDeValor", 4, 4},
    {"Empresa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 4, 4},
    {"Endereco", "Dominio.ObjetosDeValor.Embarcador.Localidade", 4, 4},
    {"EnderecoDadosComplementares", "Dominio.ObjetosDeValor.Embarcador.Localidade", 4, 4},
    {"EnderecoProduto", "Dominio.ObjetosDeValor.Embarcador.Produtos", 2, 2},
    {"EnvioCancelamentoAverbacaoCTe", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", 3, 3},
    {"EnvioCancelamentoCarga", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", 3, 3},
    {"EnvioCancelamentoCTe", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", 2, 2},
    {"Equipamento", "Dominio.ObjetosDeValor.Embarcador.Frota", 2, 2},
    {"Especie", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"Filiais", "Dominio.ObjetosDeValor.WebService.Pedido", 2, 2},
    {"Filial", "Dominio.ObjetosDeValor", 4, 4},
    {"Filial", "Dominio.ObjetosDeValor.Embarcador.Filial", 4, 4},
    {"FinalidadeProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido", 2, 6},
    {"FreteRota", "Dominio.ObjetosDeValor.Embarcador.Frete", 5, 5},
    {"Fronteira", "Dominio.ObjetosDeValor.Embarcador.Logistica", 4, 4},
    {"GrupoPessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 2, 2},
    {"InformacaoCarga", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"InformacaoModal", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"InformacoesAdicionais", "Dominio.ObjetosDeValor.WebService", 2, 2},
    {"InLand", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"Justificativa", "Dominio.ObjetosDeValor.Embarcador.Financeiro", 2, 2},
    {"JustificativaCancelamento", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", 3, 3},
    {"LinhaSeparacao", "Dominio.ObjetosDeValor.Embarcador.Pedido", 2, 6},
    {"Localidade", "Dominio.ObjetosDeValor", 4, 4},
    {"Lote", "Dominio.ObjetosDeValor.Embarcador.NFe", 2, 2},
    {"Marca", "Dominio.ObjetosDeValor.Embarcador.Frota", 2, 2},
    {"MarcaProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido", 2, 6},
    {"MesoRegiao", "Dominio.ObjetosDeValor.WebService", 2, 2},
    {"ModalAereo", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"ModalAereoManuseio", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"ModalAquaviario", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"ModalAquaviarioBalsa", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"ModalAquaviarioContainer", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 6},
    {"ModalAquaviarioContainerDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 6},
    {"ModalDutoviario", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"ModalFerroviario", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"ModalFerroviarioFerrovia", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"ModalMultimodal", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"ModalMultimodalContainer", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"ModalMultimodalContainerDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"ModalRodoviario", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"Modelo", "Dominio.ObjetosDeValor.Embarcador.Frota", 2, 2},
    {"Motorista", "Dominio.ObjetosDeValor", 4, 4},
    {"Motorista", "Dominio.ObjetosDeValor.WebService.Rest", 2, 2},
    {"NavioViagem", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"NFe", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"NotaFiscal", "Dominio.ObjetosDeValor.Embarcador.CTe", 6, 6},
    {"NotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe", 4, 4},
    {"NotaFiscal", "Dominio.ObjetosDeValor.WebService.Carga", 4, 4},
    {"NotaFiscalContabilizacao", "Dominio.ObjetosDeValor.Embarcador.NFe", 2, 2},
    {"Observacao", "Dominio.ObjetosDeValor.CTe", 5, 5},
    {"Observacao", "Dominio.ObjetosDeValor.Embarcador.CTe", 5, 5},
    {"Organizacao", "Dominio.ObjetosDeValor.WebService.Pedido", 2, 2},
    {"OutroDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe", 6, 6},
    {"Pais", "Dominio.ObjetosDeValor.Embarcador.Localidade", 4, 4},
    {"Pedido", "Dominio.ObjetosDeValor.WebService.Carga.Resumo", 3, 3},
    {"Pedido", "Dominio.ObjetosDeValor.WebService.Rest.Unilever", 2, 2},
    {"PedidoAgrupamento", "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento", 3, 3},
    {"Pessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 4, 4},
    {"PlanoDeConta", "Dominio.ObjetosDeValor.Embarcador.Financeiro", 2, 2},
    {"PortoViagem", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"PostagemCorreios", "Dominio.ObjetosDeValor.WebService.Carga", 5, 5},
    {"PracaValePedagio", "Dominio.ObjetosDeValor.WebService.Carga", 3, 3},
    {"ProdutoPerigoso", "Dominio.ObjetosDeValor.Embarcador.CTe", 6, 6},
    {"PropostaComercial", "Dominio.ObjetosDeValor.Embarcador.Carga", 6, 7},
    {"Proprietario", "Dominio.ObjetosDeValor.Embarcador.Frota", 1, 1},
    {"Protocolos", "Dominio.ObjetosDeValor.Embarcador.Documentos", 1, 1},
    {"Protocolos", "Dominio.ObjetosDeValor.WebService.Carga", 5, 5},
    {"QuantidadeCarga", "Dominio.ObjetosDeValor.Embarcador.CTe", 6, 6},
    {"Regiao", "Dominio.ObjetosDeValor.Embarcador.Localidade", 4, 4},
    {"RetornoAlteracaoPedido", "Dominio.ObjetosDeValor.WebService.Pedido", 4, 4},
    {"RetornoBooking", "Dominio.ObjetosDeValor.WebService.Carga", 4, 4},
    {"Roteirizacao", "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento", 3, 3},
    {"SegmentoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota", 2, 2},
    {"Seguro", "Dominio.ObjetosDeValor.Embarcador.CTe", 6, 6},
    {"Stage", "Dominio.ObjetosDeValor.WebService.Rest.Unilever", 3, 3},
    {"SubareaCliente", "Dominio.ObjetosDeValor.Embarcador.Logistica", 4, 4},
    {"TecnologiaRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota", 2, 2},
    {"TipoCargaEmbarcador", "Dominio.ObjetosDeValor.Embarcador.Carga", 2, 7},
    {"TipoComunicacaoRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota", 2, 2},
    {"TipoDT", "Dominio.ObjetosDeValor.WebService", 2, 2},
    {"TipoPercurso", "Dominio.ObjetosDeValor.WebService", 2, 2},
    {"Transbordo", "Dominio.ObjetosDeValor.Embarcador.Carga", 6, 7},
    {"UnidadeMedida", "Dominio.ObjetosDeValor.Embarcador.CTe", 6, 6},
    {"UnidadeNegocio", "Dominio.ObjetosDeValor.WebService", 2, 2},
    {"ValePedagio", "Dominio.ObjetosDeValor.WebService.Carga", 3, 3},
    {"Veiculo", "Dominio.ObjetosDeValor.Embarcador.Frota", 2, 2},
    {"Veiculo", "Dominio.ObjetosDeValor.WebService.Rest", 2, 2},
    {"ViaTransporte", "Dominio.ObjetosDeValor.WebService.Carga", 2, 2},
    {"Volume", "Dominio.ObjetosDeValor.Embarcador.NFe", 2, 2},
};

TEST(CargoRegistration, StepsTheContractsUsersName) {
  const Steps steps = StepsOf(Calls());
  EXPECT_EQ(std::size(kNamedSteps), 152u);
  for (const NamedSteps& n : kNamedSteps) {
    const auto found = steps.of_contract.find({kDataContracts + n.path, n.xml});
    ASSERT_NE(found, steps.of_contract.end()) << n.xml << " (" << n.path << ")";
    EXPECT_EQ(found->second, std::make_pair(n.type_step, n.element_step))
        << n.xml << " (" << n.path << ")";
  }
}

TEST(CargoRegistration, LookUpsAfterTheRegistration) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  const soap::TInterfaceInfo& port = ICargas::InterfaceInfo();
  ASSERT_EQ(inv.Interfaces(), (std::vector<const soap::TInterfaceInfo*>{&port}));
  EXPECT_EQ(port.guid, "{84AE44A1-D31A-3469-0250-07F89224BC94}");
  EXPECT_EQ(port.parent, &soap::kIInvokableInfo);
  EXPECT_EQ(inv.Namespace(port), kService);
  EXPECT_EQ(inv.WSDLEncoding(port), "utf-8");
  EXPECT_TRUE(inv.InvokeOptions(port).Contains(soap::TIntfInvokeOption::ioDocument));
  EXPECT_FALSE(inv.InvokeOptions(port).Contains(soap::TIntfInvokeOption::ioSOAP12));
  ASSERT_EQ(port.methods.size(), kOperations.size());
  for (std::size_t k = 0; k < kOperations.size(); ++k) {
    const std::string& op = kOperations[k];
    EXPECT_EQ(port.methods[k].name, op);
    EXPECT_EQ(inv.SOAPAction(port, op), kService + "ICargas/" + op);
    EXPECT_EQ(inv.ReturnName(port, op), op + "Result");
    for (const soap::TParamInfo& p : port.methods[k].params) {
      EXPECT_EQ(p.kind, soap::ParamKind::kIn) << op << "." << p.name;
    }
  }

  // One XML name in four namespaces: each look-up yields its own array.
  std::set<const soap::TTypeInfo*> arrays;
  for (const char* path : {"Dominio.ObjetosDeValor.WebService.Carga",
                           "Dominio.ObjetosDeValor.WebService.Rest.Unilever",
                           "Dominio.ObjetosDeValor.WebService.Carga.Resumo",
                           "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"}) {
    const std::string ns = kDataContracts + path;
    const soap::TTypeInfo* found = rem.FindType(ns, "ArrayOfPedido");
    ASSERT_NE(found, nullptr) << path;
    EXPECT_EQ(found->kind, soap::TypeKind::kDynArray) << path;
    EXPECT_EQ(rem.XSDInfo(*found)->name_space, ns);
    arrays.insert(found);
  }
  EXPECT_EQ(arrays.size(), 4u);

  // The type class answers the XML name; both classes yield the same names;
  // the element class finds its type class's item names.
  const std::string carga = kDataContracts + "Dominio.ObjetosDeValor.WebService.Carga";
  EXPECT_EQ(rem.FindClass(carga, "CargaIntegracao"), &CargaIntegracao2::ClassInfo());
  for (const soap::TClassInfo* cls :
       {&CargaIntegracao2::ClassInfo(), &CargaIntegracao::ClassInfo()}) {
    const auto info = rem.XSDInfo(*cls);
    ASSERT_TRUE(info) << cls->name;
    EXPECT_EQ(info->name_space, carga);
    EXPECT_EQ(info->xml_name, "CargaIntegracao");
    EXPECT_EQ(rem.ArrayItemName(*cls, "CTes"), "CTe");
    EXPECT_EQ(rem.ArrayItemName(*cls, "Lacres"), "string");
  }
}

TEST(CargoRegistration, OncePerLoad) {
  const soap::RegistryRecorder recorder;
  const std::size_t before = recorder.Size();
  Initialization();
  EXPECT_EQ(recorder.Size(), before + 1056);
  Initialization();
  EXPECT_EQ(recorder.Size(), before + 1056);
  Finalization();
  Finalization();
  EXPECT_EQ(soap::InvRegistry().Interfaces().size(), 1u);
}

}  // namespace
}  // namespace WSCargas
