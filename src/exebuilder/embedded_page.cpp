// The page template, included byte for byte from the file the build
// generates (VAULTINE_PAGE_TEMPLATE names it), as the carried program is.
#include "exebuilder/embedded_page.h"
#include "exebuilder/incbin.h"

#include <cstddef>

#ifndef VAULTINE_PAGE_TEMPLATE
#error "VAULTINE_PAGE_TEMPLATE must name the generated page template"
#endif

VAULTINE_INCBIN(vaultine_page_template, VAULTINE_PAGE_TEMPLATE);

namespace vaultine::exebuilder {

std::string_view embeddedPageTemplate() {
  return {vaultine_page_template_begin,
          static_cast<std::size_t>(vaultine_page_template_end - vaultine_page_template_begin)};
}

}  // namespace vaultine::exebuilder
