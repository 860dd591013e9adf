// Typed values through the interface. A DATE bind is a date in every function,
// operator and comparison, as a DATE column is: the statement is prepared
// before its binds have types, and each run is translated with the types
// bound. A BLOB built from RAW chunks in a block reads back byte for byte.
// Expected values are Oracle's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/engine.h"
#include "error_of.h"

namespace {

namespace fs = std::filesystem;
using engine::DateFromParts;
using engine::Value;
using engine::ValueType;

class TypedBindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ =
        (fs::temp_directory_path() / ("ost_typed_binds_" + std::to_string(::getpid()))).string();
    for (const char* suffix : {"", "-wal", "-shm", "-seq"}) fs::remove(path_ + suffix);
    c_ = engine::Session::Default().OpenTrusted(path_, "SYSTEM");
    c_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER, DATA DATE, DIAS NUMBER)");
  }
  void TearDown() override {
    c_.reset();
    for (const char* suffix : {"", "-wal", "-shm", "-seq"}) fs::remove(path_ + suffix);
  }

  // SELECT `expr` FROM DUAL with :d and :e bound as DATEs.
  Value Select(const std::string& expr, Value d, Value e = Value::Null(ValueType::kDate)) {
    auto st = c_->Prepare("SELECT " + expr + " FROM DUAL");
    for (const std::string& name : st->ParamNames()) st->Bind(name, name == "D" ? d : e);
    auto cur = st->Open();
    EXPECT_TRUE(cur->Next());
    return cur->Get(0);
  }

  std::string path_;
  std::unique_ptr<engine::Connection> c_;
};

const double kD = DateFromParts(2024, 1, 15, 13, 45, 10);  // a Monday
const double kE = DateFromParts(2024, 3, 1);

TEST_F(TypedBindsTest, DateBindsInEveryDateFunction) {
  // Each result's type, and its text as TO_CHAR gives it (NLS_DATE_FORMAT
  // DD/MM/YYYY HH24:MI:SS).
  struct Case {
    const char* expr;
    ValueType type;
    const char* text;
  };
  const ValueType kDate = ValueType::kDate, kNumber = ValueType::kFloat,
                  kInteger = ValueType::kInteger, kText = ValueType::kText;
  const Case cases[] = {
      {"TRUNC(:d)", kDate, "15/01/2024 00:00:00"},
      {"TRUNC(:d, 'MM')", kDate, "01/01/2024 00:00:00"},
      {"TRUNC(:d, 'HH24')", kDate, "15/01/2024 13:00:00"},
      {"ROUND(:d)", kDate, "16/01/2024 00:00:00"},
      {"ROUND(:d + 1, 'MM')", kDate, "01/02/2024 00:00:00"},
      {"ROUND(:d, 'YYYY')", kDate, "01/01/2024 00:00:00"},
      {"ADD_MONTHS(:d, 1)", kDate, "15/02/2024 13:45:10"},
      {"LAST_DAY(:d)", kDate, "31/01/2024 13:45:10"},
      {"MONTHS_BETWEEN(:e, TRUNC(:d))", kNumber, "1.54838709677419"},
      {"MONTHS_BETWEEN(:e, :d)", kNumber, "1.52990218040621"},
      {"MONTHS_BETWEEN(:e, :e)", kInteger, "0"},
      {":e - :d", kNumber, "45.4269675925926"},
      {":e - TRUNC(:d)", kInteger, "46"},
      {":d + 1", kDate, "16/01/2024 13:45:10"},
      {":d - 0.5", kDate, "15/01/2024 01:45:10"},
      {"1 / 24 + :d", kDate, "15/01/2024 14:45:10"},
      {"TO_CHAR(:d, 'DD/MM/YYYY HH24:MI')", kText, "15/01/2024 13:45"},
      {"TO_CHAR(:d)", kText, "15/01/2024 13:45:10"},
      {"NVL(:d, SYSDATE)", kDate, "15/01/2024 13:45:10"},
      {"CASE WHEN :d > DATE '2024-01-15' AND :d < '16/01/2024 00:00:00' AND :d < :e "
       "AND TRUNC(:d) = DATE '2024-01-15' THEN 1 ELSE 0 END",
       kInteger, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(c.type, Select(c.expr, Value::Date(kD), Value::Date(kE)).Type());
    Value text = Select(std::string("TO_CHAR(") + c.expr + ")", Value::Date(kD), Value::Date(kE));
    EXPECT_EQ(c.text, text.AsText());
  }
  // A NULL DATE gives NULL dates, not NULL numbers or texts.
  EXPECT_EQ(Value::Null(ValueType::kDate),
            Select("TRUNC(:d, 'MM')", Value::Null(ValueType::kDate)));
  EXPECT_EQ(Value::Null(ValueType::kDate), Select(":d + 1", Value::Null(ValueType::kDate)));
  EXPECT_EQ(Value::Null(ValueType::kFloat),
            Select(":d - :e", Value::Null(ValueType::kDate), Value::Date(kE)));
}

TEST_F(TypedBindsTest, DateBindsAreStoredAndComparedAsDates) {
  // Prepared before binding (when Oracle's parse checks the names), then run
  // with a date and with a NULL date.
  auto ins = c_->Prepare(
      "INSERT INTO SYSTEM.T (ID, DATA, DIAS) VALUES (:id, TRUNC(:d), :d - DATE '2024-01-01')");
  ins->Bind("id", Value::Integer(1));
  ins->Bind("d", Value::Date(kD));
  EXPECT_EQ(1, ins->Execute());
  ins->Bind("id", Value::Integer(2));
  ins->Bind("d", Value::Null(ValueType::kDate));
  EXPECT_EQ(1, ins->Execute());

  auto upd = c_->Prepare("UPDATE SYSTEM.T SET DATA = ADD_MONTHS(:d, 1) WHERE DATA < :d");
  upd->Bind("d", Value::Date(kD));
  EXPECT_EQ(1, upd->Execute());

  auto q = c_->Prepare("SELECT ID, DATA, DIAS FROM SYSTEM.T ORDER BY ID");
  auto cur = q->Open();
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ(Value::Date(DateFromParts(2024, 2, 15, 13, 45, 10)), cur->Get(1));
  EXPECT_NEAR(14.5730324074074, cur->Get(2).AsFloat(), 1e-12);
  ASSERT_TRUE(cur->Next());
  EXPECT_TRUE(cur->Get(1).IsNull());
  EXPECT_TRUE(cur->Get(2).IsNull());

  // The description follows the bound types.
  auto d = c_->Prepare("SELECT TRUNC(:d) T, :d - :d N FROM DUAL");
  d->Bind("d", Value::Null(ValueType::kDate));
  std::vector<engine::ColumnDesc> cols = d->Describe();
  ASSERT_EQ(2u, cols.size());
  EXPECT_EQ(engine::OraType::kDate, cols[0].type);
  EXPECT_EQ(engine::OraType::kNumber, cols[1].type);
}

TEST_F(TypedBindsTest, TypeErrorsOfBindsAreRaisedByTheRunThatBindsThem) {
  auto st = c_->Prepare("SELECT :d + :e FROM DUAL");
  st->Bind("d", Value::Date(kD));
  st->Bind("e", Value::Date(kE));
  EXPECT_EQ("ORA-00975: date + date not allowed", ErrorOf([&] { st->Open(); }));
  st->Bind("e", Value::Integer(2));
  auto cur = st->Open();
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ(Value::Date(DateFromParts(2024, 1, 17, 13, 45, 10)), cur->Get(0));

  // A number where a date is stored is refused, bind or not.
  auto ins = c_->Prepare("INSERT INTO SYSTEM.T (DATA) VALUES (TRUNC(:n))");
  ins->Bind("n", Value::Float(2.5));
  EXPECT_EQ("ORA-00932: inconsistent datatypes", ErrorOf([&] { ins->Execute(); }));
  EXPECT_EQ("ORA-00932: inconsistent datatypes",
            ErrorOf([&] { c_->Prepare("INSERT INTO SYSTEM.T (DATA) VALUES (TRUNC(2.5))"); }));
  // A name error is still found at the prepare.
  EXPECT_EQ("ORA-00904: \"NADA\": invalid identifier",
            ErrorOf([&] { c_->Prepare("SELECT TRUNC(:d), NADA FROM DUAL"); }));
}

// A file's bytes loaded as a script does it: HEXTORAW literals of at most
// 2,000 bytes appended to a temporary BLOB, then one INSERT.
TEST_F(TypedBindsTest, BlobBuiltFromRawChunksReadsBackItsBytes) {
  engine::Blob file(4500);
  for (std::size_t i = 0; i < file.size(); ++i)
    file[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  static const char kHex[] = "0123456789ABCDEF";
  std::string block = "DECLARE\n  b BLOB;\nBEGIN\n  DBMS_LOB.CREATETEMPORARY(b, TRUE);\n";
  for (std::size_t at = 0; at < file.size(); at += 2000) {
    std::string hex;
    for (std::size_t i = at; i < std::min(file.size(), at + 2000); ++i) {
      hex += kHex[file[i] >> 4];
      hex += kHex[file[i] & 15];
    }
    block += "  DBMS_LOB.APPEND(b, HEXTORAW('" + hex + "'));\n";
  }
  block +=
      "  INSERT INTO SYSTEM.T (ID) VALUES (1);\n"
      "  UPDATE SYSTEM.T SET ID = DBMS_LOB.GETLENGTH(b) WHERE ID = 1;\n"
      "  :saida := b;\n"
      "END;";
  c_->Execute("CREATE TABLE SYSTEM.MODELO (ID NUMBER, MODELO BLOB)");
  auto st = c_->Prepare(block);
  st->Execute();
  const Value& out = st->BindValue("saida");
  ASSERT_EQ(ValueType::kBlob, out.Type());
  EXPECT_EQ(file, out.AsBlob());

  // Stored from the block's variable and from a bind, and read back.
  c_->Execute(
      "DECLARE b BLOB; BEGIN DBMS_LOB.CREATETEMPORARY(b, TRUE);"
      " DBMS_LOB.APPEND(b, HEXTORAW('00FF')); DBMS_LOB.WRITEAPPEND(b, 1, HEXTORAW('7F80'));"
      " INSERT INTO SYSTEM.MODELO VALUES (1, b); END;");
  auto ins = c_->Prepare("INSERT INTO SYSTEM.MODELO VALUES (2, :b)");
  ins->Bind("b", out);
  ins->Execute();
  auto cur = c_->Query(
      "SELECT MODELO, DBMS_LOB.GETLENGTH(MODELO), LENGTH(MODELO) FROM SYSTEM.MODELO ORDER BY ID");
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ((engine::Blob{0x00, 0xFF, 0x7F}), cur->Get(0).AsBlob());
  EXPECT_EQ(3, cur->Get(1).AsInteger());
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ(file, cur->Get(0).AsBlob());
  EXPECT_EQ(4500, cur->Get(2).AsInteger());
  auto n = c_->Query("SELECT ID FROM SYSTEM.T");
  ASSERT_TRUE(n->Next());
  EXPECT_EQ(4500, n->Get(0).AsInteger());
}

TEST_F(TypedBindsTest, LobProceduresRefuseWhatOracleRefuses) {
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {"DBMS_LOB.APPEND(b, HEXTORAW('00'));",
       "ORA-06502: PL/SQL: numeric or value error: invalid LOB locator specified: ORA-22275"},
      {"DBMS_LOB.CREATETEMPORARY(b, TRUE); DBMS_LOB.APPEND(b, NULL);",
       "ORA-06502: PL/SQL: numeric or value error: invalid LOB locator specified: ORA-22275"},
      {"DBMS_LOB.CREATETEMPORARY(b, TRUE); DBMS_LOB.WRITEAPPEND(b, 3, HEXTORAW('0001'));",
       "ORA-21560: argument 2 is null, invalid, or out of range"},
      {"DBMS_LOB.CREATETEMPORARY(b, TRUE); DBMS_LOB.WRITEAPPEND(b, 0, HEXTORAW('0001'));",
       "ORA-21560: argument 2 is null, invalid, or out of range"},
      {"DBMS_LOB.CREATETEMPORARY(b, TRUE); DBMS_LOB.APPEND(b, HEXTORAW('0G'));",
       "ORA-01465: invalid hex number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::string error =
        ErrorOf([&] { c_->Execute(std::string("DECLARE b BLOB; BEGIN ") + c.body + " END;"); });
    EXPECT_EQ(c.error, error.substr(0, error.find('\n')));
  }
}

}  // namespace
