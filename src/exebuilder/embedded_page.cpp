// The page template, included byte for byte from the file the build
// generates (VAULTINE_PAGE_TEMPLATE names it), as the carried program is.
#include "exebuilder/embedded_page.h"

#include <cstddef>

#ifndef VAULTINE_PAGE_TEMPLATE
#error "VAULTINE_PAGE_TEMPLATE must name the generated page template"
#endif

// clang-format off
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".type vaultine_page_template_begin, @object\n"
    "vaultine_page_template_begin:\n"
    ".incbin \"" VAULTINE_PAGE_TEMPLATE "\"\n"
    "vaultine_page_template_end:\n"
    ".popsection\n");
// clang-format on

extern "C" const char vaultine_page_template_begin[];
extern "C" const char vaultine_page_template_end[];

namespace vaultine::exebuilder {

std::string_view embeddedPageTemplate() {
  return {vaultine_page_template_begin,
          static_cast<std::size_t>(vaultine_page_template_end - vaultine_page_template_begin)};
}

}  // namespace vaultine::exebuilder
