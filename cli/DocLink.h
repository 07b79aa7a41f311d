// The documentation address that `vexmarcc -f NAME` opens.
#pragma once

#include <string>

namespace vexmar {

// "file://" + docsDir + "func.html#" + the anchor of that page that spells
// NAME without regard to letter case; the page without an anchor when it has
// none (or cannot be read), so that the address never names a missing anchor.
std::string FunctionDocAddress(const std::string& docsDir, const std::string& name);

}  // namespace vexmar
