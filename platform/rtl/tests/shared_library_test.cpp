// A library loaded on first use: its functions resolve and work, and a
// library or function that is not there fails at that use with a message
// naming the library and what it is needed for.
#include "rtl/shared_library.h"

#include <gtest/gtest.h>

namespace {

std::string MessageOf(rtl::SharedLibrary& library, const char* name) {
  try {
    library.Symbol(name);
  } catch (const rtl::ESharedLibrary& e) {
    return e.Message();
  }
  return "";
}

TEST(SharedLibrary, ResolvesAFunctionOnFirstUse) {
  rtl::SharedLibrary library("libc.so.6", "the test");
  std::size_t (*length)(const char*) = nullptr;
  library.Resolve(length, "strlen");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("carne"), 5u);
}

TEST(SharedLibrary, AMissingLibraryOrFunctionFailsAtUseNamingTheLibrary) {
  rtl::SharedLibrary missing("libost-not-installed.so.9", "metafile pictures");
  const std::string message = MessageOf(missing, "anything");
  EXPECT_EQ(message.rfind("The library libost-not-installed.so.9, needed for metafile pictures, "
                          "cannot be loaded: ",
                          0),
            0u)
      << message;
  EXPECT_NE(message.find("libost-not-installed.so.9: cannot open shared object file"),
            std::string::npos)
      << message;
  // Asked again, it tries again and fails the same way.
  EXPECT_EQ(MessageOf(missing, "anything"), message);

  rtl::SharedLibrary libc("libc.so.6", "the test");
  EXPECT_EQ(MessageOf(libc, "ost_no_such_function"),
            "The library libc.so.6, needed for the test, has no function ost_no_such_function");
}

}  // namespace
