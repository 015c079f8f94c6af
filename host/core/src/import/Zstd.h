#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vornis {

/// Whether data starts with a zstd frame (its magic number).
bool isZstd(std::string_view data);

/// The decompressed content of data, one or more zstd frames, through
/// libzstd's streaming decoder. Throws ImportFailure ("name: reason") for
/// corrupt or truncated data, and as soon as the output passes limit bytes
/// (a small file may decompress to any size).
std::string decompressZstd(std::string_view data, const std::string& name, std::size_t limit);

/// Up to bytes of the decompressed start of data (what the first input
/// decodes to), for format detection; empty when it cannot be decoded.
std::string zstdPrefix(std::string_view data, std::size_t bytes);

}  // namespace vornis
