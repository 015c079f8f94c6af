// A library of 256 KiB of initialised data and nothing else: no code, no
// relocation, no zero-filled tail, so that the dynamic loader maps its data
// without reading a byte of it. Cut within the data, it loads, and only a
// read of the data finds the pages missing. Linked without start files or
// libraries (see CMakeLists.txt).
extern "C" {
__attribute__((used)) int vornisTestDataTable[1 << 16] = {1};
}
