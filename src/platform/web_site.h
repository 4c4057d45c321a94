// The program's web site, one address for every part of the program: the
// stand-alone program's links (stub/captions.h scrambles them from these),
// the main program's About window, and the coded addresses of its menus
// (desktop/go_to_web.h, whose test holds them to this one).
#pragma once

namespace vaultine::platform {

// As a link shows it.
inline constexpr char kWebSiteName[] = "www.vaultine.example";
// Where a link leads.
inline constexpr char kWebSiteAddress[] = "https://www.vaultine.example/";

}  // namespace vaultine::platform
