#pragma once
// Files and the standard streams as the command line uses them: standard input read
// whole, a text or a picture written whole to standard output or through the one atomic
// writer to a file, a text file of bounded length read, whether two names are one file,
// and a program's first and last steps with its standard streams. Every failure is
// clusterlab::Error with one line.

#include <cstddef>
#include <cstdio>
#include <string>

namespace clusterlab {

// What standard input ("-" on a command line) is called in messages, and the name to
// read its text under (readText, readFramesText: the format then comes from the text).
constexpr const char* kStandardInputName = "standard input";

// The whole of standard input, read to its end, bytes unchanged ("standard input: ..."
// when it cannot be read or is larger than 2 GiB).
std::string readStandardInput();

// Writes bytes to standard output in one piece (after what the program printed there
// before) and flushes it ("standard output: cannot be written (REASON)").
void writeStandardOutput(const std::string& bytes);

// Writes bytes to path through a temporary file renamed over it, so a failure keeps the
// previous file whole ("PATH: ..."; a folder, a device, a FIFO or a socket is refused).
void writeFileAtomically(const std::string& path, const std::string& bytes);

// The whole of the regular file at path (symbolic links followed), of at most maxBytes:
// "PATH: No such file or directory", "PATH: not a regular file", "PATH: longer than
// MAX bytes; nothing is read" or "PATH: " with the system's reason otherwise.
std::string readTextFile(const std::string& path, std::size_t maxBytes);

// Whether something (a file, a folder) is at path, links followed; with anyCase, also
// an entry of its folder whose name differs only in letter case (as the viewer's lookup
// finds TabPot.dat as tabpot.dat).
bool exists(const std::string& path, bool anyCase = false);

// Whether a and b are one file (the same device and inode, links followed), so that
// writing b would replace a: false when either does not exist. With anyCase, a is the
// file the viewer's lookup finds for it in any letter case.
bool sameFile(const std::string& a, const std::string& b, bool anyCase = false);

// A program's first step: each of standard input, output and error the program was
// started without (closed) gets a stand-in on its number, so the first file opened does
// not take it (input reads nothing, output takes no write, error drops every line).
void guardStandardStreams();
// A program's last step: flushes standard output, checks that nothing written to it was
// lost (a full disk, /dev/full, a closed standard output) and closes it; the system's
// reason when something was. Nothing may print to standard output after it.
void closeStandardOutput();

// Whether stream is a terminal, and the terminal's width in columns (0 when it is none
// or its width is not known): a line redrawn in place with "\r" must not wrap.
bool isTerminal(std::FILE* stream);
int terminalColumns(std::FILE* stream);

}  // namespace clusterlab
