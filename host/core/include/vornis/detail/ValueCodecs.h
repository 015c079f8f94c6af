#pragma once
// Implementation detail of the public headers, not API: may change in any release.
#include <string>
#include <vector>
#include <vornis/Color.h>
#include <vornis/Coord.h>
#include <vornis/Size.h>

namespace vornis {

// Text forms of property values, used by the generic PropertyInterface access.
// Numbers print as a standard stream does; a colour is "(r,g,b,a)"; a vector
// "(x,y,z)"; a list of points "((x,y,z),(x,y,z))"; a string is itself.

struct DoubleCodec {
  static constexpr const char* TYPE_NAME = "double";
  static std::string toString(double v);
  static bool fromString(const std::string& s, double& v);
};

struct IntegerCodec {
  static constexpr const char* TYPE_NAME = "int";
  static std::string toString(int v);
  static bool fromString(const std::string& s, int& v);
};

struct BooleanCodec {
  static constexpr const char* TYPE_NAME = "bool";
  static std::string toString(bool v);
  static bool fromString(const std::string& s, bool& v);  // "true"/"false"
};

struct StringCodec {
  static constexpr const char* TYPE_NAME = "string";
  static std::string toString(const std::string& v) { return v; }
  static bool fromString(const std::string& s, std::string& v) {
    v = s;
    return true;
  }
};

struct ColorCodec {
  static constexpr const char* TYPE_NAME = "color";
  static std::string toString(const Color& v);
  static bool fromString(const std::string& s, Color& v);
};

struct SizeCodec {
  static constexpr const char* TYPE_NAME = "size";
  static std::string toString(const Size& v);
  static bool fromString(const std::string& s, Size& v);
};

struct LayoutCodec {
  static constexpr const char* TYPE_NAME = "layout";
  static std::string toString(const Coord& v);
  static bool fromString(const std::string& s, Coord& v);
  static std::string toString(const std::vector<Coord>& v);
  static bool fromString(const std::string& s, std::vector<Coord>& v);
};

}  // namespace vornis
