#pragma once
#include <exception>
#include <string>

namespace vornis {

/// The message of a caught exception, for reports that name what a plugin
/// threw: what() of a std::exception, a fixed text for anything else or for
/// a null pointer (rethrowing a null exception_ptr is undefined). O(length
/// of the message).
inline std::string exceptionText(std::exception_ptr error) {
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
    }
  }
  return "an exception that is not a std::exception";
}

}  // namespace vornis
