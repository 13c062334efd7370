#pragma once

#include <string>

namespace rotanova {

// The built-in setting every new instance starts with (plain text, LF line ends). Made
// from the ring field table on first use, which allocates: not for the audio thread.
const std::string& defaultEngineDocument();

} // namespace rotanova
