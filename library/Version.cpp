// The version on the face (include/clusterlab/Version.h): the one the programs share.
#include "clusterlab/Version.h"

#include "common/Version.h"

using common::kClusterlabVersion;

namespace clusterlab {

const char* version() { return kClusterlabVersion; }

}  // namespace clusterlab
