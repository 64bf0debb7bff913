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

// The Error of a request that the input cannot meet, such as a frame a file does not
// hold: the command line's usage error (exit status 2) rather than a failure of the work.
class RequestError : public Error {
public:
    explicit RequestError(const std::string& what) : Error(what) {}
};

}  // namespace clusterlab
