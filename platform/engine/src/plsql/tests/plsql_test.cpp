// PL/SQL blocks and stored program units through the connection's interface:
// what a block computes, what it writes, how its errors end, and the state of
// packages per connection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "plsql/tests/plsql_fixture.h"
#include "rtl/config.h"

namespace {

using engine::Connection;
using engine::Value;
using plsql_test::ErrorOf;
using plsql_test::Memory;
using plsql_test::Result;
using plsql_test::Rows;

// The connection is a member with an initializer, so it is opened while the fixture object is
// built, before SetUp runs. GoogleTest builds a new fixture object for each test, so tables and
// stored units made by one test are not there for the next.
class PlsqlTest : public ::testing::Test {
 protected:
  // Memory() gives a null pointer when FreshDatabase() returns an empty string. A skip raised in
  // SetUp keeps the test body from running, which is why the tests below dereference c_ without a
  // check of their own.
  void SetUp() override {
    if (!c_) GTEST_SKIP() << "PostgreSQL is not installed here";
  }
  std::unique_ptr<Connection> c_ = Memory();
};

// Lines and columns are counted from 1 and point at the symbol that could not be read. In "BEGIN x
// := ; END;" the semicolon is the 12th character. In the second case the END that lacks its IF is
// accepted at column 23, and the error falls on the semicolon after it, at column 26.
TEST_F(PlsqlTest, ErrorsOfTheParserNameTheLineAndColumn) {
  struct Case {
    const char* block;
    const char* error;
  } cases[] = {
      {"BEGIN x := ; END;", "ORA-06550: line 1, column 12:\nPL/SQL: ORA-00936: missing expression"},
      {"BEGIN\n  IF 1 = 1 THEN NULL; END;\nEND;",
       "ORA-06550: line 2, column 26:\nPLS-00103: Encountered the symbol \";\""},
      {"DECLARE\n  TYPE t IS RECORD (a NUMBER);\nBEGIN NULL; END;",
       "ORA-06550: line 2, column 3:\nPLS-00999: implementation restriction (may be temporary) "
       "TYPE declarations"},
      {"BEGIN\n  GOTO x;\nEND;",
       "ORA-06550: line 2, column 3:\nPLS-00999: implementation restriction (may be temporary) "
       "GOTO statement"},
      {"BEGIN SELECT 1 FROM DUAL; END;",
       "ORA-06550: line 1, column 7:\nPLS-00428: an INTO clause is expected in this SELECT "
       "statement"},
      {"BEGIN missing_proc(1); END;",
       "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'MISSING_PROC' must be declared"},
      {"BEGIN NULL; END; extra",
       "ORA-06550: line 1, column 18:\nPLS-00103: Encountered the "
       "symbol \"EXTRA\""},
      {"BEGIN END;", "ORA-06550: line 1, column 7:\nPLS-00103: Encountered the symbol \"END\""},
  };
  // ErrorOf() gives "ok" when nothing is raised, so a block that wrongly compiles and runs fails
  // the comparison too. The block is streamed into the message because the loop shares one line
  // number between its cases.
  for (const Case& k : cases) EXPECT_EQ(ErrorOf(*c_, k.block), k.error) << k.block;
}

// A case leaves its answer in the bind :r, which Result() reads back as text, so numbers are
// compared in the form the session's settings give them.
TEST_F(PlsqlTest, BlocksComputeWithVariablesAndControlFlow) {
  // Some results worth tracing: EXIT outer at j = 2 leaves both loops during i = 1, after one
  // increment, hence 1. With x null, both x = 1 and NOT (x = 1) are null, so the ELSE branch runs.
  // 2.675 becomes 2.68 in NUMBER(5,2), which needs decimal arithmetic, since the nearest binary
  // double lies just below 2.675. f(1, c => 5) is 1 + 10 + 5 = 16, and f(c => 0, a => 1) is 1 + 10
  // + 0 = 11.
  struct Case {
    const char* block;
    const char* result;
  } cases[] = {
      {"DECLARE n NUMBER := 0; BEGIN FOR i IN 1..10 LOOP n := n + i; END LOOP; :r := n; END;",
       "55"},
      {"DECLARE s VARCHAR2(20); BEGIN FOR i IN REVERSE 1..3 LOOP s := s || i; END LOOP; :r := s; "
       "END;",
       "321"},
      {"DECLARE n NUMBER := 0; BEGIN WHILE n < 7 LOOP n := n + 2; END LOOP; :r := n; END;", "8"},
      {"DECLARE n NUMBER := 0; BEGIN LOOP n := n + 1; EXIT WHEN n >= 4; END LOOP; :r := n; END;",
       "4"},
      {"DECLARE n NUMBER := 0; BEGIN <<outer>> FOR i IN 1..3 LOOP FOR j IN 1..3 LOOP "
       "EXIT outer WHEN j = 2; n := n + 1; END LOOP; END LOOP outer; :r := n; END;",
       "1"},
      {"DECLARE n NUMBER := 0; BEGIN FOR i IN 1..5 LOOP CONTINUE WHEN MOD(i, 2) = 0; n := n + i; "
       "END LOOP; :r := n; END;",
       "9"},
      {"DECLARE x NUMBER := 5; BEGIN IF x > 10 THEN :r := 'a'; ELSIF x > 3 THEN :r := 'b'; ELSE "
       ":r := 'c'; END IF; END;",
       "b"},
      {"DECLARE x NUMBER; BEGIN IF x = 1 THEN :r := 'eq'; ELSIF NOT (x = 1) THEN :r := 'ne'; "
       "ELSE :r := 'null'; END IF; END;",
       "null"},
      {"DECLARE b BOOLEAN := TRUE; BEGIN IF b AND NOT FALSE THEN :r := 'yes'; END IF; END;", "yes"},
      {"DECLARE x NUMBER; BEGIN IF (x = 1 OR 1 = 1) AND NOT (x = 1 AND 1 = 2) THEN :r := 't'; "
       "END IF; IF x = 1 OR 1 = 2 THEN :r := 'wrong'; END IF; END;",
       "t"},
      {"DECLARE x NUMBER := 2; BEGIN CASE x WHEN 1 THEN :r := 'um'; WHEN 2 THEN :r := 'dois'; "
       "ELSE :r := 'outro'; END CASE; END;",
       "dois"},
      {"DECLARE x NUMBER := 5; BEGIN CASE WHEN x < 3 THEN :r := 'a'; WHEN x < 9 THEN :r := 'b'; "
       "END CASE; END;",
       "b"},
      {"BEGIN CASE 3 WHEN 1 THEN NULL; END CASE; EXCEPTION WHEN CASE_NOT_FOUND THEN :r := SQLERRM; "
       "END;",
       "ORA-06592: CASE not found while executing CASE statement"},
      {"BEGIN :r := 7 / 2; END;", "3.5"},
      {"DECLARE n NUMBER(5,2) := 2.675; BEGIN :r := n; END;", "2.68"},
      {"DECLARE i INTEGER := 2.5; BEGIN :r := i; END;", "3"},
      {"DECLARE s VARCHAR2(10) := 'a'; BEGIN :r := s || NULL || 'b'; END;", "ab"},
      {"DECLARE s CHAR(3) := 'a'; BEGIN :r := '[' || s || ']'; END;", "[a  ]"},
      {"BEGIN :r := NVL(NULL, 'x') || SUBSTR('abcdef', 2, 3) || UPPER('é'); END;", "xbcdÉ"},
      {"DECLARE d DATE := TO_DATE('15/01/2024', 'DD/MM/YYYY'); BEGIN :r := TO_CHAR(d + 1, "
       "'DD/MM/YYYY'); END;",
       "16/01/2024"},
      {"DECLARE d DATE := '15/01/2024 10:00:00'; BEGIN :r := d - TO_DATE('14/01/2024', "
       "'DD/MM/YYYY'); END;",
       "1.41666666666667"},
      {"BEGIN IF 'abc' LIKE 'a%' AND 3 IN (1, 2, 3) AND 2 BETWEEN 1 AND 3 THEN :r := 'sql'; END "
       "IF; END;",
       "sql"},
      {"DECLARE c CONSTANT NUMBER := 3; v c%TYPE := c * 2; BEGIN :r := v; END;", "6"},
      {"BEGIN DECLARE x NUMBER := 1; BEGIN :r := x + 1; END; END;", "2"},
      {"DECLARE FUNCTION twice(n NUMBER) RETURN NUMBER IS BEGIN RETURN n * 2; END; BEGIN :r := "
       "twice(twice(3)); END;",
       "12"},
      {"DECLARE v NUMBER; FUNCTION f(a NUMBER, b NUMBER := 10, c NUMBER := 100) RETURN NUMBER IS "
       "BEGIN RETURN a + b + c; END; BEGIN :r := f(1, c => 5); v := f(c => 0, a => 1); :r := :r "
       "|| '/' || v; END;",
       "16/11"},
      {"DECLARE n NUMBER := 0; PROCEDURE bump IS BEGIN n := n + 1; END; BEGIN bump; bump; :r := n; "
       "END;",
       "2"},
  };
  for (const Case& k : cases) EXPECT_EQ(Result(*c_, k.block), k.result) << k.block;
}

// Two kinds of failure are told apart by their prefix. Writing to a constant is refused when the
// block is compiled, so it carries ORA-06550 and the position of the target, column 39. The other
// cases fail while the block runs and come without a position.
TEST_F(PlsqlTest, AssignmentsCheckTheirTarget) {
  // The loop up to 1e30 must fail on its bound instead of starting to count. In the last case s
  // was never assigned, so the error number passed is null, and the result is ORA-06502 and not a
  // range error.
  struct Case {
    const char* block;
    const char* error;
  } cases[] = {
      {"DECLARE s VARCHAR2(2); BEGIN s := 'abc'; END;",
       "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
      {"DECLARE n NUMBER; BEGIN n := 'abc'; END;",
       "ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
      {"DECLARE n NUMBER(2); BEGIN n := 123; END;",
       "ORA-06502: PL/SQL: numeric or value error: number precision too large"},
      {"DECLARE n NUMBER NOT NULL := 1; BEGIN n := NULL; END;",
       "ORA-06502: PL/SQL: numeric or value error"},
      {"DECLARE c CONSTANT NUMBER := 1; BEGIN c := 2; END;",
       "ORA-06550: line 1, column 39:\nPLS-00363: expression 'C' cannot be used as an assignment "
       "target"},
      {"BEGIN :r := 1 / 0; END;", "ORA-01476: divisor is equal to zero"},
      {"BEGIN FOR i IN 1..1e30 LOOP NULL; END LOOP; END;", "ORA-01426: numeric overflow"},
      {"DECLARE s VARCHAR2(9); BEGIN RAISE_APPLICATION_ERROR(s, 'x'); END;",
       "ORA-06502: PL/SQL: numeric or value error"},
  };
  for (const Case& k : cases) EXPECT_EQ(ErrorOf(*c_, k.block), k.error) << k.block;
}

// Adds a table of three rows to the base fixture. The expected values below depend on them: the
// VALOR column sums to 30, and the row with ID 3 has a null there, which SUM skips and comparisons
// never match.
class PlsqlDataTest : public PlsqlTest {
 protected:
  void SetUp() override {
    PlsqlTest::SetUp();
    // The skip in the base SetUp returns from that function alone, so control comes back here.
    // Without this check the next line would dereference a null c_.
    if (IsSkipped()) return;
    // The primary key is named because ABlockIsOneUnitOfWork expects PK_T in the text of
    // ORA-00001.
    c_->Execute(
        "CREATE TABLE T (ID NUMBER CONSTRAINT PK_T PRIMARY KEY, NOME VARCHAR2(20), VALOR NUMBER)");
    c_->Execute("INSERT INTO T VALUES (1, 'um', 10)");
    c_->Execute("INSERT INTO T VALUES (2, 'dois', 20)");
    c_->Execute("INSERT INTO T VALUES (3, 'tres', NULL)");
  }
};

// Covers the implicit SELECT INTO, the cursor FOR loop and the explicit cursor. NO_DATA_FOUND
// reports SQLCODE 100, although its message carries the number 01403.
TEST_F(PlsqlDataTest, SelectIntoAndItsExceptions) {
  // The loop over VALOR gives 10 + 20 + 100 = 130, the 100 standing in for the null. In the last
  // case the fourth FETCH finds no row: it leaves n at 'tres' and does not raise c%ROWCOUNT above
  // 3, so k, n and the count join to "3tres3".
  struct Case {
    const char* block;
    const char* result;
  } cases[] = {
      {"DECLARE v T.NOME%TYPE; BEGIN SELECT NOME INTO v FROM T WHERE ID = 2; :r := v; END;",
       "dois"},
      {"DECLARE r T%ROWTYPE; BEGIN SELECT * INTO r FROM T WHERE ID = 1; :r := r.NOME || r.VALOR; "
       "END;",
       "um10"},
      {"DECLARE a NUMBER; b VARCHAR2(9); BEGIN SELECT ID, NOME INTO a, b FROM T WHERE VALOR = 20; "
       ":r := a || b; END;",
       "2dois"},
      {"DECLARE v NUMBER; BEGIN SELECT ID INTO v FROM T WHERE ID = 9; EXCEPTION WHEN "
       "NO_DATA_FOUND THEN :r := 'none ' || SQLCODE; END;",
       "none 100"},
      {"DECLARE v NUMBER; BEGIN SELECT ID INTO v FROM T; EXCEPTION WHEN TOO_MANY_ROWS THEN :r := "
       "SQLERRM; END;",
       "ORA-01422: exact fetch returns more than requested number of rows"},
      {"DECLARE v NUMBER := 1; BEGIN SELECT COUNT(*) INTO v FROM T WHERE ID > v; :r := v; END;",
       "2"},
      {"DECLARE s NUMBER := 0; BEGIN FOR r IN (SELECT ID, VALOR FROM T ORDER BY ID) LOOP s := s + "
       "NVL(r.VALOR, 100); END LOOP; :r := s; END;",
       "130"},
      {"DECLARE CURSOR c(p NUMBER) IS SELECT NOME FROM T WHERE ID >= p ORDER BY ID; s "
       "VARCHAR2(99); BEGIN FOR r IN c(2) LOOP s := s || r.NOME; END LOOP; :r := s; END;",
       "doistres"},
      {"DECLARE CURSOR c IS SELECT NOME FROM T ORDER BY ID; n T.NOME%TYPE; k NUMBER := 0; BEGIN "
       "OPEN c; LOOP FETCH c INTO n; EXIT WHEN c%NOTFOUND; k := k + 1; END LOOP; :r := k || n || "
       "c%ROWCOUNT; CLOSE c; END;",
       "3tres3"},
  };
  for (const Case& k : cases) EXPECT_EQ(Result(*c_, k.block), k.result) << k.block;
  // The same SELECT as in the handled case, now without a handler, so the exception reaches the
  // caller as an error.
  EXPECT_EQ(ErrorOf(*c_, "DECLARE v NUMBER; BEGIN SELECT ID INTO v FROM T WHERE ID = 9; END;"),
            "ORA-01403: no data found");
}

// Two rows have a VALOR, so the loop adds SQL%ROWCOUNT = 1 twice and n ends at 2. That makes the
// new ID 2 + 10 = 12. SQL%ROWCOUNT and SQL%FOUND then describe the DELETE, the latest statement,
// which gives "2 1 found".
TEST_F(PlsqlDataTest, DmlWithVariablesBindsAndRecordFields) {
  auto st = c_->Prepare(
      "DECLARE\n"
      "  n NUMBER := 0;\n"
      "BEGIN\n"
      "  FOR r IN (SELECT ID, VALOR FROM T WHERE VALOR IS NOT NULL) LOOP\n"
      "    UPDATE T SET VALOR = r.VALOR * :fator WHERE ID = r.ID;\n"
      "    n := n + SQL%ROWCOUNT;\n"
      "  END LOOP;\n"
      "  INSERT INTO T (ID, NOME) VALUES (n + 10, 'novo');\n"
      "  DELETE T WHERE ID = 3;\n"
      "  :r := n || ' ' || SQL%ROWCOUNT;\n"
      "  IF SQL%FOUND THEN :r := :r || ' found'; END IF;\n"
      "END;");
  // Binds are addressed in upper case and without the colon, while the block writes :fator. :r is
  // not bound before the run, because the block assigns it before reading it.
  st->Bind("FATOR", Value::Integer(3));
  st->Execute();
  EXPECT_EQ(engine::ValueToText(st->BindValue("R"), c_->Nls()), "2 1 found");
  // 10 and 20 were multiplied by 3. Row 12 was inserted without a VALOR, so its line ends with an
  // empty column after the separator.
  EXPECT_EQ(Rows(*c_, "SELECT ID, NOME, VALOR FROM T ORDER BY ID"),
            "1|um|30\n2|dois|60\n12|novo|\n");
}

// Inside a SQL statement a name is looked up among the columns and aliases first, and among the
// PL/SQL variables after that.
TEST_F(PlsqlDataTest, ColumnsAndAliasesWinOverVariablesOfTheSameName) {
  // VALOR = valor compares the column with itself, which is true for the two rows that are not
  // null. Had the variable been taken, the test would be VALOR = 999 and the count 0.
  EXPECT_EQ(Result(*c_,
                   "DECLARE valor NUMBER := 999; BEGIN SELECT COUNT(*) INTO :r FROM T WHERE "
                   "VALOR = valor; END;"),
            "2");
  // Here r names both the loop's record, whose ID is 1, and the alias of T. With the alias, the
  // IDs 2 and 3 pass r.ID > 1. With the record, the condition would be 1 > 1 and the count 0.
  EXPECT_EQ(Result(*c_,
                   "DECLARE n NUMBER := 0; BEGIN FOR r IN (SELECT 1 ID FROM DUAL) LOOP SELECT "
                   "COUNT(*) INTO n FROM T r WHERE r.ID > 1; END LOOP; :r := n; END;"),
            "2");
}

// The sum of VALOR is the probe in each step, since every update in this test would change it if
// it survived.
TEST_F(PlsqlDataTest, ABlockIsOneUnitOfWork) {
  // Outside a transaction a failing block leaves nothing behind...
  EXPECT_EQ(ErrorOf(*c_, "BEGIN UPDATE T SET VALOR = 0; INSERT INTO T VALUES (1, 'x', 1); END;"),
            "ORA-00001: unique constraint (SYSTEM.PK_T) violated");
  // The block's UPDATE had set the values to 0 before the INSERT broke the key. A sum of 10 + 20 =
  // 30 shows that this UPDATE was undone along with the INSERT.
  EXPECT_EQ(Rows(*c_, "SELECT SUM(VALOR) FROM T"), "30\n");
  // ...but what it committed stays.
  EXPECT_EQ(ErrorOf(*c_,
                    "BEGIN UPDATE T SET VALOR = 1 WHERE ID = 1; COMMIT; UPDATE T SET VALOR "
                    "= 0; RAISE_APPLICATION_ERROR(-20001, 'parou'); END;"),
            "ORA-20001: parou");
  // Row 1 was committed as 1 and row 2 still holds 20, so the sum is 21. The second UPDATE, made
  // after the COMMIT, is gone.
  EXPECT_EQ(Rows(*c_, "SELECT SUM(VALOR) FROM T"), "21\n");
  // Inside an explicit transaction the failing block is undone to where it began.
  c_->StartTransaction();
  // This change belongs to the transaction and not to the block that follows, so it has to outlive
  // the block's failure.
  c_->Execute("UPDATE T SET VALOR = 5 WHERE ID = 2");
  EXPECT_NE(ErrorOf(*c_, "BEGIN UPDATE T SET VALOR = 7; RAISE NO_DATA_FOUND; END;"), "ok");
  EXPECT_TRUE(c_->InTransaction());
  // 1 + 5 = 6: the block's 7s are undone while the earlier update of row 2 is kept. A sum of 21
  // here would mean that the whole transaction had been rolled back.
  EXPECT_EQ(Rows(*c_, "SELECT SUM(VALOR) FROM T"), "6\n");
  c_->Rollback();
  EXPECT_EQ(Rows(*c_, "SELECT SUM(VALOR) FROM T"), "21\n");
}

// A block that commits inside an explicit transaction ends the savepoint it
// began at: what it did after the commit, and what follows it, stay.
TEST_F(PlsqlDataTest, ABlockThatCommitsInsideATransactionKeepsWhatFollows) {
  c_->StartTransaction();
  c_->Execute("UPDATE T SET VALOR = 1 WHERE ID = 1");
  // The COMMIT in the middle stores rows 1 and 2. The update of row 3 comes after it, and so does
  // the INSERT below, and both depend on the engine coping with a savepoint that is no longer
  // there when the block ends.
  c_->Execute(
      "BEGIN UPDATE T SET VALOR = 2 WHERE ID = 2; COMMIT; "
      "UPDATE T SET VALOR = 3 WHERE ID = 3; END;");
  c_->Execute("INSERT INTO T VALUES (4, 'quatro', 4)");
  c_->Commit();
  EXPECT_EQ(Rows(*c_, "SELECT ID, VALOR FROM T ORDER BY ID"), "1|1\n2|2\n3|3\n4|4\n");
}

// Follows an exception from RAISE to the handler that takes it: by name, by a code tied to the
// name with EXCEPTION_INIT, through OTHERS, or in an enclosing block when the inner handlers do
// not match. A bare RAISE in a handler passes the same exception on.
TEST_F(PlsqlTest, ExceptionsAndHandlers) {
  // A user-defined exception without a code has SQLCODE 1. Outside a handler SQLCODE is 0, so
  // joining it to SQLERRM(-1403) gives "0ORA-01403: no data found". With EXCEPTION_INIT the
  // exception takes over the text of its code, even when it is raised by name.
  struct Case {
    const char* block;
    const char* result;
  } cases[] = {
      {"DECLARE e EXCEPTION; BEGIN RAISE e; EXCEPTION WHEN e THEN :r := SQLCODE || ' ' || SQLERRM; "
       "END;",
       "1 User-Defined Exception"},
      {"BEGIN RAISE_APPLICATION_ERROR(-20001, 'falhou'); EXCEPTION WHEN OTHERS THEN :r := SQLCODE "
       "|| ' ' || SQLERRM; END;",
       "-20001 ORA-20001: falhou"},
      {"DECLARE e EXCEPTION; PRAGMA EXCEPTION_INIT(e, -20005); BEGIN "
       "RAISE_APPLICATION_ERROR(-20005, 'x'); EXCEPTION WHEN e THEN :r := 'caught'; END;",
       "caught"},
      {"BEGIN BEGIN RAISE ZERO_DIVIDE; EXCEPTION WHEN NO_DATA_FOUND THEN :r := 'wrong'; END; "
       "EXCEPTION WHEN ZERO_DIVIDE THEN :r := 'outer'; END;",
       "outer"},
      {"BEGIN BEGIN RAISE VALUE_ERROR; EXCEPTION WHEN OTHERS THEN :r := 'inner'; RAISE; END; "
       "EXCEPTION WHEN VALUE_ERROR THEN :r := :r || ' reraised'; END;",
       "inner reraised"},
      {"DECLARE n NUMBER; BEGIN n := 1 / 0; EXCEPTION WHEN ZERO_DIVIDE THEN :r := SQLERRM; END;",
       "ORA-01476: divisor is equal to zero"},
      {"BEGIN :r := SQLCODE || SQLERRM(-1403); END;", "0ORA-01403: no data found"},
      // Any code the engine knows has its text, not only the predefined exceptions'.
      {"BEGIN :r := SQLERRM(-942); END;", "ORA-00942: table or view does not exist"},
      {"DECLARE e EXCEPTION; PRAGMA EXCEPTION_INIT(e, -1476); BEGIN RAISE e; EXCEPTION WHEN "
       "OTHERS THEN :r := SQLERRM; END;",
       "ORA-01476: divisor is equal to zero"},
  };
  for (const Case& k : cases) EXPECT_EQ(Result(*c_, k.block), k.result) << k.block;
  // Unhandled, the exception reaches the caller as ORA-06510, whereas SQLERRM inside a handler
  // says "User-Defined Exception" for the same one.
  EXPECT_EQ(ErrorOf(*c_, "DECLARE e EXCEPTION; BEGIN RAISE e; END;"),
            "ORA-06510: PL/SQL: unhandled user-defined exception");
  // RAISE_APPLICATION_ERROR takes numbers from -20999 to -20000. Any other number is itself the
  // error that gets raised.
  EXPECT_EQ(ErrorOf(*c_, "BEGIN RAISE_APPLICATION_ERROR(-1, 'x'); END;"),
            "ORA-21000: error number argument to raise_application_error of -1 is out of range");
  // A RAISE without a name outside a handler is found when the block is compiled, which is why a
  // position comes with it.
  EXPECT_EQ(ErrorOf(*c_, "BEGIN RAISE; END;"),
            "ORA-06550: line 1, column 7:\nPLS-00367: a RAISE statement with no exception name "
            "must be inside an exception handler");
}

TEST_F(PlsqlTest, TheStepBudgetEndsARunawayBlock) {
  rtl::Configuration config =
      rtl::Configuration::Parse("[engine]\nplsql_step_budget=1000\n", "test");
  // c_ was opened before this call, yet the blocks below obey the new budget, so the engine must
  // look the setting up after the connection is made. The setting is static and not part of the
  // fixture, so it has to be taken back at the end of the test.
  rtl::Configuration::SetCurrent(config);
  const char* expected =
      "ORA-02393: exceeded call limit on CPU usage (PL/SQL step budget of 1000 steps)";
  // The loop has no exit, so the budget is what ends it. If the budget were not enforced, this
  // test would hang and not fail.
  EXPECT_EQ(ErrorOf(*c_, "BEGIN LOOP NULL; END LOOP; END;"), expected);
  // No handler catches it, so it cannot be swallowed inside the loop.
  EXPECT_EQ(ErrorOf(*c_,
                    "BEGIN LOOP BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; END; END LOOP; "
                    "END;"),
            expected);
  // The budget is per call: a block within it runs.
  EXPECT_EQ(Result(*c_,
                   "DECLARE n NUMBER := 0; BEGIN FOR i IN 1..100 LOOP n := n + 1; END LOOP; "
                   ":r := n; END;"),
            "100");
  // Without this, tests that run later in the same process would keep the budget of 1000 steps.
  rtl::Configuration::Reset();
}

// q is OUT and receives a fresh value, while r is IN OUT and is added to, so what the caller puts
// in r shows up in the result.
TEST_F(PlsqlTest, StoredProceduresWithOutParametersAndNamedArguments) {
  c_->Execute(
      "CREATE OR REPLACE PROCEDURE DIVIDE(a IN NUMBER, b IN NUMBER, q OUT NUMBER, r IN OUT "
      "NUMBER) IS\nBEGIN\n  q := TRUNC(a / b);\n  r := r + MOD(a, b);\nEND DIVIDE;");
  // TRUNC(17 / 5) is 3 and MOD(17, 5) is 2, which added to the initial 100 gives 102.
  EXPECT_EQ(Result(*c_,
                   "DECLARE q NUMBER; r NUMBER := 100; BEGIN DIVIDE(17, 5, q, r); :r := q || "
                   "'/' || r; END;"),
            "3/102");
  // The named arguments are given out of order on purpose: a = 9 and b = 4 give 2 and remainder 1,
  // while swapped values would give 0 and 4. The caller's q also shares its name with the
  // parameter without being confused with it.
  EXPECT_EQ(Result(*c_,
                   "DECLARE q NUMBER; x NUMBER := 0; BEGIN DIVIDE(b => 4, a => 9, r => x, q "
                   "=> q); :r := q || '/' || x; END;"),
            "2/1");
  // An OUT bind of the caller.
  auto st = c_->Prepare("BEGIN DIVIDE(:a, 2, :q, :rest); END;");
  st->Bind("A", Value::Float(7));
  // REST feeds an IN OUT parameter and needs a value, because adding the remainder to a null would
  // give null. Q feeds an OUT parameter and is left unbound.
  st->Bind("REST", Value::Integer(0));
  st->Execute();
  // A was bound as the float 7, and the results still compare equal to integers: TRUNC(7 / 2) = 3
  // and 0 + MOD(7, 2) = 1.
  EXPECT_EQ(st->BindValue("Q"), Value::Integer(3));
  EXPECT_EQ(st->BindValue("REST"), Value::Integer(1));
  EXPECT_EQ(ErrorOf(*c_, "BEGIN DIVIDE(1, 2); END;"),
            "ORA-06550: line 1, column 7:\nPLS-00306: wrong number or types of arguments in call "
            "to 'DIVIDE'");
  // The literals 3 and 4 stand where the procedure writes its results, and a literal cannot
  // receive a value.
  EXPECT_EQ(ErrorOf(*c_, "BEGIN DIVIDE(1, 2, 3, 4); END;"),
            "ORA-06550: line 1, column 7:\nPLS-00363: expression cannot be used as an assignment "
            "target");
  EXPECT_EQ(ErrorOf(*c_, "CREATE PROCEDURE DIVIDE IS BEGIN NULL; END;"),
            "ORA-00955: name is already used by an existing object");
  // The first drop must succeed for the second to find nothing. The error then names the object
  // with the schema of the connected user, though the statement gave no schema.
  c_->Execute("DROP PROCEDURE DIVIDE");
  EXPECT_EQ(ErrorOf(*c_, "DROP PROCEDURE DIVIDE"),
            "ORA-04043: object SYSTEM.DIVIDE does not exist");
}

// A package with state, as the host's packages are written.
const char* kPkgSpec =
    "CREATE OR REPLACE PACKAGE NAVIR.PKG_NAVIR IS\n"
    "  inicializado NUMBER := 0;\n"
    "  PROCEDURE SET_EMPRESA(p_empresa IN NUMBER);\n"
    "  FUNCTION GET_EMPRESA RETURN NUMBER;\n"
    "  FUNCTION DOBRO(n NUMBER, m NUMBER DEFAULT 2) RETURN NUMBER;\n"
    "END PKG_NAVIR;";
// The block after the last function is the initialization section. It runs when a connection first
// uses the package, setting g_empresa to 1 and raising inicializado from 0 to 1. g_empresa is
// declared in the body alone, so callers reach it through the setter and the getter.
const char* kPkgBody =
    "CREATE OR REPLACE PACKAGE BODY NAVIR.PKG_NAVIR IS\n"
    "  g_empresa NUMBER;\n"
    "  PROCEDURE SET_EMPRESA(p_empresa IN NUMBER) IS\n"
    "  BEGIN\n"
    "    g_empresa := p_empresa;\n"
    "  END;\n"
    "  FUNCTION GET_EMPRESA RETURN NUMBER IS\n"
    "  BEGIN\n"
    "    RETURN g_empresa;\n"
    "  END;\n"
    "  FUNCTION DOBRO(n NUMBER, m NUMBER DEFAULT 2) RETURN NUMBER IS\n"
    "  BEGIN\n"
    "    RETURN n * m;\n"
    "  END;\n"
    "BEGIN\n"
    "  inicializado := inicializado + 1;\n"
    "  g_empresa := 1;\n"
    "END PKG_NAVIR;";

// Opens two connections to one database, to tell what is shared, such as tables and stored code,
// from what belongs to one session, such as package variables, the DBMS_OUTPUT buffer and the NLS
// settings. This needs a database both can open by name, so it does not build on the in-memory one
// of PlsqlTest.
class PlsqlPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Tests within one
    // process share the name, so the files have to be removed between them.
    path_ = std::filesystem::temp_directory_path() /
            ("plsql_test_" + std::to_string(::getpid()) + ".db");
    // Clears what an earlier run may have left under the same process id, since the CREATE USER
    // statements below expect an empty database.
    Remove();
    database_ = plsql_test::FreshDatabase(path_.string());
    if (database_.empty()) GTEST_SKIP() << "PostgreSQL is not installed here";
    a_ = engine::Session::Default().OpenTrusted(database_, "SYSTEM");
    // The users come first because their names are the schemas that the package and the tables are
    // created in. The specification must likewise precede the body: a body without one is stored
    // invalid, as UnitsThatDoNotCompileAreStoredInvalid shows.
    a_->Execute("CREATE USER NAVIR IDENTIFIED BY navir");
    a_->Execute("CREATE USER NAVIR_FIS IDENTIFIED BY navir");
    a_->Execute(kPkgSpec);
    a_->Execute(kPkgBody);
    b_ = engine::Session::Default().OpenTrusted(database_, "SYSTEM");
  }
  // GoogleTest calls this after a skipped SetUp too, when both pointers are still null, and
  // reset() accepts that. The connections are closed before their files are deleted.
  void TearDown() override {
    a_.reset();
    b_.reset();
    Remove();
  }
  // Deletes the database file and the files kept beside it. Removing a name that does not exist is
  // not an error, so this works before the first connection and on the server backend, where path_
  // is never opened.
  void Remove() {
    for (const char* suffix : {"", "-wal", "-shm", "-seq", "-seq-wal", "-seq-shm"}) {
      std::filesystem::remove(path_.string() + suffix);
    }
  }
  std::filesystem::path path_;
  std::string database_;  // path_, or the server database
  std::unique_ptr<Connection> a_, b_;
};

// Both connections run the same package code and must each keep their own g_empresa, whatever
// order the calls come in.
TEST_F(PlsqlPackageTest, EachConnectionHasItsOwnPackageState) {
  auto set = a_->Prepare("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(:empresa); END;");
  set->Bind("EMPRESA", Value::Float(7));
  set->Execute();
  EXPECT_EQ(Rows(*a_, "select NAVIR.PKG_NAVIR.Get_Empresa EMPRESA from dual"), "7\n");
  // b_ has not called the setter. This query is its first use of the package, so the 1 comes from
  // the initialization section and not from a_'s 7.
  EXPECT_EQ(Rows(*b_, "select NAVIR.PKG_NAVIR.Get_Empresa EMPRESA from dual"), "1\n");
  auto set_b = b_->Prepare("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(:empresa); END;");
  set_b->Bind("EMPRESA", Value::Float(3));
  set_b->Execute();
  EXPECT_EQ(Rows(*a_, "select NAVIR.PKG_NAVIR.Get_Empresa EMPRESA from dual"), "7\n");
  EXPECT_EQ(Rows(*b_, "select NAVIR.PKG_NAVIR.Get_Empresa EMPRESA from dual"), "3\n");
  // The initialization ran once per connection.
  EXPECT_EQ(Result(*a_, "BEGIN :r := NAVIR.PKG_NAVIR.inicializado; END;"), "1");
  // Replacing the body discards the state of the package.
  a_->Execute(kPkgBody);
  // a_ had set 7. After the new body the package is initialized again, and the value is back to 1.
  EXPECT_EQ(Rows(*a_, "select NAVIR.PKG_NAVIR.Get_Empresa from dual"), "1\n");
  // Another connection sees the new code once it is committed.
  EXPECT_EQ(ErrorOf(*b_, "SELECT NAVIR.F_NOVA FROM DUAL"),
            "ORA-00904: \"NAVIR\".\"F_NOVA\": invalid identifier");
  a_->Execute(
      "CREATE OR REPLACE FUNCTION NAVIR.F_NOVA RETURN VARCHAR2 IS BEGIN RETURN 'nova'; END;");
  EXPECT_EQ(Rows(*b_, "SELECT NAVIR.F_NOVA FROM DUAL"), "nova\n");
}

// The default of m is used when the argument is left out: DOBRO(1) = 2 fails the condition > 2,
// while DOBRO(2) = 4 passes, and DOBRO(2, 10) = 20.
TEST_F(PlsqlPackageTest, StoredFunctionsInASelectListAndAWhere) {
  a_->Execute("CREATE TABLE NAVIR_FIS.EMPRESA (CODIGO_EMPRESA NUMBER, RAZAO_SOCIAL VARCHAR2(30))");
  a_->Execute("INSERT INTO NAVIR_FIS.EMPRESA VALUES (1, 'Matriz')");
  a_->Execute("INSERT INTO NAVIR_FIS.EMPRESA VALUES (2, 'Filial')");
  EXPECT_EQ(Rows(*a_,
                 "SELECT RAZAO_SOCIAL FROM NAVIR_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = "
                 "NAVIR.PKG_NAVIR.GET_EMPRESA"),
            "Matriz\n");
  EXPECT_EQ(Rows(*a_,
                 "SELECT CODIGO_EMPRESA, NAVIR.PKG_NAVIR.DOBRO(CODIGO_EMPRESA), "
                 "NAVIR.PKG_NAVIR.DOBRO(CODIGO_EMPRESA, 10) FROM NAVIR_FIS.EMPRESA WHERE "
                 "NAVIR.PKG_NAVIR.DOBRO(CODIGO_EMPRESA) > 2"),
            "2|4|20\n");
  // The statement is described without being executed, so the column type has to come from the
  // function's declared return type. The name is the alias, not the function.
  auto described = a_->Prepare("select NAVIR.PKG_NAVIR.Get_Empresa EMPRESA from dual")->Describe();
  // ASSERT and not EXPECT, because the lines below index the first element.
  ASSERT_EQ(described.size(), 1u);
  EXPECT_EQ(described[0].name, "EMPRESA");
  EXPECT_EQ(described[0].type, engine::OraType::kNumber);
  // Within a query the wrong number of arguments is reported as ORA-06553, whereas the same
  // mistake in a block gives ORA-06550 with a position.
  EXPECT_EQ(ErrorOf(*a_, "SELECT NAVIR.PKG_NAVIR.DOBRO() FROM DUAL"),
            "ORA-06553: PLS-306: wrong number or types of arguments in call to 'DOBRO'");
  // A function that writes cannot run inside a query.
  a_->Execute(
      "CREATE FUNCTION NAVIR.GRAVA RETURN NUMBER IS BEGIN DELETE NAVIR_FIS.EMPRESA; "
      "RETURN 1; END;");
  // The comparison is exact, so the blank at the end of the message is part of what is expected.
  EXPECT_EQ(ErrorOf(*a_, "SELECT NAVIR.GRAVA FROM DUAL"),
            "ORA-14551: cannot perform a DML operation inside a query ");
}

// Stored functions whose arguments the row gives, in every place a statement
// takes an expression, with the results and errors they have on the file.
// On a server database the engine answers the server's calls between runs
// of the statement: a call nested in another's argument, or in a branch
// another's result chooses, needs one more run, and a function's error is
// raised only where the statement uses that result.
TEST_F(PlsqlPackageTest, StoredFunctionsWithArgumentsFromTheRow) {
  // The accounts form a small tree: 1 is the parent of 2 and 3, and 4 stands alone. SIGLA is
  // CHAR(4), so a two-letter value is padded with two blanks. NOME is NOT NULL, which a later
  // UPDATE relies on to fail.
  a_->Execute(
      "CREATE TABLE NAVIR_FIS.CONTA (CODIGO NUMBER PRIMARY KEY, PAI NUMBER, NOME VARCHAR2(40) NOT "
      "NULL, ABERTA DATE, SIGLA CHAR(4))");
  a_->Execute(
      "INSERT INTO NAVIR_FIS.CONTA VALUES (1, NULL, 'Ativo', TO_DATE('2024-01-31', "
      "'YYYY-MM-DD'), 'AT')");
  a_->Execute(
      "INSERT INTO NAVIR_FIS.CONTA VALUES (2, 1, 'Caixa', TO_DATE('2024-02-29 13:45:10', "
      "'YYYY-MM-DD HH24:MI:SS'), 'CX')");
  a_->Execute("INSERT INTO NAVIR_FIS.CONTA VALUES (3, 1, 'Banco', NULL, NULL)");
  a_->Execute("INSERT INTO NAVIR_FIS.CONTA VALUES (4, NULL, 'Passivo', NULL, 'PS')");
  a_->Execute(
      "CREATE OR REPLACE PACKAGE NAVIR.PKG_CONTA IS\n"
      "  FUNCTION POSSUI_FILHOS(p NUMBER) RETURN NUMBER;\n"
      "  FUNCTION NOME(p NUMBER) RETURN VARCHAR2;\n"
      "END;");
  // POSSUI_FILHOS is 1 for account 1 and 0 for the others. NOME turns a missing account into null,
  // and a null argument ends the same way, since CODIGO = NULL matches no row.
  a_->Execute(
      "CREATE OR REPLACE PACKAGE BODY NAVIR.PKG_CONTA IS\n"
      "  FUNCTION POSSUI_FILHOS(p NUMBER) RETURN NUMBER IS n NUMBER;\n"
      "  BEGIN\n"
      "    SELECT COUNT(*) INTO n FROM NAVIR_FIS.CONTA WHERE PAI = p;\n"
      "    IF n > 0 THEN RETURN 1; END IF;\n"
      "    RETURN 0;\n"
      "  END;\n"
      "  FUNCTION NOME(p NUMBER) RETURN VARCHAR2 IS v VARCHAR2(40);\n"
      "  BEGIN\n"
      "    SELECT NOME INTO v FROM NAVIR_FIS.CONTA WHERE CODIGO = p;\n"
      "    RETURN v;\n"
      "  EXCEPTION WHEN NO_DATA_FOUND THEN RETURN NULL;\n"
      "  END;\n"
      "END;");
  // DOBRA raises an error for negative numbers and EXIGE for null, which lets the cases show
  // whether an error comes from a call whose result is really used. A null passes through DOBRA
  // and gives null, because n < 0 is then not true.
  a_->Execute(
      "CREATE FUNCTION NAVIR.DOBRA(n NUMBER) RETURN NUMBER IS BEGIN\n"
      "  IF n < 0 THEN RAISE_APPLICATION_ERROR(-20001, 'negativo: ' || n); END IF;\n"
      "  RETURN n * 2; END;");
  a_->Execute(
      "CREATE FUNCTION NAVIR.EXIGE(n NUMBER) RETURN NUMBER IS BEGIN\n"
      "  IF n IS NULL THEN RAISE_APPLICATION_ERROR(-20002, 'sem valor'); END IF;\n"
      "  RETURN n; END;");
  a_->Execute(
      "CREATE FUNCTION NAVIR.SOMA(a NUMBER, b NUMBER) RETURN NUMBER IS BEGIN RETURN a + b; END;");
  a_->Execute(
      "CREATE FUNCTION NAVIR.VENCE(d DATE, dias NUMBER) RETURN DATE IS BEGIN RETURN d + dias; "
      "END;");
  a_->Execute(
      "CREATE FUNCTION NAVIR.ROTULO(s VARCHAR2) RETURN VARCHAR2 IS BEGIN RETURN '[' || s || ']'; "
      "END;");
  a_->Execute(
      "CREATE VIEW NAVIR_FIS.CONTA_FOLHA AS SELECT CODIGO, NAVIR.PKG_CONTA.NOME(PAI) GRUPO FROM "
      "NAVIR_FIS.CONTA WHERE NAVIR.PKG_CONTA.POSSUI_FILHOS(CODIGO) = 0");
  // A view over a view, so the calls in the inner one have to work from two levels down.
  a_->Execute(
      "CREATE VIEW NAVIR_FIS.CONTA_FOLHA_2 AS SELECT CODIGO, NVL(GRUPO, '-') GRUPO FROM "
      "NAVIR_FIS.CONTA_FOLHA");
  // Traced results: for account 1 the largest DOBRA(F.CODIGO + C.CODIGO) is (3 + 1) * 2 = 8.
  // Sorting by name gives Ativo, Banco, Caixa, Passivo, hence 1, 3, 2, 4. VENCE adds 1 / 2 day to
  // midnight and gets noon, and one day after 29 February 2024 is 1 March with the time of day
  // kept. A fraction is written without its leading zero, so 1 / 4 shows as .25.
  struct Case {
    const char* sql;
    const char* rows;
  } cases[] = {
      {"SELECT C.CODIGO FROM NAVIR_FIS.CONTA C WHERE "
       "NAVIR.PKG_CONTA.POSSUI_FILHOS(C.CODIGO) = 0 ORDER BY 1",
       "2\n3\n4\n"},
      {"SELECT CODIGO, DECODE(PAI, NULL, 'raiz', SUBSTR(NAVIR.PKG_CONTA.NOME(PAI), 1, 3)) FROM "
       "NAVIR_FIS.CONTA ORDER BY CODIGO",
       "1|raiz\n2|Ati\n3|Ati\n4|raiz\n"},
      {"SELECT X.N, COUNT(*) FROM (SELECT NAVIR.PKG_CONTA.POSSUI_FILHOS(CODIGO) N FROM "
       "NAVIR_FIS.CONTA) X GROUP BY X.N ORDER BY 1",
       "0|3\n1|1\n"},
      {"SELECT C.CODIGO, (SELECT MAX(NAVIR.DOBRA(F.CODIGO + C.CODIGO)) FROM NAVIR_FIS.CONTA F "
       "WHERE F.PAI = C.CODIGO) FROM NAVIR_FIS.CONTA C ORDER BY 1",
       "1|8\n2|\n3|\n4|\n"},
      {"SELECT C.CODIGO FROM NAVIR_FIS.CONTA C WHERE EXISTS (SELECT 1 FROM NAVIR_FIS.CONTA F "
       "WHERE F.PAI = C.CODIGO AND NAVIR.DOBRA(F.CODIGO) = 6)",
       "1\n"},
      {"SELECT CODIGO, GRUPO FROM NAVIR_FIS.CONTA_FOLHA ORDER BY 1", "2|Ativo\n3|Ativo\n4|\n"},
      {"SELECT * FROM NAVIR_FIS.CONTA_FOLHA_2 WHERE CODIGO > 2 ORDER BY 1", "3|Ativo\n4|-\n"},
      {"SELECT CODIGO FROM NAVIR_FIS.CONTA ORDER BY NAVIR.PKG_CONTA.NOME(CODIGO)", "1\n3\n2\n4\n"},
      {"SELECT NAVIR.DOBRA(NAVIR.DOBRA(CODIGO)) FROM NAVIR_FIS.CONTA ORDER BY 1", "4\n8\n12\n16\n"},
      // EXIGE(NULL) is asked first (its argument not known yet), never used.
      {"SELECT NAVIR.EXIGE(NAVIR.DOBRA(CODIGO)) FROM NAVIR_FIS.CONTA ORDER BY 1", "2\n4\n6\n8\n"},
      // The branch an error would be raised in is not taken.
      {"SELECT DECODE(SIGN(CODIGO - 2), -1, 0, NAVIR.DOBRA(CODIGO - 2)) FROM NAVIR_FIS.CONTA "
       "ORDER BY 1",
       "0\n0\n2\n4\n"},
      {"SELECT CODIGO, NAVIR.DOBRA(PAI) FROM NAVIR_FIS.CONTA ORDER BY 1", "1|\n2|2\n3|2\n4|\n"},
      {"SELECT TO_CHAR(NAVIR.VENCE(ABERTA, CODIGO / 2), 'YYYY-MM-DD HH24:MI:SS') FROM "
       "NAVIR_FIS.CONTA WHERE ABERTA IS NOT NULL ORDER BY 1",
       "2024-01-31 12:00:00\n2024-03-01 13:45:10\n"},
      {"SELECT NAVIR.ROTULO(SIGLA), NAVIR.ROTULO(SIGLA || '-' || CODIGO / 4) FROM "
       "NAVIR_FIS.CONTA ORDER BY CODIGO",
       "[AT  ]|[AT  -.25]\n[CX  ]|[CX  -.5]\n[]|[-.75]\n[PS  ]|[PS  -1]\n"},
      // A literal beside a column.
      {"SELECT NAVIR.SOMA(CODIGO, 0.5) FROM NAVIR_FIS.CONTA WHERE CODIGO < 3 ORDER BY 1",
       "1.5\n2.5\n"},
  };
  for (const Case& c : cases) {
    // Rows() can throw, and the trace names the statement in a failure where the loop alone would
    // not tell which case it was.
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Rows(*a_, c.sql), c.rows);
  }
  // A bind beside a column, a number or a text the statement also uses
  // elsewhere.
  auto mixed = a_->Prepare(
      "SELECT NAVIR.SOMA(:base, CODIGO) FROM NAVIR_FIS.CONTA WHERE NAVIR.SOMA(:base, CODIGO) < "
      "13 AND CODIGO + :base > 0 ORDER BY 1");
  // The one prepared statement is bound again and reopened. :base stands in it three times and is
  // set once. As a number or as text it must give the same sums: 10 + 1 = 11 and 10 + 2 = 12 pass,
  // and 13 is not below 13.
  for (const Value& base : {Value::Integer(10), Value::Text("10")}) {
    mixed->Bind("BASE", base);
    auto cursor = mixed->Open();
    std::string got;
    while (cursor->Next()) got += engine::ValueToText(cursor->Get(0), a_->Nls()) + "\n";
    EXPECT_EQ(got, "11\n12\n");
  }

  // The function's error, raised where its result is used.
  auto error_of_rows = [&](const std::string& sql) -> std::string {
    // Reads the rows to the end, because an error may come up while fetching and not when the
    // query is opened. Only the first line of the message is kept, so lines that follow it do not
    // matter. Without a line break, find() gives npos and substr() keeps the whole text.
    try {
      Rows(*a_, sql);
    } catch (const engine::OraError& e) {
      return e.Message().substr(0, e.Message().find('\n'));
    }
    return "ok";
  };
  // Account 1 gives 1 - 2 = -1, which DOBRA refuses.
  EXPECT_EQ(error_of_rows("SELECT NAVIR.DOBRA(CODIGO - 2) FROM NAVIR_FIS.CONTA"),
            "ORA-20001: negativo: -1");
  // Accounts 1 and 4 have no PAI, so the condition itself needs the result of EXIGE(NULL) and the
  // error has to come out.
  EXPECT_EQ(error_of_rows("SELECT CODIGO FROM NAVIR_FIS.CONTA WHERE NAVIR.EXIGE(PAI) > 0"),
            "ORA-20002: sem valor");

  // DML: a NOT NULL column set from a call, rows chosen by a call.
  EXPECT_EQ(a_->Execute("UPDATE NAVIR_FIS.CONTA C SET NOME = NAVIR.PKG_CONTA.NOME(PAI) || '/' || "
                        "NOME WHERE NAVIR.PKG_CONTA.POSSUI_FILHOS(C.CODIGO) = 0 AND PAI IS NOT "
                        "NULL"),
            2);
  // Accounts 1 and 4 have no parent, so the statement reads them and adds 11 and 14 to the same
  // table.
  EXPECT_EQ(a_->Execute("INSERT INTO NAVIR_FIS.CONTA (CODIGO, PAI, NOME) SELECT CODIGO + 10, "
                        "CODIGO, NAVIR.PKG_CONTA.NOME(CODIGO) FROM NAVIR_FIS.CONTA WHERE PAI IS "
                        "NULL"),
            2);
  // NOME(1 + 1) reads account 2, which the UPDATE above has already renamed to Ativo/Caixa, and
  // ROTULO puts the brackets around it.
  EXPECT_EQ(a_->Execute("INSERT INTO NAVIR_FIS.CONTA (CODIGO, NOME) VALUES (20, "
                        "NAVIR.ROTULO(NAVIR.PKG_CONTA.NOME(1 + 1)))"),
            1);
  EXPECT_EQ(Rows(*a_, "SELECT CODIGO, PAI, NOME FROM NAVIR_FIS.CONTA ORDER BY 1"),
            "1||Ativo\n2|1|Ativo/Caixa\n3|1|Ativo/Banco\n4||Passivo\n11|1|Ativo\n14|4|Passivo\n"
            "20||[Ativo/Caixa]\n");
  // Twice the code exceeds 20 for 11, 14 and 20, so the three rows inserted above go and the
  // original four remain.
  EXPECT_EQ(a_->Execute("DELETE FROM NAVIR_FIS.CONTA WHERE NAVIR.DOBRA(CODIGO) > 20"), 3);
  // In a transaction: a failing call leaves the statement's rows as they
  // were, and the work before it stays.
  a_->StartTransaction();
  a_->Execute("UPDATE NAVIR_FIS.CONTA SET NOME = 'Raiz' WHERE CODIGO = 1");
  // The call fails for account 1, where the argument is -1. The 23 characters kept are exactly the
  // length of the expected text, which drops any lines after it.
  EXPECT_EQ(ErrorOf(*a_, "UPDATE NAVIR_FIS.CONTA SET PAI = NAVIR.DOBRA(CODIGO - 2)").substr(0, 23),
            "ORA-20001: negativo: -1");
  // Account 11 was deleted above, so NOME(11) returns null for row 1 and the NOT NULL column
  // refuses it.
  EXPECT_EQ(ErrorOf(*a_, "UPDATE NAVIR_FIS.CONTA SET NOME = NAVIR.PKG_CONTA.NOME(CODIGO + 10)"),
            "ORA-01407: cannot update (\"NAVIR_FIS\".\"CONTA\".\"NOME\") to NULL");
  EXPECT_EQ(a_->Execute("UPDATE NAVIR_FIS.CONTA SET PAI = NAVIR.DOBRA(PAI) WHERE PAI IS NOT NULL"),
            2);
  a_->Commit();
  // The name Raiz was set before the two failures and is still there. PAI went from 1 to 2 in rows
  // 2 and 3 by the last UPDATE alone, with no trace of the failed ones.
  EXPECT_EQ(Rows(*a_, "SELECT CODIGO, PAI, NOME FROM NAVIR_FIS.CONTA ORDER BY 1"),
            "1||Raiz\n2|2|Ativo/Caixa\n3|2|Ativo/Banco\n4||Passivo\n");
}

// A unit whose body does not compile is stored invalid with its first error
// (ORA-24344 to the caller, the error in ALL_ERRORS, INVALID in ALL_OBJECTS);
// what calls it fails as in Oracle; replacing it with a body that compiles
// makes it valid again.
TEST_F(PlsqlPackageTest, UnitsThatDoNotCompileAreStoredInvalid) {
  // ORA-24344 reaches the caller as an error even though the unit is stored, so these statements
  // go through ErrorOf(), as a plain Execute() would throw.
  const std::string created = "ORA-24344: success with compilation error";
  EXPECT_EQ(ErrorOf(*a_, "CREATE PACKAGE BODY NAVIR.SEM_SPEC IS END;"), created);
  a_->Execute("CREATE PACKAGE NAVIR.P2 IS PROCEDURE X; FUNCTION F RETURN NUMBER; END;");
  // The body defines neither X nor F, and yet ALL_ERRORS below holds one row for it, for X,
  // because the first error is the one kept.
  EXPECT_EQ(ErrorOf(*a_, "CREATE PACKAGE BODY NAVIR.P2 IS END;"), created);
  EXPECT_EQ(ErrorOf(*a_, "CREATE PROCEDURE NAVIR.QUEBRADA IS\nBEGIN\n  NULL\nEND;"), created);
  EXPECT_EQ(ErrorOf(*a_, "CREATE FUNCTION NAVIR.FQ RETURN NUMBER IS BEGIN RETURN 1 END;"), created);
  // Positions count from the word after CREATE. In the text of FQ, END is the 51st character
  // counted from FUNCTION; counted from CREATE it would be the 58th.
  EXPECT_EQ(Rows(*a_,
                 "SELECT NAME, TYPE, SEQUENCE, LINE, POSITION, TEXT, MESSAGE_NUMBER FROM "
                 "ALL_ERRORS WHERE OWNER = 'NAVIR' ORDER BY NAME, TYPE"),
            "FQ|FUNCTION|1|1|51|PLS-00103: Encountered the symbol \"END\"|103\n"
            "P2|PACKAGE BODY|1|1|21|PLS-00323: subprogram or cursor 'X' is declared in a "
            "package specification and must be defined in the package body|323\n"
            "QUEBRADA|PROCEDURE|1|4|1|PLS-00103: Encountered the symbol \"END\"|103\n"
            "SEM_SPEC|PACKAGE BODY|1|1|1|PLS-00304: cannot compile body of 'SEM_SPEC' without "
            "its specification|304\n");
  // A body that fails leaves its specification valid, so the package has two rows with different
  // states.
  EXPECT_EQ(Rows(*a_,
                 "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM ALL_OBJECTS WHERE OWNER = 'NAVIR' "
                 "AND OBJECT_NAME IN ('P2', 'QUEBRADA') ORDER BY 1, 2"),
            "P2|PACKAGE|VALID\nP2|PACKAGE BODY|INVALID\nQUEBRADA|PROCEDURE|INVALID\n");
  // The call compiles against the valid specification, and the error is about the body. A
  // standalone procedure that is invalid is refused when the calling block is compiled, so its
  // error below has the position of the call.
  EXPECT_EQ(ErrorOf(*a_, "BEGIN NAVIR.P2.X; END;"),
            "ORA-04063: package body \"NAVIR.P2\" has errors");
  EXPECT_EQ(ErrorOf(*a_, "SELECT NAVIR.P2.F FROM DUAL"),
            "ORA-04063: package body \"NAVIR.P2\" has errors");
  EXPECT_EQ(ErrorOf(*a_, "BEGIN\n  NAVIR.QUEBRADA;\nEND;"),
            "ORA-06550: line 2, column 3:\nPLS-00905: object NAVIR.QUEBRADA is invalid");
  // The same kind of invalid unit gives ORA-06575 when a query calls it, not the PLS-00905 of a
  // block.
  EXPECT_EQ(ErrorOf(*a_, "SELECT NAVIR.FQ FROM DUAL"),
            "ORA-06575: Package or function FQ is in an invalid state");
  // Another connection sees the same; a head that does not read stores nothing.
  EXPECT_EQ(ErrorOf(*b_, "BEGIN NAVIR.QUEBRADA; END;"),
            "ORA-06550: line 1, column 7:\nPLS-00905: object NAVIR.QUEBRADA is invalid");
  // IS is read here as the procedure's name, so the symbol that does not fit is BEGIN, the 14th
  // character from PROCEDURE on. The head is unreadable, and the caller gets the syntax error
  // itself and not ORA-24344.
  EXPECT_EQ(ErrorOf(*a_, "CREATE PROCEDURE IS BEGIN NULL; END;"),
            "ORA-06550: line 1, column 14:\nPLS-00103: Encountered the symbol \"BEGIN\"");

  a_->Execute("CREATE OR REPLACE PROCEDURE NAVIR.QUEBRADA IS BEGIN NULL; END;");
  a_->Execute("BEGIN NAVIR.QUEBRADA; END;");
  a_->Execute("BEGIN NAVIR.QUEBRADA; END;");
  // b_ was told above that this procedure is invalid, so the call also shows that it picks up the
  // replacement made by a_.
  b_->Execute("BEGIN NAVIR.QUEBRADA; END;");
  EXPECT_EQ(Rows(*a_, "SELECT COUNT(*) FROM ALL_ERRORS WHERE NAME = 'QUEBRADA'"), "0\n");
  // Dropping the package takes its body along, and the body's row in ALL_ERRORS with it.
  a_->Execute("DROP PACKAGE NAVIR.P2");
  EXPECT_EQ(Rows(*a_, "SELECT COUNT(*) FROM ALL_ERRORS WHERE NAME = 'P2'"), "0\n");
}

// DBMS_OUTPUT: lines are kept only while enabled, PUT joins a line until
// NEW_LINE, GET_LINE hands them over in order (status 1 when none is left),
// and ENABLE's limit holds.
TEST_F(PlsqlPackageTest, DbmsOutputKeepsLinesForTheClient) {
  const char* get = "BEGIN DBMS_OUTPUT.GET_LINE(:L, :S); END;";
  // Fetches lines until the status is no longer 0 and ends each with '|'. An empty line therefore
  // shows as a lone '|', while no lines at all give an empty string. Both binds are set back to
  // typed nulls in every round, so a value from the round before cannot be taken for a new one.
  auto read_all = [&] {
    std::string lines;
    auto st = a_->Prepare(get);
    while (true) {
      st->Bind("L", engine::Value::Null(engine::ValueType::kText));
      st->Bind("S", engine::Value::Null(engine::ValueType::kInteger));
      st->Execute();
      if (st->BindValue("S").AsFloat() != 0) return lines;
      lines += (st->BindValue("L").IsNull() ? "" : st->BindValue("L").AsText()) + "|";
    }
  };
  // Output has not been enabled yet in this session, so the line is dropped and not saved for
  // later.
  a_->Execute("BEGIN DBMS_OUTPUT.PUT_LINE('antes'); END;");
  EXPECT_EQ(read_all(), "");
  a_->Execute(
      "BEGIN DBMS_OUTPUT.ENABLE; DBMS_OUTPUT.PUT_LINE('um'); DBMS_OUTPUT.PUT('a'); "
      "SYS.DBMS_OUTPUT.PUT(2); DBMS_OUTPUT.NEW_LINE; DBMS_OUTPUT.PUT_LINE(NULL); "
      "DBMS_OUTPUT.PUT('aberta'); END;");
  // The lines are um, then a and 2 joined by NEW_LINE, then the empty one from PUT_LINE(NULL). The
  // text aberta has no line end yet, so it is not handed over.
  EXPECT_EQ(read_all(), "um|a2||");
  // The unfinished text has outlived both its own block and the reading in between, and ending the
  // line now makes it readable.
  a_->Execute("BEGIN DBMS_OUTPUT.NEW_LINE; END;");
  EXPECT_EQ(read_all(), "aberta|");
  // Unread lines go at the next write after a read, as in Oracle.
  a_->Execute("BEGIN DBMS_OUTPUT.PUT_LINE('x'); DBMS_OUTPUT.PUT_LINE('y'); END;");
  auto one = a_->Prepare(get);
  one->Bind("L", engine::Value::Null(engine::ValueType::kText));
  one->Bind("S", engine::Value::Null(engine::ValueType::kInteger));
  // Takes x and leaves y unread, so the next write discards y and z is the one line left.
  one->Execute();
  a_->Execute("BEGIN DBMS_OUTPUT.PUT_LINE('z'); END;");
  EXPECT_EQ(read_all(), "z|");
  // 300 lines of 10 characters are at least 3000 bytes, so the loop passes the limit of 2000
  // before it ends.
  EXPECT_EQ(ErrorOf(*a_,
                    "BEGIN DBMS_OUTPUT.ENABLE(2000); FOR i IN 1 .. 300 LOOP "
                    "DBMS_OUTPUT.PUT_LINE('0123456789'); END LOOP; END;"),
            "ORA-20000: ORU-10027: buffer overflow, limit of 2000 bytes");
  EXPECT_EQ(ErrorOf(*a_, "BEGIN DBMS_OUTPUT.PUT_LINE('a', 'b'); END;"),
            "ORA-06550: line 1, column 7:\nPLS-00306: wrong number or types of arguments in "
            "call to 'PUT_LINE'");
  a_->Execute("BEGIN DBMS_OUTPUT.DISABLE; DBMS_OUTPUT.PUT_LINE('depois'); END;");
  // Neither the line written after DISABLE nor what the overflowing loop had written before it is
  // handed over.
  EXPECT_EQ(read_all(), "");
  EXPECT_EQ(ErrorOf(*b_, "BEGIN DBMS_OUTPUT.NADA; END;"),
            "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'DBMS_OUTPUT.NADA' must be "
            "declared");
}

// ALTER SESSION run inside a procedure changes the session of the caller and lasts after the
// procedure returns. b_, on the same database, keeps its own date format.
TEST_F(PlsqlPackageTest, ExecuteImmediateChangesTheSessionFromAProcedure) {
  a_->Execute(
      "CREATE OR REPLACE PROCEDURE NAVIR.SET_NLS_PARAMETERS IS\n"
      "BEGIN\n"
      "  EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_DATE_FORMAT = ''DD-MM-YYYY''';\n"
      "  EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '',.''';\n"
      "END;");
  a_->Execute("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ(a_->Nls().date_format, "DD-MM-YYYY");
  EXPECT_EQ(a_->Nls().decimal_char, ',');
  EXPECT_EQ(b_->Nls().date_format, "DD/MM/YYYY HH24:MI:SS");
  // TO_CHAR without a format uses the session's NLS_DATE_FORMAT, so the new setting is seen to
  // work in SQL and not just in Nls().
  EXPECT_EQ(Rows(*a_, "SELECT TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY')) FROM DUAL"),
            "05-03-2024\n");
  // USING supplies 21 for :a inside the dynamic text, and INTO puts 42 in n. That :a is separate
  // from :r, which belongs to the outer block.
  EXPECT_EQ(Result(*a_,
                   "DECLARE n NUMBER; BEGIN EXECUTE IMMEDIATE 'SELECT :a * 2 FROM DUAL' INTO "
                   "n USING 21; :r := n; END;"),
            "42");
}

}  // namespace

namespace {

// Inputs the fuzz targets (fuzz/) found crashing: each now ends in an ORA- error.
TEST(PlsqlFuzzFindings, GiveOraErrors) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"CREATE TABLE NAVIR.T (ID NUMBER(3333333333333333))", "ORA-01426: numeric overflow"},
  };
  // A plain TEST has no fixture, so the connection is opened here and the check for a missing
  // server is repeated.
  auto c = Memory();
  if (!c) GTEST_SKIP() << "PostgreSQL is not installed here";
  for (const Case& k : cases) EXPECT_EQ(ErrorOf(*c, k.text), k.error) << k.text;
  // Nesting deep enough to exhaust the stack of a recursive parser.
  std::string nots = "SELECT ";
  // The nesting is far beyond the parser's limit of 200, so the statement has to be refused by
  // counting levels and not by running out of stack.
  for (int i = 0; i < 20000; ++i) nots += "NOT ";
  std::string parens =
      "BEGIN :r := " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; END;";
  std::string chain = "SELECT 1";
  // A chain of additions has no brackets, but each operator puts the expression so far one level
  // deeper, so it is held to a limit of its own, 1000.
  for (int i = 0; i < 10000; ++i) chain += "+1";
  EXPECT_EQ(ErrorOf(*c, chain + " FROM DUAL"),
            "ORA-03001: unimplemented feature: expressions more than 1000 deep, counting each "
            "operator of a chain and each level of nesting");
  std::string blocks;
  for (int i = 0; i < 5000; ++i) blocks += "BEGIN ";
  EXPECT_EQ(ErrorOf(*c, nots + "1 FROM DUAL"),
            "ORA-03001: unimplemented feature: expressions nested more than 200 deep");
  // Column 13 is the first bracket: the error points at the start of the expression and not at the
  // level where the limit was reached.
  EXPECT_EQ(ErrorOf(*c, parens),
            "ORA-06550: line 1, column 13:\nPL/SQL: ORA-03001: unimplemented feature: expressions "
            "nested more than 200 deep");
  // Each "BEGIN " takes 6 characters, and 64 * 6 + 1 = 385, so parsing stops at the 65th block.
  // That fits a block using two of the 128 levels.
  EXPECT_EQ(ErrorOf(*c, blocks),
            "ORA-06550: line 1, column 385:\nPLS-00999: implementation restriction (may be "
            "temporary) nesting deeper than 128 levels");
}

}  // namespace
