// vexmar-iff: decodes binary IFF files into IFF source text and builds them back.
#include <iostream>
#include <string>
#include <vector>

#include "cli/VexmarIff.h"

int main(int argc, char** argv) {
    std::vector<std::string> params(argv + 1, argv + argc);
    try {
        int status = vexmar::RunVexmarIff(params, std::cout, std::cerr);
        std::cout.flush();
        return status;
    } catch (const std::exception& e) {
        std::cerr << "vexmar-iff: " << e.what() << std::endl;
        return 1;
    }
}
