// The hint after a best-energy table that is not there (see ToolOptions.h). It looks at
// the file system through records/ and platform/ because the search, which still stands
// below the library's face, prints it too; it goes onto the face with the search.
#include "platform/Platform.h"
#include "records/RecordService.h"
#include "tool/ToolOptions.h"

namespace tool {

std::string missingTableHint(const std::string& table)
{
    if (platform::fileStamp(platform::findFileCaseInsensitive(table)).exists ||
        !platform::fileStamp(records::tableFolder(table)).exists)
        return std::string();
    return std::string(" (clustertool table --new ") + (table == "TabPot.dat" ? "" : table + " ") +
           "writes an empty one)";
}

}  // namespace tool
