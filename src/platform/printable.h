// Names as the command-line programs print them. A file name or a stored
// name may hold any byte but "/" and NUL: printed raw, an escape sequence
// would act on the user's terminal (retitle it, clear it) and a newline
// could forge a line of the report. Every name printed goes through
// printableName.
#pragma once

#include <string>
#include <string_view>

namespace vaultine::platform {

// `name` with control characters (C0, DEL and the C1 range U+0080..U+009F)
// and bytes that are not part of valid UTF-8 escaped: "\n", "\t", "\r",
// "\\" for a backslash, "\xHH" for any other. Printable UTF-8 is unchanged.
std::string printableName(std::string_view name);

// True when `name` holds a control character (as above) once read as text:
// such a name is never created on disk by a restore.
bool hasControlCharacter(std::string_view name);

}  // namespace vaultine::platform
