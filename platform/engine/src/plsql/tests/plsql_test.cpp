#include <gtest/gtest.h>

#include "engine/engine.h"

TEST(Plsql, Smoke) {
  auto c = engine::Session::Default().OpenTrusted(":memory:", "SYSTEM");
  c->Execute("BEGIN NULL; END;");
}
