#pragma once

namespace rotanova {

// The built-in setting every new instance starts with (plain text, LF line ends).
extern const char* const defaultEngineDocument;

} // namespace rotanova
