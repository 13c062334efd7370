#pragma once
// Standard base64 (RFC 4648 alphabet, padded, no line breaks). The decoder is
// lenient: it skips every byte outside the alphabet and drops an incomplete group.

#include <cstddef>
#include <string>

namespace rotanova {

std::string base64Encode(const void* bytes, std::size_t size);
inline std::string base64Encode(const std::string& bytes) { return base64Encode(bytes.data(), bytes.size()); }

// Decodes up to `length` bytes of `text` or up to its first NUL, whichever comes first.
std::string base64Decode(const char* text, std::size_t length);
std::string base64Decode(const char* text);

} // namespace rotanova
