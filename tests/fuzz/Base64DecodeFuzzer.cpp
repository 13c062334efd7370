// base64Decode on any bytes, checked against a plain model of the lenient decoder
// (alphabet characters up to the first NUL, 6 bits each, whole bytes kept), and
// base64Encode of the same bytes read back exactly.

#include "Base64.hpp"
#include "FuzzCheck.hpp"

#include <cstdint>
#include <cstring>
#include <string>

using rotanova::fuzz::check;

namespace {

int sextet(unsigned char c)
{
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (c == 0)
        return -1;
    const char* at = std::strchr(alphabet, c);
    return at != nullptr ? static_cast<int>(at - alphabet) : -1;
}

// The decoder's contract, written as simply as possible.
std::string modelDecode(const uint8_t* data, size_t size)
{
    std::string bits;
    for (size_t i = 0; i < size && data[i] != 0; ++i) {
        const int v = sextet(data[i]);
        if (v < 0)
            continue;
        for (int b = 5; b >= 0; --b)
            bits += ((v >> b) & 1) ? '1' : '0';
    }
    std::string out;
    for (size_t i = 0; i + 8 <= bits.size(); i += 8) {
        unsigned byte = 0;
        for (size_t b = 0; b < 8; ++b)
            byte = byte * 2 + (bits[i + b] == '1' ? 1 : 0);
        out += static_cast<char>(byte);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rotanova;
    const auto* text = reinterpret_cast<const char*>(data);

    const std::string decoded = base64Decode(text, size);
    check(decoded == modelDecode(data, size), "decoding skips foreign bytes and stops at NUL");

    // The NUL-terminated form reads the same text.
    const std::string terminated(text, size);
    check(base64Decode(terminated.c_str()) == base64Decode(terminated.c_str(), terminated.size() + 1),
          "the NUL-terminated form decodes up to the NUL");

    // Encoding: the exact length, only the alphabet and trailing padding, and back again.
    const std::string encoded = base64Encode(data, size);
    check(encoded.size() == (size + 2) / 3 * 4, "encoded length is (n + 2) / 3 * 4");
    const size_t padding = size % 3 == 0 ? 0 : 3 - size % 3;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const bool padded = i >= encoded.size() - padding;
        check(padded ? encoded[i] == '=' : sextet(static_cast<unsigned char>(encoded[i])) >= 0,
              "encoded text is alphabet characters then padding");
    }
    check(base64Decode(encoded.c_str(), encoded.size()) == terminated, "decode(encode(bytes)) gives the bytes");

    // Decoding what was decoded and re-encoded changes nothing.
    const std::string again = base64Encode(decoded);
    check(base64Decode(again.c_str(), again.size()) == decoded, "re-encoding the decoded bytes reads back");
    return 0;
}
