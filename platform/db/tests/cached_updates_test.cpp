// Cached updates of a first-generation query written through its update
// object, in the way the record forms save: post to the cache, start a
// transaction, apply, commit, empty the log; on an error roll back and put
// the record back into edit.
#include "engine_fixture.h"

namespace db {
namespace {

using testing::ErrorOf;

class CachedUpdatesTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    query = NewQuery("SELECT ID, NOME, VALOR FROM NAVIR.T ORDER BY ID", "MainTable");
    update.SetName("UPD_MainTable");
    update.InsertSQL().SetText(
        "INSERT INTO NAVIR.T (ID, NOME, VALOR)\nVALUES (:ID, :NOME, :VALOR)");
    update.ModifySQL().SetText(
        "UPDATE NAVIR.T SET ID = :ID, NOME = :NOME, VALOR = :VALOR\nWHERE ID = :OLD_ID");
    update.DeleteSQL().SetText("DELETE FROM NAVIR.T WHERE ID = :OLD_ID");
    query->SetCachedUpdates(true);
    query->SetUpdateObject(&update);
    query->Open();
  }

  // The record form's save: transaction, post, apply, commit; on error
  // rollback and back into edit.
  void Save() {
    if (!database->InTransaction()) database->StartTransaction();
    try {
      query->Post();
      query->ApplyUpdates();
      if (database->InTransaction()) database->Commit();
    } catch (...) {
      if (database->InTransaction()) database->Rollback();
      query->Edit();
      throw;
    }
    query->CommitUpdates();
  }

  std::unique_ptr<TQuery> query;
  TUpdateSQL update;
};

// Records taken out of the cache (an insert cancelled, a cached insert
// reverted, a cached delete committed) keep their
// memory until Close, which gives back what their long texts hold: under
// valgrind's leak check a record not destroyed there shows as a lost text.
TEST_F(CachedUpdatesTest, RecordsTakenOutOfTheCacheAreReleasedAtClose) {
  const std::string longo = "nome longo de vinte letras";
  const auto names = [&] {
    std::string out;
    for (query->First(); !query->Eof(); query->Next())
      out += query->FieldByName("NOME").AsString() + ";";
    return out;
  };
  query->Insert();
  query->FieldByName("NOME").SetAsString(longo + " a");
  query->Cancel();
  query->Append();
  query->FieldByName("ID").SetAsInteger(3);
  query->FieldByName("NOME").SetAsString(longo + " b");
  query->Post();
  query->RevertRecord();
  ASSERT_TRUE(query->Locate("ID", Variant(2)));
  query->Edit();
  query->FieldByName("NOME").SetAsString(longo + " c");
  query->Post();
  ASSERT_TRUE(query->Locate("ID", Variant(1)));
  query->Delete();
  query->CommitUpdates();
  EXPECT_EQ(names(), longo + " c;");
  query->Close();
  query->Open();
  EXPECT_EQ(names(), "Um;Dois;");
}

TEST_F(CachedUpdatesTest, EditPostApplyInATransactionAndCommit) {
  query->Edit();
  query->FieldByName("ID").SetAsInteger(10);  // the key itself changes: :OLD_ID finds the row
  query->FieldByName("NOME").SetAsString("Dez");
  query->Post();
  EXPECT_TRUE(query->UpdatesPending());
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 1"), "Um");
  query->Edit();
  Save();
  EXPECT_FALSE(query->UpdatesPending());
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 10"), "Dez");
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.T WHERE ID = 1"), "0");
  EXPECT_EQ(query->FieldByName("ID").OldValue().AsInteger(), 10);

  query->Append();
  query->FieldByName("ID").SetAsInteger(3);
  query->FieldByName("VALOR").SetAsString("3,75");
  Save();
  EXPECT_EQ(HostValue("SELECT VALOR FROM NAVIR.T WHERE ID = 3"), "3.75");
  database->ApplyUpdates({query.get()});  // nothing pending: nothing written
}

TEST_F(CachedUpdatesTest, AFailingApplyRollsBackAndLeavesTheRecordInEdit) {
  // The first change is written, the second fails on the key: the rollback
  // takes the first back too, and the cache still holds both.
  query->Edit();
  query->FieldByName("NOME").SetAsString("Um mudado");
  query->Post();
  query->Append();
  query->FieldByName("ID").SetAsInteger(2);
  query->FieldByName("NOME").SetAsString("Repetido");
  std::string error = ErrorOf([&] { Save(); });
  EXPECT_EQ(error.substr(0, 10), "ORA-00001:") << error;
  EXPECT_EQ(query->State(), dsEdit);
  EXPECT_EQ(query->FieldByName("NOME").AsString(), "Repetido");
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 1"), "Um");
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.T"), "2");
  EXPECT_TRUE(query->UpdatesPending());

  // Corrected, the same record saves.
  query->FieldByName("ID").SetAsInteger(4);
  Save();
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 1"), "Um mudado");
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 4"), "Repetido");
}

TEST_F(CachedUpdatesTest, DeleteAppliesAndCancelUpdatesBringsTheRowBack) {
  query->Delete();
  EXPECT_EQ(query->RecordCount(), 1);
  query->CancelUpdates();
  EXPECT_EQ(query->RecordCount(), 2);
  ASSERT_TRUE(query->Locate("ID", Variant(1)));
  EXPECT_EQ(query->FieldByName("NOME").AsString(), "Um");
  EXPECT_EQ(query->UpdateStatus(), usUnmodified);

  query->Last();
  query->Delete();
  database->ApplyUpdates({query.get()});
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.T WHERE ID = 2"), "0");
  EXPECT_FALSE(query->UpdatesPending());
}

TEST_F(CachedUpdatesTest, AChildDatasetCommitsEachRowInItsAfterPostAndAfterDelete) {
  auto commit_now = [](TDataSet& d) {
    d.ApplyUpdates();
    d.CommitUpdates();
  };
  query->AfterPost = commit_now;
  query->AfterDelete = commit_now;
  query->Append();
  query->FieldByName("ID").SetAsInteger(3);
  query->FieldByName("NOME").SetAsString("Tres");
  query->Post();
  EXPECT_FALSE(query->UpdatesPending());
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 3"), "Tres");
  // Inside the dialog's save transaction the rows go with it.
  database->StartTransaction();
  query->First();
  query->Delete();
  auto count = NewQuery("SELECT COUNT(*) N FROM NAVIR.T WHERE ID = 1", "Count");
  count->Open();
  EXPECT_EQ(count->FieldByName("N").AsInteger(), 0);  // written, not yet committed
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.T WHERE ID = 1"), "1");
  database->Rollback();
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.T WHERE ID = 1"), "1");
}

TEST_F(CachedUpdatesTest, TheUpdateObjectAppliesOneKindForTheCurrentRecord) {
  query->Last();
  query->Edit();
  query->FieldByName("NOME").SetAsString("Dois direto");
  update.Apply(ukModify);  // the record being edited, its key from OldValue
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 2"), "Dois direto");
  EXPECT_EQ(update.Query(ukModify).ParamByName("OLD_ID").AsInteger(), 2);
  query->Cancel();
}

TEST_F(CachedUpdatesTest, CommentOnlyStatementsEditInMemory) {
  TUpdateSQL comments;
  comments.InsertSQL().SetText("/* inserido para permitir inserir */");
  comments.ModifySQL().SetText("/* inserido para permitir alterar */");
  comments.DeleteSQL().SetText("/* inserido para permitir excluir */");
  auto criteria = NewQuery(
      "SELECT RPAD(' ', 2) conector, RPAD(' ', 30) campo FROM DUAL WHERE 1 = 0", "Q_Criterio");
  criteria->SetCachedUpdates(true);
  criteria->SetUpdateObject(&comments);
  criteria->Open();
  criteria->Append();
  criteria->FieldByName("CAMPO").SetAsString("NOME");
  criteria->Post();
  criteria->Edit();
  criteria->FieldByName("CONECTOR").SetAsString("E");
  criteria->Post();
  criteria->ApplyUpdates();
  criteria->CommitUpdates();
  EXPECT_EQ(criteria->RecordCount(), 1);
  EXPECT_EQ(criteria->FieldByName("CAMPO").AsString(), "NOME");

  // An update object without statements keeps the edits in memory too.
  TUpdateSQL empty;
  query->SetUpdateObject(&empty);
  query->Edit();
  query->FieldByName("NOME").SetAsString("marcado");
  query->Post();
  query->ApplyUpdates();
  EXPECT_EQ(query->FieldByName("NOME").AsString(), "marcado");
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 1"), "Um");
}

TEST_F(CachedUpdatesTest, AStatementThatChangesNoRowFails) {
  host->Execute("DELETE FROM NAVIR.T WHERE ID = 1");
  query->Edit();
  query->FieldByName("NOME").SetAsString("Sumiu");
  query->Post();
  EXPECT_EQ(ErrorOf([&] { database->ApplyUpdates({query.get()}); }), "Update failed");
  EXPECT_TRUE(query->UpdatesPending());
  EXPECT_FALSE(database->InTransaction());
}

// Another clerk's session commits a change to the row after this one read
// it: a save that writes that column refuses and writes nothing; a save of
// other columns goes through and keeps the other's change.
TEST_F(CachedUpdatesTest, AChangeAnotherSessionCommittedIsNeitherOverwrittenNorLost) {
  host->Execute("UPDATE NAVIR.T SET NOME = 'Do outro' WHERE ID = 1");
  host->Commit();
  query->Edit();
  query->FieldByName("NOME").SetAsString("Meu");
  query->FieldByName("VALOR").SetAsFloat(9);
  EXPECT_EQ(ErrorOf([&] { Save(); }),
            "UPD_MainTable: Couldn't perform the edit because another user changed the record.");
  EXPECT_EQ(HostValue("SELECT NOME || '|' || VALOR FROM NAVIR.T WHERE ID = 1"), "Do outro|1.5");
  query->Cancel();
  query->CancelUpdates();

  query->Edit();
  query->FieldByName("VALOR").SetAsFloat(9);
  Save();
  EXPECT_EQ(HostValue("SELECT NOME || '|' || VALOR FROM NAVIR.T WHERE ID = 1"), "Do outro|9");
  // Saved again from what it wrote, the record is its own.
  query->Edit();
  query->FieldByName("VALOR").SetAsFloat(10);
  Save();
  EXPECT_EQ(HostValue("SELECT VALOR FROM NAVIR.T WHERE ID = 1"), "10");
}

TEST_F(CachedUpdatesTest, WithoutCachedUpdatesTheQueryIsReadOnly) {
  auto plain = NewQuery("SELECT ID FROM NAVIR.T");
  plain->SetUpdateObject(&update);
  plain->Open();
  EXPECT_EQ(ErrorOf([&] { plain->Edit(); }), "Q: Cannot modify a read-only dataset");
  EXPECT_EQ(ErrorOf([&] { plain->ApplyUpdates(); }), "Q: Not in cached update mode");
}

}  // namespace
}  // namespace db
