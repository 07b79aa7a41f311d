// vexmarcc: compiles one mission, sector or series source into game files.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Vexmarcc.h"

int main(int argc, char** argv) {
    std::vector<std::string> params(argv + 1, argv + argc);
    try {
        int status = vexmar::RunVexmarcc(params, std::cout, std::cerr);
        std::cout.flush();
        return status;
    } catch (const std::exception& e) {
        std::cout << e.what() << std::endl;
        return vexmar::esFailed;
    }
}
