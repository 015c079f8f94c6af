// A shared library that needs a function no library defines: loading it with
// every symbol resolved at load time must fail and name the symbol.
extern "C" int vornisTestMissingFunction();

namespace {
const int loaded = vornisTestMissingFunction();
}

extern "C" int vornisTestUnresolved() {
  return loaded;
}
