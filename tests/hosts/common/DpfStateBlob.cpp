/*
 * Turns state and parameter pairs into one byte string and back. Writing puts down a flat run of
 * items; reading splits the bytes into the same items first, then walks them with a pointer to the
 * map being filled. Damaged input raises no error: the pairs that were complete in a section are
 * returned.
 */
#include "DpfStateBlob.hpp"

#include "Base64.hpp"

namespace rotanova::hosts {

namespace {

// An item must hold no NUL itself, or the reader would see two items.
void appendItem(std::string& blob, const std::string& item)
{
    blob += item;
    blob += '\0';
}

} // namespace

std::string makeDpfStateBlob(const std::vector<std::pair<std::string, std::string>>& states,
                             const std::vector<std::pair<std::string, std::string>>& parameters)
{
    std::string blob;
    appendItem(blob, "__dpf_state_begin__");
    for (const auto& [key, value] : states) {
        appendItem(blob, key);
        appendItem(blob, value);
    }
    appendItem(blob, "__dpf_state_end__");
    if (!parameters.empty()) {
        appendItem(blob, "__dpf_parameters_begin__");
        for (const auto& [symbol, value] : parameters) {
            appendItem(blob, symbol);
            appendItem(blob, value);
        }
        appendItem(blob, "__dpf_parameters_end__");
    }
    blob += '\xfe';
    blob += '\0';
    return blob;
}

DpfStateContents readDpfStateBlob(const std::string& blob)
{
    DpfStateContents contents;
    std::vector<std::string> items;
    size_t at = 0;
    // 0xFE ends the blob only where an item would start; bytes after the last NUL are dropped.
    while (at < blob.size() && blob[at] != '\xfe') {
        const size_t end = blob.find('\0', at);
        if (end == std::string::npos)
            break;
        items.push_back(blob.substr(at, end - at));
        at = end + 1;
    }
    std::map<std::string, std::string>* section = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == "__dpf_state_begin__")
            section = &contents.states;
        else if (items[i] == "__dpf_parameters_begin__")
            section = &contents.parameters;
        else if (items[i] == "__dpf_state_end__" || items[i] == "__dpf_parameters_end__")
            section = nullptr;
        else if (section != nullptr && i + 1 < items.size()) {
            (*section)[items[i]] = items[i + 1];
            // Steps over the value, so a value that reads like a marker stays a value.
            ++i;
        }
    }
    return contents;
}

std::string engineDocumentBlob(const std::string& documentText)
{
    return makeDpfStateBlob({{"engine", rotanova::base64Encode(documentText)}});
}

} // namespace rotanova::hosts
