// The dataset adapter: the pipeline contract over a client dataset (values
// by type, moves, errors), a report walking a master and its detail, and a
// pipeline on a data source following the dataset a handler puts there.
#include "report/dataset_pipeline.h"

#include <gtest/gtest.h>

#include "db/client_dataset.h"
#include "db/data_source.h"
#include "fixture.h"
#include "report/report.h"

namespace report {
namespace {

using testing::ErrorOf;
using testing::Values;

// An open client dataset with the given defs and rows.
std::unique_ptr<db::TClientDataSet> DataSet(
    std::vector<std::pair<std::string, db::TFieldType>> defs,
    std::vector<std::vector<db::Variant>> rows) {
  auto ds = std::make_unique<db::TClientDataSet>();
  for (auto& [name, type] : defs) ds->FieldDefs().Add(name, type, type == db::ftString ? 30 : 0);
  ds->CreateDataSet();
  for (auto& row : rows) {
    ds->Append();
    for (size_t i = 0; i < row.size(); ++i) ds->Fields(int(i)).SetValue(row[i]);
    ds->Post();
  }
  ds->First();
  return ds;
}

// A data text reading `field` of the pipeline named `pipeline`, 5 high.
TDBText& AddNamedText(TContainer& c, std::string name, std::string pipeline, std::string field,
                      double left, double width) {
  TDBText& text = c.Add<TDBText>(std::move(name));
  text.SetDataPipeline(std::move(pipeline));
  text.SetDataField(std::move(field));
  text.SetBounds(left, 0, width, 5);
  return text;
}

// A closed client dataset that fetches the rows of `source` when opened.
struct Provided {
  explicit Provided(std::unique_ptr<db::TClientDataSet> rows)
      : source(std::move(rows)), provider(source.get()) {
    client.SetProvider(&provider);
  }
  std::unique_ptr<db::TClientDataSet> source;
  db::TDataSetProvider provider;
  db::TClientDataSet client;
};

TEST(DataSetPipeline, ValuesByFieldType) {
  Provided rows(DataSet(
      {{"ID", db::ftInteger},
       {"GRANDE", db::ftLargeint},
       {"NOME", db::ftString},
       {"VALOR", db::ftFloat},
       {"DATA", db::ftDateTime},
       {"ATIVO", db::ftBoolean},
       {"FOTO", db::ftBlob},
       {"OBS", db::ftMemo}},
      {{1, std::int64_t{5000000000}, "Ação", 2.5, db::Variant(rtl::TDateTime(45000.5)), true,
        db::Variant::ByteArray(std::string("\x89PNG\0x", 6)), "linha"},
       {2, db::Variant::Null(), db::Variant::Null(), db::Variant::Null(), db::Variant::Null(),
        db::Variant::Null(), db::Variant::Null(), db::Variant::Null()}}));
  db::TClientDataSet* ds = &rows.client;
  TDBPipeline p("rbpl_T", "T", *ds);
  EXPECT_FALSE(p.Active());
  p.Open();
  ASSERT_TRUE(p.Active());
  struct Case {
    const char* field;
    rtl::TVarType type;
    std::string text;
  };
  const Case first[] = {
      {"id", rtl::varInteger, "1"},      {"GRANDE", rtl::varInt64, "5000000000"},
      {"NOME", rtl::varUString, "Ação"}, {"VALOR", rtl::varDouble, "2,5"},
      {"DATA", rtl::varDate, "45000,5"}, {"ATIVO", rtl::varBoolean, "True"},
      {"FOTO", rtl::varString, ""},      {"OBS", rtl::varUString, "linha"},
  };
  for (const Case& c : first) {
    rtl::Variant v = p.FieldValue(c.field);
    EXPECT_EQ(v.Type(), c.type) << c.field;
    if (c.type == rtl::varDate) {
      EXPECT_DOUBLE_EQ(v.AsDateTime().Value(), 45000.5);
    } else if (c.type != rtl::varString) {
      EXPECT_EQ(v.AsString(), c.text) << c.field;
    }
  }
  EXPECT_EQ(p.FieldValue("FOTO").AsString(), std::string("\x89PNG\0x", 6));
  p.Next();
  EXPECT_FALSE(p.Eof());
  for (const Case& c : first) {
    if (std::string(c.field) != "id") {
      EXPECT_TRUE(p.FieldValue(c.field).IsNull()) << c.field;
    }
  }
  // Next at the last record sets Eof and stays there; Prior goes back.
  p.Next();
  EXPECT_TRUE(p.Eof());
  EXPECT_EQ(p.FieldValue("ID").AsInteger(), 2);
  p.Prior();
  EXPECT_EQ(p.FieldValue("ID").AsInteger(), 1);
  p.First();
  EXPECT_EQ(p.FieldValue("ID").AsInteger(), 1);
  EXPECT_TRUE(p.HasField("valor"));
  EXPECT_FALSE(p.HasField("X"));
  EXPECT_EQ(ErrorOf([&] { p.FieldValue("X"); }), "Field 'X' not found in pipeline 'rbpl_T'");
  p.Close();
  EXPECT_FALSE(ds->Active());
  EXPECT_TRUE(p.Eof());
  EXPECT_EQ(ErrorOf([&] { p.FieldValue("ID"); }), "Pipeline 'rbpl_T' is not open");
  EXPECT_EQ(ErrorOf([&] { p.Next(); }), "Pipeline 'rbpl_T' is not open");
  p.Open();
  EXPECT_EQ(p.FieldValue("ID").AsInteger(), 1);

  ds->EmptyDataSet();
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_TRUE(p.Eof());
  EXPECT_TRUE(p.FieldValue("NOME").IsNull());

  db::TDataSource empty_source;
  TDBPipeline none("rbpl_N", "N", empty_source);
  EXPECT_FALSE(none.Active());
  EXPECT_EQ(ErrorOf([&] { none.Open(); }), "Pipeline 'rbpl_N' has no dataset");
}

TEST(DataSetPipeline, ReportWalksMasterAndDetailDataSets) {
  Provided order_rows(DataSet({{"PEDIDO", db::ftInteger}, {"CLIENTE", db::ftString}},
                              {{10, "Frigorífico Sul"}, {11, "Sem itens"}, {12, "Casa Norte"}}));
  Provided item_rows(
      DataSet({{"PEDIDO", db::ftInteger}, {"PRODUTO", db::ftString}, {"QTD", db::ftFloat}},
              {{10, "Picanha", 2.0}, {10, "Alcatra", 1.5}, {12, "Costela", 4.0}}));
  db::TClientDataSet* orders = &order_rows.client;
  db::TClientDataSet* items = &item_rows.client;
  TPipelineList owner;
  db::TDataSource ds_orders(orders);
  auto& master = owner.Add(std::make_unique<TDBPipeline>("rbpl_Pedidos", "Pedidos", ds_orders));
  auto& detail = owner.Add(std::make_unique<TDBPipeline>("rbpl_Itens", "Itens", *items));
  master.SetOpensItself(true);
  detail.SetOpensItself(true);
  detail.SetMaster(&master, {{"PEDIDO", "PEDIDO"}});

  TReport report("Pedidos");
  report.SetPipelineOwner(&owner);
  report.SetDataPipeline("Pedidos");
  TBand& band = report.Band(TBandKind::Detail);
  band.SetHeight(6);
  TDBText& client = AddNamedText(band, "Cliente", "Pedidos", "CLIENTE", 0, 60);
  TSubReport& sub = band.Add<TSubReport>("Sub");
  sub.SetBounds(0, 6, 100, 0);
  sub.SetShiftRelativeTo(&client, TShiftMode::Below);
  sub.Body().SetDataPipeline("rbpl_Itens");
  TBand& item_band = sub.Body().Band(TBandKind::Detail);
  item_band.SetHeight(5);
  AddNamedText(item_band, "Produto", "Itens", "PRODUTO", 10, 40);
  TDBCalc& total = sub.Body().Band(TBandKind::Summary).Add<TDBCalc>("Total");
  sub.Body().Band(TBandKind::Summary).SetHeight(5);
  total.SetDataPipeline("Itens");
  total.SetDataField("QTD");
  total.SetDisplayFormat("0.0");
  total.SetBounds(10, 0, 40, 5);

  TPageSet pages = report.Generate();
  EXPECT_EQ(Values(pages, "Cliente"),
            (std::vector<std::string>{"Frigorífico Sul", "Sem itens", "Casa Norte"}));
  EXPECT_EQ(Values(pages, "Produto"), (std::vector<std::string>{"Picanha", "Alcatra", "Costela"}));
  EXPECT_EQ(Values(pages, "Total"), (std::vector<std::string>{"3,5", "0,0", "4,0"}));
  // The report opened both datasets itself and closed them at the end.
  EXPECT_FALSE(orders->Active());
  EXPECT_FALSE(items->Active());

  master.SetOpensItself(false);
  EXPECT_EQ(ErrorOf([&] { report.Generate(); }),
            "Pipeline 'rbpl_Pedidos' is not open (report 'Pedidos')");
}

TEST(DataSetPipeline, DataSourcePipelineFollowsTheDataSetAHandlerSets) {
  auto first = DataSet({{"NOME", db::ftString}}, {{"Um"}, {"Dois"}});
  auto second = DataSet({{"NOME", db::ftString}}, {{"Três"}});
  db::TDataSource source(first.get());
  TPipelineList owner;
  owner.Add(std::make_unique<TDBPipeline>("rbpl_Nomes", "Nomes", source));
  TReport report("Nomes");
  report.SetPipelineOwner(&owner);
  report.SetDataPipeline("Nomes");
  TBand& band = report.Band(TBandKind::Detail);
  band.SetHeight(5);
  AddNamedText(band, "Nome", "Nomes", "NOME", 0, 40);
  EXPECT_EQ(Values(report.Generate(), "Nome"), (std::vector<std::string>{"Um", "Dois"}));
  report.BeforePrint = [&] { source.SetDataSet(second.get()); };
  EXPECT_EQ(Values(report.Generate(), "Nome"), (std::vector<std::string>{"Três"}));
  EXPECT_TRUE(first->Active());  // not opened by the report, so not closed
}

}  // namespace
}  // namespace report
