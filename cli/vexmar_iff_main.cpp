// vexmar-iff: decodes binary IFF files into IFF source text and builds them back.
#include <iostream>
#include <string>
#include <vector>

#include "cli/VexmarIff.h"
#ifdef VEXMAR_MAP_PNG
#include "cli/MapCommand.h"
#include "ide/MapPainter.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> params(argv + 1, argv + argc);
#ifdef VEXMAR_MAP_PNG
    vexmar::SetMapRasterizer(&vexmar::RenderMapPng);
#endif
    try {
        int status = vexmar::RunVexmarIff(params, std::cout, std::cerr);
        std::cout.flush();
        return status;
    } catch (const std::exception& e) {
        std::cerr << "vexmar-iff: " << e.what() << std::endl;
        return 1;
    }
}
