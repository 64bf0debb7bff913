#include <cstdio>

#include "tool/Commands.h"

int renderCommand(int, char**)
{
    std::fprintf(stderr, "clustertool render: not built yet\n");
    return 1;
}
