// The dual-layout editions in-process, on a certificate form the host's code
// builds, over a fresh copy of the reference database with its demo loading
// lists: the sizing of the observation, the lot stamps, the missing
// products, today's date as a guide's fallback, and the form's two routines.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DualLayout.h"
#include "ImpressaoDualLayout.h"
#include "U_DataModule_Library.h"
#include "database/reference.h"
#include "fixture.h"
#include "host/certificado.h"
#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/format_settings.h"
#include "vcl_test_support.h"

namespace {

using Choices = std::vector<std::pair<std::string, std::string>>;
using Edition = void (*)(TF_CertificadoInspecao*&);

class DualLayoutTest : public vcl::testing::VclTest {
 protected:
  static void SetUpTestSuite() { database::testing::InstallTestConfiguration(); }

  void SetUp() override {
    VclTest::SetUp();
    const std::string path = database::testing::FreshDatabase();
    const rtl::Configuration& config = rtl::Configuration::Current();
    rtl::LoadFormatSettings(config);
    owner = database::testing::OpenAs(path, "NAVIR_VEN");
    connection = database::testing::OpenAs(path, config.ValueOr("host", "user_name", ""));
    connection->Execute("SET ROLE NAVIR_USER IDENTIFIED BY " +
                        config.ValueOr("Ostrivel", "role_password", ""));
    connection->Execute("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
    connection->Execute("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(1); END;");
    DataModule_Library = vcl::Create<TDataModule_Library>(vcl::Application(), "DataModule_Library");
    DataModule_Library->Database1->SetHandle(connection.get());
    form = host::CriaCertificadoInspecao(vcl::Application());
  }

  void TearDown() override {
    form->Free();
    DataModule_Library->Free();
    DataModule_Library = nullptr;
    rtl::SetClock(nullptr);
    VclTest::TearDown();
    connection.reset();
    owner.reset();
  }

  // Prepares the form for loading list `romaneio` with `choices` as the
  // host does, runs `edition` and closes the report.
  const textprint::PageStore& Print(Edition edition, int romaneio, const Choices& choices) {
    host::CarregaRomaneio(*form, romaneio);
    host::AplicaEscolhas(*form, choices);
    host::PreparaImpressao(*form, *form->RDprint1);
    struct Fecha {
      textprint::TRDprint& rd;
      ~Fecha() { rd.Fechar(); }
    } fecha{*form->RDprint1};
    edition(form);
    return form->RDprint1->Pages();
  }

  // The lines of page `p` that hold a text starting at column 8.
  static std::vector<std::pair<int, std::string>> Column8(const textprint::PageStore& store,
                                                          std::size_t p) {
    std::vector<std::pair<int, std::string>> out;
    for (const textprint::PlacedText& t : store.pages.at(p).texts) {
      if (t.column == 8) out.emplace_back(t.line, t.text);
    }
    return out;
  }

  std::string Value(const std::string& sql) {
    return database::testing::QueryText(*connection, sql);
  }

  std::unique_ptr<engine::Connection> owner;
  std::unique_ptr<engine::Connection> connection;
  TF_CertificadoInspecao* form = nullptr;
};

// With two item rows on the edible certificate (item area 16 to 33), an
// observation of n characters reserves b lines at the foot: fill lines run
// from 18 to 33 - b and the slices follow; beyond 960 characters nothing is
// reserved and the text follows the rows, cut at the end of the area.
TEST_F(DualLayoutTest, ObservationLengthsReserveTheirLines) {
  owner->Execute("UPDATE NAVIR_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = NULL");
  struct Case {
    int length;
    int reserved;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 1}, {120, 1}, {121, 2}, {960, 8}, {961, 0}}) {
    SCOPED_TRACE(c.length);
    const std::string memo(static_cast<std::size_t>(c.length), 'o');
    const textprint::PageStore& store =
        Print(ImprimeCertificadoSanitarioDunmora, 1, {{"DBGrid2", "2"}, {"Memo1", memo}});
    ASSERT_EQ(store.pages.size(), 1u);
    const auto lines = Column8(store, 0);
    const int last_item = c.length > 960 ? 16 : 33 - c.reserved;
    int line = 16;
    std::size_t i = 0;
    for (; line <= 17; ++line, ++i) EXPECT_EQ(lines.at(i).first, line);  // the two rows
    for (; line <= last_item; ++line, ++i) {
      ASSERT_LT(i, lines.size());
      EXPECT_EQ(lines[i], std::make_pair(line, std::string(120, 'x')));
    }
    // The slices: 120 characters each as long as text is left, then nothing.
    std::string printed;
    for (; i < lines.size(); ++i, ++line) {
      EXPECT_EQ(lines[i].first, line);
      printed += lines[i].second;
    }
    EXPECT_LE(line, 34);
    EXPECT_EQ(printed, memo.substr(0, std::min<std::size_t>(memo.size(), 120 * 16)));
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
    owner->Execute("UPDATE NAVIR_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = NULL, NUMERO_DOCUMENTO = NULL");
    const std::string orders = c.edition == ImprimeGuiaTransitoDunmora ? "1,2" : "2";
    Print(c.edition, 1,
          {{"DBGrid2", orders}, {"VexlorRadioGroup1", std::to_string(c.item_index)},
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
  const textprint::PageStore& typed = Print(
      ImprimeCertificadoSanitarioDunmora, 1,
      {{"edit_consignatario", "Importadora"}, {"edit_destino", "Porto"}});
  EXPECT_EQ(footer(typed, 39, 106), "Importadora");
  EXPECT_EQ(footer(typed, 43, 106), "Porto");
}

TEST_F(DualLayoutTest, AnOrderWithoutProductsShowsTheErrorAndAbortsSilently) {
  driver_.ExpectDialog(vcl::DialogKind::Error, "Não há produtos para imprimir!")
      .Answer(vcl::mrOk);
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

// The "DIVERSOS" decision on one row of Q_Relatorio (consignee B, destination Y).
TEST_F(DualLayoutTest, VerificaDiversos) {
  form->Q_Relatorio->SQL().SetText("SELECT 'B' CONSIGNATARIO, 'Y' DESTINO FROM DUAL");
  form->Q_Relatorio->Open();
  struct Case {
    const char* name;
    const char* first_consignee;
    const char* first_destination;
    int orders;
    bool checked;        // DiversosVerificado before the call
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
  owner = database::testing::OpenAs(database::testing::TestDirectory() + "/test.db", "NAVIR");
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

TEST_F(DualLayoutTest, StatementsAsTheEditionsSendThem) {
  dual_layout::Edicao parul{};
  parul.tag_programa = 8273;
  parul.tag_no_update = true;
  parul.tag_no_produto = true;
  const dual_layout::Edicao sem_tag{};
  EXPECT_EQ(dual_layout::LinhasCarimbo(parul)[1],
            "FOR REG IN (SELECT /*PRG# 8273*/ LE.ID_LOTE_ENTRADA");
  EXPECT_EQ(dual_layout::LinhasCarimbo(parul)[15], "UPDATE /*PRG# 8273*/ NAVIR_PCP.LOTE_ENTRADA");
  EXPECT_EQ(dual_layout::LinhasTipoProduto(parul)[0],
            "SELECT /*PRG# 8273*/ DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ");
  EXPECT_EQ(dual_layout::LinhasCarimbo(sem_tag)[1], "FOR REG IN (SELECT LE.ID_LOTE_ENTRADA");
  EXPECT_EQ(dual_layout::LinhasCarimbo(sem_tag)[15], "UPDATE NAVIR_PCP.LOTE_ENTRADA");
  EXPECT_EQ(dual_layout::LinhasCarimbo(sem_tag).size(), 21u);
  EXPECT_EQ(dual_layout::LinhasTipoProduto(sem_tag)[0],
            "SELECT DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ");
}

// The host's other queries of both forms open on the reference database.
TEST_F(DualLayoutTest, TheFormsQueriesOpenOnTheDemoData) {
  auto all = [](db::TQuery& q, const char* column) {
    std::string out;
    for (q.First(); !q.Eof(); q.Next()) out += (out.empty() ? "" : ",") + q.FieldByName(column).AsString();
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
      "INSERT INTO NAVIR_VEN.TEMP_CERTIFICADO_AVULSA (SEQUENCIAL, SEQUENCIAL_PRODUTO, PESO, VOLUME, "
      "NATUREZA) VALUES (1, 21, 10.5, 3, 'SACOS')");
  avulsa->Q_Certificado_Avulsa->Open();
  EXPECT_EQ(all(*avulsa->Q_Certificado_Avulsa, "DESCRICAO"), "FARINHA DE CARNE E OSSO 21");
  avulsa->Q_Empresa->Open();
  EXPECT_EQ(all(*avulsa->Q_Empresa, "DESCRICAO_CIDADE"), "Vale Alto - MS,Campo Verde - MT,Rio Claro - GO");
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
      {"Edit8", "Nota Fiscal Nº ", ""},        {"Edit9", "Série", ""},
      {"Edit12", "Ponto de Embarque:", ""},    {"Edit13", "Remetente:", ""},
      {"Edit1", "Marca ou Letreiro:", ""},     {"Edit2", "Consignatário:", ""},
      {"Edit14", "Estabelecimento de Origem:", ""}, {"Edit15", "Embarcador:", ""},
      {"Edit3", "Meio de Transporte:", "PLACA: "}, {"Edit4", "Destino:", ""},
      {"Edit5", "Hora de Lacração do veículo:", "00:00:00"}, {"Edit6", "Nº dop Lacre:", ""},
      {"Edit7", "Quantidade de via(s):", "03"}, {"Edit10", "Graus", "0"},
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
