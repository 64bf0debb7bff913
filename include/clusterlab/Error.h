#pragma once
// What the library throws for bad input: one line, the same line the command line prints
// after "clustertool CMD: " (a missing file, a wrong size, a bad option value). Nothing is
// half written when it is thrown.

#include <stdexcept>
#include <string>

namespace clusterlab {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace clusterlab
