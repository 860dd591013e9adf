// The generated metadata of the cargo binding against the figures the service
// description gives: how many contracts, members, enumerations and arrays, how
// the members' XML options split, and how many elements each contract has. The
// per-contract counts are a transcription independent of the binding data.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "WSCargas.h"

namespace {

// The parts are joined without a separator, so the macro has to end in whatever must stand before
// "2004/07/". Namespaces are compared as whole strings throughout these tests.
const std::string kDataContracts = std::string(OST_SOAP_DATA_CONTRACT_ROOT) + "2004/07/";
const std::string kArrays =
    std::string(OST_SOAP_SERIALIZATION_ROOT) + "2003/10/Serialization/Arrays";

// Tells a contract's type class from its element class by the direct parent: a type class derives
// straight from TRemotable, while an element class derives from its type class and is rejected
// here.
bool IsTypeClass(const soap::TDeclaredType& t) {
  // The kind is tested first because the cast to TClassInfo is valid for classes alone;
  // enumerations and arrays stop at this operand.
  return t.info->kind == soap::TypeKind::kClass &&
         static_cast<const soap::TClassInfo*>(t.info)->parent == &soap::kTRemotableInfo;
}

// The cast is unchecked, so the caller must pass a class entry. The callers here take theirs from
// TypeClasses(), which has already filtered on the kind.
const soap::TClassInfo& Class(const soap::TDeclaredType& t) {
  return *static_cast<const soap::TClassInfo*>(t.info);
}

// Filters the declared types by kind and keeps their order. The result points into the binding's
// own table and owns nothing. Callers rely on the filter when they cast info to the matching
// TEnumInfo or TArrayInfo.
std::vector<const soap::TDeclaredType*> Kind(soap::TypeKind kind) {
  std::vector<const soap::TDeclaredType*> out;
  for (const soap::TDeclaredType& t : WSCargas::DeclaredTypes()) {
    if (t.info->kind == kind) out.push_back(&t);
  }
  return out;
}

// Narrower than Kind(kClass), which also returns the element classes. Counting members or elements
// over that wider list would visit each contract a second time through its element class.
std::vector<const soap::TDeclaredType*> TypeClasses() {
  std::vector<const soap::TDeclaredType*> out;
  for (const soap::TDeclaredType& t : WSCargas::DeclaredTypes()) {
    if (IsTypeClass(t)) out.push_back(&t);
  }
  return out;
}

// The declaration of a type object of the binding, or null.
const soap::TDeclaredType* Declared(const soap::TTypeInfo* info) {
  // Compares addresses, not names, because XML names repeat across namespaces. Built-in types such
  // as kIntegerInfo are expected to give null, and the tests below use that to tell them from
  // declared ones.
  for (const soap::TDeclaredType& t : WSCargas::DeclaredTypes()) {
    if (t.info == info) return &t;
  }
  return nullptr;
}

// The XML name of a type as an array item or a payload: the built-in name or
// the declared one.
std::string ItemXmlName(const soap::TTypeInfo* item) {
  // The built-in types are recognised by address, and their schema names differ from any name in
  // the binding's table, so they are settled before the lookup.
  if (item == &soap::kIntegerInfo) return "int";
  if (item == &soap::kStringInfo) return "string";
  if (item == &soap::kBooleanInfo) return "boolean";
  if (item == &soap::kVariantInfo) return "anyType";
  const soap::TDeclaredType* d = Declared(item);
  // The question mark stands for a type that is neither built in nor declared. It makes the name
  // comparison in the calling test fail with a visible mismatch instead of dereferencing null.
  return d == nullptr ? "?" : std::string(d->xml_name);
}

// Checks the pairing of the two class kinds: each contract has one element class of its own,
// derived from it, without members and declared under the same XML name and namespace.
TEST(CargoMetadata, ContractsAndTheirElementClasses) {
  const auto contracts = TypeClasses();
  EXPECT_EQ(contracts.size(), 234u);
  int numbered = 0;
  std::set<const soap::TTypeInfo*> elements;
  for (const soap::TDeclaredType* c : contracts) {
    // Fatal, since the lines below dereference the element. Without one, the whole test stops here
    // rather than crashing.
    ASSERT_NE(c->element, nullptr) << c->info->name;
    EXPECT_EQ(c->element->parent, c->info) << c->info->name;
    EXPECT_TRUE(c->element->props.empty()) << c->info->name;
    // The insert reports false for a pointer already in the set, so two contracts sharing one
    // element class are caught. The count of classes at the end depends on this: 234 contracts
    // with distinct elements make 468 classes.
    EXPECT_TRUE(elements.insert(c->element).second) << c->info->name;
    // The element class must have its own entry in the table; being reachable from the contract's
    // entry is not enough.
    const soap::TDeclaredType* e = Declared(c->element);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->xml_name, c->xml_name);
    EXPECT_EQ(e->name_space, c->name_space);
    // A type class always bears a number; its element class only where the
    // bare XML name is taken.
    EXPECT_NE(c->info->name, c->xml_name);
    // Counts the element classes that could not take the bare XML name. An example is CTe2, the
    // element of one of the two contracts named CTe.
    if (c->element->name != c->xml_name) ++numbered;
  }
  EXPECT_EQ(numbered, 19);
  // Nothing else is a class: every class is a type class or one's element.
  EXPECT_EQ(Kind(soap::TypeKind::kClass).size(), 2 * contracts.size());
}

// Walks the members of all contracts once and tallies them three ways: in total, by option value,
// and by being arrays. The figures at the end must therefore agree with each other as well as with
// the description.
TEST(CargoMetadata, MembersAndTheirXmlOptions) {
  std::map<int, int> by_options;
  int members = 0, array_members = 0;
  for (const soap::TDeclaredType* c : TypeClasses()) {
    for (const soap::TPropInfo& p : Class(*c).props) {
      ++members;
      // A missing key starts at zero, so an option value nobody expected gets an entry of its own
      // and makes the map comparison below fail.
      ++by_options[p.xml_options];
      // The presence test and the optional bit must come together: an optional member without a
      // test could not report its absence, and a required one has no use for it.
      EXPECT_EQ(p.Optional(), p.is_stored != nullptr) << c->info->name << "." << p.name;
      if (p.type->kind == soap::TypeKind::kDynArray) {
        ++array_members;
        const auto* array = static_cast<const soap::TArrayInfo*>(p.type);
        // The item name is the XML name of the item's type, for example "int" for an array of
        // kIntegerInfo, or the declared name for an array of contracts.
        EXPECT_EQ(p.item_name, ItemXmlName(array->item)) << c->info->name << "." << p.name;
      } else {
        // An item name has a meaning for arrays alone, so other members must leave it empty.
        EXPECT_EQ(p.item_name, "") << c->info->name << "." << p.name;
      }
    }
  }
  EXPECT_EQ(members, 2203);
  // The four groups add up to the total: 1439 + 708 + 31 + 25 = 2203. Keys 5 and 1 contain the
  // optional bit, 4 and 0 do not, which leaves 31 + 25 = 56 required members, the number the next
  // test counts by another route.
  EXPECT_EQ(by_options, (std::map<int, int>{{5, 1439}, {1, 708}, {4, 31}, {0, 25}}));
  EXPECT_EQ(array_members, 117);
}

// The ten booking contracts are Booking of the cargo namespace and what it
// reaches; they, and only they, have members without the optional bit.
TEST(CargoMetadata, OnlyTheBookingContractsHaveRequiredMembers) {
  // Finds the starting contract, collects what it reaches through its members, then compares that
  // set with the contracts whose members are required.
  const soap::TDeclaredType* booking = nullptr;
  for (const soap::TDeclaredType* c : TypeClasses()) {
    // The namespace is part of the match because an XML name alone does not identify a contract in
    // this binding.
    if (c->xml_name == "Booking" &&
        c->name_space == kDataContracts + "Dominio.ObjetosDeValor.WebService.Carga") {
      booking = c;
    }
  }
  ASSERT_NE(booking, nullptr);
  std::set<const soap::TTypeInfo*> reached;
  std::vector<const soap::TTypeInfo*> todo = {booking->info};
  while (!todo.empty()) {
    const soap::TTypeInfo* t = todo.back();
    todo.pop_back();
    // A type can be pushed more than once, through several members or through a cycle. The second
    // visit ends here, which is what makes the loop terminate on contracts that refer back to
    // themselves.
    if (!reached.insert(t).second) continue;
    for (const soap::TPropInfo& p : static_cast<const soap::TClassInfo*>(t)->props) {
      const soap::TTypeInfo* m = p.type;
      // An array stands for its items, so the walk continues with the item type. One level is
      // unwrapped; an item that is itself an array would fail the class test below.
      if (m->kind == soap::TypeKind::kDynArray) m = static_cast<const soap::TArrayInfo*>(m)->item;
      // The class test keeps the cast at the top of the loop valid. The lookup leaves out classes
      // that are not contracts of this binding.
      if (m->kind == soap::TypeKind::kClass && Declared(m) != nullptr) todo.push_back(m);
    }
  }
  // Ten matches the contracts in the figures table whose XML names begin with Booking.
  EXPECT_EQ(reached.size(), 10u);
  int required = 0;
  for (const soap::TDeclaredType* c : TypeClasses()) {
    for (const soap::TPropInfo& p : Class(*c).props) {
      if (!p.Optional()) ++required;
      // Holds in both directions: a member of a reached contract must be required, and a member of
      // any other contract must be optional. One mixed contract would fail on its odd members.
      EXPECT_EQ(p.Optional(), reached.count(c->info) == 0) << c->info->name << "." << p.name;
    }
  }
  // The element counts of the ten contracts in the figures table add up to the same number: 8 + 1
  // + 6 + 3 + 1 + 18 + 7 + 3 + 4 + 5 = 56, so all their members are required.
  EXPECT_EQ(required, 56);
}

// Checks how the enumerations spread over namespaces and how many values they hold, then that each
// array's XML name and namespace follow from its item type.
TEST(CargoMetadata, EnumerationsAndArrays) {
  std::map<std::string, int> enums_by_namespace;
  std::size_t values = 0;
  for (const soap::TDeclaredType* e : Kind(soap::TypeKind::kEnumeration)) {
    ++enums_by_namespace[std::string(e->name_space)];
    values += static_cast<const soap::TEnumInfo*>(e->info)->values.size();
  }
  // Comparing whole maps also rejects an enumeration in a fourth namespace. The three counts make
  // 91 enumerations.
  EXPECT_EQ(enums_by_namespace,
            (std::map<std::string, int>{
                {kDataContracts + "Dominio.Enumeradores", 20},
                {kDataContracts + "Dominio.ObjetosDeValor.Enumerador", 1},
                {kDataContracts + "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 70}}));
  EXPECT_EQ(values, 676u);

  const auto arrays = Kind(soap::TypeKind::kDynArray);
  EXPECT_EQ(arrays.size(), 89u);
  int numbered = 0;
  for (const soap::TDeclaredType* a : arrays) {
    // Counts arrays whose C++ name differs from the XML name, as it must when two arrays have the
    // same XML name in different namespaces.
    if (a->info->name != a->xml_name) ++numbered;
    const soap::TTypeInfo* item = static_cast<const soap::TArrayInfo*>(a->info)->item;
    // An array of kIntegerInfo must be called ArrayOfint, and an array of a contract takes the
    // contract's XML name rather than its numbered C++ name.
    EXPECT_EQ(a->xml_name, "ArrayOf" + ItemXmlName(item)) << a->info->name;
    // An array lies in its item's namespace; arrays of built-in values in the
    // serializer's own.
    const soap::TDeclaredType* d = Declared(item);
    // The lookup gives null for a built-in item, and that selects the serializer's namespace. An
    // undeclared item would come here too, but its name already fails above as "ArrayOf?".
    EXPECT_EQ(a->name_space, d != nullptr ? d->name_space : kArrays) << a->info->name;
  }
  EXPECT_EQ(numbered, 13);
  // Of the enumerations only UnidadeMedida bears a number.
  for (const soap::TDeclaredType* e : Kind(soap::TypeKind::kEnumeration)) {
    // Compares two booleans, so it fails both when another enumeration bears a number and when
    // UnidadeMedida does not. The figures table also has a contract of that XML name.
    EXPECT_EQ(e->info->name != e->xml_name, e->xml_name == "UnidadeMedida") << e->info->name;
  }
}

// The XML name of an envelope or page is its family's name, the payload's XML
// name (for a page, the items') and the suffix of the payload's namespace;
// built-in payloads have no suffix.
std::string Suffix(std::string_view name_space) {
  // The table is built on the first call, when the namespace constants above are already
  // initialised. A new payload namespace needs a row here before its envelopes can pass.
  static const std::map<std::string, std::string> suffixes = {
      {kDataContracts + "Dominio.ObjetosDeValor.WebService.Carga", "VQbIXuKl"},
      {kDataContracts + "Dominio.ObjetosDeValor.Embarcador.Carga", "YCIsJlsP"},
      {kDataContracts + "Dominio.ObjetosDeValor.Embarcador.Documentos", "oGuvdyq5"},
      {kDataContracts + "Dominio.ObjetosDeValor.WebService.Carga.Resumo", "pqvO6z3K"},
      {kDataContracts + "Dominio.ObjetosDeValor.WebService.CargaCancelamento", "g6I2ue_Sm"},
      {kDataContracts + "Dominio.ObjetosDeValor.Embarcador.Pedido", "knUzgH84"},
      {kDataContracts + "Dominio.ObjetosDeValor.WebService.Pedido", "R2jBdO9H"},
      {kDataContracts + "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TRAZTvlX"},
      {kDataContracts + "Dominio.Enumeradores", "CgwIm_SdB"},
      {kArrays, "uHEDJ7Dj"},
      {kDataContracts + "ZEZ.WebService", "51p1vPsU"},
  };
  auto it = suffixes.find(std::string(name_space));
  // An unlisted namespace gives a question mark, which turns up in the expected name and fails the
  // comparison instead of passing as an empty suffix.
  return it == suffixes.end() ? "?" : it->second;
}

// Picks the envelopes and pages by the start of their XML names, then rebuilds each name from the
// payload's type. Member names, their order and their options must match the family's fixed shape.
TEST(CargoMetadata, EnvelopesAndPagesFollowTheirPattern) {
  int envelopes = 0, pages = 0;
  for (const soap::TDeclaredType* c : TypeClasses()) {
    const std::string xml(c->xml_name);
    // The "Of" matters: RetornoBooking and RetornoAlteracaoPedido are ordinary contracts and must
    // not be taken for envelopes.
    const bool envelope = xml.starts_with("RetornoOf"), page = xml.starts_with("PaginacaoOf");
    if (!envelope && !page) continue;
    SCOPED_TRACE(xml);
    EXPECT_EQ(c->name_space, kDataContracts + "ZEZ.WebService");
    const auto props = Class(*c).props;
    std::vector<std::pair<std::string, int>> shape;
    for (const soap::TPropInfo& p : props) shape.emplace_back(p.name, p.xml_options);
    // The payload is found by position: Objeto is the fourth member of an envelope, Itens the
    // first of a page. The shape comparisons below confirm that the names stand at these places,
    // so a change of member order has to be made in both.
    const soap::TTypeInfo* payload = props[envelope ? 3 : 0].type;
    // Integers, booleans and enumerations carry option 1 as an envelope's payload; strings, arrays
    // and contracts carry 5. A payload of another built-in value type would need adding here.
    const bool value_payload = payload == &soap::kIntegerInfo || payload == &soap::kBooleanInfo ||
                               payload->kind == soap::TypeKind::kEnumeration;
    if (envelope) {
      ++envelopes;
      EXPECT_EQ(shape, (std::vector<std::pair<std::string, int>>{{"CodigoMensagem", 1},
                                                                 {"DataRetorno", 5},
                                                                 {"Mensagem", 5},
                                                                 {"Objeto", value_payload ? 1 : 5},
                                                                 {"Status", 1}}));
      // The options alone do not give the type away, so the test pins down that DataRetorno is
      // carried as text and not as a dateTime object.
      EXPECT_EQ(props[1].type, &soap::kStringInfo);
    } else {
      ++pages;
      EXPECT_EQ(shape, (std::vector<std::pair<std::string, int>>{{"Itens", 5},
                                                                 {"NumeroTotalDeRegistro", 1}}));
      // Fatal because the next line casts to TArrayInfo. It ends the whole test, not just this
      // page.
      ASSERT_EQ(payload->kind, soap::TypeKind::kDynArray);
      // From here on the payload is the item type, since a page is named after its items and not
      // after the array holding them.
      payload = static_cast<const soap::TArrayInfo*>(payload)->item;
    }
    const soap::TDeclaredType* d = Declared(payload);
    const std::string name = d == nullptr ? ItemXmlName(payload) : std::string(d->xml_name);
    // A null lookup means a built-in payload, so RetornoOfint ends after the type name.
    const std::string suffix = d == nullptr ? "" : Suffix(d->name_space);
    // For an envelope holding a page of integers, the payload's name is PaginacaoOfint and its
    // namespace ends in ZEZ.WebService, so the result is RetornoOfPaginacaoOfint51p1vPsU. For one
    // holding a page of Protocolos, the page's own suffix stays inside the name:
    // RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU.
    EXPECT_EQ(xml, (envelope ? "RetornoOf" : "PaginacaoOf") + name + suffix);
  }
  // The counts guard against the loop checking nothing, as it would if the prefixes stopped
  // matching.
  EXPECT_EQ(envelopes, 29);
  EXPECT_EQ(pages, 9);
}

// One row of the transcribed table. The XML name and path together identify the contract, because
// names such as Pedido and Motorista occur in several namespaces.
struct Figure {
  const char* xml_name;
  const char* path;  // below the data-contract root and "2004/07/"
  std::size_t elements;
};

// Element counts per contract, as the service's other description lists them
// (contracts named by the port's interface, then those it specifies itself).
const Figure kFigures[] = {
    {"Agrupador", "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento", 7},
    {"AjusteDatasPedido", "Dominio.ObjetosDeValor.WebService.Carga", 3},
    {"AlteracaoPedido", "Dominio.ObjetosDeValor.WebService.Pedido", 17},
    {"AtualizacaoStatusEtapa", "Dominio.ObjetosDeValor.WebService.GestaoPatio", 3},
    {"Banco", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 2},
    {"BlocoCarregamento", "Dominio.ObjetosDeValor.Embarcador.Carga.MontagemCarga", 2},
    {"BlocosPedidosCarregamento", "Dominio.ObjetosDeValor.Embarcador.Pedido", 2},
    {"Booking", "Dominio.ObjetosDeValor.WebService.Carga", 8},
    {"BookingContainer", "Dominio.ObjetosDeValor.WebService.Carga", 1},
    {"BookingContainerDetails", "Dominio.ObjetosDeValor.WebService.Carga", 6},
    {"BookingPortage", "Dominio.ObjetosDeValor.WebService.Carga", 3},
    {"BookingPortageCargoDetails", "Dominio.ObjetosDeValor.WebService.Carga", 1},
    {"BookingPortageFreight", "Dominio.ObjetosDeValor.WebService.Carga", 18},
    {"BookingPortageRoutingInformation", "Dominio.ObjetosDeValor.WebService.Carga", 7},
    {"BookingStatus", "Dominio.ObjetosDeValor.WebService.Carga", 3},
    {"BookingStatusAir", "Dominio.ObjetosDeValor.WebService.Carga", 4},
    {"BookingStatusMaritme", "Dominio.ObjetosDeValor.WebService.Carga", 5},
    {"CanalEntrega", "Dominio.ObjetosDeValor.Embarcador.Pedido", 3},
    {"CanalVenda", "Dominio.ObjetosDeValor.Embarcador.Pedido", 3},
    {"Canhoto", "Dominio.ObjetosDeValor.Embarcador.NFe", 12},
    {"Carga", "Dominio.ObjetosDeValor.WebService.Carga", 13},
    {"Carga", "Dominio.ObjetosDeValor.WebService.Carga.Resumo", 4},
    {"CargaAgrupadaAguardandoIntegracao", "Dominio.ObjetosDeValor.WebService.Carga", 2},
    {"CargaAtualizacaoRolagem", "Dominio.ObjetosDeValor.WebService.Carga", 12},
    {"CargaCancelamento", "Dominio.ObjetosDeValor.WebService.Carga", 6},
    {"CargaCancelamento", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", 5},
    {"CargaDocumentos", "Dominio.ObjetosDeValor.WebService.Carga", 9},
    {"CargaFilhaAguardandoIntegracao", "Dominio.ObjetosDeValor.WebService.Carga", 1},
    {"CargaIntegracaoCompleta", "Dominio.ObjetosDeValor.WebService.Carga", 6},
    {"CargaPedidoProduto", "Dominio.ObjetosDeValor.Embarcador.Carga", 8},
    {"CargaPreCalculoFrete", "Dominio.ObjetosDeValor.WebService.Carga", 3},
    {"CargaPreCalculoFreteDadosPedido", "Dominio.ObjetosDeValor.WebService.Carga", 2},
    {"CargaRotaFrete", "Dominio.ObjetosDeValor.WebService.Carga", 4},
    {"CargaSituacao", "Dominio.ObjetosDeValor.WebService.Carga", 4},
    {"CentroResultado", "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil", 2},
    {"CentroResultado", "Dominio.ObjetosDeValor.Embarcador.Financeiro", 2},
    {"Certificado", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 3},
    {"Cliente", "Dominio.ObjetosDeValor", 46},
    {"CodigosIntegracao", "Dominio.ObjetosDeValor.WebService.Carga", 3},
    {"Componente", "Dominio.ObjetosDeValor.Embarcador.Frete", 3},
    {"ComponenteAdicional", "Dominio.ObjetosDeValor.Embarcador.Frete", 4},
    {"ContaContabil", "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil", 1},
    {"CTe", "Dominio.ObjetosDeValor.Embarcador.CTe", 67},
    {"CTe", "Dominio.ObjetosDeValor.WebService.CTe", 127},
    {"CTeAnterior", "Dominio.ObjetosDeValor.WebService.CTe", 11},
    {"CTeAnteriorNota", "Dominio.ObjetosDeValor.WebService.CTe", 7},
    {"CTeAnulacao", "Dominio.ObjetosDeValor.Embarcador.CTe", 2},
    {"CTeComplementar", "Dominio.ObjetosDeValor.Embarcador.CTe", 1},
    {"CTeSubstituicao", "Dominio.ObjetosDeValor.Embarcador.CTe", 11},
    {"DadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 6},
    {"DadosTransporte", "Dominio.ObjetosDeValor.WebService.Carga", 7},
    {"DadosTransporteMaritimo", "Dominio.ObjetosDeValor.WebService.Carga", 32},
    {"Despachante", "Dominio.ObjetosDeValor.WebService.Carga", 2},
    {"Documentacao", "Dominio.ObjetosDeValor.Embarcador.Documentos", 13},
    {"Documento", "Dominio.ObjetosDeValor.WebService.Carga.Resumo", 4},
    {"DocumentoAnterior", "Dominio.ObjetosDeValor.Embarcador.CTe", 2},
    {"DocumentoAnteriorPapel", "Dominio.ObjetosDeValor.Embarcador.CTe", 5},
    {"DocumentosCTe", "Dominio.ObjetosDeValor.WebService.CTe", 11},
    {"DocumentoTransporte", "Dominio.ObjetosDeValor.WebService.Rest", 18},
    {"Duplicata", "Dominio.ObjetosDeValor.Embarcador.CTe", 3},
    {"EmbarqueContainer", "Dominio.ObjetosDeValor.WebService.Carga", 3},
    {"Empresa", "Dominio.ObjetosDeValor", 37},
    {"Empresa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 19},
    {"Endereco", "Dominio.ObjetosDeValor.Embarcador.Localidade", 18},
    {"EnderecoDadosComplementares", "Dominio.ObjetosDeValor.Embarcador.Localidade", 4},
    {"EnderecoProduto", "Dominio.ObjetosDeValor.Embarcador.Produtos", 4},
    {"EnvioCancelamentoAverbacaoCTe", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", 8},
    {"EnvioCancelamentoCarga", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", 16},
    {"EnvioCancelamentoCTe", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", 9},
    {"Equipamento", "Dominio.ObjetosDeValor.Embarcador.Frota", 17},
    {"Especie", "Dominio.ObjetosDeValor.WebService.Carga", 2},
    {"Filiais", "Dominio.ObjetosDeValor.WebService.Pedido", 4},
    {"Filial", "Dominio.ObjetosDeValor", 4},
    {"Filial", "Dominio.ObjetosDeValor.Embarcador.Filial", 7},
    {"FinalidadeProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido", 4},
    {"FreteRota", "Dominio.ObjetosDeValor.Embarcador.Frete", 16},
    {"Fronteira", "Dominio.ObjetosDeValor.Embarcador.Logistica", 5},
    {"GrupoPessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 4},
    {"InformacaoCarga", "Dominio.ObjetosDeValor.Embarcador.CTe", 9},
    {"InformacaoModal", "Dominio.ObjetosDeValor.Embarcador.CTe", 25},
    {"InformacoesAdicionais", "Dominio.ObjetosDeValor.WebService", 1},
    {"InLand", "Dominio.ObjetosDeValor.WebService.Carga", 2},
    {"Justificativa", "Dominio.ObjetosDeValor.Embarcador.Financeiro", 3},
    {"JustificativaCancelamento", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", 3},
    {"LinhaSeparacao", "Dominio.ObjetosDeValor.Embarcador.Pedido", 5},
    {"Localidade", "Dominio.ObjetosDeValor", 9},
    {"Lote", "Dominio.ObjetosDeValor.Embarcador.NFe", 4},
    {"Marca", "Dominio.ObjetosDeValor.Embarcador.Frota", 4},
    {"MarcaProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido", 2},
    {"MesoRegiao", "Dominio.ObjetosDeValor.WebService", 2},
    {"ModalAereo", "Dominio.ObjetosDeValor.Embarcador.CTe", 8},
    {"ModalAereoManuseio", "Dominio.ObjetosDeValor.Embarcador.CTe", 1},
    {"ModalAquaviario", "Dominio.ObjetosDeValor.Embarcador.CTe", 6},
    {"ModalAquaviarioBalsa", "Dominio.ObjetosDeValor.Embarcador.CTe", 1},
    {"ModalAquaviarioContainer", "Dominio.ObjetosDeValor.Embarcador.CTe", 6},
    {"ModalAquaviarioContainerDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe", 5},
    {"ModalDutoviario", "Dominio.ObjetosDeValor.Embarcador.CTe", 3},
    {"ModalFerroviario", "Dominio.ObjetosDeValor.Embarcador.CTe", 7},
    {"ModalFerroviarioFerrovia", "Dominio.ObjetosDeValor.Embarcador.CTe", 1},
    {"ModalMultimodal", "Dominio.ObjetosDeValor.Embarcador.CTe", 3},
    {"ModalMultimodalContainer", "Dominio.ObjetosDeValor.Embarcador.CTe", 5},
    {"ModalMultimodalContainerDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe", 5},
    {"ModalRodoviario", "Dominio.ObjetosDeValor.Embarcador.CTe", 6},
    {"Modelo", "Dominio.ObjetosDeValor.Embarcador.Frota", 7},
    {"Motorista", "Dominio.ObjetosDeValor", 5},
    {"Motorista", "Dominio.ObjetosDeValor.WebService.Rest", 2},
    {"NavioViagem", "Dominio.ObjetosDeValor.WebService.Carga", 4},
    {"NFe", "Dominio.ObjetosDeValor.Embarcador.CTe", 16},
    {"NotaFiscal", "Dominio.ObjetosDeValor.Embarcador.CTe", 17},
    {"NotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe", 90},
    {"NotaFiscal", "Dominio.ObjetosDeValor.WebService.Carga", 15},
    {"NotaFiscalContabilizacao", "Dominio.ObjetosDeValor.Embarcador.NFe", 18},
    {"Observacao", "Dominio.ObjetosDeValor.CTe", 2},
    {"Observacao", "Dominio.ObjetosDeValor.Embarcador.CTe", 2},
    {"Organizacao", "Dominio.ObjetosDeValor.WebService.Pedido", 6},
    {"OutroDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe", 11},
    {"PaginacaoOfint", "ZEZ.WebService", 2},
    {"PaginacaoOfProtocolosVQbIXuKl", "ZEZ.WebService", 2},
    {"Pais", "Dominio.ObjetosDeValor.Embarcador.Localidade", 3},
    {"Pedido", "Dominio.ObjetosDeValor.WebService.Carga.Resumo", 4},
    {"Pedido", "Dominio.ObjetosDeValor.WebService.Rest.Unilever", 3},
    {"PedidoAgrupamento", "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento", 10},
    {"Pessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", 43},
    {"PlanoDeConta", "Dominio.ObjetosDeValor.Embarcador.Financeiro", 4},
    {"PortoViagem", "Dominio.ObjetosDeValor.WebService.Carga", 4},
    {"PostagemCorreios", "Dominio.ObjetosDeValor.WebService.Carga", 3},
    {"PracaValePedagio", "Dominio.ObjetosDeValor.WebService.Carga", 6},
    {"ProdutoPerigoso", "Dominio.ObjetosDeValor.Embarcador.CTe", 9},
    {"PropostaComercial", "Dominio.ObjetosDeValor.Embarcador.Carga", 2},
    {"Proprietario", "Dominio.ObjetosDeValor.Embarcador.Frota", 7},
    {"Protocolos", "Dominio.ObjetosDeValor.Embarcador.Documentos", 1},
    {"Protocolos", "Dominio.ObjetosDeValor.WebService.Carga", 6},
    {"QuantidadeCarga", "Dominio.ObjetosDeValor.Embarcador.CTe", 4},
    {"Regiao", "Dominio.ObjetosDeValor.Embarcador.Localidade", 4},
    {"RetornoAlteracaoPedido", "Dominio.ObjetosDeValor.WebService.Pedido", 3},
    {"RetornoBooking", "Dominio.ObjetosDeValor.WebService.Carga", 4},
    {"RetornoOfboolean", "ZEZ.WebService", 5},
    {"RetornoOfint", "ZEZ.WebService", 5},
    {"RetornoOfPaginacaoOfint51p1vPsU", "ZEZ.WebService", 5},
    {"RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU", "ZEZ.WebService", 5},
    {"RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX", "ZEZ.WebService", 5},
    {"RetornoOfstring", "ZEZ.WebService", 5},
    {"Roteirizacao", "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento", 7},
    {"SegmentoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota", 2},
    {"Seguro", "Dominio.ObjetosDeValor.Embarcador.CTe", 6},
    {"Stage", "Dominio.ObjetosDeValor.WebService.Rest.Unilever", 14},
    {"SubareaCliente", "Dominio.ObjetosDeValor.Embarcador.Logistica", 5},
    {"TecnologiaRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota", 3},
    {"TipoCargaEmbarcador", "Dominio.ObjetosDeValor.Embarcador.Carga", 7},
    {"TipoComunicacaoRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota", 2},
    {"TipoDT", "Dominio.ObjetosDeValor.WebService", 2},
    {"TipoPercurso", "Dominio.ObjetosDeValor.WebService", 2},
    {"Transbordo", "Dominio.ObjetosDeValor.Embarcador.Carga", 6},
    {"UnidadeMedida", "Dominio.ObjetosDeValor.Embarcador.CTe", 2},
    {"UnidadeNegocio", "Dominio.ObjetosDeValor.WebService", 2},
    {"ValePedagio", "Dominio.ObjetosDeValor.WebService.Carga", 8},
    {"Veiculo", "Dominio.ObjetosDeValor.Embarcador.Frota", 54},
    {"Veiculo", "Dominio.ObjetosDeValor.WebService.Rest", 2},
    {"ViaTransporte", "Dominio.ObjetosDeValor.WebService.Carga", 2},
    {"Volume", "Dominio.ObjetosDeValor.Embarcador.NFe", 7},
    {"CargaIntegracao", "Dominio.ObjetosDeValor.WebService.Carga", 269},
    {"Pedido", "Dominio.ObjetosDeValor.WebService.Carga", 88},
    {"Produto", "Dominio.ObjetosDeValor.Embarcador.Pedido", 63},
    {"ProdutoDivisaoCapacidade", "Dominio.ObjetosDeValor.Embarcador.Pedido", 7},
    {"TipoEmbalagem", "Dominio.ObjetosDeValor.Embarcador.Pedido", 2},
    {"Deposito", "Dominio.ObjetosDeValor.Embarcador.Pedido", 2},
    {"RateioFreteProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido", 10},
    {"RateioFreteProdutoComponentes", "Dominio.ObjetosDeValor.Embarcador.Pedido", 3},
    {"Porto", "Dominio.ObjetosDeValor.Embarcador.Carga", 13},
    {"TerminalPorto", "Dominio.ObjetosDeValor.Embarcador.Carga", 12},
    {"Navio", "Dominio.ObjetosDeValor.Embarcador.Carga", 10},
    {"Viagem", "Dominio.ObjetosDeValor.Embarcador.Carga", 16},
    {"Schedule", "Dominio.ObjetosDeValor.Embarcador.Carga", 9},
    {"TipoContainer", "Dominio.ObjetosDeValor.Embarcador.Carga", 13},
    {"Container", "Dominio.ObjetosDeValor.Embarcador.Carga", 15},
    {"Carregamento", "Dominio.ObjetosDeValor.Embarcador.Carga", 14},
    {"CarregamentoPreCarga", "Dominio.ObjetosDeValor.Embarcador.Carga", 4},
    {"AgrupamentoCarga", "Dominio.ObjetosDeValor.Embarcador.Carga", 2},
    {"Distribuicao", "Dominio.ObjetosDeValor.Embarcador.Carga", 3},
    {"BlocoCarregamento", "Dominio.ObjetosDeValor.Embarcador.Carga", 2},
    {"Doca", "Dominio.ObjetosDeValor.Embarcador.Carga", 1},
    {"Motorista", "Dominio.ObjetosDeValor.Embarcador.Carga", 30},
    {"MotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga", 6},
    {"ModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga", 7},
    {"DivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga", 6},
    {"UnidadeDeMedida", "Dominio.ObjetosDeValor.Embarcador.Carga", 3},
    {"Funcionario", "Dominio.ObjetosDeValor.Embarcador.Carga", 10},
    {"PerfilAcesso", "Dominio.ObjetosDeValor.Embarcador.Usuarios", 6},
    {"FreteValor", "Dominio.ObjetosDeValor.Embarcador.Frete", 8},
    {"ICMS", "Dominio.ObjetosDeValor.Embarcador.ICMS", 12},
    {"ISS", "Dominio.ObjetosDeValor.Embarcador.ISS", 6},
    {"FreteNegociado", "Dominio.ObjetosDeValor.Embarcador.Carga", 3},
    {"FreteNegociadoAprovador", "Dominio.ObjetosDeValor.Embarcador.Carga", 2},
    {"Averbacao", "Dominio.ObjetosDeValor.Embarcador.Carga", 5},
    {"TipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga", 11},
    {"CentroCusto", "Dominio.ObjetosDeValor.Embarcador.Carga", 2},
    {"TipoDetalhe", "Dominio.ObjetosDeValor.Embarcador.Carga", 2},
    {"FaixaTemperatura", "Dominio.ObjetosDeValor.Embarcador.Carga", 2},
    {"EmpresaResponsavel", "Dominio.ObjetosDeValor.Embarcador.Carga", 2},
    {"Anexo", "Dominio.ObjetosDeValor.Embarcador.Carga", 3},
    {"EDINotfis", "Dominio.ObjetosDeValor.Embarcador.Carga", 3},
    {"Carregamento", "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", 9},
    {"Pedido", "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", 4},
    {"Produto", "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", 3},
};

// Joins the table to the binding in both directions: each contract needs a figure or a family
// default, and each row has to be met by a contract.
TEST(CargoMetadata, EveryContractHasTheElementCountOfItsDescription) {
  std::map<std::pair<std::string, std::string>, std::size_t> figures;
  for (const Figure& f : kFigures) {
    // Emplace reports false when the name and namespace are already present, so a row entered
    // twice fails here instead of being silently dropped.
    EXPECT_TRUE(figures.emplace(std::pair(f.xml_name, kDataContracts + f.path), f.elements).second)
        << f.xml_name;
  }
  // Counts the contracts found in the table and is compared with its size at the end. A row with a
  // misspelt name or path is never found, which leaves this count short.
  std::size_t matched = 0;
  for (const soap::TDeclaredType* c : TypeClasses()) {
    const std::string xml(c->xml_name);
    EXPECT_TRUE(c->name_space.starts_with(kDataContracts)) << c->info->name;
    // Both halves of the key are needed. Looking up Pedido by name alone could give 4, 3 or 88
    // elements.
    auto it = figures.find({xml, std::string(c->name_space)});
    std::size_t expected;
    // The table is consulted before the family defaults, so the envelopes and pages listed there
    // count as matched. The table has 204 rows, which leaves 23 envelopes and 7 pages of the 234
    // contracts to the defaults.
    if (it != figures.end()) {
      expected = it->second;
      ++matched;
    } else if (xml.starts_with("RetornoOf")) {
      // An envelope has the same five members whatever it carries: CodigoMensagem, DataRetorno,
      // Mensagem, Objeto and Status.
      expected = 5;
    } else if (xml.starts_with("PaginacaoOf")) {
      // A page has its items and the total number of records.
      expected = 2;
    } else {
      // Reports the contract without ending the test, so one run lists all that lack a figure. The
      // continue is required because expected has no value on this path.
      ADD_FAILURE() << "no figure for " << c->info->name;
      continue;
    }
    EXPECT_EQ(Class(*c).props.size(), expected) << c->info->name;
  }
  // Every figure names a contract of the binding.
  EXPECT_EQ(matched, figures.size());
}

}  // namespace
