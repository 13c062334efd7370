#pragma once
// Which addresses the page may have opened in the user's browser: only pages of the
// maker's site, and only in plain URL characters, so that no launcher script down the
// line can read part of an address as a command.

#include <string>

namespace rotanova {

bool isOpenableMakerLink(const std::string& address, const std::string& makerSitePrefix);

} // namespace rotanova
