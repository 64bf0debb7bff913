// Files and the standard streams (include/clusterlab/Files.h), on formats/ and platform/.
#include "clusterlab/Files.h"

#include <cstring>
#include <string_view>

#include "clusterlab/Error.h"
#include "formats/TextFiles.h"
#include "platform/Platform.h"
#include "platform/StopToken.h"

namespace clusterlab {

// Wraps the file and stream calls of platform and formats, turning a false result and its reason
// into a thrown Error. Queries such as exists and isTerminal pass their answer through instead. No
// state is held here, so the calls depend on one another only through the files and streams
// themselves.
static_assert(std::string_view(kStandardInputName) == formats::kStandardInputName,
              "one name for standard input in every message");

std::string readStandardInput()
{
    std::string text, why;
    if (!formats::readStandardInputText(&text, &why)) throw Error(why);
    return text;
}

void writeStandardOutput(const std::string& bytes)
{
    std::string why;
    if (!platform::writeStandardOutput(bytes, &why)) throw Error("standard output: cannot be written (" + why + ")");
}

void writeFileAtomically(const std::string& path, const std::string& bytes)
{
    std::string why;
    if (!platform::writeFileAtomically(path, bytes, &why)) throw Error(why);
}

std::string readTextFile(const std::string& path, std::size_t maxBytes)
{
    // Only a regular file is read: a FIFO would wait for ever, a device never end.
    std::string reason;
    const platform::FileKind kind = platform::fileKind(path, &reason);
    // Only the unknown kind takes its words from fileKind's reason; the others have fixed ones.
    if (kind != platform::FileKind::regular)
        throw Error(path + ": " + (kind == platform::FileKind::missing ? std::string("No such file or directory")
                                   : kind == platform::FileKind::unknown ? reason
                                                                         : std::string("not a regular file")));
    std::string text;
    int error = 0;
    bool tooLong = false;
    // A file over maxBytes is an error, not a shortened text. tooLong is looked at before the
    // error number, which says nothing of the limit.
    if (!formats::readFileTextUpTo(path, maxBytes, &text, &error, &tooLong))
        throw Error(path + ": " + (tooLong ? "longer than " + std::to_string(maxBytes) + " bytes; nothing is read"
                                           : std::string(std::strerror(error))));
    return text;
}

bool exists(const std::string& path, bool anyCase)
{
    return platform::fileStamp(anyCase ? platform::findFileCaseInsensitive(path) : path).exists;
}

bool sameFile(const std::string& a, const std::string& b, bool anyCase)
{
    // Only a is looked up in any case; b is taken as spelled, so with anyCase the order of the
    // arguments matters.
    const platform::FileStamp first = platform::fileStamp(anyCase ? platform::findFileCaseInsensitive(a) : a);
    const platform::FileStamp second = platform::fileStamp(b);
    // An inode number can repeat on another device, so both are compared; two hard links to one
    // file are the same. Missing files never are, even when a equals b.
    return first.exists && second.exists && first.device == second.device && first.inode == second.inode;
}

void guardStandardStreams() { platform::guardStandardStreams(); }

void closeStandardOutput()
{
    std::string why;
    if (!platform::closeStandardOutput(&why)) throw Error(why);
}

bool isTerminal(std::FILE* stream) { return platform::isTerminal(stream); }
int terminalColumns(std::FILE* stream) { return platform::terminalColumns(stream); }

}  // namespace clusterlab
