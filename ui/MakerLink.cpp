/*
 * Accepts an address only if it starts with a non-empty prefix and every byte is a letter, a digit
 * or in a short list.
 */
#include "MakerLink.hpp"

#include <cstring>

namespace rotanova {

bool isOpenableMakerLink(const std::string& address, const std::string& makerSitePrefix)
{
    if (makerSitePrefix.empty() || address.compare(0, makerSitePrefix.size(), makerSitePrefix) != 0)
        return false;
    // RFC 3986 characters without the quote, "$", "(" and ")"; anything else travels percent-encoded.
    static const char kAllowed[] = "-._~:/?#[]@!&*+,;=%";
    for (const char c : address) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // strchr also finds the list's terminating null, so a null byte needs its own test.
        if (!alphanumeric && (c == '\0' || std::strchr(kAllowed, c) == nullptr))
            return false;
    }
    return true;
}

} // namespace rotanova
