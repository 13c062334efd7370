#pragma once
// The state blob the plug-in's VST3 and CLAP wrappers save into a project:
// "__dpf_state_begin__", key and value pairs, "__dpf_state_end__", then the
// parameters by symbol, every item NUL-terminated, a 0xFE byte at the end.
// Tests build such blobs to stand for projects saved earlier, and read them.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rotanova::hosts {

std::string makeDpfStateBlob(const std::vector<std::pair<std::string, std::string>>& states,
                             const std::vector<std::pair<std::string, std::string>>& parameters = {});

// The state values and parameter values found in a blob (empty maps when it is not one).
struct DpfStateContents {
    std::map<std::string, std::string> states;
    std::map<std::string, std::string> parameters;
};
DpfStateContents readDpfStateBlob(const std::string& blob);

// A blob holding just this engine document (plain text), base64-encoded as the
// "engine" state.
std::string engineDocumentBlob(const std::string& documentText);

} // namespace rotanova::hosts
