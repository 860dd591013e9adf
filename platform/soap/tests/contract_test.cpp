// Contracts, metadata, registration and guard of a generated binding.
#include <gtest/gtest.h>

#include "SampleBinding.h"
#include "soap/release_recorder.h"

namespace SampleBinding {
namespace {

using soap::testing::ReleaseRecorder;

TEST(Contract, FlagsAreFalseWhenNewAndSetByAnyWrite) {
  Pedido2 p;
  for (const soap::TPropInfo& prop : Pedido2::ClassInfo().props) {
    EXPECT_FALSE(prop.is_stored(p)) << prop.name;
  }
  p.SetNumero(0);
  p.SetAtivo(false);
  p.SetObservacao("");
  p.SetConta(TipoConta{});
  p.SetItens(ArrayOfItem{});
  p.SetCodigos(ArrayOfint{});
  p.SetValor(nullptr);
  p.SetDestino(nullptr);
  p.SetExtra(soap::Variant{});
  EXPECT_TRUE(p.IsNumeroStored());
  EXPECT_TRUE(p.IsAtivoStored());
  EXPECT_TRUE(p.IsObservacaoStored());
  EXPECT_TRUE(p.IsContaStored());
  EXPECT_TRUE(p.IsItensStored());
  EXPECT_TRUE(p.IsCodigosStored());
  EXPECT_TRUE(p.IsValorStored());
  EXPECT_TRUE(p.IsDestinoStored());
  EXPECT_TRUE(p.IsExtraStored());
  // Reading changes no flag; members never written stay unset.
  (void)p.Data();
  (void)p.Origem();
  EXPECT_FALSE(p.IsDataStored());
  EXPECT_FALSE(p.IsOrigemStored());
  EXPECT_EQ(p.Numero(), 0);
  EXPECT_EQ(static_cast<int>(p.Conta()), 0);
}

TEST(Contract, RequiredMembersArePlainFields) {
  Pedido3 p;
  p.SetChave("");
  p.SetPeso(7);
  EXPECT_EQ(p.Peso(), 7);
  const auto props = Pedido3::ClassInfo().props;
  ASSERT_EQ(props.size(), 2u);
  EXPECT_FALSE(props[0].Optional());
  EXPECT_EQ(props[0].is_stored, nullptr);
  EXPECT_EQ(props[0].write, "FChave");
  EXPECT_EQ(props[0].specified_field, "");
}

TEST(Contract, MetadataListsMembersInOrder) {
  const auto props = Pedido2::ClassInfo().props;
  std::vector<std::string> names;
  for (const auto& prop : props) names.emplace_back(prop.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Numero", "Ativo", "Observacao", "Valor", "Data", "Conta",
                                      "Itens", "Codigos", "Destino", "Origem", "Extra"}));
  EXPECT_EQ(props[3].type, &soap::kTXSDecimalInfo);
  EXPECT_EQ(props[3].xml_options, soap::kOptional | soap::kNillable);
  EXPECT_EQ(props[3].field, "FValor");
  EXPECT_EQ(props[3].specified_field, "FValor_Specified");
  EXPECT_EQ(props[3].write, "SetValor");
  EXPECT_EQ(props[3].stored, "IsValorStored");
  EXPECT_EQ(props[6].type, &typeinfo::ArrayOfItem);
  EXPECT_EQ(typeinfo::ArrayOfItem.item, &typeinfo::Item2);
  EXPECT_EQ(props[8].type, &typeinfo::Local2);
  EXPECT_EQ(Pedido::ClassInfo().parent, &Pedido2::ClassInfo());
  EXPECT_EQ(Pedido2::ClassInfo().parent, &soap::kTRemotableInfo);
  Pedido element;
  EXPECT_EQ(&element.ClassType(), &typeinfo::Pedido);
  EXPECT_EQ(typeinfo::TipoConta.values[1], "Poupança");
  EXPECT_EQ(static_cast<int>(TipoConta::Poupança), 1);
}

TEST(Contract, PortTypeMetadata) {
  const soap::TInterfaceInfo& port = IPedidos::InterfaceInfo();
  EXPECT_EQ(port.guid, "{84AE44A1-D31A-3469-0250-07F89224BC94}");
  EXPECT_EQ(port.parent, &soap::kIInvokableInfo);
  ASSERT_EQ(port.methods.size(), 4u);
  EXPECT_EQ(port.methods[0].name, "AS_GetRecords");
  EXPECT_EQ(port.methods[0].params[1].kind, soap::ParamKind::kVar);
  EXPECT_EQ(port.methods[0].params[2].kind, soap::ParamKind::kOut);
  EXPECT_EQ(port.methods[1].result, nullptr);
  EXPECT_EQ(port.methods[2].result, &typeinfo::CodigoResult);
  EXPECT_EQ(port.methods[3].result, &typeinfo::Pedido2);
}

TEST(Contract, ReleaseOrderItemsThenObjectsThenItself) {
  ReleaseRecorder rec;
  {
    auto p = std::make_unique<Pedido2>();
    rec.Name(p.get(), "pedido");
    ArrayOfItem items;
    items.SetLength(4);
    items[0].reset(rec.Name(new Item2, "item0"));
    items[1].reset(rec.Name(new Item2, "item1"));
    items[3].reset(rec.Name(new Item2, "item3"));  // slot 2 holds nothing
    items[1]->SetPedido(std::unique_ptr<Pedido2>(rec.Name(new Pedido2, "nested")));
    p->SetItens(items);
    p->SetValor(std::unique_ptr<soap::TXSDecimal>(rec.Name(new soap::TXSDecimal, "valor")));
    p->SetOrigem(std::unique_ptr<Local2>(rec.Name(new Local2, "origem")));
    p->SetData(std::unique_ptr<soap::TXSDateTime>(rec.Name(new soap::TXSDateTime, "data")));
    p.reset();
    // The shared array's slots were emptied as the items went.
    EXPECT_EQ(items.Length(), 4);
    EXPECT_EQ(items[0], nullptr);
    EXPECT_EQ(items[3], nullptr);
  }
  EXPECT_EQ(rec.Order(), (std::vector<std::string>{"item0", "nested", "item1", "item3", "valor",
                                                   "data", "origem", "pedido"}));
}

TEST(Contract, SetterDoesNotFreeTheObjectItReplaces) {
  ReleaseRecorder rec;
  Item2 item;
  item.SetPedido(std::unique_ptr<Pedido2>(rec.Name(new Pedido2, "first")));
  std::unique_ptr<Pedido2> first =
      item.SetPedido(std::unique_ptr<Pedido2>(rec.Name(new Pedido2, "second")));
  EXPECT_TRUE(rec.Order().empty());
  ASSERT_NE(first, nullptr);
  first.reset();
  EXPECT_EQ(rec.Order(), std::vector<std::string>{"first"});
}

TEST(Contract, ArrayIsTakenByReference) {
  Pedido2 p;
  ArrayOfint codes;
  codes.SetLength(1);
  p.SetCodigos(codes);
  codes[0] = 42;
  EXPECT_TRUE(p.Codigos().SameArray(codes));
  EXPECT_EQ(p.Codigos()[0], 42);
}

// The roots the build hands to the sample binding.
constexpr std::string_view kSampleRoot = "http://contracts.sample.invalid/";
constexpr std::string_view kArraysRoot = "http://arrays.sample.invalid/";
constexpr std::string_view kPortRoot = "http://port.sample.invalid/";

std::string Dc(std::string_view path) {
  return std::string(kSampleRoot) + "2004/07/" + std::string(path);
}

TEST(GeneratedRegistration, CallsInTheDeclaredOrder) {
  soap::CallLog log;
  soap::TInvokableRegistry inv(&log);
  soap::TRemotableClassRegistry rem(&log);
  Register(inv, rem);
  const std::string service(kPortRoot);
  const std::string carga = Dc("Sample.Carga"), outro = Dc("Sample.Outro");
  const std::string arrays = std::string(kArraysRoot) + "2003/10/Serialization/Arrays";
  auto q = [](const std::string& s) { return "\"" + s + "\""; };
  std::vector<std::string> expected = {
      "RegisterInterface(IPedidos, " + q(service) + ", \"utf-8\", \"\", \"\")",
      "RegisterDefaultSOAPAction(IPedidos, " + q(service + "IPedidos/%operationName%") + ")",
      "RegisterInvokeOptions(IPedidos, ioDocument)",
      R"(RegisterMethodInfo(IPedidos, "Enviar", "", "[ReturnName="EnviarResult"]", 5))",
      "RegisterParamInfo(IPedidos, \"Enviar\", \"pedido\", \"\", \"[Namespace=\"" + carga +
          "\"]\", 4)",
      "RegisterParamInfo(IPedidos, \"Enviar\", \"itens\", \"\", \"[Namespace=\"" + carga +
          "\", ArrayItemName=\"Item\"]\", 4)",
      "RegisterParamInfo(IPedidos, \"Enviar\", \"EnviarResult\", \"\", \"[Namespace=\"" +
          Dc("Sample.Servico") + "\"]\", 4)",
      "RegisterInterface(IEnvios, " + q(service) + ", \"utf-8\", \"\", \"\")",
      R"(RegisterMethodInfo(IEnvios, "EnviarArquivo", "", "[ReturnName="EnviarArquivoResult"]", 5))",
      "RegisterParamInfo(IEnvios, \"EnviarArquivo\", \"arquivo\", \"\", \"[Namespace=\"" +
          std::string(kArraysRoot) + "Message\"]\", 0)",
      "RegisterParamInfo(IEnvios, \"EnviarArquivo\", \"codigos\", \"\", \"[Namespace=\"" + arrays +
          "\", ArrayItemName=\"int\"]\", 4)",
      "RegisterParamInfo(IEnvios, \"EnviarArquivo\", \"conta\", \"\", \"[Namespace=\"" + carga +
          "\"]\", 0)",
      R"(RegisterParamInfo(IEnvios, "EnviarArquivo", "ativo", "", "", 4))",
      "RegisterParamInfo(IEnvios, \"EnviarArquivo\", \"EnviarArquivoResult\", \"\", "
      "\"[Namespace=\"" +
          Dc("Sample.Servico") + "\"]\", 4)",
      "RegisterXSInfo(ArrayOfItem, " + q(carga) + ", \"ArrayOfItem\", \"\")",
      "RegisterXSClass(Pedido2, " + q(carga) + ", \"Pedido2\", \"Pedido\", false, ocDefault)",
      "RegisterExternalPropName(Pedido2, \"Itens\", \"[ArrayItemName=\"Item\"]\")",
      "RegisterExternalPropName(Pedido2, \"Codigos\", \"[ArrayItemName=\"int\"]\")",
      "RegisterXSInfo(TipoConta, " + q(carga) + ", \"TipoConta\", \"\")",
      "RegisterXSClass(Item2, " + q(carga) + ", \"Item2\", \"Item\", false, ocDefault)",
      "RegisterXSClass(Item, " + q(carga) + ", \"Item\", \"\", false, ocDefault)",
      "RegisterXSInfo(ArrayOfint, " + q(arrays) + ", \"ArrayOfint\", \"\")",
      "RegisterXSClass(Local2, " + q(carga) + ", \"Local2\", \"Local\", false, ocDefault)",
      "RegisterXSClass(Pedido3, " + q(outro) + ", \"Pedido3\", \"Pedido\", false, ocDefault)",
      "RegisterXSClass(Pedido4, " + q(outro) + ", \"Pedido4\", \"Pedido\", false, ocDefault)",
      "RegisterXSClass(Local, " + q(carga) + ", \"Local\", \"\", false, ocDefault)",
      "RegisterXSClass(Pedido, " + q(carga) + ", \"Pedido\", \"\", false, ocDefault)",
      "RegisterXSInfo(CodigoResult, " + q(carga) + ", \"CodigoResult\", \"\")",
      "RegisterXSInfo(StreamBody, " + q(std::string(kArraysRoot) + "Message") +
          ", \"StreamBody\", \"\")",
  };
  EXPECT_EQ(log.Lines(), expected);
  // Type class first: the look-up yields it; the element finds its item names.
  EXPECT_EQ(rem.FindClass(carga, "Pedido"), &Pedido2::ClassInfo());
  EXPECT_EQ(rem.FindClass(outro, "Pedido"), &Pedido3::ClassInfo());
  EXPECT_EQ(rem.XSDInfo(Pedido::ClassInfo())->xml_name, "Pedido");
  EXPECT_EQ(rem.ArrayItemName(Pedido::ClassInfo(), "Itens"), "Item");
  EXPECT_EQ(inv.SOAPAction(IPedidos::InterfaceInfo(), "Buscar"), service + "IPedidos/Buscar");
  // The byte stream is an array of bytes in its own namespace.
  EXPECT_EQ(typeinfo::StreamBody.item, &soap::kByteInfo);
  EXPECT_EQ(inv.ReturnName(IEnvios::InterfaceInfo(), "EnviarArquivo"), "EnviarArquivoResult");
}

TEST(GeneratedCatalogue, DeclaredTypesWithTheirXmlNamesAndNamespaces) {
  const auto types = DeclaredTypes();
  ASSERT_EQ(types.size(), 13u);  // every declaration but the port types, in order
  EXPECT_EQ(types[0].info, &typeinfo::Pedido2);
  EXPECT_EQ(types[0].xml_name, "Pedido");
  EXPECT_EQ(types[0].name_space, Dc("Sample.Carga"));
  EXPECT_EQ(types[0].element, &typeinfo::Pedido);
  EXPECT_EQ(types[1].info, &typeinfo::Pedido);
  EXPECT_EQ(types[1].element, nullptr);
  std::unique_ptr<soap::TRemotable> made(types[0].create());
  EXPECT_EQ(&made->ClassType(), &typeinfo::Pedido2);
  const soap::TDeclaredType& codes = types[9];
  EXPECT_EQ(codes.info, &typeinfo::ArrayOfint);
  EXPECT_EQ(codes.name_space, std::string(kArraysRoot) + "2003/10/Serialization/Arrays");
  EXPECT_EQ(codes.create, nullptr);
  // The item names given with array members are part of the members' metadata.
  EXPECT_EQ(Pedido2::ClassInfo().props[6].item_name, "Item");
  EXPECT_EQ(Pedido2::ClassInfo().props[7].item_name, "int");
  EXPECT_EQ(Pedido2::ClassInfo().props[0].item_name, "");
}

TEST(BindingGuard, Sequences) {
  struct Case {
    std::string steps;  // i = init, f = fini
    int runs;
  };
  for (const Case& c : {Case{"iifi", 1}, Case{"ifi", 2}, Case{"ii", 1}, Case{"ififfii", 3}}) {
    soap::TBindingGuard guard;
    int runs = 0;
    for (char step : c.steps) {
      if (step == 'i' && guard.Enter()) ++runs;
      if (step == 'f') guard.Leave();
    }
    EXPECT_EQ(runs, c.runs) << c.steps;
  }
}

TEST(BindingGuard, GeneratedEntryPointsUseTheModuleRegistries) {
  const soap::RegistryRecorder recorder;
  const std::size_t before = recorder.Size();
  Initialization();
  const std::size_t once = recorder.Size() - before;
  EXPECT_EQ(once, 29u);
  Initialization();
  Finalization();
  Initialization();
  EXPECT_EQ(recorder.Size() - before, once);
  Finalization();
  Finalization();
  Initialization();  // the guard is 0 again: the registration runs again
  EXPECT_EQ(recorder.Size() - before, 2 * once);
  EXPECT_TRUE(soap::InvRegistry().Registered(IPedidos::InterfaceInfo()));
}

}  // namespace
}  // namespace SampleBinding
