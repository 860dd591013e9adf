#include "os/clipboard.h"

#include <gtest/gtest.h>

namespace os {
namespace {

TEST(Clipboard, HoldsOneText) {
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasText());
  EXPECT_EQ(Clipboard().AsText(), "");
  Clipboard().SetAsText("****** Mensagem Exibida ******\nErro\n");
  Clipboard().SetAsText("ação");
  EXPECT_TRUE(Clipboard().HasText());
  EXPECT_EQ(Clipboard().AsText(), "ação");
  Clipboard().SetAsText("");
  EXPECT_TRUE(Clipboard().HasText());
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasText());
}

}  // namespace
}  // namespace os
