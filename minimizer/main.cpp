// kelvix: relaxes the Lennard-Jones cluster of the file named on standard input.
#include <iostream>

#include "minimizer/KelvixProgram.h"

int main()
{
    std::ios::sync_with_stdio(false);
    return runKelvix(std::cin, std::cout, std::cerr);
}
