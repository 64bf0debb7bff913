// The hint after a best-energy table that is not there (see ToolOptions.h): the record
// service's, which the search prints too. The one file of the commands on the face that
// reaches records/ for it.
#include "records/RecordService.h"
#include "tool/ToolOptions.h"

namespace tool {

std::string missingTableHint(const std::string& table) { return records::missingTableHint(table); }

}  // namespace tool
