/*
 * Checks that exceptionText gives the what() of a std::exception and one fixed sentence for
 * anything else, a null pointer included. The table's throwers run inside thrown, which catches
 * and passes on the exception.
 */
#include <vornis/internal/ExceptionText.h>

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using vornis::exceptionText;

namespace {

const std::string NOT_STANDARD = "an exception that is not a std::exception";

std::exception_ptr thrown(void (*thrower)()) {
  try {
    thrower();
  } catch (...) {
    return std::current_exception();
  }
  // Reached only if thrower returns without throwing; exceptionText would then get a null pointer.
  return nullptr;
}

TEST(ExceptionText, NamesWhatWasThrown) {
  struct Case {
    void (*thrower)();
    std::string expected;
  };
  const Case cases[] = {
      {[] { throw std::runtime_error("disk on fire"); }, "disk on fire"},
      {[] { throw std::out_of_range("index 7"); }, "index 7"},
      {[] { throw 42; }, NOT_STANDARD},
      {[] { throw "a bare string"; }, NOT_STANDARD},
  };
  for (const Case& c : cases) EXPECT_EQ(exceptionText(thrown(c.thrower)), c.expected);
}

TEST(ExceptionText, NullPointerIsNotRethrown) {
  EXPECT_EQ(exceptionText(nullptr), NOT_STANDARD);
}

}  // namespace
