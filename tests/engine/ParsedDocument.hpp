#pragma once
// The engine document tests' shared pieces: the header line and a reader that expects
// the text to be accepted.

#include "EngineDocument.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace rotanova::testing {

inline const std::string kHeader = "rotanova 1\n";

// EngineState is large: keep it off the test's stack.
inline std::unique_ptr<EngineState> parsed(const std::string& text)
{
    auto state = std::make_unique<EngineState>();
    EXPECT_TRUE(parseEngineDocument(text, *state)) << text;
    return state;
}

} // namespace rotanova::testing
