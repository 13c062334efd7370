#pragma once
// The editor page, built into the module as a data URL: nothing is read from disk.

#include <string>

namespace rotanova {

// "data:text/html;charset=utf-8;base64," followed by the page document in base64.
const std::string& editorPageUrl();

} // namespace rotanova
