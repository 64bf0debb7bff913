#include <cstdio>

#include "tool/Commands.h"

int relaxCommand(int, char**)
{
    std::fprintf(stderr, "clustertool relax: not built yet\n");
    return 1;
}
