// Random malformed cluster files: every load either succeeds (status 0, nothing on
// standard error) or ends with one of the reader's documented lines and status 1.
// Never a crash, a sanitizer report or a hang. Each load runs in a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "TestFiles.h"

using analysis::loadCluster;
using analysis::tryLoadCluster;

using namespace testfiles;

namespace {

const std::set<std::string> kAllowedFailures = {
    "Error al leer el archivo\n",
    "Error al leer la cabecera del archivo\n",
    "***Error: Bad bounds in SetBounds SetBounds(up,low\n",   // a count of zero or less
    // A count beyond the int range, refused before anything is allocated.
    "Error al leer la cabecera del archivo: anuncia mas de 715827882 particulas, el maximo es 10000000\n",
};

std::string baseFile(std::mt19937& rng)
{
    const int n = 1 + static_cast<int>(rng() % 14);
    std::string text = std::to_string(3 * n) + "\n" + std::to_string(rng() % 7) + ".0\n0\n";
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<int>(rng() % 9) * 0.5, y = static_cast<int>(rng() % 2001) / 1000.0;
        text += particleLine(x, y, -0.25 * i) + (rng() % 4 == 0 ? " note" : "") + "\n";
    }
    for (unsigned k = rng() % 8; k > 0; --k) text += "trailer line " + std::to_string(k) + "\n";
    return text;
}

std::string::size_type tokenStart(const std::string& s, std::mt19937& rng)
{
    std::vector<std::string::size_type> starts;
    for (std::string::size_type i = 0; i < s.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(s[i])) && (i == 0 || std::isspace(static_cast<unsigned char>(s[i - 1]))))
            starts.push_back(i);
    return starts.empty() ? 0 : starts[rng() % starts.size()];
}

void replaceToken(std::string& s, std::string::size_type at, const std::string& with)
{
    std::string::size_type end = at;
    while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
    s.replace(at, end - at, with);
}

std::string mutate(std::string s, std::mt19937& rng)
{
    static const std::string garbage[] = {"abc", "******", "nan", "inf", "1e999", "-1e999", "-", "+", ".", "1e",
                                    "0x10", "99999999999", "-99999999999", "1.5.5", "--1", "1e-400",
                                    "1e300", "-0", std::string("\0", 1), "\xff\xfe"};
    // Counts are kept small enough that the load stays quick even with the analysis.
    static const int counts[] = {-6, -3, -1, 0, 1, 2, 3, 4, 5, 30, 301, 2999, 3000};
    for (unsigned ops = 1 + rng() % 4; ops > 0; --ops) {
        switch (rng() % 8) {
        case 0:
            s.resize(s.empty() ? 0 : rng() % s.size());
            break;
        case 1:
            replaceToken(s, tokenStart(s, rng), garbage[rng() % (sizeof garbage / sizeof *garbage)]);
            break;
        case 2: {
            std::string bytes;
            for (unsigned k = 1 + rng() % 20; k > 0; --k) bytes += static_cast<char>(rng() % 256);
            s.insert(s.empty() ? 0 : rng() % s.size(), bytes);
            break;
        }
        case 3:
            replaceToken(s, 0, std::to_string(counts[rng() % (sizeof counts / sizeof *counts)]));
            break;
        case 4:
            s.insert(s.empty() ? 0 : rng() % s.size(), std::string(100 + rng() % 500, 'a' + rng() % 26));
            break;
        case 5: {
            std::string out;
            for (char c : s) out += c == '\n' ? (rng() % 2 ? std::string("\r\n") : std::string(" ")) : std::string(1, c);
            s = out;
            break;
        }
        case 6:
            if (!s.empty() && s.back() == '\n') s.pop_back();
            break;
        default: {
            const std::string::size_type at = tokenStart(s, rng);
            replaceToken(s, at, std::to_string(static_cast<int>(rng() % 2000001) - 1000000) + "e" +
                                    std::to_string(static_cast<int>(rng() % 41) - 20));
            break;
        }
        }
    }
    return s;
}

// Loads `name` in a child process; returns its wait status and its standard error.
int loadInChild(const std::string& name, std::string& err)
{
    const std::string errName = "fuzz_stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        const int errFd = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        alarm(60);   // a hang ends as a signal, which the parent reports
        {
            loadCluster(name);
        }
        std::exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    err = readText(errName);
    return status;
}

// The non-fatal read of `name` in a child process: exit status 0 when it loaded, 2 when
// it was refused; the reason goes to standard error.
int tryReadInChild(const std::string& name, std::string& err)
{
    const std::string errName = "fuzz_why.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        const int errFd = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        alarm(60);
        std::string why;
        const bool loaded = tryLoadCluster(name, why) != nullptr;
        std::fputs(why.c_str(), stderr);
        std::exit(loaded ? 0 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    err = readText(errName);
    return status;
}

std::string printable(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '\n') out += "\\n";
        else if (c < 32 || c > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        } else out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

TEST(ClusterFileFuzz, MalformedFilesLoadOrFailCleanly)
{
    std::mt19937 rng(20240611u);
    int loaded = 0, refused = 0;
    for (int k = 0; k < 300; ++k) {
        const std::string text = mutate(baseFile(rng), rng);
        writeText("fuzz.txt", text);
        std::string err;
        const int status = loadInChild("fuzz.txt", err);
        const bool ok = WIFEXITED(status) && ((WEXITSTATUS(status) == 0 && err.empty()) ||
                                              (WEXITSTATUS(status) == 1 && kAllowedFailures.count(err) == 1));
        if (!ok) writeText("fuzz_failure_" + std::to_string(k) + ".txt", text);
        ASSERT_TRUE(ok) << "case " << k << ": status " << status << "\ninput: " << printable(text)
                        << "\nstderr: " << err;
        (WEXITSTATUS(status) == 0 ? loaded : refused) += 1;
    }
    // The mutations must exercise both outcomes.
    EXPECT_GT(loaded, 30);
    EXPECT_GT(refused, 30);
}

// The reading that goes on after a bad file agrees with the fatal one: it loads exactly
// the files the constructor loads, and refuses the others with one line naming the file,
// never ending the process.
TEST(ClusterFileFuzz, TryReadRefusesWhatTheConstructorRefuses)
{
    std::mt19937 rng(20261222u);
    for (int k = 0; k < 150; ++k) {
        const std::string text = mutate(baseFile(rng), rng);
        writeText("fuzz.txt", text);
        std::string err, why;
        const int fatal = loadInChild("fuzz.txt", err);
        const int status = tryReadInChild("fuzz.txt", why);
        ASSERT_TRUE(WIFEXITED(status)) << "case " << k << ": status " << status << "\ninput: " << printable(text);
        const bool loaded = WEXITSTATUS(status) == 0;
        EXPECT_EQ(loaded, WIFEXITED(fatal) && WEXITSTATUS(fatal) == 0)
            << "case " << k << "\ninput: " << printable(text) << "\nwhy: " << why << "\nstderr: " << err;
        if (!loaded) {
            EXPECT_NE(why.find(">fuzz.txt<"), std::string::npos) << why;
            EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        }
    }
}
