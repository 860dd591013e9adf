#include <gtest/gtest.h>

#include "soap/errors.h"
#include "soap/invoke_registry.h"
#include "soap/registries.h"
#include "soap/remotable.h"
#include "soap/remotable_registry.h"

namespace soap {
namespace {

// Type objects of the kind a binding defines: identity is the address.
constinit const TClassInfo kVeiculoA{{TypeKind::kClass, "Veiculo2"}, &kTRemotableInfo, {}};
constinit const TClassInfo kVeiculoB{{TypeKind::kClass, "Veiculo2"}, &kTRemotableInfo, {}};
constinit const TClassInfo kVeiculoElement{{TypeKind::kClass, "Veiculo"}, &kVeiculoA, {}};
constinit const TArrayInfo kArray{{TypeKind::kDynArray, "ArrayOfVeiculo"}, &kVeiculoA};
constinit const TInterfaceInfo kPort{{TypeKind::kInterface, "ICargas"}, &kIInvokableInfo, "", {}};
constinit const TInterfaceInfo kOtherPort{{TypeKind::kInterface, "IVQZ"}, &kIInvokableInfo, "", {}};

TEST(RemotableRegistry, RegisteringTheSameTypeObjectAgainDoesNothing) {
  CallLog log;
  TRemotableClassRegistry reg(&log);
  reg.RegisterXSClass(kVeiculoA, "urn:a", "Veiculo2", "Veiculo");
  reg.RegisterXSClass(kVeiculoA, "urn:b", "Other", "");
  reg.RegisterXSInfo(kArray, "urn:a", "ArrayOfVeiculo", "");
  reg.RegisterXSInfo(kArray, "urn:c", "ArrayOfVeiculo", "X");
  EXPECT_EQ(reg.Entries().size(), 4u);  // dateTime, decimal and the two
  EXPECT_EQ(reg.XSDInfo(kVeiculoA)->name_space, "urn:a");
  EXPECT_EQ(reg.XSDInfo(kVeiculoA)->xml_name, "Veiculo");
  EXPECT_EQ(reg.XSDInfo(kArray)->xml_name, "ArrayOfVeiculo");
  // Every call is logged, including the ignored ones.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{
                R"(RegisterXSClass(Veiculo2, "urn:a", "Veiculo2", "Veiculo", false, ocDefault))",
                R"(RegisterXSClass(Veiculo2, "urn:b", "Other", "", false, ocDefault))",
                R"(RegisterXSInfo(ArrayOfVeiculo, "urn:a", "ArrayOfVeiculo", ""))",
                R"(RegisterXSInfo(ArrayOfVeiculo, "urn:c", "ArrayOfVeiculo", "X"))",
            }));
}

TEST(RemotableRegistry, SameNamesOnTwoTypeObjectsKeepBothAndTheFirstWins) {
  TRemotableClassRegistry reg;
  reg.RegisterXSClass(kVeiculoA, "urn:a", "Veiculo2", "Veiculo");
  reg.RegisterXSClass(kVeiculoElement, "urn:a", "Veiculo", "");
  reg.RegisterXSClass(kVeiculoB, "urn:a", "Veiculo2", "Veiculo");
  EXPECT_TRUE(reg.Registered(kVeiculoB));
  // The type class comes first, so the look-up by name finds it, not the
  // element class nor the later binding's class; all three answer alike.
  EXPECT_EQ(reg.FindClass("urn:a", "Veiculo"), &kVeiculoA);
  EXPECT_EQ(reg.XSDInfo(kVeiculoElement)->xml_name, "Veiculo");
  EXPECT_EQ(reg.XSDInfo(kVeiculoB)->name_space, "urn:a");
  // Matching uses the external name where there is one, else the internal name.
  EXPECT_EQ(reg.FindClass("urn:a", "Veiculo2"), nullptr);
  EXPECT_EQ(reg.FindType("urn:b", "Veiculo"), nullptr);
}

TEST(RemotableRegistry, FindClassPassesOverTypesThatAreNotClasses) {
  constinit static const TArrayInfo kNamedLikeTheClass{{TypeKind::kDynArray, "Veiculo"},
                                                       &kVeiculoA};
  TRemotableClassRegistry reg;
  reg.RegisterXSInfo(kNamedLikeTheClass, "urn:a", "Veiculo", "");
  reg.RegisterXSClass(kVeiculoA, "urn:a", "Veiculo2", "Veiculo");
  reg.RegisterXSClass(kVeiculoB, "urn:a", "Veiculo2", "Veiculo");
  EXPECT_EQ(reg.FindType("urn:a", "Veiculo"), &kNamedLikeTheClass);
  EXPECT_EQ(reg.FindClass("urn:a", "Veiculo"), &kVeiculoA);
  EXPECT_EQ(reg.Entries().size(), 5u);
  EXPECT_EQ(reg.Entries()[3].info, &kVeiculoA);  // registration order kept
}

TEST(RemotableRegistry, SameInternalNameInTwoNamespacesKeepsBoth) {
  TRemotableClassRegistry reg;
  reg.RegisterXSClass(kVeiculoA, "urn:frota", "Veiculo2", "Veiculo");
  reg.RegisterXSClass(kVeiculoB, "urn:rest", "Veiculo2", "Veiculo");
  EXPECT_EQ(reg.FindClass("urn:frota", "Veiculo"), &kVeiculoA);
  EXPECT_EQ(reg.FindClass("urn:rest", "Veiculo"), &kVeiculoB);
}

TEST(RemotableRegistry, BuiltInScalarsArePreRegistered) {
  TRemotableClassRegistry reg;
  EXPECT_EQ(reg.FindClass(kXMLSchemaNamespace, "dateTime"), &kTXSDateTimeInfo);
  EXPECT_EQ(reg.FindClass(kXMLSchemaNamespace, "decimal"), &kTXSDecimalInfo);
  EXPECT_TRUE(reg.Entries()[0].is_scalar);
  EXPECT_EQ(&TXSDateTime::ClassInfo(), &kTXSDateTimeInfo);
}

TEST(RemotableRegistry, ItemNamesOfUnregisteredClassesAreDroppedAndBasesAreSearched) {
  TRemotableClassRegistry reg;
  reg.RegisterExternalPropName(kVeiculoA, "Reboques", "[ArrayItemName=\"Veiculo\"]");
  reg.RegisterXSClass(kVeiculoA, "urn:a", "Veiculo2", "Veiculo");
  reg.RegisterXSClass(kVeiculoElement, "urn:a", "Veiculo", "");
  EXPECT_EQ(reg.ArrayItemName(kVeiculoA, "Reboques"), std::nullopt);

  reg.RegisterExternalPropName(kVeiculoA, "Reboques", "[ArrayItemName=\"Veiculo\"]");
  reg.RegisterExternalPropName(kVeiculoA, "Reboques", "[ArrayItemName=\"Second\"]");
  reg.RegisterExternalPropName(kVeiculoA, "Placa", "placa_ext");
  EXPECT_EQ(reg.ArrayItemName(kVeiculoA, "Reboques"), "Veiculo");
  // The element class has none of its own and finds its type class's.
  EXPECT_EQ(reg.ArrayItemName(kVeiculoElement, "Reboques"), "Veiculo");
  EXPECT_EQ(reg.ExternalPropName(kVeiculoElement, "Placa"), "placa_ext");
  EXPECT_EQ(reg.ExternalPropName(kVeiculoElement, "Reboques"), "Reboques");
  EXPECT_EQ(reg.ExternalPropName(kVeiculoB, "Placa"), "Placa");
  EXPECT_EQ(reg.ArrayItemName(kVeiculoB, "Reboques"), std::nullopt);
}

// The module's registries record the calls only while a recorder is
// installed, one at a time.
TEST(ModuleRegistries, CallsAreRecordedOnlyWhileARecorderIsInstalled) {
  constinit static const TClassInfo kOwn{{TypeKind::kClass, "Own"}, &kTRemotableInfo, {}};
  {
    const RegistryRecorder recorder;
    EXPECT_THROW(RegistryRecorder(), std::logic_error);
    RemClassRegistry().RegisterXSClass(kOwn, "urn:own", "Own", "");
    EXPECT_EQ(recorder.Lines(),
              (std::vector<std::string>{
                  R"(RegisterXSClass(Own, "urn:own", "Own", "", false, ocDefault))"}));
  }
  RemClassRegistry().RegisterXSClass(kOwn, "urn:own", "Own", "");
  RemClassRegistry().RegisterExternalPropName(kOwn, "Items", "[ArrayItemName=\"Item\"]");
  const RegistryRecorder later;
  EXPECT_EQ(later.Size(), 0u);
  EXPECT_EQ(RemClassRegistry().ArrayItemName(kOwn, "Items"), "Item");
}

TEST(InvokableRegistry, SOAPActionExpansion) {
  TInvokableRegistry reg;
  reg.RegisterInterface(kPort, "http://port.sample.invalid/", "utf-8", "", "");
  reg.RegisterDefaultSOAPAction(kPort, "http://port.sample.invalid/ICargas/%operationName%");
  reg.RegisterInterface(kOtherPort, "urn:sample-other", "utf-8", "", "");
  EXPECT_EQ(reg.SOAPAction(kPort, "AdicionarCarga"),
            "http://port.sample.invalid/ICargas/AdicionarCarga");
  EXPECT_EQ(reg.DefaultSOAPAction(kPort), "http://port.sample.invalid/ICargas/%operationName%");
  // No template registered, or an empty one: the action stays empty.
  EXPECT_EQ(reg.SOAPAction(kOtherPort, "XmlArmazenado"), "");
  reg.RegisterDefaultSOAPAction(kOtherPort, "");
  EXPECT_EQ(reg.SOAPAction(kOtherPort, "XmlArmazenado"), "");
  reg.RegisterDefaultSOAPAction(kOtherPort, "urn:sample-other#%operationName%");
  EXPECT_EQ(reg.SOAPAction(kOtherPort, "ConsultaNotasDestinadas"),
            "urn:sample-other#ConsultaNotasDestinadas");
}

TEST(InvokableRegistry, NoInvokeOptionIsNotDocumentStyle) {
  TInvokableRegistry reg;
  reg.RegisterInterface(kPort, "ns", "utf-8", "", "");
  reg.RegisterInterface(kOtherPort, "ns", "utf-8", "", "");
  reg.RegisterInvokeOptions(kPort, TIntfInvokeOption::ioDocument);
  EXPECT_TRUE(reg.InvokeOptions(kPort).Contains(TIntfInvokeOption::ioDocument));
  EXPECT_FALSE(reg.InvokeOptions(kPort).Contains(TIntfInvokeOption::ioSOAP12));
  EXPECT_TRUE(reg.InvokeOptions(kOtherPort).Empty());
  EXPECT_FALSE(reg.InvokeOptions(kOtherPort).Contains(TIntfInvokeOption::ioDocument));
}

TEST(InvokableRegistry, InterfaceAgainDoesNothingAndMethodsKeepTheirOrder) {
  CallLog log;
  TInvokableRegistry reg(&log);
  reg.RegisterInterface(kPort, "first", "utf-8", "", "");
  reg.RegisterInterface(kPort, "second", "ISO-8859-1", "", "");
  EXPECT_EQ(reg.Namespace(kPort), "first");
  EXPECT_EQ(reg.WSDLEncoding(kPort), "utf-8");
  EXPECT_EQ(reg.Interfaces().size(), 1u);

  reg.RegisterParamInfo(kPort, "Op", "a", "", "[Namespace=\"n\"]", 4);
  reg.RegisterMethodInfo(kPort, "Op", "", "[ReturnName=\"OpResult\"]", 5);
  reg.RegisterMethodInfo(kPort, "Op", "", "[ReturnName=\"Other\"]", 0);
  reg.RegisterParamInfo(kPort, "Op", "b", "", "", 0);
  reg.RegisterParamInfo(kPort, "Op", "a", "", "", 0);
  auto method = reg.MethodInfo(kPort, "Op");
  ASSERT_TRUE(method);
  EXPECT_EQ(method->xml_options, 5);
  EXPECT_EQ(reg.ReturnName(kPort, "Op"), "OpResult");
  EXPECT_EQ(reg.ReturnName(kPort, "Unregistered"), "return");
  ASSERT_EQ(method->params.size(), 2u);
  EXPECT_EQ(method->params[0].internal_name, "a");
  EXPECT_EQ(method->params[0].namespace_attributes, "[Namespace=\"n\"]");
  EXPECT_EQ(method->params[1].internal_name, "b");
  EXPECT_EQ(log.Lines()[3],
            R"(RegisterMethodInfo(ICargas, "Op", "", "[ReturnName="OpResult"]", 5))");
}

TEST(InvokableRegistry, CallsOnAnUnregisteredPortTypeFailWithItsName) {
  TInvokableRegistry reg;
  try {
    reg.RegisterDefaultSOAPAction(kPort, "x");
    FAIL();
  } catch (const ESOAPError& e) {
    EXPECT_EQ(e.Message(), "Interface ICargas is not registered");
  }
  EXPECT_FALSE(reg.Registered(kPort));
  EXPECT_EQ(reg.Namespace(kPort), std::nullopt);
  EXPECT_EQ(reg.SOAPAction(kPort, "x"), std::nullopt);
}

}  // namespace
}  // namespace soap
