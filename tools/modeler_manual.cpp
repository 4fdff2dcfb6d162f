// Prints the modeler's manual text for help2man, which asks a program for its
// --help and --version; the modeler itself ignores its arguments.
#include "app/modeler_usage.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return std::printf("modeler %s\n", MODELER_VERSION) < 0;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return std::fputs(modelerUsageText().c_str(), stdout) < 0;
    std::fputs("usage: modeler-manual --help | --version\n", stderr);
    return 2;
}
