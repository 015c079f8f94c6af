// A valid shared library that registers no plugin: the loader must refuse it.
extern "C" int vornisTestNotAPlugin() {
  return 42;
}
