/*
 * Turns bytes into base64 text and back with plain shifts, the encoder working in three-byte
 * groups and the decoder in a running bit buffer fed by sextetOf, which lets it take text cut or
 * broken up anywhere.
 */
#include "Base64.hpp"

#include <cstdint>
#include <cstring>

namespace rotanova {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives the inverse of kAlphabet; -1 also covers "=", so the decoder passes over padding like any
// other foreign byte.
int sextetOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string base64Encode(const void* bytes, std::size_t size)
{
    const auto* in = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = size - i;
    // One or two bytes are left, and zero bits fill the group: the single byte 77 gives the
    // sextets 19 and 16, so "TQ==".
    if (rest != 0) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (rest == 2)
            v |= uint32_t(in[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64Decode(const char* text, std::size_t length)
{
    std::string out;
    if (text == nullptr)
        return out;
    out.reserve(length / 4 * 3 + 3);
    uint32_t bits = 0;
    int gathered = 0;
    for (std::size_t i = 0; i < length && text[i] != '\0'; ++i) {
        const int sextet = sextetOf(static_cast<unsigned char>(text[i]));
        if (sextet < 0)
            continue;
        // Old bits fall off the top unharmed, since at most 12 are ever pending. "TQ" gathers 12
        // bits, yields 77 and leaves four, which are discarded at the end.
        bits = (bits << 6) | uint32_t(sextet);
        gathered += 6;
        if (gathered >= 8) {
            gathered -= 8;
            out += static_cast<char>((bits >> gathered) & 0xFF);
        }
    }
    return out;
}

std::string base64Decode(const char* text)
{
    return text == nullptr ? std::string() : base64Decode(text, std::strlen(text));
}

} // namespace rotanova
