// Test fixture: an in-memory SQLite database with the ora_ functions
// registered, a settable clock and the session's NLS settings, and Eval()
// that renders one expression's value so that a case table can compare it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "oracle_functions.h"

namespace engine::testing {

class FixedClock : public Clock {
 public:
  double Now() const override {
    ++reads_;
    return now_ + (ticking_ ? reads_ / 86400.0 : 0);
  }
  // Each reading one second later than the one before.
  void Tick() { ticking_ = true; }
  void Set(double now) { now_ = now; }

 private:
  double now_ = DateFromParts(2024, 3, 15, 10, 20, 30);
  bool ticking_ = false;
  mutable int reads_ = 0;
};

// Expected text of a result: INTEGER as digits ("3"), REAL with a marker
// ("3.5r"), TEXT quoted ("'abc'"), NULL as "NULL" and an error as its message.
class FunctionDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    context_.nls = &nls_;
    context_.clock = &clock_;
    RegisterOracleFunctions(db_, &context_);
  }
  void TearDown() override { sqlite3_close(db_); }

  // Runs `sql` and renders the first column of every row, rows joined by "|".
  std::string Query(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      return sqlite3_errmsg(db_);
    }
    std::string out;
    int rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (!first) out += "|";
      first = false;
      out += Render(stmt);
    }
    if (rc != SQLITE_DONE) out = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return out;
  }

  std::string Eval(const std::string& expression) { return Query("SELECT " + expression); }

  void Exec(const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
  }

  struct Case {
    std::string expression;
    std::string expected;
  };
  void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }

  sqlite3* db_ = nullptr;
  NlsSettings nls_;
  FixedClock clock_;
  FunctionContext context_;

 private:
  static std::string Render(sqlite3_stmt* stmt) {
    switch (sqlite3_column_type(stmt, 0)) {
      case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(stmt, 0));
      case SQLITE_FLOAT: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15gr", sqlite3_column_double(stmt, 0));
        return buf;
      }
      case SQLITE_NULL:
        return "NULL";
      default:
        return "'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "'";
    }
  }
};

}  // namespace engine::testing
