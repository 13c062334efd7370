/*
 * Checks that the editor's page address is a data URL whose base64 part decodes to exactly the
 * bytes of the page file.
 */
#include "Base64.hpp"
#include "EditorPage.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace rotanova {
namespace {

TEST(EmbeddedPage, IsTheWholePageFileAsABase64DataUrl)
{
    const std::string prefix = "data:text/html;charset=utf-8;base64,";
    const std::string& url = editorPageUrl();
    ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0);
    const std::string encoded = url.substr(prefix.size());
    EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);

    std::ifstream file(ROTANOVA_EDITOR_PAGE_FILE, std::ios::binary);
    std::ostringstream page;
    page << file.rdbuf();
    // A file that could not be opened also reads as empty, so this stops the test before the
    // comparison.
    ASSERT_FALSE(page.str().empty());
    EXPECT_EQ(base64Decode(encoded.data(), encoded.size()), page.str());
}

} // namespace
} // namespace rotanova
