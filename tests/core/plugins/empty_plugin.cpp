// A library that loads fine but registers no plugin.
extern "C" int vornisTestEmptyPluginValue() {
  return 42;
}
