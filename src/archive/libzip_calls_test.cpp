#include "archive/libzip_calls.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

// How many entries of the table are set.
size_t set_entries(const LibzipCalls& calls) {
  size_t set = 0;
#define KESTROW_LIBZIP_COUNT(name) set += calls.name != nullptr ? 1 : 0;
  KESTROW_LIBZIP_FUNCTIONS(KESTROW_LIBZIP_COUNT)
#undef KESTROW_LIBZIP_COUNT
  return set;
}

constexpr size_t kFunctions = sizeof(LibzipCalls) / sizeof(void (*)());

TEST(LibzipCalls, TheProgramsLibzipHasEveryFunction) {
  const LibzipLoad& load = libzip_load();
  EXPECT_EQ(load.failure, "");
  EXPECT_EQ(set_entries(load.calls), kFunctions);
  EXPECT_EQ(&libzip_load(), &load) << "loaded once";
}

#if defined(KESTROW_LIBZIP_LINKED)
TEST(LibzipCalls, ALibraryThatCannotBeLoadedIsNamedWithTheLoadersReason) {
  GTEST_SKIP() << "libzip is linked in: nothing is loaded";
}
#else
// Either failure leaves the table empty, so that nothing half-loaded is called, and says which library
// and why in the loader's own words.
TEST(LibzipCalls, ALibraryThatCannotBeLoadedIsNamedWithTheLoadersReason) {
  const struct {
    const char* library;
    std::string reason;
  } cases[] = {
      {"libkestrow-no-such-library.so.1",
       "libkestrow-no-such-library.so.1: cannot open shared object file: No such file or directory"},
      // The C library is there, but holds none of libzip's functions.
      {"libc.so.6", "undefined symbol: zip_close"},
  };
  for (const auto& c : cases) {
    const LibzipLoad load = load_libzip(c.library);
    EXPECT_EQ(set_entries(load.calls), 0u) << c.library;
    EXPECT_TRUE(load.failure.starts_with(std::string("the zip library ") + c.library + " cannot be loaded ("))
        << load.failure;
    EXPECT_NE(load.failure.find(c.reason), std::string::npos) << load.failure;
    EXPECT_TRUE(load.failure.ends_with(")")) << load.failure;
  }
}
#endif

}  // namespace
}  // namespace kestrow
