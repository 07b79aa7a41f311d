// Binds the IDE's build steps to the core: the script compiler, the IFF source
// compiler behind the shared temporary-file build stage, and the decoder.
#pragma once

#include <string>

#include "decoder/DecodeCheck.h"
#include "decoder/decoders.h"
#include "ide/BuildRunner.h"

namespace vexmar {

// BuildUnit for Compile and the build stage for Build Iff.
TBuildServices CoreBuildServices();

// The IFF source text of a binary IFF file, as the IDE shows it in an editor,
// with the warning of its check. Side files of large chunks go to the private
// temporary directory.
TCheckedDecode DecodeIffForEditor(const std::string& fileName, int maxDecodeSize,
                                  const TSpecialDecoders& decoders, bool exact);

}  // namespace vexmar
