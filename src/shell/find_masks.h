// The two name-mask rules of the file search. They differ on purpose:
//  - a listing mask (the folder-listing rule): "*" runs over any characters,
//    periods included, "?" is exactly one character, and a period followed by
//    nothing but "*" also matches the end of a name, so "*.*" takes every
//    name and "notes.*" takes "notes" too;
//  - an exclusion mask: "*" runs up to the next period of the name but never
//    over it, "?" is one character other than a period (or nothing in front
//    of one), and a folder part must end the entry's folder.
// Both ignore the case of the ASCII letters and nothing else.
#pragma once

#include <string_view>

namespace vaultine::shell {

// True when `name` (no folder) is listed for `mask`; an empty mask lists
// nothing.
bool matchesListingMask(std::string_view name, std::string_view mask);

// True when the full path of an entry (folder + name) is taken by the
// exclusion pattern. A pattern without a name part ("/tmp/A/") takes every
// entry whose folder ends with its folder part.
bool matchesExclusionMask(std::string_view path, std::string_view pattern);

}  // namespace vaultine::shell
