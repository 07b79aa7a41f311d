/*
 * Implements `vexmar-iff map`: parses one input file, an optional -o output and a --view option,
 * then loads the scene, fits a frame and writes an SVG picture, or a PNG through a rasterizer set
 * from outside. Problems with the parameters end with esUsage. Any exception while loading or
 * writing ends with esFailed after a message naming the input file.
 */
#include "cli/MapCommand.h"

#include <ostream>

#include "cli/Vexmarcc.h"
#include "compiler/build.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Util.h"
#include "scene/MapSvg.h"

namespace vexmar {

namespace {

TMapRasterizer& Rasterizer() {
    // Stays null until SetMapRasterizer is called, and while it is null no PNG can be written.
    static TMapRasterizer rasterizer = nullptr;
    return rasterizer;
}

const char* const kMapUsage =
    "usage: vexmar-iff map FILE [-o OUT.svg|OUT.png] [--view top|side|front]\n"
    "map     draws the objects of a .mis or .sec file (default: FILE.svg, top view)\n";

struct TMapCommand {
    std::string File;
    std::string Output;
    TMapView View = TMapView::Top;
};

// The value of an option given as "-oVALUE", "-o VALUE", "--view=VALUE" or
// "--view VALUE"; false when it is missing.
bool OptionValue(const std::vector<std::string>& params, std::size_t& i, const std::string& name, std::string& value) {
    const std::string& p = params[i];
    if (p.size() > name.size() && p.compare(0, name.size(), name) == 0) {
        // An "=" is stripped only for the long option, so "--view=side" gives "side".
        value = p.substr(name.size() + (p[name.size()] == '=' && name.size() > 2 ? 1 : 0));
        return !value.empty();
    }
    if (i + 1 >= params.size()) return false;
    value = params[++i];
    return true;
}

std::string ParseMapParams(const std::vector<std::string>& params, TMapCommand& command) {
    // Parsing starts at the second parameter.
    for (std::size_t i = 1; i < params.size(); ++i) {
        const std::string& p = params[i];
        std::string value;
        if (p.rfind("--view", 0) == 0) {
            if (!OptionValue(params, i, "--view", value)) return "--view needs top, side or front";
            auto view = ParseMapView(value);
            if (!view) return "unknown view " + value;
            command.View = *view;
        } else if (p.rfind("-o", 0) == 0) {
            if (!OptionValue(params, i, "-o", value)) return "-o needs a file name";
            command.Output = NormalizeSeparators(value);
        } else if (!p.empty() && p[0] == '-') {
            return "unknown option " + p;
        } else if (command.File.empty()) {
            command.File = p;
        } else {
            return "one file at a time";
        }
    }
    if (command.File.empty()) return "no file given";
    // With no -o, the name is appended to the whole file name, so "a.mis" becomes "a.mis.svg".
    if (command.Output.empty()) command.Output = command.File + ".svg";
    const std::string ext = LowerCase(ExtractFileExt(command.Output));
    // The extension is compared in lower case, so "OUT.PNG" is accepted.
    if (ext != ".svg" && ext != ".png") return "the map is written as .svg or .png, not " + command.Output;
    return {};
}

}  // namespace

void SetMapRasterizer(TMapRasterizer rasterizer) { Rasterizer() = rasterizer; }

int RunMapCommand(const std::vector<std::string>& params, std::ostream& out, std::ostream& err) {
    TMapCommand command;
    if (std::string problem = ParseMapParams(params, command); !problem.empty()) {
        err << "vexmar-iff: " << problem << "\n" << kMapUsage;
        return esUsage;
    }
    try {
        const TScene scene = SceneFromFile(command.File);
        for (const std::string& problem : scene.Problems)
            err << "vexmar-iff: " << command.File << ": warning: not drawn: " << problem << "\n";
        // The frame is fitted to the scene for the chosen view at the fixed map size.
        const TMapFrame frame = FitFrame(scene, command.View, kMapWidth, kMapHeight);
        const std::string title = ExtractFileName(command.File);
        std::string picture;
        if (LowerCase(ExtractFileExt(command.Output)) == ".png") {
            if (!Rasterizer()) {
                err << "vexmar-iff: PNG pictures need the build with the IDE (Qt); write an .svg file instead\n";
                return esFailed;
            }
            picture = Rasterizer()(scene, frame, title);
        } else {
            picture = RenderMapSvg(scene, frame, title);
        }
        // The picture is complete in memory before the output file is written.
        WriteFileAtomic(command.Output, picture);
        // The size is the byte length of the written picture, with thousands separated.
        out << "wrote " << command.Output << " (" << scene.Objects.size() << " objects, " << MapViewName(command.View)
            << " view, " << FormatThousands(picture.size()) << " bytes)\n";
        return esDone;
    } catch (const std::exception& e) {
        err << "vexmar-iff: " << command.File << ": " << e.what() << "\n";
        return esFailed;
    }
}

}  // namespace vexmar
