// The map of a scene as an SVG picture, written by the program itself.
#pragma once

#include <string>

#include "scene/MapDraw.h"

namespace vexmar {

// A complete SVG document of the map drawn in the frame.
std::string RenderMapSvg(const TScene& scene, const TMapFrame& frame, const std::string& title);

}  // namespace vexmar
