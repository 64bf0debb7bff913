// The hint after a best-energy table that is not there (see ToolOptions.h): the record
// service's, which the search prints too, as the face offers it.
#include "clusterlab/Records.h"
#include "tool/ToolOptions.h"

namespace tool {

std::string missingTableHint(const std::string& table) { return clusterlab::missingTableHint(table); }

}  // namespace tool
