// A stand-in for kelvix that fails in a chosen way, for the tests of the optimisation
// round trip. It reads the work file's name from standard input as kelvix does, then
// acts on the first word of "fake_kelvix.mode" in the current folder:
//   exit1     exits with status 1 and leaves the work file alone
//   segv      is killed by signal 11 (no core file)
//   truncate  keeps the header and half of the particle lines, exits 0
//   empty     leaves the work file empty, exits 0
//   remove    removes the work file, exits 0
//   garble    replaces it with text that is no cluster, exits 0
//   fewer     replaces it with a whole cluster of one particle, exits 0
//   hang      writes its process id to "fake_kelvix.pid" and sleeps for a minute
// Any other word (or no mode file) exits 0 and changes nothing.

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void writeText(const std::string& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

// The header (three lines) and the first half of the particle lines.
void truncateWorkFile(const std::string& name)
{
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    int count3 = 0;
    if (!lines.empty()) count3 = std::atoi(lines[0].c_str());
    const std::size_t keep = 3 + static_cast<std::size_t>(count3 / 3 / 2);
    std::string text;
    for (std::size_t k = 0; k < keep && k < lines.size(); ++k) text += lines[k] + "\n";
    writeText(name, text);
}

}  // namespace

int main()
{
    std::cout << " DAR NOMBRE ARCHIVO BASE TIPO DA000" << std::endl;
    std::string name;
    std::getline(std::cin, name);
    std::string mode;
    std::ifstream("fake_kelvix.mode") >> mode;

    if (mode == "exit1") return 1;
    if (mode == "segv") {
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
    if (mode == "hang") {
        // Written whole under another name first, so a reader never sees half of it.
        writeText("fake_kelvix.pid.part", std::to_string(::getpid()) + "\n");
        std::rename("fake_kelvix.pid.part", "fake_kelvix.pid");
        ::sleep(60);
    }
    if (mode == "truncate") truncateWorkFile(name);
    if (mode == "empty") writeText(name, "");
    if (mode == "remove") std::remove(name.c_str());
    if (mode == "garble") writeText(name, "this is not a cluster\n");
    if (mode == "fewer") writeText(name, "    3\n    0\n    1\n0 0 0\n");
    std::cout << " TERMINA MINIMIZACION" << std::endl;
    return 0;
}
