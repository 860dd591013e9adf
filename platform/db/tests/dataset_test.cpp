// The dataset core through the in-memory client dataset: states and their
// events, navigation, fields, searching, filters, bookmarks, calculated and
// lookup fields, and the cached-updates log.
#include <gtest/gtest.h>

#include "db/client_dataset.h"
#include "db/errors.h"
#include "rtl/datetime.h"
#include "test_util.h"

namespace db {
namespace {

using testing::ErrorOf;

// A client dataset whose cached changes are "written" to a log; the record
// with ID `fail_id` fails.
// Days since 30/12/1899.
double Days(int y, int m, int d, int h = 0, int n = 0) {
  return (rtl::EncodeDate(y, m, d) + rtl::EncodeTime(h, n, 0, 0).Value()).Value();
}

class LoggingDataSet : public TClientDataSet {
 public:
  std::vector<std::string> log;
  std::int64_t fail_id = -1;

 protected:
  void ApplyRecord(TUpdateKind kind) override {
    static const char* kKinds[] = {"modify", "insert", "delete"};
    if (FieldByName("ID").AsInteger() == fail_id) {
      throw rtl::EDatabaseError("ORA-00001: unique constraint (NAVIR.PK_T) violated");
    }
    log.push_back(std::string(kKinds[kind]) + " " + FieldByName("ID").AsString() + " old " +
                  FieldByName("ID").OldValue().ToText() + " " + FieldByName("NOME").AsString() +
                  "/" + FieldByName("NOME").OldValue().ToText());
  }
};

class DataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.SetName("cds");
    ds.FieldDefs().Add("ID", ftInteger, 0, true);
    ds.FieldDefs().Add("NOME", ftString, 10);
    ds.FieldDefs().Add("VALOR", ftFloat);
    ds.FieldDefs().Add("DATA", ftDateTime);
    ds.CreateDataSet();
    AddRow(1, "Alfa", 1.5, Days(2020, 2, 1));
    AddRow(2, "beta", 2, Days(2020, 2, 1, 10, 30));
    AddRow(3, "Gama", Variant::Null(), Variant::Null());
    ds.First();
  }
  void AddRow(int id, const char* nome, Variant valor, Variant data) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(id);
    ds.FieldByName("NOME").SetAsString(nome);
    ds.FieldByName("VALOR").SetValue(valor);
    ds.FieldByName("DATA").SetValue(data.IsNull() ? data
                                                  : Variant(rtl::TDateTime(data.AsDouble())));
    ds.Post();
  }
  std::vector<std::string> Ids() {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName("ID").AsString());
    return out;
  }
  void Trace(std::vector<std::string>& log) {
    auto add = [&log](const char* name) {
      return [&log, name](TDataSet&) { log.push_back(name); };
    };
    ds.BeforeInsert = add("BeforeInsert");
    ds.AfterInsert = add("AfterInsert");
    ds.OnNewRecord = add("OnNewRecord");
    ds.BeforeEdit = add("BeforeEdit");
    ds.AfterEdit = add("AfterEdit");
    ds.BeforePost = add("BeforePost");
    ds.AfterPost = add("AfterPost");
    ds.BeforeCancel = add("BeforeCancel");
    ds.AfterCancel = add("AfterCancel");
    ds.BeforeDelete = add("BeforeDelete");
    ds.AfterDelete = add("AfterDelete");
    ds.BeforeScroll = add("BeforeScroll");
    ds.AfterScroll = add("AfterScroll");
  }

  LoggingDataSet ds;
};

TEST_F(DataSetTest, ErrorsCarryTheLibraryTexts) {
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName("NADA"); }), "cds: Field 'NADA' not found");
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName("NOME").SetAsString("x"); }),
            "cds: Dataset not in edit or insert mode");
  EXPECT_EQ(ErrorOf([&] { ds.Post(); }), "cds: Dataset not in edit or insert mode");
  EXPECT_EQ(ErrorOf([&] { ds.CommitUpdates(); }), "cds: Not in cached update mode");
  EXPECT_EQ(ErrorOf([&] { ds.ApplyUpdates(); }), "cds: Not in cached update mode");
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName("VALOR").AsBoolean(); }),
            "cds: Cannot access field 'VALOR' as type Boolean");
  ds.Append();
  ds.FieldByName("NOME").SetAsString("sem id");
  EXPECT_EQ(ErrorOf([&] { ds.Post(); }), "cds: Field 'ID' must have a value");
  EXPECT_EQ(ds.State(), dsInsert);
  ds.Cancel();
  ds.FieldByName("NOME").SetReadOnly(true);
  ds.Edit();
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName("NOME").SetAsString("x"); }),
            "cds: Field 'NOME' cannot be modified");
  ds.Cancel();
  ds.EmptyDataSet();
  EXPECT_EQ(ErrorOf([&] { ds.Delete(); }),
            "cds: Cannot perform this operation on an empty dataset");
  ds.Close();
  EXPECT_EQ(ErrorOf([&] { ds.RecordCount(); }),
            "cds: Cannot perform this operation on a closed dataset");
}

TEST_F(DataSetTest, NavigationBofEofAndRecNo) {
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Prior();
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.MoveBy(5), 2);
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(ds.MoveBy(-1), -1);
  EXPECT_FALSE(ds.Eof());
  EXPECT_FALSE(ds.Bof());
  ds.SetRecNo(1);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
  ds.Last();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3"}));
  ds.EmptyDataSet();
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_TRUE(ds.Bof() && ds.Eof());
  EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(DataSetTest, FieldTextFormsAndConversions) {
  TField& valor = ds.FieldByName("VALOR");
  TField& data = ds.FieldByName("DATA");
  TField& nome = ds.FieldByName("NOME");
  EXPECT_EQ(valor.AsString(), "1,5");
  EXPECT_EQ(data.AsString(), "01/02/2020");
  EXPECT_EQ(valor.DataType(), ftFloat);
  EXPECT_EQ(valor.Alignment(), taRightJustify);
  valor.SetDisplayFormat(",0.00");
  EXPECT_EQ(valor.DisplayText(), "1,50");
  EXPECT_EQ(valor.Text(), "1,5");
  ds.Next();
  EXPECT_EQ(data.AsString(), "01/02/2020 10:30:00");
  data.SetDisplayFormat("dd/mm/yy hh:nn");
  EXPECT_EQ(data.DisplayText(), "01/02/20 10:30");
  EXPECT_EQ(valor.AsInteger(), 2);
  ds.Next();
  EXPECT_TRUE(valor.IsNull());
  EXPECT_EQ(valor.AsString(), "");
  EXPECT_EQ(valor.AsFloat(), 0);
  EXPECT_EQ(valor.DisplayText(), "");
  ds.Edit();
  valor.SetAsString("1234,5");
  EXPECT_EQ(valor.DisplayText(), "1.234,50");
  EXPECT_EQ(ErrorOf([&] { valor.SetAsString("abc"); }),
            "'abc' is not a valid floating point value");
  EXPECT_EQ(valor.AsFloat(), 1234.5);
  nome.SetAsString("Um texto longo demais");
  EXPECT_EQ(nome.AsString(), "Um texto l");
  nome.SetAsString("");
  EXPECT_TRUE(nome.IsNull());
  nome.SetAsString("Ação");
  EXPECT_EQ(nome.AsString(), "Ação");
  data.SetAsString("05/06/2021");
  EXPECT_EQ(data.AsDateTime(), Days(2021, 6, 5));
  nome.SetAsString("T");
  EXPECT_TRUE(nome.AsBoolean());
  nome.Clear();
  EXPECT_TRUE(nome.IsNull());
  ds.Post();
}

TEST_F(DataSetTest, EditingEventsInOrder) {
  std::vector<std::string> log;
  Trace(log);
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(4);
  ds.Post();
  EXPECT_EQ(log,
            (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                      "AfterScroll", "BeforePost", "AfterPost"}));
  log.clear();
  ds.Edit();
  ds.Cancel();
  ds.Delete();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel",
                                           "BeforeDelete", "BeforeScroll", "AfterDelete",
                                           "AfterScroll"}));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(DataSetTest, OpenAndCloseEvents) {
  std::vector<std::string> log;
  auto add = [&log](const char* name) { return [&log, name](TDataSet&) { log.push_back(name); }; };
  ds.BeforeClose = add("BeforeClose");
  ds.AfterClose = add("AfterClose");
  ds.BeforeOpen = add("BeforeOpen");
  ds.AfterOpen = add("AfterOpen");
  ds.AfterScroll = add("AfterScroll");
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("perdido");
  ds.Close();  // a pending edit is dropped without cancel events
  ds.CreateDataSet();
  EXPECT_EQ(log,
            (std::vector<std::string>{"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen"}));
  EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(DataSetTest, ErrorEventsChooseFailAbortOrRetry) {
  ds.FieldByName("ID").SetRequired(true);
  int calls = 0;
  ds.OnPostError = [&](TDataSet& d, const rtl::Exception& e, TDataAction& action) {
    EXPECT_EQ(e.Message(), "cds: Field 'ID' must have a value");
    ++calls;
    if (calls == 1) {
      d.FieldByName("ID").SetAsInteger(8);  // corrected: try again
      action = daRetry;
    } else {
      action = daAbort;
    }
  };
  ds.Append();
  ds.Post();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ds.Locate("ID", Variant(8)));
  ds.Append();
  EXPECT_THROW(ds.Post(), rtl::EAbort);
  EXPECT_EQ(ds.State(), dsInsert);
}

TEST_F(DataSetTest, InsertBeforeTheCurrentRecordBuildsAnAscendingList) {
  // The week list: 52 down to 1, each inserted before the previous one.
  TClientDataSet weeks;
  weeks.FieldDefs().Add("NUMERO_SEMANA", ftInteger);
  weeks.FieldDefs().Add("SEMANA", ftString, 20);
  weeks.CreateDataSet();
  for (int n = 52; n >= 1; --n) {
    weeks.Insert();
    weeks.FieldByName("NUMERO_SEMANA").SetAsInteger(n);
    weeks.FieldByName("SEMANA").SetAsString((n < 10 ? "Week 0" : "Week ") + std::to_string(n));
    weeks.Post();
  }
  weeks.First();
  EXPECT_EQ(weeks.FieldByName("SEMANA").AsString(), "Week 01");
  weeks.Last();
  EXPECT_EQ(weeks.FieldByName("NUMERO_SEMANA").AsInteger(), 52);
  EXPECT_EQ(weeks.RecordCount(), 52);
}

TEST_F(DataSetTest, SilentAbortInABeforeEventStopsTheAction) {
  ds.BeforePost = [](TDataSet&) { rtl::Abort(); };
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Novo");
  EXPECT_THROW(ds.Post(), rtl::EAbort);
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Novo");
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Alfa");

  ds.BeforeDelete = [](TDataSet&) { rtl::Abort(); };
  EXPECT_THROW(ds.Delete(), rtl::EAbort);
  EXPECT_EQ(ds.RecordCount(), 3);
  ds.BeforeInsert = [](TDataSet&) { rtl::Abort(); };
  EXPECT_THROW(ds.Append(), rtl::EAbort);
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(DataSetTest, InsertMovingAwayPostsOrCancelsByModified) {
  // Values set by OnNewRecord are defaults, not changes: leaving such a new
  // record cancels it; a record changed after that is posted.
  ds.OnNewRecord = [](TDataSet& d) { d.FieldByName("ID").SetAsInteger(99); };
  ds.Insert();
  EXPECT_FALSE(ds.Modified());
  ds.Next();
  EXPECT_EQ(ds.RecordCount(), 3);
  ds.Insert();
  ds.FieldByName("NOME").SetAsString("Novo");
  EXPECT_TRUE(ds.Modified());
  ds.First();
  EXPECT_EQ(ds.RecordCount(), 4);
  // Insert put the record before the current one (the second).
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "99", "2", "3"}));
  // Edit of an empty dataset inserts.
  ds.EmptyDataSet();
  ds.Edit();
  EXPECT_EQ(ds.State(), dsInsert);
}

TEST_F(DataSetTest, FieldEventsSeeTheNewValue) {
  TField& nome = ds.FieldByName("NOME");
  std::vector<std::string> seen;
  nome.OnValidate = [&](TField& f) {
    seen.push_back("validate " + f.AsString());
    if (f.AsString() == "Proibido") throw rtl::EDatabaseError("valor proibido");
  };
  nome.OnChange = [&](TField& f) { seen.push_back("change " + f.AsString()); };
  ds.Edit();
  nome.SetAsString("Novo");
  EXPECT_EQ(ErrorOf([&] { nome.SetAsString("Proibido"); }), "valor proibido");
  EXPECT_EQ(nome.AsString(), "Novo");
  EXPECT_EQ(seen, (std::vector<std::string>{"validate Novo", "change Novo", "validate Proibido"}));
  nome.OnGetText = [](TField& f, std::string& text, bool display) {
    text = (display ? "<" : "[") + f.AsString() + (display ? ">" : "]");
  };
  nome.OnSetText = [](TField& f, std::string_view text) {
    f.SetAsString("set:" + std::string(text));
  };
  EXPECT_EQ(nome.DisplayText(), "<Novo>");
  EXPECT_EQ(nome.Text(), "[Novo]");
  nome.SetText("x");
  EXPECT_EQ(nome.AsString(), "set:x");
  ds.Post();
}

TEST_F(DataSetTest, LocateWithBothOptionsAndSeveralFields) {
  struct Case {
    const char* fields;
    std::vector<Variant> values;
    TLocateOptions options;
    int id;  // 0: not found
  };
  const Case cases[] = {
      {"NOME", {"beta"}, {}, 2},
      {"NOME", {"BETA"}, {}, 0},
      {"NOME", {"BETA"}, {loCaseInsensitive}, 2},
      {"NOME", {"Ga"}, {}, 0},
      {"NOME", {"Ga"}, {loPartialKey}, 3},
      {"NOME", {"ga"}, {loPartialKey}, 0},
      {"NOME", {"ga"}, {loCaseInsensitive, loPartialKey}, 3},
      {"ID;NOME", {2, "beta"}, {}, 2},
      {"ID;NOME", {1, "beta"}, {}, 0},
      {"ID", {"3"}, {}, 3},
      {"ID", {1}, {loPartialKey}, 1},
      {"VALOR", {Variant::Null()}, {}, 3},
      {"VALOR", {"1,5"}, {}, 1},
  };
  for (const Case& c : cases) {
    ds.First();
    bool found = ds.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.id != 0) << c.fields << " " << c.values[0].ToText();
    // A miss does not move.
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), found ? c.id : 1) << c.fields;
  }
  EXPECT_EQ(ErrorOf([&] { ds.Locate("ID;NOME", Variant(1)); }),
            "cds: The number of key values does not match the key fields (1 for 2)");
  ds.First();
  EXPECT_EQ(ds.Lookup("ID", {3}, "NOME").AsString(), "Gama");
  EXPECT_TRUE(ds.Lookup("ID", {7}, "NOME").IsNull());
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
}

TEST_F(DataSetTest, FilterExpressionAndOnFilterRecord) {
  ds.SetFilter("VALOR >= 1.5 AND NOT (NOME = 'Gama') OR ID = 3");
  ds.SetFiltered(true);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3"}));
  ds.SetFilter("NOME = 'G*' or VALOR IS NULL");
  EXPECT_EQ(Ids(), (std::vector<std::string>{"3"}));
  EXPECT_EQ(ds.RecordCount(), 1);
  ds.SetFilter("");
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) {
    accept = d.FieldByName("ID").AsInteger() % 2 == 1;
  };
  ds.SetFiltered(true);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "3"}));
  ds.SetFiltered(false);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(ErrorOf([&] { ds.SetFilter("ID = = 2"); }), "Invalid filter expression: ID = = 2");
}

TEST_F(DataSetTest, Bookmarks) {
  ds.Next();
  TBookmark mark = ds.GetBookmark();
  ds.Last();
  ds.GotoBookmark(mark);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(mark));
  EXPECT_EQ(ErrorOf([&] { ds.GotoBookmark(mark); }), "cds: Record not found");
}

TEST_F(DataSetTest, CachedUpdatesKeepChangesUntilCommitOrCancel) {
  ds.SetCachedUpdates(true);
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Alterado");
  ds.Post();
  EXPECT_TRUE(ds.UpdatesPending());
  EXPECT_EQ(ds.UpdateStatus(), usModified);
  EXPECT_EQ(ds.FieldByName("NOME").OldValue().ToText(), "Alfa");
  EXPECT_EQ(ds.FieldByName("NOME").NewValue().ToText(), "Alterado");
  ds.Next();
  ds.Delete();
  AddRow(4, "Novo", 4, Variant::Null());
  EXPECT_TRUE(ds.FieldByName("NOME").OldValue().IsNull());
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "3", "4"}));

  // Deleted records return, inserted ones go, changes revert.
  ds.CancelUpdates();
  EXPECT_FALSE(ds.UpdatesPending());
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3"}));
  ds.First();
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Alfa");

  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Outro");
  ds.Post();
  ds.CommitUpdates();
  EXPECT_FALSE(ds.UpdatesPending());
  EXPECT_EQ(ds.FieldByName("NOME").OldValue().ToText(), "Outro");
  ds.CancelUpdates();
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Outro");
}

TEST_F(DataSetTest, ApplyUpdatesWritesEachChangeAndStopsAtTheFirstFailure) {
  ds.SetCachedUpdates(true);
  ds.Edit();
  ds.FieldByName("ID").SetAsInteger(10);
  ds.FieldByName("NOME").SetAsString("Dez");
  ds.Post();
  ds.Next();
  ds.Delete();
  AddRow(5, "Cinco", 5, Variant::Null());
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Cinco!");
  ds.Post();  // still an insert
  ds.ApplyUpdates();
  EXPECT_EQ(ds.log,
            (std::vector<std::string>{"modify 10 old 1 Dez/Alfa", "delete 2 old 2 beta/beta",
                                      "insert 5 old  Cinco!/"}));
  // Applying leaves the log to CommitUpdates.
  EXPECT_TRUE(ds.UpdatesPending());

  ds.log.clear();
  ds.fail_id = 2;
  EXPECT_EQ(ErrorOf([&] { ds.ApplyUpdates(); }),
            "ORA-00001: unique constraint (NAVIR.PK_T) violated");
  EXPECT_EQ(ds.log, (std::vector<std::string>{"modify 10 old 1 Dez/Alfa"}));
  EXPECT_TRUE(ds.UpdatesPending());
  EXPECT_EQ(Ids(), (std::vector<std::string>{"10", "3", "5"}));

  // The update-error event may skip the record.
  ds.log.clear();
  ds.OnUpdateError = [](TDataSet&, const rtl::Exception&, TUpdateKind kind, TUpdateAction& action) {
    EXPECT_EQ(kind, ukDelete);
    action = uaSkip;
  };
  ds.ApplyUpdates();
  EXPECT_EQ(ds.log.size(), 2u);
  ds.CommitUpdates();
  EXPECT_FALSE(ds.UpdatesPending());
}

TEST_F(DataSetTest, CalculatedAndLookupFields) {
  TClientDataSet names;
  names.FieldDefs().Add("CODIGO", ftInteger);
  names.FieldDefs().Add("DESCRICAO", ftString, 20);
  names.CreateDataSet();
  for (auto [code, text] : {std::pair{1, "Um"}, {2, "Dois"}}) {
    names.Append();
    names.FieldByName("CODIGO").SetAsInteger(code);
    names.FieldByName("DESCRICAO").SetAsString(text);
    names.Post();
  }
  LoggingDataSet d;
  d.FieldDefs().Add("ID", ftInteger);
  d.FieldDefs().Add("VALOR", ftFloat);
  d.AddField<TFloatField>("DOBRO", fkCalculated);
  TStringField& desc = d.AddField<TStringField>("DESCRICAO", fkLookup);
  desc.SetLookupDataSet(&names);
  desc.SetKeyFields("ID");
  desc.SetLookupKeyFields("CODIGO");
  desc.SetLookupResultField("DESCRICAO");
  d.AddField<TIntegerField>("ID");
  d.AddField<TFloatField>("VALOR");
  int calls = 0;
  d.OnCalcFields = [&](TDataSet& ds) {
    ++calls;
    EXPECT_EQ(ds.State(), dsCalcFields);
    ds.FieldByName("DOBRO").SetAsFloat(ds.FieldByName("VALOR").AsFloat() * 2);
  };
  d.CreateDataSet();
  d.Append();
  d.FieldByName("ID").SetAsInteger(2);
  d.FieldByName("VALOR").SetAsFloat(1.25);
  EXPECT_EQ(d.FieldByName("DOBRO").AsFloat(), 2.5);
  EXPECT_EQ(d.FieldByName("DESCRICAO").AsString(), "Dois");
  d.Post();
  EXPECT_GT(calls, 0);
  EXPECT_EQ(d.FieldByName("DOBRO").AsString(), "2,5");
  EXPECT_EQ(d.FieldByName("DOBRO").FieldNo(), 0);
  EXPECT_TRUE(d.Locate("DESCRICAO", Variant("Dois")));
  EXPECT_EQ(ErrorOf([&] { d.FieldByName("DOBRO").SetAsFloat(1); }),
            "Dataset not in edit or insert mode");
}

TEST_F(DataSetTest, PersistentFieldsMustMatchTheirColumns) {
  TClientDataSet d;
  d.SetName("q");
  d.FieldDefs().Add("ID", ftString, 5);
  d.AddField<TFloatField>("ID");
  EXPECT_EQ(ErrorOf([&] { d.CreateDataSet(); }),
            "q: Type mismatch for field 'ID', expecting: Float actual: String");
  EXPECT_FALSE(d.Active());
  TClientDataSet e;
  e.SetName("q2");
  e.FieldDefs().Add("ID", ftInteger);
  e.AddField<TIntegerField>("CODIGO");
  EXPECT_EQ(ErrorOf([&] { e.CreateDataSet(); }), "q2: Field 'CODIGO' not found");
}

TEST_F(DataSetTest, BlobModifiedAndMemo) {
  TClientDataSet d;
  d.FieldDefs().Add("FOTO", ftBlob);
  d.FieldDefs().Add("OBS", ftMemo);
  d.CreateDataSet();
  d.Append();
  auto& foto = static_cast<TBlobField&>(d.FieldByName("FOTO"));
  EXPECT_FALSE(foto.Modified());
  foto.SetAsBlob(std::string("\x00\x01\x02", 3));
  EXPECT_TRUE(foto.Modified());
  d.FieldByName("OBS").SetAsString("linha 1\nlinha 2");
  d.Post();
  EXPECT_FALSE(foto.Modified());
  EXPECT_EQ(foto.AsBlob().size(), 3u);
  EXPECT_EQ(d.FieldByName("OBS").AsString(), "linha 1\nlinha 2");
  EXPECT_EQ(ErrorOf([&] { foto.AsFloat(); }), "Cannot access field 'FOTO' as type Float");
}

TEST_F(DataSetTest, ProviderFillsAClientDataSetWithEveryRow) {
  ds.Next();
  TDataSetProvider provider(&ds);
  TClientDataSet copy;
  copy.SetProvider(&provider);
  copy.Open();
  EXPECT_EQ(copy.RecordCount(), 3);
  EXPECT_EQ(copy.FieldCount(), 4);
  EXPECT_EQ(copy.FieldByName("VALOR").DataType(), ftFloat);
  EXPECT_EQ(copy.FieldByName("NOME").Size(), 10);
  copy.Last();
  EXPECT_EQ(copy.FieldByName("NOME").AsString(), "Gama");
  // Closing the copy releases its rows; reopening reads the source again.
  copy.Close();
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Mudou");
  ds.Post();
  copy.Open();
  EXPECT_TRUE(copy.Locate("NOME", Variant("Mudou")));
  copy.Refresh();
  EXPECT_EQ(copy.RecordCount(), 3);
  EXPECT_EQ(ErrorOf([&] { ds.Refresh(); }), "cds: Missing data provider or data packet");
  EXPECT_EQ(ds.RecordCount(), 3);
  TClientDataSet orphan;
  orphan.SetName("orphan");
  EXPECT_EQ(ErrorOf([&] { orphan.Open(); }), "orphan: Missing data provider or data packet");
}

// The provider hands over the records navigation sees (here through a
// filter), each value once, texts of any length among them, and leaves its
// dataset after the last record; the copy's edits stay in the copy.
TEST_F(DataSetTest, ProviderHandsOverTheVisibleRecordsAndLeavesItsDatasetAtTheEnd) {
  TClientDataSet src;
  src.FieldDefs().Add("ID", ftInteger);
  src.FieldDefs().Add("NOME", ftString, 40);
  src.FieldDefs().Add("VALOR", ftFloat);
  src.CreateDataSet();
  for (const auto& [id, nome] :
       {std::pair{1, "Alfa"}, std::pair{2, "um nome longo demais para caber"},
        std::pair{3, "Gama"}}) {
    src.Append();
    src.FieldByName("ID").SetAsInteger(id);
    src.FieldByName("NOME").SetAsString(nome);
    src.FieldByName("VALOR").SetAsFloat(id);
    src.Post();
  }
  src.SetFilter("VALOR >= 2");
  src.SetFiltered(true);
  src.First();
  TDataSetProvider provider(&src);
  TClientDataSet copy;
  copy.SetProvider(&provider);
  copy.Open();
  EXPECT_TRUE(src.Eof());
  EXPECT_EQ(src.FieldByName("ID").AsInteger(), 3);
  ASSERT_EQ(copy.RecordCount(), 2);
  EXPECT_EQ(copy.FieldByName("NOME").AsString(), "um nome longo demais para caber");
  copy.Edit();
  copy.FieldByName("NOME").SetAsString("outro nome, longo também, no cache");
  copy.Post();
  src.First();
  EXPECT_EQ(src.FieldByName("NOME").AsString(), "um nome longo demais para caber");
  copy.Close();
  copy.Open();
  copy.Last();
  EXPECT_EQ(copy.FieldByName("NOME").AsString(), "Gama");
}

}  // namespace
}  // namespace db
