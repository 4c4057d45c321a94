// The self-decrypting page's template this build carries: web/ assembled by
// web/build.mjs at build time (the page's scripts, libsodium's JavaScript
// build, the style and the content security policy) and linked into the
// library vaultine_embedded_page. The stand-alone build writes the archive
// into it (web_page.h).
#pragma once

#include <string_view>

namespace vaultine::exebuilder {

std::string_view embeddedPageTemplate();

}  // namespace vaultine::exebuilder
