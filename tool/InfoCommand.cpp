#include <cstdio>

#include "tool/Commands.h"

int infoCommand(int, char**)
{
    std::fprintf(stderr, "clustertool info: not built yet\n");
    return 1;
}
