// The dataset adapter over queries of both generations on a database: the
// first generation's TQuery on "Data_Base" and the second's TFDQuery on its
// own connection give the same report.
#include <gtest/gtest.h>

#include "db/firedac.h"
#include "db/query.h"
#include "engine_fixture.h"
#include "fixture.h"
#include "report/dataset_pipeline.h"

namespace report {
namespace {

class SqlPipeline : public db::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    host->Execute(
        "UPDATE NAVIR.T SET DATA = TO_DATE('15/12/2025 18:30', 'DD/MM/YYYY HH24:MI') "
        "WHERE ID = 1");
    connection.Params().Add("Database=TESTDB");
    connection.Params().Add("User_Name=NAVIR");
    connection.Params().Add(std::string("Password=") + db::testing::kPassword);
  }
  void TearDown() override {
    connection.Close();
    EngineFixture::TearDown();
  }

  // The texts of a listing of NOME, VALOR and DATA over `dataset`, which
  // the report opens itself.
  std::vector<std::string> Listing(db::TDataSet& dataset) {
    TPipelineList owner;
    TPipeline& p = owner.Add(std::make_unique<TDBPipeline>("rbpl_T", "T", dataset));
    p.SetOpensItself(true);
    EXPECT_FALSE(dataset.Active());
    TReport r("T");
    r.SetPipelineOwner(&owner);
    r.SetDataPipeline("T");
    TBand& band = r.Band(TBandKind::Detail);
    band.SetHeight(5);
    testing::AddText(band, "NOME", p, "NOME", 0);
    testing::AddText(band, "VALOR", p, "VALOR", 0, 5, 50).SetDisplayFormat("#,##0.00");
    testing::AddText(band, "DATA", p, "DATA", 0, 5, 100).SetDisplayFormat("dd/mm/yyyy hh:nn");
    std::vector<std::string> out;
    for (const TPage& page : r.Generate().pages) {
      for (const TPageText* t : page.Texts()) out.push_back(t->source + "=" + t->text);
    }
    EXPECT_FALSE(dataset.Active());
    dataset.Open();
    EXPECT_EQ(TDBPipeline("x", "x", dataset).FieldValue("DATA").Type(), rtl::varDate);
    return out;
  }
  db::TFDConnection connection;
};

TEST_F(SqlPipeline, BothGenerationsGiveTheSameListing) {
  const std::vector<std::string> expected = {"NOME=Um",   "VALOR=1,50", "DATA=15/12/2025 18:30",
                                             "NOME=Dois", "VALOR=2,00", "DATA="};
  auto query = NewQuery("SELECT NOME, VALOR, DATA FROM NAVIR.T ORDER BY ID");
  EXPECT_EQ(Listing(*query), expected);
  db::TFDQuery fd;
  fd.SetConnection(&connection);
  fd.SQL().SetText("SELECT NOME, VALOR, DATA FROM NAVIR.T ORDER BY ID");
  EXPECT_EQ(Listing(fd), expected);
}

}  // namespace
}  // namespace report
