/*
 * Holds a colour as four bytes that compile-time code can build, compare and read back as bytes or
 * as floats.
 */
#pragma once
#include <ostream>

namespace vornis {

/// An RGBA colour, one byte per channel.
struct Color {
  unsigned char r = 0, g = 0, b = 0, a = 255;

  constexpr Color() = default;
  constexpr Color(unsigned char red, unsigned char green, unsigned char blue,
                  unsigned char alpha = 255)
      : r(red), g(green), b(blue), a(alpha) {}

  constexpr unsigned char getR() const { return r; }
  constexpr unsigned char getG() const { return g; }
  constexpr unsigned char getB() const { return b; }
  constexpr unsigned char getA() const { return a; }
  // The float divisor forces a float division: 51 gives 0.2 and 255 gives 1, where an integer one
  // would give 0 below 255.
  constexpr float getRGL() const { return r / 255.f; }
  constexpr float getGGL() const { return g / 255.f; }
  constexpr float getBGL() const { return b / 255.f; }
  constexpr float getAGL() const { return a / 255.f; }

  // Alpha counts too, so (0,0,0,0) and (0,0,0,255) differ.
  constexpr bool operator==(const Color& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
  constexpr bool operator!=(const Color& o) const { return !(*this == o); }
};

/// Writes "(r,g,b,a)".
std::ostream& operator<<(std::ostream& os, const Color& c);

}  // namespace vornis
