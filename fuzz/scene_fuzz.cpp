// The scene of any bytes taken for a mission or sector file, and its map in
// every view: reading must stay inside the data and fail only with
// EIffReader; fitting, drawing, hit tests and descriptions must cope with
// whatever names, types, numbers and properties the file holds.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "iff/IffReader.h"
#include "scene/MapSvg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexmar;
    std::string_view view(reinterpret_cast<const char*>(data), size);
    try {
        const TScene scene = SceneFromIff(view);
        for (TMapView v : {TMapView::Top, TMapView::Side, TMapView::Front}) {
            TMapFrame frame = FitFrame(scene, v, 320, 240);
            const std::string svg = RenderMapSvg(scene, frame, "fuzz");
            if (svg.rfind("<?xml", 0) != 0 || svg.find("</svg>") == std::string::npos) fuzz::Fail("no whole SVG");
            frame.ZoomAt(3, {10, 10});
            (void)ObjectAt(scene, frame, {160, 120});
        }
        for (const TSceneObject& o : scene.Objects) (void)DescribeObject(o);
    } catch (const EIffReader&) {
    }
    fuzz::CheckScanHandlesFree();
    return 0;
}
