// Libraries opened at their first use: a function is found and called through, and a library
// or function that is not there is an error that names it, every time it is asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/os/LazyLibrary.h"

namespace {

std::string ErrorOf(LazyLibrary& library, const char* name) {
  try {
    library.Symbol(name);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

TEST(LazyLibraryTest, AFunctionOfAnInstalledLibraryIsCalledThrough) {
  LazyLibrary c("libc.so.6");
  auto length = reinterpret_cast<std::size_t (*)(const char*)>(c.Symbol("strlen"));
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("起床"), 6u);
  EXPECT_EQ(c.Symbol("strlen"), reinterpret_cast<void*>(length));  // opened once, found again
}

TEST(LazyLibraryTest, AMissingLibraryOrFunctionIsAnErrorThatNamesIt) {
  LazyLibrary missing("libtamiro-not-installed.so.0");
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_THAT(ErrorOf(missing, "strlen"), ::testing::HasSubstr("cannot open libtamiro-not-installed.so.0"));
  }
  LazyLibrary c("libc.so.6");
  EXPECT_EQ(ErrorOf(c, "tamiro_no_such_function"), "libc.so.6 lacks tamiro_no_such_function");
  EXPECT_NE(c.Symbol("strlen"), nullptr);  // the library itself stays usable
}

}  // namespace
