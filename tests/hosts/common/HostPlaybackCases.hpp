#pragma once
// The cases every format's host runs: the same documents, transports and
// parameter changes, held against rotanova-render. A format's test file
// instantiates them with its own factory:
//   INSTANTIATE_TEST_SUITE_P(Vst3, HostPlayback, testing::Values(HostFormat{"VST3", createVst3ForTest}),
//                            hostFormatName);

#include "HostedPlugin.hpp"
#include "Playback.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace rotanova::hosts {

struct HostFormat {
    const char* name;
    HostedPluginFactory create;
    // The format hands the bar position over as a 32-bit float (LV2's
    // time:barBeat, kept as a float by the plug-in's LV2 wrapper). Where block
    // starts are not exact in a float, a note may land one frame off.
    bool barBeatIsFloat = false;
    // The format saves the plug-in's state as the framework's blob of keys and
    // values (VST3, CLAP), so broken blobs of that kind are tried too.
    bool savesDpfStateBlobs = false;
    // The host's parameter values live in ports the plug-in reads in every block (LV2):
    // whatever they hold while a block runs is the host's setting from then on.
    bool parametersLiveInPorts = false;
};

// Test names and failure lines show the format by its name.
inline void PrintTo(const HostFormat& format, std::ostream* out) { *out << format.name; }

inline std::string hostFormatName(const testing::TestParamInfo<HostFormat>& info) { return info.param.name; }

class HostPlayback : public testing::TestWithParam<HostFormat> {
protected:
    // A fresh instance, activated at `rate` with blocks of at most `maxBlock`;
    // fails the test (and returns null) when the host cannot load the plug-in.
    std::unique_ptr<HostedPlugin> activatedPlugin(double rate = 48000.0, uint32_t maxBlock = 4096);
    // 0, or 1 where this format's bar positions are not exact for these blocks.
    int64_t frameTolerance(const PlaybackSettings& settings, int64_t frames) const;
};

} // namespace rotanova::hosts
