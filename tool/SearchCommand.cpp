#include <cstdio>

#include "tool/Commands.h"

int searchCommand(int, char**)
{
    std::fprintf(stderr, "clustertool search: not built yet\n");
    return 1;
}
