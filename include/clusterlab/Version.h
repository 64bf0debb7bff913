#pragma once
// The version of clusterlab's programs and library, as clustertool --version and the
// search log's run header say it.

namespace clusterlab {

const char* version();

}  // namespace clusterlab
