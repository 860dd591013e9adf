// Coercions into columns (ORA-12899, CHAR padding, '' as NULL) and the
// LISTAGG / WM_CONCAT aggregates, also as window functions.
#include <gtest/gtest.h>

#include "function_db.h"

namespace engine::testing {
namespace {

using CoerceSql = FunctionDb;

TEST_F(CoerceSql, ValueTooLargeAndPadding) {
  ExpectAll({
      {"ora_coerce_text('abcdefghijkl', 10, 'NAVIR.CLIENTE.NOME')",
       "ORA-12899: value too large for column \"NAVIR\".\"CLIENTE\".\"NOME\" (actual: 12, "
       "maximum: 10)"},
      {"ora_coerce_text('ab   ', 3, 'A.B.C')",
       "ORA-12899: value too large for column \"A\".\"B\".\"C\" (actual: 5, maximum: 3)"},
      {"ora_coerce_char('abcde', 4, 'A.B.C')",
       "ORA-12899: value too large for column \"A\".\"B\".\"C\" (actual: 5, maximum: 4)"},
      {"ora_coerce_text('ação', 4, 'A.B.C')", "'ação'"},
      {"ora_coerce_text(12.5, 10, 'A.B.C')", "'12.5'"},
      {"ora_coerce_text(7, NULL, 'A.B.C')", "'7'"},
      {"ora_coerce_text('', 10, 'A.B.C')", "NULL"},
      {"ora_coerce_text(NULL, 10, 'A.B.C')", "NULL"},
      {"ora_coerce_char('ab', 4, 'A.B.C')", "'ab  '"},
      {"ora_coerce_char('ab    ', 4, 'A.B.C')", "'ab  '"},
      {"ora_coerce_char('ç', 2, 'A.B.C')", "'ç '"},
      {"ora_coerce_number('5')", "5"},
      {"ora_coerce_number(' 2.5 ')", "2.5r"},
      {"ora_coerce_number('')", "NULL"},
      {"ora_coerce_number(x'01')", "ORA-00932: inconsistent datatypes: expected NUMBER got BLOB"},
  });
}

class AggregateSql : public FunctionDb {
 protected:
  void SetUp() override {
    FunctionDb::SetUp();
    Exec(
        "CREATE TABLE t(g TEXT, v, k);"
        "INSERT INTO t VALUES ('a', 'x', 2), ('a', 'y', 1), ('a', NULL, 0), ('a', 'z', NULL),"
        "                     ('b', 'p', 1), ('b', 'p', 2), ('b', 0.5, 3), ('c', NULL, 1);");
  }
};

TEST_F(AggregateSql, ListaggOrdersByKeysWithOracleNullOrdering) {
  EXPECT_EQ(Query("SELECT ora_listagg(v, ', ', 'A', k) FROM t GROUP BY g ORDER BY g"),
            "'y, x, z'|'p, p, .5'|NULL");
  EXPECT_EQ(Query("SELECT ora_listagg(v, '-', 'D', k) FROM t GROUP BY g ORDER BY g"),
            "'z-x-y'|'.5-p-p'|NULL");
  EXPECT_EQ(Query("SELECT ora_listagg(v, NULL, 'AD', g, k) FROM t WHERE g = 'b'"), "'.5pp'");
  EXPECT_EQ(Query("SELECT ora_listagg(v, ',') FROM t WHERE g = 'zz'"), "NULL");
}

TEST_F(AggregateSql, ListaggIsLimitedToVarchar2) {
  // 401 values of 9 bytes and 400 separators: 4009 bytes, one row fewer 3999.
  const std::string rows =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 401) ";
  EXPECT_EQ(Query(rows + "SELECT ora_listagg('abcdefghi', ',') FROM n"),
            "ORA-01489: result of string concatenation is too long");
  EXPECT_EQ(Query(rows + "SELECT length(ora_listagg('abcdefghi', ',')) FROM n WHERE i <= 400"),
            "3999");
  EXPECT_EQ(Query(rows + "SELECT length(ora_wm_concat('abcdefghi')) FROM n"), "4009");
  EXPECT_EQ(Query("SELECT ora_listagg(v) FROM t WHERE g = 'b'"), "'pp.5'");
}

TEST_F(AggregateSql, WmConcatAndDistinct) {
  EXPECT_EQ(Query("SELECT ora_wm_concat(v) FROM (SELECT v FROM t WHERE g = 'b' ORDER BY k)"),
            "'p,p,.5'");
  EXPECT_EQ(Query("SELECT ora_wm_concat(DISTINCT v) FROM t WHERE g = 'b' AND k < 3"), "'p'");
}

TEST_F(AggregateSql, ListaggAsWindowFunction) {
  EXPECT_EQ(Query("SELECT ora_listagg(v, '/', 'A', k) OVER (PARTITION BY g) FROM t "
                  "WHERE g = 'a' ORDER BY k"),
            "'y/x/z'|'y/x/z'|'y/x/z'|'y/x/z'");
  EXPECT_EQ(Query("SELECT ora_listagg(v, '/') OVER (ORDER BY k ROWS BETWEEN 1 PRECEDING AND "
                  "CURRENT ROW) FROM t WHERE g = 'b' ORDER BY k"),
            "'p'|'p/p'|'p/.5'");
}

}  // namespace
}  // namespace engine::testing
