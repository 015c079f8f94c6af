/*
 * Decodes zstd data held in memory through libzstd's streaming decoder, either whole or just its
 * beginning. Both decoders loop over an input and an output buffer whose pos fields libzstd
 * advances, and the progress of those fields decides when to stop. The full decode reports bad
 * data and oversized output by throwing, while the prefix decode returns whatever it obtained.
 * Each call owns its own decoder, so nothing is shared between calls.
 */
#include "Zstd.h"

#include <zstd.h>

#include <algorithm>
#include <memory>
#include <new>

#include "ImportFailure.h"

namespace vornis {

namespace {

struct StreamFree {
  void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};
using Stream = std::unique_ptr<ZSTD_DStream, StreamFree>;

Stream newStream() {
  Stream stream(ZSTD_createDStream());
  if (!stream) throw std::bad_alloc();
  ZSTD_initDStream(stream.get());
  return stream;
}

// Uses the largest unit that divides evenly, so the text is exact: 1536 << 20 gives "1536 MiB",
// not a rounded GiB figure.
std::string describeBytes(std::size_t bytes) {
  if (bytes % (std::size_t(1) << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes % (std::size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

bool isZstd(std::string_view data) {
  return data.size() >= 4 && static_cast<unsigned char>(data[0]) == 0x28 &&
         static_cast<unsigned char>(data[1]) == 0xB5 &&
         static_cast<unsigned char>(data[2]) == 0x2F && static_cast<unsigned char>(data[3]) == 0xFD;
}

std::string decompressZstd(std::string_view data, const std::string& name, std::size_t limit) {
  auto fail = [&](const std::string& reason) -> void { throw ImportFailure(name + ": " + reason); };
  Stream stream = newStream();
  std::string out;
  // The size the first frame declares, when it does, sizes the output once.
  unsigned long long declared = ZSTD_getFrameContentSize(data.data(), data.size());
  // A declared size above limit only skips the reservation; the loop enforces the limit on the
  // bytes really produced.
  if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR &&
      declared <= limit)
    out.reserve(static_cast<std::size_t>(declared));
  ZSTD_inBuffer in{data.data(), data.size(), 0};
  std::size_t left = 0;  // what the decoder still expects of the current frame
  const std::size_t chunk = ZSTD_DStreamOutSize();
  // Input may be used up while the decoder still holds output, hence the test on left. At a
  // frame's end left is 0, and remaining input starts the next frame.
  while (in.pos < in.size || left != 0) {
    std::size_t used = out.size();
    // Checked before growing, so out exceeds limit by at most one chunk; the test after the loop
    // catches an excess from the final round.
    if (used > limit)
      fail("decompresses to more than " + describeBytes(limit) + "; expected at most " +
           describeBytes(limit));
    out.resize(used + chunk);
    ZSTD_outBuffer output{&out[used], chunk, 0};
    std::size_t before = in.pos;
    left = ZSTD_decompressStream(stream.get(), &output, &in);
    out.resize(used + output.pos);
    if (ZSTD_isError(left))
      fail(std::string("corrupt zstd data (") + ZSTD_getErrorName(left) + ")");
    // No input taken and no output given: the data ends inside a frame.
    if (left != 0 && in.pos == in.size && before == in.pos && output.pos == 0)
      fail("truncated zstd data; expected the rest of the frame");
  }
  if (out.size() > limit)
    fail("decompresses to more than " + describeBytes(limit) + "; expected at most " +
         describeBytes(limit));
  return out;
}

std::string zstdPrefix(std::string_view data, std::size_t bytes) {
  Stream stream(ZSTD_createDStream());
  if (!stream) return {};
  ZSTD_initDStream(stream.get());
  std::string out(bytes, '\0');
  ZSTD_inBuffer in{data.data(), data.size(), 0};
  ZSTD_outBuffer output{&out[0], bytes, 0};
  while (in.pos < in.size && output.pos < output.size) {
    std::size_t before = in.pos, produced = output.pos;
    // An error ends the loop but keeps the bytes decoded before it.
    if (ZSTD_isError(ZSTD_decompressStream(stream.get(), &output, &in))) break;
    if (in.pos == before && output.pos == produced) break;
  }
  out.resize(output.pos);
  return out;
}

}  // namespace vornis
