// The data module: its connection's settings, the after-connect steps when
// Database1 connects by itself (and not when a handle is attached), and
// SetEmpresa.
#include "U_DataModule_Library.h"

#include <cstdio>
#include <fstream>

#include "U_NAVIR.h"
#include "bridge_fixture.h"
#include "os/system.h"
#include "rtl/config.h"

namespace {

using framework::testing::BridgeTest;

// Log reads through the host's connection, so it works even when Database1 is closed or has failed
// to connect. It doesn't clear the table: a test that connects more than once deletes the rows
// itself between rounds.
class DataModuleTest : public BridgeTest {
 protected:
  std::string Log() {
    // One string holds all the calls in ID order, so a single comparison checks both which steps
    // ran and their sequence. An empty table gives an empty string.
    return HostValue("SELECT LISTAGG(TEXTO, ';') WITHIN GROUP (ORDER BY ID) FROM NAVIR.LOG_TESTE");
  }
};

// These settings are read before any query has run, which is why Connected is still false here.
TEST_F(DataModuleTest, Components) {
  auto& dm = *DataModule_Library;
  EXPECT_EQ(dm.Database1->DatabaseName(), "Data_Base");
  EXPECT_EQ(dm.Database1->DriverName(), "ORACLE");
  EXPECT_EQ(dm.Database1->SessionName(), "Default");
  EXPECT_FALSE(dm.Database1->Connected());
  EXPECT_EQ(dm.Database1->Params().Values("DEFAULT COMPANY"), "1");
  EXPECT_EQ(dm.Database1->Params().Values("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
  EXPECT_EQ(dm.siLangDispatcher_Main->LangNames(),
            (std::vector<std::string>{"Portuguese", "Spanish", "English"}));
  EXPECT_EQ(dm.siLangDispatcher_Main->ActiveLanguage(), 1);
  EXPECT_EQ(TDataModule_Library::TraducaoDevExpressPath(),
            os::ExecutableFolder() + "traducaodevexpress.ini");
}

TEST_F(DataModuleTest, TheLocalizerTakesTheSecondLanguageOfItsFile) {
  auto& dm = *DataModule_Library;
  const std::string path = ::testing::TempDir() + "traducao_test.ini";
  // A copy left by an earlier run would spoil the missing-file step below.
  std::remove(path.c_str());
  // The host's own file, beside the executable, was loaded as the data module
  // was made: every text of the pack in Portuguese.
  EXPECT_TRUE(dm.cxLocalizer->Active());
  for (const char* name :
       {"GridNoDataInfoText", "GridNewItemRowInfoText", "GridDeletingFocusedConfirmationText",
        "GridDeletingSelectedConfirmationText", "GridGroupByBoxCaption"}) {
    // Each text is read with the localizer on and then off. Comparing the two shows that a
    // translation exists without fixing its wording here. The loop leaves the localizer off, and
    // the check after it relies on that.
    dm.cxLocalizer->SetActive(true);
    const std::string translated = vcl::cxGetResourceString(name);
    dm.cxLocalizer->SetActive(false);
    EXPECT_NE(translated, vcl::cxGetResourceString(name)) << name;
  }
  EXPECT_EQ(vcl::cxGetResourceString("GridNoDataInfoText"), "<No data to display>");
  dm.CarregaTraducao(path);  // no file: the pack keeps its own texts
  EXPECT_FALSE(dm.cxLocalizer->Active());

  // LanguageIndex counts from zero, so [English] is 0 and [Portuguese (Brazil)] is 1. The English
  // text equals the pack's own, so taking the wrong section would show up in the text check as
  // well.
  std::ofstream(path) << "[English]\nGridNoDataInfoText=<No data to display>\n"
                         "[Portuguese (Brazil)]\nGridNoDataInfoText=<Nenhum registro>\n";
  dm.CarregaTraducao(path);
  EXPECT_TRUE(dm.cxLocalizer->Active());
  EXPECT_EQ(dm.cxLocalizer->LanguageIndex(), 1);
  EXPECT_EQ(vcl::cxGetResourceString("GridNoDataInfoText"), "<Nenhum registro>");
  dm.cxLocalizer->SetActive(false);
  std::remove(path.c_str());
}

TEST_F(DataModuleTest, AfterConnectRunsOnlyWhenDatabase1ConnectsByItself) {
  struct Caso {
    const char* company;  // nullptr: no DEFAULT COMPANY line
    const char* expected;
  };
  // A whole number passes through; a missing line and a text that is no number both fall back to
  // company 1.
  const Caso casos[] = {{"3", "3"},
                        {nullptr, "1"},
                        {"abc", "1"},
                        {"2,5", "2.5"}};  // the session keeps its own NLS settings
  for (const Caso& c : casos) {
    auto& db1 = *DataModule_Library->Database1;
    // The connection must be closed first, or the query below would reuse it and no step would
    // run. The log is emptied after that, so it holds this round's calls alone.
    db1.Close();
    Exec("DELETE NAVIR.LOG_TESTE");
    UseOwnConnection();
    // Setting an empty value removes the line, which is what the nullptr case needs; the other
    // cases then add their own.
    db1.Params().SetValues("DEFAULT COMPANY", "");
    if (c.company) db1.Params().Add(std::string("DEFAULT COMPANY=") + c.company);
    EXPECT_EQ(UsuarioBanco(), "NAVIR");  // the first query connects
    EXPECT_EQ(db1.Handle()->EnabledRoles(), (std::vector<std::string>{"NAVIR_USER"}));
    EXPECT_EQ(Log(), std::string("SET_NLS_PARAMETERS;SET_EMPRESA ") + c.expected)
        << (c.company ? c.company : "<none>");
  }

  // Attaching the host's handle runs none of the steps.
  DataModule_Library->Database1->Close();
  Exec("DELETE NAVIR.LOG_TESTE");
  // Here Database1 takes over a session that is already open, so the log stays empty and the host
  // keeps no enabled roles.
  Attach();
  EXPECT_EQ(UsuarioBanco(), "NAVIR");
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(host->EnabledRoles().empty());
}

// The role is enabled before the other steps: with a wrong password the connect fails and the log
// shows neither SET_NLS_PARAMETERS nor SET_EMPRESA.
TEST_F(DataModuleTest, ARoleFailureStopsTheStepsAndNeverShowsThePassword) {
  // Changes one value in a copy of the current configuration and installs that copy for the whole
  // process, hence the Reset at the end of the test.
  const auto wrong = [](const std::string& value) {
    rtl::Configuration config = rtl::Configuration::Current();
    config.Set("Ostrivel", "role_password", value);
    rtl::Configuration::SetCurrent(config);
  };
  UseOwnConnection();
  wrong("WRONGPASSWORD123");
  try {
    UsuarioBanco();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.substr(0, 4), "ORA-") << text;
    EXPECT_EQ(text.find("WRONGPASSWORD123"), std::string::npos) << text;
  }
  EXPECT_EQ(Log(), "");

  DataModule_Library->Database1->Close();
  // The quote, spaces and equals sign break the letters-and-digits rule. The error is then the
  // library's own text rather than an ORA- one, and comparing it whole shows that the value is not
  // repeated in it.
  wrong("X' OR 1=1");
  try {
    UsuarioBanco();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "The role password ([Ostrivel] role_password) may hold only letters "
                 "and digits");
  }
  rtl::Configuration::Reset();
}

// The company is set through the data module and read back through EmpresaAtual, so both must work
// on the same attached session.
TEST_F(DataModuleTest, SetEmpresa) {
  Attach();
  DataModule_Library->SetEmpresa(4);
  EXPECT_EQ(EmpresaAtual().AsInteger(), 4);
}

}  // namespace
