// Data sources and links: what data-aware controls and detail datasets hear.
#include "db/data_source.h"

#include <gtest/gtest.h>

#include "db/client_dataset.h"

namespace db {
namespace {

class RecordingLink : public TDataLink {
 public:
  std::vector<std::string> log;

 protected:
  void ActiveChanged() override { log.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { log.push_back("dataset"); }
  void DataSetScrolled(int distance) override {
    log.push_back("scroll " + std::to_string(distance));
  }
  void RecordChanged(const TField* field) override {
    log.push_back("record " + (field != nullptr ? field->FieldName() : std::string("-")));
  }
  void EditingChanged() override { log.push_back(Editing() ? "editing" : "browsing"); }
  void UpdateData() override { log.push_back("update"); }
};

class DataSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.FieldDefs().Add("ID", ftInteger);
    ds.FieldDefs().Add("NOME", ftString, 20);
    for (int i = 1; i <= 3; ++i) {
      if (!ds.Active()) ds.CreateDataSet();
      ds.Append();
      ds.FieldByName("ID").SetAsInteger(i);
      ds.Post();
    }
    ds.First();
    source.SetDataSet(&ds);
  }
  TClientDataSet ds;
  TDataSource source;
};

TEST_F(DataSourceTest, LinksFollowStateScrollAndFieldChanges) {
  RecordingLink link;
  link.SetDataSource(&source);
  std::vector<TDataSetState> states;
  source.OnStateChange = [&](TDataSource& s) { states.push_back(s.State()); };
  ds.Next();
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("x");
  ds.Post();
  EXPECT_EQ(link.log, (std::vector<std::string>{"active", "scroll 1", "editing", "record -",
                                                "record NOME", "update", "browsing", "dataset"}));
  EXPECT_EQ(states, (std::vector<TDataSetState>{dsEdit, dsBrowse}));
  link.log.clear();
  ds.Close();
  EXPECT_EQ(link.log, (std::vector<std::string>{"inactive"}));
  EXPECT_FALSE(link.Active());
}

TEST_F(DataSourceTest, DisabledControlsHearOneChangeWhenEnabled) {
  RecordingLink link;
  link.SetDataSource(&source);
  link.log.clear();
  int changes = 0;
  source.OnDataChange = [&](TDataSource&, TField*) { ++changes; };
  ds.DisableControls();
  for (ds.First(); !ds.Eof(); ds.Next()) {
  }
  ds.Edit();
  ds.Cancel();
  EXPECT_TRUE(link.log.empty());
  EXPECT_EQ(changes, 0);
  ds.EnableControls();
  EXPECT_EQ(link.log, (std::vector<std::string>{"dataset"}));
  EXPECT_EQ(changes, 1);
}

TEST_F(DataSourceTest, FieldLinkWritesTheControlOnPostAndAutoEdits) {
  TFieldDataLink link;
  std::string control_text;
  link.OnDataChange = [&] { control_text = link.Field() ? link.Field()->AsString() : "?"; };
  link.OnUpdateData = [&] { link.Field()->SetAsString(control_text); };
  link.SetDataSource(&source);
  link.SetFieldName("ID");
  EXPECT_EQ(control_text, "1");
  ds.Next();
  EXPECT_EQ(control_text, "2");
  // The user types: the link asks for edit state, the text reaches the
  // field when the record is posted.
  EXPECT_TRUE(link.Edit());
  control_text = "20";
  link.Modified();
  ds.Post();
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 20);
  // Another open dataset behind the same source: the link finds its field there.
  TClientDataSet other;
  other.FieldDefs().Add("ID", ftInteger);
  other.CreateDataSet();
  other.Append();
  other.FieldByName("ID").SetAsInteger(77);
  other.Post();
  source.SetDataSet(&other);
  EXPECT_EQ(link.Field(), &other.FieldByName("ID"));
  EXPECT_EQ(control_text, "77");
  source.SetDataSet(&ds);
  source.SetAutoEdit(false);
  EXPECT_FALSE(link.Edit());
  EXPECT_EQ(ds.State(), dsBrowse);
  source.SetEnabled(false);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(link.Field(), nullptr);
}

TEST_F(DataSourceTest, AGridReadsEveryRowWithoutScrolling) {
  RecordingLink grid;
  grid.SetDataSource(&source);
  int scrolls = 0;
  ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
  ds.Next();
  scrolls = 0;
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("editado");
  std::vector<std::string> shown;
  for (int i = 0; i < grid.RecordCount(); ++i) {
    grid.SetActiveRecord(i);
    shown.push_back(ds.FieldByName("ID").AsString() + ":" + ds.FieldByName("NOME").AsString());
  }
  grid.SetActiveRecord(-1);
  EXPECT_EQ(shown, (std::vector<std::string>{"1:", "2:editado", "3:"}));
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(grid.ActiveRecord(), 1);
  EXPECT_EQ(ds.State(), dsEdit);
  ds.Post();
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "editado");
}

TEST_F(DataSourceTest, EitherSideMayGoFirst) {
  auto other = std::make_unique<TDataSource>(&ds);
  RecordingLink link;
  link.SetDataSource(other.get());
  other.reset();
  EXPECT_EQ(link.DataSource(), nullptr);
  EXPECT_FALSE(link.Active());
  ds.Next();  // nothing dangles
  auto temp = std::make_unique<TClientDataSet>();
  temp->FieldDefs().Add("A", ftInteger);
  temp->CreateDataSet();
  TDataSource s2(temp.get());
  EXPECT_EQ(s2.State(), dsBrowse);
  temp.reset();
  EXPECT_EQ(s2.DataSet(), nullptr);
  EXPECT_EQ(s2.State(), dsInactive);
}

}  // namespace
}  // namespace db
