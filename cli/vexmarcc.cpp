// The console compiler. Until the script compiler is in place it only reports
// that nothing can be compiled yet.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argv;
    if (argc < 2) {
        std::puts("usage: vexmarcc <file> [options]");
        return 2;
    }
    return 1;
}
