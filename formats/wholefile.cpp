// SPDX-License-Identifier: GPL-3.0-or-later
#include "wholefile.h"

#include "atomicwrite.h"

namespace fern {

// Passes the size explicitly, so bytes containing zero bytes are still written whole.
int writeWholeFile(const std::string& path, const std::string& bytes)
{
    return atomic::writeFile(path, bytes.data(), bytes.size(), LinkPolicy::Replace);
}

}  // namespace fern
