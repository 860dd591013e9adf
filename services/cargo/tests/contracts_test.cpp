// Behaviour of the generated cargo contracts at the edges the service
// description points out: presence of optional members, release order of
// nested contracts, a 64-bit member, an enumeration's ordinals and two
// contracts of one XML name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WSCargas.h"
#include "soap/port_testing.h"
#include "soap/release_recorder.h"

namespace WSCargas {
namespace {

using ReleaseOrder = soap::testing::ReleaseRecorder;

using soap::testing::Items;

// Matches by address of the type object, so two contracts sharing an XML name stay distinct.
// Returns null when the binding does not declare the type, which callers must check before
// dereferencing.
const soap::TDeclaredType* Declared(const soap::TTypeInfo& info) {
  for (const soap::TDeclaredType& t : DeclaredTypes()) {
    if (t.info == &info) return &t;
  }
  return nullptr;
}

// The check returns void because gtest's ASSERT macros expand to a plain return. A fatal failure
// therefore leaves that one lambda, and the loop goes on to the next case.
struct Case {
  const char* what;
  std::function<void()> check;
};

TEST(CargoContracts, EdgeCases) {
  // The last case captures this string by reference, so it has to live until the loop at the end
  // of the test has run.
  const std::string dc = std::string(OST_SOAP_DATA_CONTRACT_ROOT) + "2004/07/";
  const std::vector<Case> cases = {
      {"a new contract answers false to every presence test",
       [] {
         for (const soap::TDeclaredType& t : DeclaredTypes()) {
           // Entries without a factory cannot be instantiated. The cast to TClassInfo below relies
           // on an entry with a factory being a class.
           if (t.create == nullptr) continue;
           std::unique_ptr<soap::TRemotable> object(t.create());
           EXPECT_EQ(&object->ClassType(), t.info);
           for (const soap::TPropInfo& p : static_cast<const soap::TClassInfo*>(t.info)->props) {
             // A member without the optional bit has no presence test, so there is nothing to ask.
             if (p.is_stored != nullptr) {
               EXPECT_FALSE(p.is_stored(*object)) << t.info->name << "." << p.name;
             }
           }
         }
       }},
      {"a write of \"\", 0 or false answers true",
       [] {
         // Presence is recorded by the setter call, not derived from the value: an empty string,
         // zero, false, an empty array and a null object all count as written.
         Veiculo4 v;
         v.SetPlaca("");
         v.SetCodigo(0);
         v.SetAtivo(false);
         v.SetReboques({});
         v.SetModelo(nullptr);
         // Exactly the members written are present.
         const std::set<std::string_view> written = {"Placa", "Codigo", "Ativo", "Reboques",
                                                     "Modelo"};
         // The comparison works both ways: Placa must answer true, and a member no setter touched
         // must answer false. It calls is_stored unconditionally, which needs each member of this
         // contract to be optional.
         for (const soap::TPropInfo& p : Veiculo4::ClassInfo().props) {
           EXPECT_EQ(p.is_stored(v), written.count(p.name) == 1) << p.name;
         }
       }},
      {"a vehicle whose trailers have trailers is released depth first",
       [] {
         // Declared before the objects it makes, so it is destroyed after them and can still
         // record their release.
         ReleaseOrder rec;
         auto vehicle = rec.Make<Veiculo4>("vehicle");
         auto first = rec.Make<Veiculo4>("trailer 1");
         std::vector<std::unique_ptr<Veiculo4>> inner;
         inner.push_back(rec.Make<Veiculo4>("trailer 1.1"));
         first->SetReboques(Items<Veiculo4>(std::move(inner)));
         first->SetCentroResultado(rec.Make<CentroResultado3>("result centre of 1"));
         std::vector<std::unique_ptr<Veiculo4>> trailers;
         trailers.push_back(std::move(first));
         trailers.push_back(rec.Make<Veiculo4>("trailer 2"));
         vehicle->SetReboques(Items<Veiculo4>(std::move(trailers)));
         vehicle->SetModelo(rec.Make<Modelo2>("model"));
         vehicle.reset();
         // Members go before their owner: trailer 1 is listed after its own trailer and result
         // centre, and the vehicle comes last.
         EXPECT_EQ(rec.Order(),
                   (std::vector<std::string>{"trailer 1.1", "result centre of 1", "trailer 1",
                                             "trailer 2", "model", "vehicle"}));
       }},
      {"a booking freight releases only the dateTimes that were set",
       [] {
         ReleaseOrder rec;
         auto freight = rec.Make<BookingPortageFreight2>("freight");
         // Departure is set first yet expected second, so the case shows that release does not
         // follow the order of the setter calls.
         freight->SetDeparture(rec.Make<soap::TXSDateTime>("Departure"));
         freight->SetBookingDate(rec.Make<soap::TXSDateTime>("BookingDate"));
         freight->SetDraftDeadline(rec.Make<soap::TXSDateTime>("DraftDeadline"));
         freight.reset();
         EXPECT_EQ(rec.Order(), (std::vector<std::string>{"BookingDate", "Departure",
                                                          "DraftDeadline", "freight"}));
       }},
      {"an envelope of three cargos releases the three, then itself",
       [] {
         ReleaseOrder rec;
         auto envelope = rec.Make<RetornoOfArrayOfCargaVQbIXuKl2>("envelope");
         std::vector<std::unique_ptr<Carga4>> cargos;
         for (const char* name : {"cargo 1", "cargo 2", "cargo 3"}) {
           cargos.push_back(rec.Make<Carga4>(name));
         }
         ArrayOfCarga payload = Items<Carga4>(std::move(cargos));
         // The local handle is kept so the array can be inspected after the envelope has gone.
         envelope->SetObjeto(payload);
         envelope.reset();
         EXPECT_EQ(rec.Order(),
                   (std::vector<std::string>{"cargo 1", "cargo 2", "cargo 3", "envelope"}));
         // The caller's reference to the array sees the emptied slots.
         ASSERT_EQ(payload.Length(), 3);
         EXPECT_EQ(payload[0], nullptr);
         EXPECT_EQ(payload[2], nullptr);
       }},
      {"ProtocoloCotacao keeps a value above 32 bits",
       [] {
         CargaIntegracao2 c;
         // The shift binds tighter than the or: 1099511627776 | 7 gives 1099511627783. Cut to 32
         // bits, it would read 7.
         c.SetProtocoloCotacao(std::int64_t{1} << 40 | 7);
         EXPECT_EQ(c.ProtocoloCotacao(), std::int64_t{1099511627783});
         EXPECT_EQ(typeinfo::CargaIntegracao2.props.size(), 269u);
       }},
      {"Im99 of InformacaoManuseio has ordinal 15",
       [] {
         // An ordinal is the zero-based position in the value list, not the number in the name.
         // The size is asserted first because index 15 needs sixteen entries.
         ASSERT_EQ(typeinfo::InformacaoManuseio.values.size(), 16u);
         EXPECT_EQ(typeinfo::InformacaoManuseio.values[15], "Im99");
         EXPECT_EQ(typeinfo::InformacaoManuseio.values[0], "Im01");
         EXPECT_EQ(typeinfo::TipoContaBanco.values[2], "Poupança");
       }},
      {"CTe3 and CTe4 share the XML name CTe in two namespaces",
       [&dc] {
         const soap::TDeclaredType* shipper = Declared(typeinfo::CTe3);
         const soap::TDeclaredType* service = Declared(typeinfo::CTe4);
         ASSERT_NE(shipper, nullptr);
         ASSERT_NE(service, nullptr);
         EXPECT_EQ(shipper->xml_name, "CTe");
         EXPECT_EQ(service->xml_name, "CTe");
         EXPECT_EQ(shipper->name_space, dc + "Dominio.ObjetosDeValor.Embarcador.CTe");
         EXPECT_EQ(service->name_space, dc + "Dominio.ObjetosDeValor.WebService.CTe");
         // Both contracts would want the element class name CTe; the WebService one has it, and
         // the Embarcador one's element is CTe2.
         EXPECT_EQ(shipper->element, &typeinfo::CTe2);
         EXPECT_EQ(service->element, &typeinfo::CTe);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

}  // namespace
}  // namespace WSCargas
