#pragma once
// What rotanova-render plays for a document: the reference every host's output
// is held against. Runs the built tool with --events and reads its lines back.

#include "MidiEventLine.hpp"
#include "Playback.hpp"

#include <string>
#include <vector>

namespace rotanova::hosts {

struct RenderRequest {
    std::string documentPath; // empty: the built-in default
    PlaybackSettings settings;
    uint32_t seed = 1;
    std::vector<MidiEventLine> incoming; // played in (rotanova-render --input), absolute frames
};

// Returns false and says why in `error` when the tool could not be run or its
// output not read.
bool renderReference(const RenderRequest& request, std::vector<MidiEventLine>& events, std::string& error);

// Where the tests find their tools and files: the environment variable when it
// is set, else the build's default.
std::string renderToolPath();
std::string scratchDirectory();
std::string fixtureDocumentPath(const std::string& name);
std::string readTextFile(const std::string& path);

} // namespace rotanova::hosts
