// Every test of this program runs with a home and settings folder of its own: an editor made
// without a TemporaryFolder of its test reads and creates its window storage there, never in
// the home of whoever runs the tests. A test's own TemporaryFolder still takes over for it.

#include "TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace rotanova::testing {
namespace {

class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override { folder_ = std::make_unique<TemporaryFolder>(); }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<TemporaryFolder> folder_;
};

[[maybe_unused]] ::testing::Environment* const kPrivateHome = ::testing::AddGlobalTestEnvironment(new PrivateHome);

} // namespace
} // namespace rotanova::testing
