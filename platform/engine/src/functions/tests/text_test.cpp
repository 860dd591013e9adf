// Character functions through SQL: case mapping with accents, character
// counting (UTF-8), NULL for Oracle's empty text, LIKE and its errors.
#include <gtest/gtest.h>

#include "function_db.h"

namespace engine::testing {
namespace {

using TextSql = FunctionDb;

TEST_F(TextSql, ErrorsFirst) {
  ExpectAll({
      {"ora_instr('abc', 'b', 1, 0)", "ORA-01428: argument '0' is out of range"},
      {"ora_trim('ab', 'B', 'xy')", "ORA-30001: trim set should have only one character"},
      {"ora_like('a', 'a\\', '\\')",
       "ORA-01424: missing or illegal character following the escape character"},
      {"ora_like('a', 'a\\b', '\\')",
       "ORA-01424: missing or illegal character following the escape character"},
      {"ora_like('a', 'a', '\\\\')",
       "ORA-01425: escape character must be character string of length 1"},
      {"ora_upper(x'00')", "ORA-00932: inconsistent datatypes: expected CHAR got BLOB"},
  });
}

TEST_F(TextSql, CaseWithAccents) {
  ExpectAll({
      {"ora_upper('ação çé ñ ü ÿ')", "'AÇÃO ÇÉ Ñ Ü Ÿ'"},
      {"ora_lower('AÇÃO ÉÍ ÔÕ Ł')", "'ação éí ôõ ł'"},
      {"ora_upper('straße')", "'STRAßE'"},
      {"ora_initcap('joão DA silva-ÇAÑO')", "'João Da Silva-Çaño'"},
      {"ora_initcap('1st place')", "'1st Place'"},
      {"ora_initcap('o''brien  x')", "'O'Brien  X'"},
      {"ora_initcap('ÉDSON')", "'Édson'"},
      {"ora_upper(NULL)", "NULL"},
      {"ora_upper('')", "NULL"},
      {"ora_upper(1.5)", "'1.5'"},
  });
}

TEST_F(TextSql, CharacterCounting) {
  ExpectAll({
      {"ora_substr('ação', 2, 2)", "'çã'"},
      {"ora_substr('abcdef', -3)", "'def'"},
      {"ora_substr('abcdef', -3, 2)", "'de'"},
      {"ora_substr('abc', 0, 2)", "'ab'"},
      {"ora_substr('abc', 2.9)", "'bc'"},
      {"ora_substr('abc', 5)", "NULL"},
      {"ora_substr('abc', 2, 0)", "NULL"},
      {"ora_substr('abc', 2, -1)", "NULL"},
      {"ora_substr('abc', -5)", "NULL"},
      {"ora_substr('abc', NULL)", "NULL"},
      {"ora_substr(12345, 2, 3)", "'234'"},
      {"ora_instr('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
      {"ora_instr('CORPORATE FLOOR', 'OR', -3, 2)", "2"},
      {"ora_instr('CORPORATE FLOOR', 'OR')", "2"},
      {"ora_instr('aaa', 'aa', 1, 2)", "2"},
      {"ora_instr('ação', 'ã')", "3"},
      {"ora_instr('abc', 'd')", "0"},
      {"ora_instr('abc', 'b', 0)", "0"},
      {"ora_instr('abc', '')", "NULL"},
      {"ora_length('ação')", "4"},
      {"ora_length('')", "NULL"},
      {"ora_length(12.5)", "4"},
      {"ora_lpad('7', 3, '0')", "'007'"},
      {"ora_lpad('ação', 6, '*')", "'**ação'"},
      {"ora_lpad('abcdef', 3)", "'abc'"},
      {"ora_lpad('a', 3)", "'  a'"},
      {"ora_lpad('a', 0)", "NULL"},
      {"ora_lpad('a', 3, NULL)", "NULL"},
      {"ora_rpad('ab', 5, 'xy')", "'abxyx'"},
      {"ora_rpad('ção', 4, 'é')", "'çãoé'"},
      {"ora_rpad(5, 3, '0')", "'500'"},
  });
}

TEST_F(TextSql, TrimsReplaceTranslate) {
  ExpectAll({
      {"ora_ltrim('xxabcxx', 'x')", "'abcxx'"},
      {"ora_ltrim('  abc')", "'abc'"},
      {"ora_rtrim('abc   ')", "'abc'"},
      {"ora_rtrim('abcxyx', 'xy')", "'abc'"},
      {"ora_ltrim('   ')", "NULL"},
      {"ora_ltrim('abc', NULL)", "NULL"},
      {"ora_trim('  ab  ', 'B', NULL)", "'ab'"},
      {"ora_trim('xxabxx', 'L', 'x')", "'abxx'"},
      {"ora_trim('xxabxx', 'T', 'x')", "'xxab'"},
      {"ora_trim('ççaçç', 'B', 'ç')", "'a'"},
      {"ora_trim(NULL, 'B', 'x')", "NULL"},
      {"ora_replace('abcabc', 'b')", "'acac'"},
      {"ora_replace('abc', 'b', NULL)", "'ac'"},
      {"ora_replace('abc', NULL, 'x')", "'abc'"},
      {"ora_replace('aaa', 'a', '')", "NULL"},
      {"ora_replace('ação', 'ç', 'c')", "'acão'"},
      {"ora_translate('ação', 'çã', 'ca')", "'acao'"},
      {"ora_translate('abc', 'abc', 'x')", "'x'"},
      {"ora_translate('abc', 'a', NULL)", "NULL"},
      {"ora_chr(65)", "'A'"},
      {"ora_chr(231)", "'ç'"},
      {"ora_chr(50087)", "'ç'"},
      {"ora_ascii('A')", "65"},
      {"ora_ascii('ça')", "231"},
      {"ora_ascii('€')", "14844588"},
      {"ora_ascii('')", "NULL"},
  });
}

TEST_F(TextSql, LikeIsCaseSensitive) {
  ExpectAll({
      {"ora_like('Abc', 'a%')", "0"},
      {"ora_like('abc', 'a%')", "1"},
      {"ora_like('ação', 'a_ão')", "1"},
      {"ora_like('ação', 'A_ÃO')", "0"},
      {"ora_like('abcabd', '%ab_')", "1"},
      {"ora_like('abcabd', '%ab')", "0"},
      {"ora_like('', '%')", "NULL"},
      {"ora_like('10%', '10\\%', '\\')", "1"},
      {"ora_like('105', '10\\%', '\\')", "0"},
      {"ora_like('a_b', 'a!_b', '!')", "1"},
      {"ora_like('a!b', 'a!!b', '!')", "1"},
      {"ora_like(NULL, 'a')", "NULL"},
      {"ora_like(123, '1%')", "1"},
  });
}

}  // namespace
}  // namespace engine::testing
