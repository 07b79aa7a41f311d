// vexmarcc: compiles one mission, sector or series source into game files.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Vexmarcc.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // A build frees its large buffers (source copies, code lists, the linked
    // text) stage by stage. With a fixed threshold each of them is mapped on
    // its own and goes back to the system when freed, so that they do not add
    // up in the heap at the next stage's peak.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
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
