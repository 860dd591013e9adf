// The main unit in-process: the load block and LibExit, DBSync's steps on a
// small database of the host, and the server-clock check of the form opener.
#include "C_Form5.h"
#include "C_PesquisaGlobalXE.h"
#include "Ostrivel.h"
#include "U_DataModule_Library.h"
#include "U_Erro.h"
#include "U_PesquisaGlobal.h"
#include "U_PesquisaGlobal2.h"
#include "U_PesquisaGlobal5.h"
#include "bridge_fixture.h"
#include "detail/grid_pack.h"
#include "module_support.h"
#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/format_settings.h"
#include "vcl/errors.h"

namespace {

using framework::testing::BridgeTest;

// Records the order in which the components it watches are freed.
class Watcher : public vcl::TComponent {
 public:
  std::vector<std::string> freed;

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override {
    if (operation == vcl::TOperation::opRemove) freed.push_back(component->Name());
    vcl::TComponent::Notification(component, operation);
  }
};

class MainUnitTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    // The load block makes its own data module.
    DataModule_Library->Free();
    DataModule_Library = nullptr;
    Ostrivel::LoadBlock();
  }
  void TearDown() override {
    Ostrivel::LibExit();
    BridgeTest::TearDown();
  }
  void WriteRow(const std::string& name, const std::string& value, int order) {
    Exec("INSERT INTO NAVIR.NAVIR_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*" + name + "', '" +
         value + "', " + std::to_string(order) + ")");
  }
  std::vector<std::string> Params() { return DataModule_Library->Database1->Params().Lines(); }
  int Language() { return DataModule_Library->siLangDispatcher_Main->ActiveLanguage(); }
};

TEST_F(MainUnitTest, LoadBlockAndLibExit) {
  const std::vector<vcl::TComponent*> criados{
      F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobalXE,
      F_Erro,           DataModule_Library};
  ASSERT_EQ(vcl::Application().ComponentCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(vcl::Application().Components(i), criados[i]) << i;
  EXPECT_TRUE(framework::grid_pack::dxInitialized());
  EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, "dd/mm/yyyy");

  Watcher watcher;
  for (vcl::TComponent* c : criados) c->FreeNotification(&watcher);
  Ostrivel::LibExit();
  EXPECT_EQ(watcher.freed,
            (std::vector<std::string>{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                      "F_PesquisaGlobalXE", "F_Erro", "DataModule_Library"}));
  EXPECT_EQ(F_PesquisaGlobal, nullptr);
  EXPECT_EQ(F_PesquisaGlobal2, nullptr);
  EXPECT_EQ(F_PesquisaGlobal5, nullptr);
  EXPECT_EQ(F_PesquisaGlobalXE, nullptr);
  EXPECT_EQ(F_Erro, nullptr);
  EXPECT_EQ(DataModule_Library, nullptr);
  EXPECT_FALSE(framework::grid_pack::dxInitialized());
  EXPECT_EQ(framework::grid_pack::UnitFinalizationError(), std::nullopt);
}

// A program with the library linked in that ends without LibExit: the
// process's exit destroys the application object, whose data module's
// database leaves its session on the way; it exits as asked, no crash.
TEST_F(MainUnitTest, AProgramEndingWithoutLibExitExitsCleanly) {
  const auto [status, err] = libraries::testing::InChild([] { std::exit(0); });
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(err, "");
}

TEST_F(MainUnitTest, LoadBlockTakesTheConfiguredFormatsButKeepsItsShortDate) {
  Ostrivel::LibExit();
  rtl::Configuration config = rtl::Configuration::Current();
  config.Set("FormatSettings", "DecimalSeparator", ".");
  config.Set("FormatSettings", "ShortDateFormat", "yyyy-mm-dd");
  rtl::Configuration::SetCurrent(config);
  Ostrivel::LoadBlock();
  rtl::Configuration::Reset();
  EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, ".");
  EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(rtl::DateToStr(rtl::EncodeDate(2024, 3, 5)), "05/03/2024");
}

TEST_F(MainUnitTest, DBSyncReadsTheHostsRowsAndLanguage) {
  WriteRow("USER NAME", "NAVIR", 2);
  WriteRow("SERVER NAME", "NAVIR_DEMO", 1);
  WriteRow("LANGUAGE", "3", 4);
  WriteRow("DEFAULT COMPANY", "2", 3);
  Exec("INSERT INTO NAVIR.NAVIR_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('OUTRA', 'x', 0)");
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
  EXPECT_EQ(Params(), (std::vector<std::string>{"SERVER NAME=NAVIR_DEMO", "USER NAME=NAVIR",
                                                "DEFAULT COMPANY=2", "LANGUAGE=3"}));
  EXPECT_EQ(Language(), 3);
  EXPECT_EQ(DataModule_Library->Database1->Handle(), host.get());
  EXPECT_TRUE(vcl::Application().HandleAllocated());
  EXPECT_EQ(HostValue("SELECT LISTAGG(NAME, ';') WITHIN GROUP (ORDER BY NAME) FROM "
                      "NAVIR.NAVIR_SESSION"),
            "OUTRA");

  // Without new rows the list empties and the language falls back to 1.
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
  EXPECT_TRUE(Params().empty());
  EXPECT_EQ(Language(), 1);

  WriteRow("LANGUAGE", "dois", 1);
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
  EXPECT_EQ(Language(), 1);
  WriteRow("LANGUAGE", "2", 1);
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
  EXPECT_EQ(Language(), 2);

  // The handler installed is the error dialog's.
  driver_.ExpectForm("F_Erro").Click("SpeedButton1");
  vcl::Application().Dispatch(nullptr, [] { throw rtl::Exception("falhou"); });
  EXPECT_EQ(F_Erro->Memo1->Text(), "Traduzido: falhou");
}

TEST_F(MainUnitTest, DBSyncWithAHandleOfAnotherSessionStopsAtTheAttach) {
  WriteRow("LANGUAGE", "2", 1);
  engine::Session& other = engine::Session::Create("Outra_" + std::to_string(::getpid()));
  auto foreign = other.OpenTrusted((Dir() / "test.db").string(), "NAVIR");
  try {
    Ostrivel::DBSync(nullptr, foreign.get(), nullptr);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Database handle owned by a different session");
  }
  EXPECT_FALSE(DataModule_Library->Database1->Connected());
  EXPECT_EQ(Params().size(), 21u);  // the design-time list
  EXPECT_EQ(Language(), 1);
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.NAVIR_SESSION"), "1");
}

class ExibeFormularioTest : public MainUnitTest {
 protected:
  static constexpr double kLocal = 46000.5;
  void SetUp() override {
    MainUnitTest::SetUp();
    Ostrivel::DBSync(nullptr, host.get(), nullptr);
    rtl::SetClock([] { return rtl::TDateTime(kLocal); });
  }
  TF_Single_Form5* NewForm() { return vcl::Create<TF_Single_Form5>(vcl::Application(), "F_Teste"); }
};

TEST_F(ExibeFormularioTest, ModalChecksTheServerClock) {
  struct Caso {
    int minutes;  // server clock minus local clock
    bool opens;
  };
  const Caso casos[] = {{179, true},  {180, true},   {181, false}, {-179, true},
                        {-180, true}, {-181, false}, {0, true}};
  for (const Caso& c : casos) {
    engine::SetServerTime(kLocal + c.minutes / 1440.0);
    if (c.opens) {
      driver_.ExpectForm("F_Teste").Close(vcl::mrOk);
    } else {
      driver_.ExpectDialog(vcl::DialogKind::Warning, Ostrivel::ClockWarning()).Answer(vcl::mrOk);
    }
    vcl::ComponentRef<TF_Single_Form5> form(NewForm());
    Ostrivel::ExibeFormulario(form.Get(), true);
    EXPECT_EQ(driver_.Verify(), "") << c.minutes;
    EXPECT_FALSE(form) << c.minutes << ": the form is freed";
  }
  EXPECT_EQ(std::string(Ostrivel::ClockWarning()),
            "Data/hora do servidor é muito diferente do computador local.");
}

TEST_F(ExibeFormularioTest, NonModalNeverWarnsAndKeepsTheForm) {
  engine::SetServerTime(kLocal + 1);
  TF_Single_Form5* form = NewForm();
  Ostrivel::ExibeFormulario(form, false);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Owner(), &vcl::Application());
  EXPECT_TRUE(driver_.Shown().empty());
}

// A form whose show fails (a list whose first search the server refuses):
// the error reaches the error form, in either mode, and the form closes;
// the opener returns to the host. A failure of the UI driver still passes.
TEST_F(ExibeFormularioTest, AnErrorOfTheShowReachesTheErrorFormAndTheFormCloses) {
  engine::SetServerTime(kLocal);
  const std::string erro = "ORA-01031: insufficient privileges";
  for (bool modal : {true, false}) {
    std::string mostrado;
    bool lista_aberta = true;
    vcl::ComponentRef<TF_Single_Form5> form(NewForm());
    form.Get()->OnShow = [&](vcl::TObject*) { throw rtl::EDatabaseError(erro); };
    driver_.ExpectForm("F_Erro")
        .Run([&](vcl::TCustomForm&) {
          mostrado = F_Erro->Memo1->Text();
          lista_aberta = form && form.Get()->Visible();
        })
        .Click("SpeedButton1");
    Ostrivel::ExibeFormulario(form.Get(), modal);
    EXPECT_EQ(driver_.Verify(), "") << modal;
    EXPECT_EQ(mostrado, "Traduzido: " + erro) << modal;
    EXPECT_FALSE(lista_aberta) << modal << ": hidden before the error form shows";
    vcl::Application().ProcessMessages();
    EXPECT_FALSE(form) << modal << ": the form is gone";
  }
  // Without a driver a modal form's show fails to the host as before.
  vcl::ComponentRef<TF_Single_Form5> form(NewForm());
  vcl::Application().SetDriver(nullptr);
  EXPECT_THROW(Ostrivel::ExibeFormulario(form.Get(), true), vcl::EUiError);
  EXPECT_FALSE(form);
}

}  // namespace
