// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A new file written whole or not at all, free of Qt: bytes to a temporary file beside the
// target, flushed, renamed over it, and the folder's entry flushed; a file it replaces is put
// back when that last flush fails. A symbolic link standing at the name is replaced, not
// followed; a target that is neither a regular file nor a link is refused. Permissions and
// group of a replaced file are kept. The small front end's thumbnails go out this way, by the
// same steps (atomicwrite.h) as the Qt side's writeFileAtomically with LinkPolicy::Replace.

#include <string>

namespace fern {

// 0, or the classic error number of what failed ("Path/File access error" for a target that
// may not be replaced); nothing is left behind on failure and the target is as it was.
int writeWholeFile(const std::string& path, const std::string& bytes);

}  // namespace fern
