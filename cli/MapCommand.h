// vexmar-iff map: draws the scene of a mission or sector file as an SVG or
// PNG picture.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "scene/MapDraw.h"

namespace vexmar {

// Makes the PNG bytes of a map; only programs built with Qt have one.
using TMapRasterizer = std::string (*)(const TScene& scene, const TMapFrame& frame, const std::string& title);
void SetMapRasterizer(TMapRasterizer rasterizer);

// The size of the picture that `map` writes.
inline constexpr double kMapWidth = 960, kMapHeight = 720;

// Runs `map FILE [-o OUT.svg|OUT.png] [--view top|side|front]`; params[0] is
// "map". Without -o the picture goes to FILE.svg. Returns an exit status.
int RunMapCommand(const std::vector<std::string>& params, std::ostream& out, std::ostream& err);

}  // namespace vexmar
