#include <cstdio>

#include "tool/Commands.h"

int convertCommand(int, char**)
{
    std::fprintf(stderr, "clustertool convert: not built yet\n");
    return 1;
}
