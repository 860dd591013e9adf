// The dual-layout editions in-process, on a certificate form the host's code
// builds, over a fresh copy of the reference database with its demo loading
// lists: the sizing of the observation, the lot stamps, the missing
// products, today's date as a guide's fallback, and the form's two routines.
#include "dual_layout_fixture.h"

namespace {

using namespace dual_layout_testing;

// With two item rows on an edible print, an observation of n characters
// reserves b lines at the foot of the item area: fill lines run from the
// third line to the area's end less b, and the slices follow; beyond eight
// slices nothing is reserved and the text follows the rows, cut at the end
// of the area. The Dunmora certificate (area 16 to 33, slices of 120 at 8)
// and the Colvado guide (area 17 to 30, slices and fill lines of 131 at
// column 8 - 7 = 1).
TEST_F(DualLayoutTest, ObservationLengthsReserveTheirLines) {
  owner->Execute("UPDATE NAVIR_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = NULL");
  struct Case {
    Edition edition;
    int first, last, width, column;
    int length;
    int reserved;
  };
  const Case dunmora{ImprimeCertificadoSanitarioDunmora, 16, 33, 120, 8, 0, 0};
  const Case colvado{ImprimeGuiaTransitoColvado, 17, 30, 131, 1, 0, 0};
  std::vector<Case> cases;
  for (auto [length, reserved] :
       std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {120, 1}, {121, 2}, {960, 8}, {961, 0}}) {
    cases.push_back(dunmora);
    cases.back().length = length;
    cases.back().reserved = reserved;
  }
  for (auto [length, reserved] :
       std::vector<std::pair<int, int>>{{131, 1}, {132, 2}, {1048, 8}, {1049, 0}}) {
    cases.push_back(colvado);
    cases.back().length = length;
    cases.back().reserved = reserved;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.length));
    const std::string memo(static_cast<std::size_t>(c.length), 'o');
    const textprint::PageStore& store = Print(c.edition, 1, {{"DBGrid2", "2"}, {"Memo1", memo}});
    ASSERT_EQ(store.pages.size(), 1u);
    const auto lines = AtColumn(store, 0, c.column);
    const int last_item = c.length > 8 * c.width ? c.first : c.last - c.reserved;
    int line = c.first;
    std::size_t i = 0;
    for (; line <= c.first + 1; ++line, ++i) EXPECT_EQ(lines.at(i).first, line);  // the two rows
    for (; line <= last_item; ++line, ++i) {
      ASSERT_LT(i, lines.size());
      EXPECT_EQ(lines[i], std::make_pair(line, std::string(c.width, 'x')));
    }
    // The slices: `width` characters each as long as text is left, then nothing.
    std::string printed;
    for (; i < lines.size(); ++i, ++line) {
      EXPECT_EQ(lines[i].first, line);
      EXPECT_LE(lines[i].second.size(), static_cast<std::size_t>(c.width));
      printed += lines[i].second;
    }
    EXPECT_LE(line, c.last + 1);
    const int room = c.last - c.first - 1;
    EXPECT_EQ(printed, memo.substr(0, std::min<std::size_t>(memo.size(), c.width * room)));
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
  }
}

TEST_F(DualLayoutTest, LotStampsTakeTheDocumentTypeOfTheRadioGroup) {
  struct Case {
    Edition edition;
    int item_index;
    const char* type;
    const char* stamped;  // lots stamped (their item links: order * 100 + product), SIF 1234 only
  };
  for (const Case& c : std::vector<Case>{
           {ImprimeGuiaTransitoDunmora, 0, "G", "101"},
           {ImprimeGuiaTransitoDunmora, 2, "C", "101"},
           {ImprimeCertificadoSanitarioDunmora, 1, "C", "218,219"},
       }) {
    SCOPED_TRACE(c.item_index);
    const std::string stamped = c.stamped;
    owner->Execute(
        "UPDATE NAVIR_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = NULL, NUMERO_DOCUMENTO = NULL");
    const std::string orders = c.edition == ImprimeGuiaTransitoDunmora ? "1,2" : "2";
    Print(c.edition, 1,
          {{"DBGrid2", orders},
           {"VexlorRadioGroup1", std::to_string(c.item_index)},
           {"edCertificado", "4711"}});
    EXPECT_EQ(Value("SELECT LISTAGG(ID_ITEM_PEDIDO_LOTE, ',') WITHIN GROUP (ORDER BY "
                    "ID_ITEM_PEDIDO_LOTE) FROM NAVIR_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = '" +
                    std::string(c.type) + "' AND NUMERO_DOCUMENTO = 4711"),
              c.stamped);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL"),
              std::to_string(std::count(stamped.begin(), stamped.end(), ',') + 1));
  }
}

// The footer's overrides on the edible certificate's final footer (order 2
// alone: two rows). Notes, consignee and destination count an edit of
// blanks as filled; the transfer-split edits count only while CheckBox2 is
// ticked.
TEST_F(DualLayoutTest, FooterOverrides) {
  struct Case {
    Choices choices;
    int line, column;
    const char* text;  // nullptr: nothing at that place
  };
  const std::vector<Case> cases = {
      {{}, 35, 30, "1002"},
      {{{"edit_notas", "   "}}, 35, 30, "   "},
      {{{"edit_notas", "NF 77"}}, 35, 30, "NF 77"},
      {{{"edit_consignatario", "  "}}, 39, 106, "  "},
      {{{"edit_destino", "Lisboa - PT"}}, 43, 106, "Lisboa - PT"},
      {{}, 35, 122, nullptr},
      {{{"edGrau1", "-18"}}, 35, 122, "-18 GRAUS"},
      {{{"EdtSIF", " 42"}}, 41, 49, "SIF -  42"},
      {{{"EdtSIF", "  "}}, 41, 49, "SIF - 1234"},
      {{{"edtPontoEmbarque", "Cais 3"}}, 37, 37, "Campo Verde - MT"},
      {{{"CheckBox2", "1"}, {"edtPontoEmbarque", "Cais 3"}}, 37, 37, "Cais 3"},
      {{{"CheckBox2", "1"}, {"edtEstabelecimentoOrigem", "SIF 55"}}, 41, 49, "SIF 55"},
      {{{"CheckBox2", "1"}, {"edtMarca", "M"}, {"edtRemetente", "R"}}, 39, 37, "M"},
      {{{"CheckBox2", "1"}, {"edtRemetente", "R"}}, 37, 106, "R"},
      {{{"edit_remetente", "  "}}, 37, 106, "Frigorífico Demonstração Ltda"},
      {{{"edit_embarcador", "Outro"}}, 41, 106, "Outro"},
      {{{"edVias", "0"}}, 47, 99, nullptr},
      {{{"edVias", "2"}}, 47, 99, "02"},
      {{}, 45, 49, nullptr},
      {{{"VexlorDateTimeEdit3", "07:05:09"}}, 45, 49, "07:05:09"},
  };
  for (const Case& c : cases) {
    Choices choices = c.choices;
    choices.insert(choices.begin(), {"DBGrid2", "2"});
    const textprint::PageStore& store = Print(ImprimeCertificadoSanitarioDunmora, 1, choices);
    std::optional<std::string> found;
    for (const textprint::PlacedText& t : store.pages.back().texts) {
      if (t.line == c.line && t.column == c.column) found = t.text;
    }
    SCOPED_TRACE(choices.back().first + "=" + choices.back().second);
    if (c.text == nullptr) {
      EXPECT_FALSE(found.has_value()) << *found;
    } else {
      EXPECT_EQ(found.value_or("<nothing>"), c.text);
    }
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
  }
}

// Two customers on the first two rows of a print of two orders: the
// decision after the first row prints "DIVERSOS" as consignee and
// destination, unless the override edits are filled.
TEST_F(DualLayoutTest, DiversosWhenTheSecondRowHasAnotherCustomer) {
  owner->Execute(
      "UPDATE NAVIR_VEN.PRODUTO SET DESCRICAO = 'CORTE BOVINO CONGELADO 01A' "
      "WHERE SEQUENCIAL_PRODUTO = 18");
  auto footer = [](const textprint::PageStore& store, int line, int column) {
    for (const textprint::PlacedText& t : store.pages.back().texts) {
      if (t.line == line && t.column == column) return t.text;
    }
    return std::string("<nothing>");
  };
  const textprint::PageStore& store = Print(ImprimeCertificadoSanitarioDunmora, 1, {});
  EXPECT_TRUE(form->Diversos);
  EXPECT_EQ(footer(store, 39, 106), "DIVERSOS");
  EXPECT_EQ(footer(store, 43, 106), "DIVERSOS");
  form->Free();
  form = host::CriaCertificadoInspecao(vcl::Application());
  const textprint::PageStore& typed =
      Print(ImprimeCertificadoSanitarioDunmora, 1,
            {{"edit_consignatario", "Importadora"}, {"edit_destino", "Porto"}});
  EXPECT_EQ(footer(typed, 39, 106), "Importadora");
  EXPECT_EQ(footer(typed, 43, 106), "Porto");
}

TEST_F(DualLayoutTest, AnOrderWithoutProductsShowsTheErrorAndAbortsSilently) {
  driver_.ExpectDialog(vcl::DialogKind::Error, "Não há produtos para imprimir!").Answer(vcl::mrOk);
  EXPECT_THROW(Print(ImprimeCertificadoSanitarioDunmora, 2, {{"DBGrid2", "6"}}), rtl::EAbort);
  for (const textprint::Page& page : form->RDprint1->Pages().pages) EXPECT_TRUE(page.texts.empty());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL"),
            "0");
}

// The guide's issue date falls back to the day of printing; the
// certificate's to the first row's DATA_EMISSAO; a typed date beats both.
TEST_F(DualLayoutTest, IssueDateFallbacks) {
  rtl::SetClock([] { return rtl::EncodeDate(2027, 7, 5) + 0.5; });
  auto date_line = [](const textprint::PageStore& store) {
    std::string out;
    for (const textprint::PlacedText& t : store.pages.back().texts) {
      if (t.column == 101 || t.column == 115 || t.column == 150) out += t.text + " ";
    }
    return out;
  };
  EXPECT_EQ(date_line(Print(ImprimeGuiaTransitoDunmora, 1, {{"DBGrid2", "2"}})), "05 Julho 2027 ");
  EXPECT_EQ(date_line(Print(ImprimeCertificadoSanitarioDunmora, 1, {{"DBGrid2", "2"}})),
            "10 Março 2026 ");
  EXPECT_EQ(date_line(Print(ImprimeGuiaTransitoDunmora, 1,
                            {{"DBGrid2", "2"}, {"edit_data_emissao", "01/02/2026"}})),
            "01 Fevereiro 2026 ");
}

// The footer dates that follow today's date (2027-07-05 here), by footer and
// by IMPRIME_DADOS_CERTIFICADO: the Riventa certificate in every footer
// under any value but 1 (the day, month and year at printed columns 96,
// 112, 146); the Selvora certificate in its edible page-break footers only
// (order 1: seventeen rows and b = 1, so a break after row 15); the
// editions whose issue date falls back to today (Tocavela's two-digit year
// at 150) without a date in edit_data_emissao.
TEST_F(DualLayoutTest, FooterDatesOfToday) {
  rtl::SetClock([] { return rtl::EncodeDate(2027, 7, 5) + 0.5; });
  struct Case {
    Edition edition;
    int romaneio;
    const char* orders;
    int flag;
    bool typed_date;  // edit_data_emissao 15/03/2026
    int line, day, month, year;
    std::vector<std::string> pages;  // day month year per page
  };
  const std::vector<Case> cases = {
      {ImprimeCertificadoSanitarioRiventa, 1, "2", 0, true, 49, 96, 112, 146, {"05 Julho 2027"}},
      {ImprimeCertificadoSanitarioRiventa, 1, "2", 1, true, 49, 96, 112, 146, {"15 Março 2026"}},
      {ImprimeCertificadoSanitarioRiventa, 1, "2", 1, false, 49, 96, 112, 146, {"10 Março 2026"}},
      {ImprimeCertificadoSanitarioRiventa, 2, "3", 0, true, 49, 105, 119, 154, {"05 Julho 2027"}},
      {ImprimeCertificadoSanitarioSelvora,
       1,
       "1",
       0,
       true,
       53,
       101,
       115,
       150,
       {"05 Julho 2027", "15 Março 2026"}},
      {ImprimeCertificadoSanitarioSelvora,
       1,
       "1",
       1,
       true,
       53,
       101,
       115,
       150,
       {"15 Março 2026", "15 Março 2026"}},
      {ImprimeCertificadoSanitarioSelvora,
       2,
       "3,4",
       0,
       true,
       53,
       86,
       105,
       140,
       {"15 Março 2026", "15 Março 2026"}},
      {ImprimeCertificadoSanitarioDunmoraIbrumel,
       1,
       "2",
       0,
       false,
       47,
       101,
       117,
       150,
       {"05 Julho 2027"}},
      {ImprimeCertificadoSanitarioDunmoraParul,
       1,
       "2",
       0,
       false,
       50,
       101,
       115,
       150,
       {"05 Julho 2027"}},
      {ImprimeCertificadoSanitarioDunmoraTocavela,
       1,
       "2",
       0,
       false,
       53,
       101,
       117,
       150,
       {"05 Julho 27"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.orders) + " flag " + std::to_string(c.flag));
    owner->Execute("UPDATE NAVIR_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = " +
                   std::to_string(c.flag));
    Choices choices = {{"DBGrid2", c.orders}};
    if (c.typed_date) choices.push_back({"edit_data_emissao", "15/03/2026"});
    const textprint::PageStore& store = Print(c.edition, c.romaneio, choices);
    ASSERT_EQ(store.pages.size(), c.pages.size());
    for (std::size_t p = 0; p < c.pages.size(); ++p) {
      EXPECT_EQ(TextAt(store, p, c.line, c.day) + " " + TextAt(store, p, c.line, c.month) + " " +
                    TextAt(store, p, c.line, c.year),
                c.pages[p]);
    }
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
  }
}

// The Riventa certificate's shipper (printed at 110 on line 40 non-edible,
// 41 edible): in the non-edible layout the first row's company 2 or 6 gives
// a fixed name over edit_embarcador, a ticked CheckBox2 edtEmbarcador's
// text; any other company, and the edible layout, the skeleton's rule.
TEST_F(DualLayoutTest, RiventaShipperByTheFirstRowsCompany) {
  struct Case {
    int romaneio;
    const char* orders;
    bool split;
    int line;
    const char* shipper;
  };
  for (const Case& c : std::vector<Case>{
           {3, "8", false, 40, "FRIGORIFICO SERRA LUME S/A"},
           {3, "8", true, 40, "Desdobrado"},
           {4, "9", false, 40, "IND. COM. ALIM. LUZ DORADA LTDA"},
           {2, "3", false, 40, "Digitado"},
           {3, "7", false, 41, "Digitado"},
       }) {
    SCOPED_TRACE(c.orders);
    Choices choices = {
        {"DBGrid2", c.orders}, {"edit_embarcador", "Digitado"}, {"edtEmbarcador", "Desdobrado"}};
    if (c.split) choices.push_back({"CheckBox2", "1"});
    const textprint::PageStore& store =
        Print(ImprimeCertificadoSanitarioRiventa, c.romaneio, choices);
    EXPECT_EQ(TextAt(store, store.pages.size() - 1, c.line, 110), c.shipper);
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
  }
}

// Tocavela: with several consignees "DIVERSOS" stands at 112 in every copy
// of the footer but the non-edible final footer (115); the destination's
// "DIVERSOS" at 115 in the edible final footer only.
TEST_F(DualLayoutTest, TocavelaDiversosColumns) {
  // The second row of each print belongs to the other customer.
  owner->Execute(
      "UPDATE NAVIR_VEN.PRODUTO SET DESCRICAO = 'CORTE BOVINO CONGELADO 01A' "
      "WHERE SEQUENCIAL_PRODUTO = 18");
  owner->Execute(
      "UPDATE NAVIR_VEN.PRODUTO SET DESCRICAO = 'FARINHA DE CARNE E OSSO 21A' "
      "WHERE SEQUENCIAL_PRODUTO = 24");
  struct Case {
    int romaneio;
    const char* orders;
    int consignee, destination;  // columns of "DIVERSOS" in the final footer
  };
  for (const Case& c : std::vector<Case>{{1, "1,2", 112, 115}, {2, "3,4", 115, 112}}) {
    SCOPED_TRACE(c.orders);
    const textprint::PageStore& store =
        Print(ImprimeCertificadoSanitarioDunmoraTocavela, c.romaneio, {{"DBGrid2", c.orders}});
    ASSERT_GE(store.pages.size(), 2u);
    EXPECT_EQ(TextAt(store, 0, 42, 112), "DIVERSOS");
    EXPECT_EQ(TextAt(store, 0, 46, 112), "DIVERSOS");
    const std::size_t last = store.pages.size() - 1;
    EXPECT_EQ(TextAt(store, last, 42, c.consignee), "DIVERSOS");
    EXPECT_EQ(TextAt(store, last, 46, c.destination), "DIVERSOS");
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
  }
}

// With RDprint1 at its design width of 136 columns the years beyond it are
// refused and the rest of the date line prints; the Selvora certificate
// writes 155 columns itself, so its year at 150 is placed.
TEST_F(DualLayoutTest, YearsBeyondTheDesignWidth) {
  struct Case {
    Edition edition;
    int line, month, year;
    bool placed;
  };
  for (const Case& c : std::vector<Case>{
           {ImprimeCertificadoSanitarioDunmoraIbrumel, 47, 117, 150, false},
           {ImprimeGuiaTransitoDunmoraParul, 50, 115, 150, false},
           {ImprimeCertificadoSanitarioDunmoraTocavela, 53, 117, 150, false},
           {ImprimeCertificadoSanitarioRiventa, 49, 112, 146, false},
           {ImprimeCertificadoSanitarioSelvora, 53, 115, 150, true},
           {ImprimeGuiaTransitoColvado, 49, 83, 123, true},
       }) {
    SCOPED_TRACE(c.year);
    const textprint::PageStore& store = Print(c.edition, 1,
                                              {{"DBGrid2", "2"},
                                               {"edit_data_emissao", "15/03/2026"},
                                               {"RDprint1.TamanhoQteColunas", "136"}});
    EXPECT_NE(TextAt(store, 0, c.line, c.month), "<nothing>");
    bool found = false;
    for (const textprint::PlacedText& t : store.pages.back().texts) {
      if (t.line == c.line && t.column == c.year) {
        found = true;
        EXPECT_EQ(t.Placed(), c.placed) << t.refusal;
      }
    }
    EXPECT_TRUE(found);
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
  }
}

// The "DIVERSOS" decision on one row of Q_Relatorio (consignee B, destination Y).
TEST_F(DualLayoutTest, VerificaDiversos) {
  form->Q_Relatorio->SQL().SetText("SELECT 'B' CONSIGNATARIO, 'Y' DESTINO FROM DUAL");
  form->Q_Relatorio->Open();
  struct Case {
    const char* name;
    const char* first_consignee;
    const char* first_destination;
    int orders;
    bool checked;  // DiversosVerificado before the call
    bool diversos_before;
    bool diversos;
  };
  for (const Case& c : std::vector<Case>{
           {"both differ", "A", "X", 2, false, false, true},
           {"one order", "A", "X", 1, false, false, false},
           {"only the consignee differs", "A", "Y", 2, false, false, false},
           {"same pair", "B", "Y", 2, false, true, false},
           {"decision kept", "B", "Y", 2, true, true, true},
           {"decision kept false", "A", "X", 2, true, false, false},
       }) {
    SCOPED_TRACE(c.name);
    form->PrimeiroConsignatario = c.first_consignee;
    form->PrimeiroDestino = c.first_destination;
    form->QuantidadePedidos = c.orders;
    form->DiversosVerificado = c.checked;
    form->Diversos = c.diversos_before;
    form->VerificaDiversos();
    EXPECT_EQ(form->Diversos, c.diversos);
    EXPECT_TRUE(form->DiversosVerificado);
    EXPECT_EQ(form->ConsignatarioAtual, "B");
    EXPECT_EQ(form->DestinoAtual, "Y");
  }

  // The billing method is read on every call: under "METODO_C" the last
  // pair becomes the first one, also once the decision is taken.
  form->DiversosVerificado = false;
  form->PrimeiroConsignatario = "A";
  form->PrimeiroDestino = "X";
  form->UltimoConsignatario = "B";
  form->UltimoDestino = "Y";
  form->QuantidadePedidos = 2;
  owner.reset();
  owner = database::testing::OpenAs(path, "NAVIR");
  owner->Execute("UPDATE NAVIR.CONFIG_NAVIR SET CALCULO_FATURAMENTO = 'METODO_C'");
  form->VerificaDiversos();
  EXPECT_FALSE(form->Diversos);
  EXPECT_EQ(form->PrimeiroConsignatario, "B");
  form->UltimoConsignatario = "C";
  form->VerificaDiversos();
  EXPECT_EQ(form->PrimeiroConsignatario, "C");
  owner->Execute("UPDATE NAVIR.CONFIG_NAVIR SET CALCULO_FATURAMENTO = NULL");
  form->UltimoConsignatario = "D";
  form->VerificaDiversos();
  EXPECT_EQ(form->PrimeiroConsignatario, "C");
}

TEST_F(DualLayoutTest, RemoveQuebraLinha) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"ab\r\ncd", "ab  cd"},
           {"abc", "abc"},
           {"", ""},
           {"ação\nfim", "ação fim"},
           // Only as many characters as the trimmed text has are looked at.
           {"ab\n\n", "ab\n\n"},
           {"\na\nb\n\n", " a b\n\n"},
       }) {
    EXPECT_EQ(form->RemoveQuebraLinha(c.in), c.out) << c.in;
  }
}

// The program tags in the statements of each edition: the product-kind
// query's first line, the lot stamp's second and sixteenth lines.
TEST_F(DualLayoutTest, StatementsAsTheEditionsSendThem) {
  const char* kProduto = "SELECT DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ";
  const char* kUpdate = "UPDATE NAVIR_PCP.LOTE_ENTRADA";
  auto select = [](const char* tag) {
    return std::string("FOR REG IN (SELECT ") + tag + "LE.ID_LOTE_ENTRADA";
  };
  struct Case {
    const char* procedure;
    std::string produto, select, update;
  };
  const std::vector<Case> cases = {
      {"ImprimeCertificadoSanitarioDunmora", kProduto, select("/*PRG# 6111*/ "), kUpdate},
      {"ImprimeGuiaTransitoDunmora", kProduto, select(""), kUpdate},
      {"ImprimeCertificadoSanitarioDunmoraIbrumel", kProduto, select("/*PRG# 6111*/ "), kUpdate},
      {"ImprimeGuiaTransitoDunmoraIbrumel", kProduto, select(""), kUpdate},
      {"ImprimeCertificadoSanitarioDunmoraParul", kProduto, select("/*PRG# 8274*/ "),
       "UPDATE /*PRG# 8274*/ NAVIR_PCP.LOTE_ENTRADA"},
      {"ImprimeGuiaTransitoDunmoraParul",
       "SELECT /*PRG# 8273*/ DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ", select("/*PRG# 8273*/ "),
       "UPDATE /*PRG# 8273*/ NAVIR_PCP.LOTE_ENTRADA"},
      {"ImprimeCertificadoSanitarioDunmoraTocavela", kProduto, select("/*PRG# 6111*/ "), kUpdate},
      {"ImprimeCertificadoSanitarioRiventa", kProduto, select("/*PRG# 8159*/ "), kUpdate},
      {"ImprimeCertificadoSanitarioSelvora", kProduto, select("/*PRG# 8165*/ "), kUpdate},
      {"ImprimeGuiaTransitoColvado", kProduto, select(""), kUpdate},
  };
  const auto editions = dual_layout::Edicoes();
  ASSERT_EQ(editions.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.procedure);
    EXPECT_STREQ(editions[i].procedimento, c.procedure);
    const std::vector<std::string> stamp = dual_layout::LinhasCarimbo(*editions[i].edicao);
    ASSERT_EQ(stamp.size(), 21u);
    EXPECT_EQ(dual_layout::LinhasTipoProduto(*editions[i].edicao)[0], c.produto);
    EXPECT_EQ(stamp[1], c.select);
    EXPECT_EQ(stamp[15], c.update);
  }
}

// The host's other queries of both forms open on the reference database.
TEST_F(DualLayoutTest, TheFormsQueriesOpenOnTheDemoData) {
  auto all = [](db::TQuery& q, const char* column) {
    std::string out;
    for (q.First(); !q.Eof(); q.Next())
      out += (out.empty() ? "" : ",") + q.FieldByName(column).AsString();
    return out;
  };
  host::CarregaRomaneio(*form, 1);
  host::AplicaEscolhas(*form, {{"DBGrid2", "2"}});
  host::PreparaImpressao(*form, *form->RDprint1);
  form->RDprint1->Fechar();
  EXPECT_EQ(form->QuantidadePedidos, 1);
  EXPECT_EQ(form->edSerie->Text(), "1");
  EXPECT_EQ(form->edGrau1->Text(), "0");
  EXPECT_EQ(form->edVias->Value(), 3);
  form->Q_SIF->Open();
  EXPECT_EQ(all(*form->Q_SIF, "SIF"), "1234,5678");
  EXPECT_EQ(all(*form->Q_Obs_Certificado_Insp, "OBSERVACAO_CERTIFICADO_INSP"),
            "Produto conservado a -18 graus.");
  db::TQuery& romaneios = *form->Q_Romaneio;
  romaneios.ParamByName("CODIGO_EMPRESA").SetAsInteger(1);
  romaneios.ParamByName("DATA_INICIAL").SetAsDate(rtl::EncodeDate(2026, 3, 1).Value());
  romaneios.ParamByName("DATA_FINAL").SetAsDate(rtl::EncodeDate(2026, 3, 31).Value());
  romaneios.Open();
  EXPECT_EQ(all(romaneios, "SEQUENCIAL_ROMANEIO"), "2,1");
  EXPECT_EQ(all(romaneios, "PEDIDOS"), "3,2");
  EXPECT_EQ(all(romaneios, "NOTAS_FISCAIS"), "3,2");
  EXPECT_EQ(form->DBMemo1->Text(), "Carga Boreal: contêiner lacrado na origem.");

  TF_CertificadoInspecaoAvulsa* avulsa = host::CriaCertificadoInspecaoAvulsa(vcl::Application());
  connection->Execute(
      "INSERT INTO NAVIR_VEN.TEMP_CERTIFICADO_AVULSA (SEQUENCIAL, SEQUENCIAL_PRODUTO, PESO, "
      "VOLUME, "
      "NATUREZA) VALUES (1, 21, 10.5, 3, 'SACOS')");
  avulsa->Q_Certificado_Avulsa->Open();
  EXPECT_EQ(all(*avulsa->Q_Certificado_Avulsa, "DESCRICAO"), "FARINHA DE CARNE E OSSO 21");
  avulsa->Q_Empresa->Open();
  EXPECT_EQ(all(*avulsa->Q_Empresa, "DESCRICAO_CIDADE"),
            "Campo Largo - PR,Vale Alto - MS,Campo Verde - MT,Rio Claro - GO,Serra Azul - MT,"
            "Porto Alto - PR");
  avulsa->Free();
}

// The stand-alone form as the host builds it: the driver finds every edit
// by name, with the preset beside its label.
TEST_F(DualLayoutTest, StandAloneFormHasItsEditsAndPresets) {
  TF_CertificadoInspecaoAvulsa* avulsa = host::CriaCertificadoInspecaoAvulsa(vcl::Application());
  struct Case {
    const char* edit;
    const char* label;
    const char* preset;
  };
  const std::vector<Case> cases = {
      {"Edit8", "Nota Fiscal Nº ", ""},
      {"Edit9", "Série", ""},
      {"Edit12", "Ponto de Embarque:", ""},
      {"Edit13", "Remetente:", ""},
      {"Edit1", "Marca ou Letreiro:", ""},
      {"Edit2", "Consignatário:", ""},
      {"Edit14", "Estabelecimento de Origem:", ""},
      {"Edit15", "Embarcador:", ""},
      {"Edit3", "Meio de Transporte:", "PLACA: "},
      {"Edit4", "Destino:", ""},
      {"Edit5", "Hora de Lacração do veículo:", "00:00:00"},
      {"Edit6", "Nº dop Lacre:", ""},
      {"Edit7", "Quantidade de via(s):", "03"},
      {"Edit10", "Graus", "0"},
      {"Edit11", nullptr, "GRAUS"},
  };
  auto& expect = driver_.ExpectForm("F_CertificadoInspecaoAvulsa");
  for (const Case& c : cases) expect.Focus(c.edit);
  expect.Run([&cases](vcl::TCustomForm& f) {
    for (const Case& c : cases) {
      auto* edit = dynamic_cast<vcl::TEdit*>(f.FindComponent(c.edit));
      ASSERT_NE(edit, nullptr) << c.edit;
      EXPECT_EQ(edit->Text(), c.preset) << c.edit;
      if (c.label != nullptr) {
        auto* label = dynamic_cast<vcl::TLabel*>(f.FindComponent(std::string("lbl_") + c.edit));
        ASSERT_NE(label, nullptr) << c.edit;
        EXPECT_EQ(label->Caption(), c.label);
        EXPECT_EQ(label->FocusControl(), edit);
      }
    }
  });
  expect.Close(vcl::mrCancel);
  EXPECT_EQ(avulsa->Caption(), "Certificado Inspeção Avulsa");
  EXPECT_EQ(avulsa->RDprint1->TamanhoQteLinhas(), 44);
  EXPECT_EQ(avulsa->VexlorRadioGroup1->Items().Count(), 3);
  avulsa->ShowModal();
  avulsa->Free();
}

}  // namespace
