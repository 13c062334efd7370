#pragma once
// The cases every format's host runs: the same documents, transports and
// parameter changes, held against rotanova-render. A format's test file
// instantiates them with its own factory:
//   INSTANTIATE_TEST_SUITE_P(Vst3, HostPlayback, testing::Values(HostFormat{"VST3", createVst3ForTest}),
//                            hostFormatName);

#include "HostedPlugin.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rotanova::hosts {

struct HostFormat {
    const char* name;
    HostedPluginFactory create;
};

inline std::string hostFormatName(const testing::TestParamInfo<HostFormat>& info)
{
    return info.param.name;
}

class HostPlayback : public testing::TestWithParam<HostFormat> {
protected:
    // A fresh instance, activated at `rate` with blocks of at most `maxBlock`;
    // fails the test (and returns null) when the host cannot load the plug-in.
    std::unique_ptr<HostedPlugin> activatedPlugin(double rate = 48000.0, uint32_t maxBlock = 4096);
};

} // namespace rotanova::hosts
