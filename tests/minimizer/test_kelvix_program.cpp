// The whole minimizer program, run in-process on small files: console trace and output
// file compared line by line with text derived from the layouts, the ways a run ends,
// the files of 5000 particles and more, and the fatal input errors.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "minimizer/KelvixFile.h"
#include "minimizer/KelvixLayout.h"
#include "minimizer/KelvixProgram.h"
#include "tests/support/TestClusters.h"
#include "tests/support/CollapsingClusters.h"

using minimizer::kClosingLine;
using minimizer::KelvixFile;
using minimizer::KelvixFileRead;
using minimizer::kelvixFileText;
using minimizer::KelvixSummary;
using minimizer::passOutputFileName;
using minimizer::passShouldRepeat;
using minimizer::readKelvixFile;
using minimizer::runKelvix;

namespace {

const std::string kBlankSlot(70, ' ');

void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file << text;
}

std::string readFile(const std::string& name)
{
    std::ifstream file(name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool fileExists(const std::string& name) { return std::ifstream(name).good(); }

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

ProgramRun runWithInput(const std::string& standardInput)
{
    std::istringstream in(standardInput);
    std::ostringstream out, err;
    ProgramRun r;
    r.status = runKelvix(in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// runWithInput in a child process whose files cannot grow beyond `bytes`; the results
// come back through a pipe, which the limit does not touch.
ProgramRun runWithFileSizeLimit(const std::string& standardInput, rlim_t bytes)
{
    int fds[2];
    ProgramRun r;
    if (::pipe(fds) != 0) return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const ProgramRun c = runWithInput(standardInput);
        const std::string packed = std::to_string(c.status) + '\0' + c.out + '\0' + c.err;
        const bool sent = ::write(fds[1], packed.data(), packed.size()) == static_cast<ssize_t>(packed.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    std::string packed;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) packed.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::size_t a = packed.find('\0'), b = a == std::string::npos ? a : packed.find('\0', a + 1);
    if (b == std::string::npos) return r;
    r.status = std::stoi(packed.substr(0, a));
    r.out = packed.substr(a + 1, b - a - 1);
    r.err = packed.substr(b + 1);
    return r;
}

// Every test uses file names of its own (of at most 15 characters, the program's
// limit): the cases may run side by side in the same folder.

void expectLines(const std::string& actual, const std::vector<std::string>& expected)
{
    std::vector<std::string> got = lines(actual);
    ASSERT_EQ(got.size(), expected.size()) << actual;
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(got[k], expected[k]) << "line " << k + 1;
}

TEST(KelvixProgram, OneParticleWholeOutput)
{
    const std::string name = "one.txt";
    writeFile(name, "3\n6.0\n0\n0.25 -0.5 1.0\nfirst trailer line\nsecond\n");
    ProgramRun r = runWithInput(name + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    expectLines(r.out, {
        " DAR NOMBRE ARCHIVO BASE TIPO DA000",
        " V-> 0 PTS->   1 F*->  0.0000000000     INFO-> 5 DF=  100.00000000    ",
        " V-> 1 PTS->   1 F*->  0.0000000000     INFO-> 0 DF=  0.0000000000    ",
        "     2  tot.eval.f",
        "     1  tot.eval.grad.f",
        " TERMINA MINIMIZACION",
    });
    expectLines(readFile(name), {
        "     3",
        "  6.0",
        "     1",
        "  0.25000000  -0.50000000   1.00000000 ",
        " PARTS     1 OPT*=   0.000000000     INFO=0",
        "     2  tot.eval.f",
        "     1  tot.eval.grad.f",
        "second" + std::string(64, ' '),  // slot A holds the last of fewer than four lines
        kBlankSlot, kBlankSlot, kBlankSlot, kBlankSlot,
    });
    EXPECT_FALSE(fileExists(name + ".kelvix-tmp"));
}

// Free-format reads: commas, blank lines inside the coordinates, the rest of each
// line that ends a read skipped; nine tail lines into five slots, long ones cut.
TEST(KelvixProgram, DimerAtDistanceOneWithFreeFormatAndNineTailLines)
{
    const std::string name = "dimer1.txt";
    const std::string longLine = std::string(69, 'x') + "yz";  // 71 characters
    writeFile(name,
              "  6  header rest\n-2.5D0, ignored\n1\n0.0,0.0,\n\n0.0  1.0\r\n0.0 0.0 left over\n"
              "t1\nt2\nt3\nt4\n" + longLine + "\nt6\nt7\nt8\nt9\n");
    ProgramRun r = runWithInput(name + "     \n");  // trailing blanks are not part of the name
    EXPECT_EQ(r.status, 0);
    expectLines(r.out, {
        " DAR NOMBRE ARCHIVO BASE TIPO DA000",
        " V-> 0 PTS->   2 F*-> -1.0000000000     INFO-> 5 DF=  100.00000000    ",
        " V-> 1 PTS->   2 F*-> -1.0000000000     INFO-> 0 DF=  0.0000000000    ",
        "     2  tot.eval.f",
        "     1  tot.eval.grad.f",
        " TERMINA MINIMIZACION",
    });
    auto slot = [](const std::string& text) { return text + std::string(70 - text.size(), ' '); };
    expectLines(readFile(name), {
        "     6",
        " -2.5",
        "     1",
        "  0.00000000   0.00000000   0.00000000 ",
        "  1.00000000   0.00000000   0.00000000 ",
        " PARTS     2 OPT*=  -1.000000000     INFO=0",
        "     2  tot.eval.f",
        "     1  tot.eval.grad.f",
        slot("t4"), longLine.substr(0, 70), slot("t6"), slot("t7"), slot("t8"),
    });
}

TEST(KelvixProgram, DimerAtDistance1Point2RelaxesInOnePass)
{
    const std::string name = "dimer12.txt";
    writeFile(name, "6\n0.0\n1\n0.0 0.0 0.0\n1.2 0.0 0.0\n");
    ProgramRun r = runWithInput(name + "\n");
    EXPECT_EQ(r.status, 0);
    expectLines(r.out, {
        " DAR NOMBRE ARCHIVO BASE TIPO DA000",
        " V-> 0 PTS->   2 F*->-0.55763929858     INFO-> 5 DF=  100.00000000    ",
        " V-> 1 PTS->   2 F*-> -1.0000000000     INFO-> 0 DF= 0.44236070142    ",
        "    12  tot.eval.f",
        "    11  tot.eval.grad.f",
        " TERMINA MINIMIZACION",
    });
    std::vector<std::string> file = lines(readFile(name));
    ASSERT_EQ(file.size(), 13u);
    EXPECT_EQ(file[3], "  0.10000000   0.00000000   0.00000000 ");
    EXPECT_EQ(file[4], "  1.10000000   0.00000000   0.00000000 ");
    EXPECT_EQ(file[5], " PARTS     2 OPT*=  -1.000000000     INFO=0");
}

TEST(KelvixProgram, FilesWithoutAWholeClusterEndQuietlyAndStayUnchanged)
{
    const char* contents[] = {
        "",                           // empty
        "114\n",                      // only the count
        "6\n0.0\n",                   // no flag
        "6\n0.0\n1\n",                // no coordinates
        "6\n0.0\n1\n0 0 0\n1 1\n",    // coordinates cut short
    };
    int k = 0;
    for (const char* content : contents) {
        const std::string name = "short" + std::to_string(k++) + ".txt";
        writeFile(name, content);
        ProgramRun r = runWithInput(name + "\n");
        EXPECT_EQ(r.status, 0) << content;
        EXPECT_EQ(r.out, " DAR NOMBRE ARCHIVO BASE TIPO DA000\n TERMINA MINIMIZACION\n") << content;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFile(name), content);
    }
}

TEST(KelvixProgram, EveryPassOverBudgetRunsFourPasses)
{
    const std::string name = "budget.txt";
    std::vector<double> x = randomCluster(60, 4.3, 5);
    std::string text = "180\n0.0\n1\n";
    char line[100];
    for (int i = 0; i < 60; ++i) {
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", x[3 * i], x[3 * i + 1], x[3 * i + 2]);
        text += line;
    }
    writeFile(name, text);
    ProgramRun r = runWithInput(name + "\n");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 1u + 1u + 4u * 3u + 1u) << r.out;
    for (int pass = 1; pass <= 4; ++pass) {
        const std::string& trace = out[2 + 3 * (pass - 1)];
        EXPECT_EQ(trace.substr(0, 21), " V-> " + std::to_string(pass) + " PTS->  60 F*->");
        EXPECT_EQ(trace.substr(39, 9), " INFO-> 1") << trace;
    }
    std::vector<std::string> file = lines(readFile(name));
    ASSERT_EQ(file.size(), 3u + 60u + 8u);
    EXPECT_EQ(file[63].substr(0, 18), " PARTS    60 OPT*=");
    EXPECT_EQ(file[63].substr(36), " INFO=1");
    EXPECT_EQ(file[64], "   405  tot.eval.f");
    EXPECT_EQ(file[65], "   404  tot.eval.grad.f");
}

TEST(KelvixProgram, RangeParameterThatDoesNotFitIsWidenedNotStarred)
{
    const struct {
        const char* read;
        const char* written;
    } cases[] = {{"6", "  6.0"}, {"99.9", " 99.9"}, {"-9.9", " -9.9"},
                 {"123.45", " 123.5"}, {"-10", " -10.0"}, {"99.96", " 100.0"}};
    for (const auto& c : cases) {
        const std::string name = "range.txt";
        writeFile(name, std::string("3\n") + c.read + "\n1\n0 0 0\n");
        ASSERT_EQ(runWithInput(name + "\n").status, 0);
        EXPECT_EQ(lines(readFile(name))[1], c.written) << c.read;
    }
}

TEST(KelvixProgram, FiveThousandParticlesWriteNumberedFilesAndLeaveTheInput)
{
    EXPECT_EQ(passOutputFileName("da000.txt", 4999, 1), "da000.txt");
    EXPECT_EQ(passOutputFileName("da000.txt", 5000, 1), "da5000.012");
    EXPECT_EQ(passOutputFileName("da000.txt", 5000, 4), "da5000.015");
    EXPECT_EQ(passOutputFileName("da000.txt", 5100, 2), "da5100.013");

    // Far apart on a grid, so the gradient meets the convergence test at once.
    const std::string name = "big5000.txt";
    std::string text = "15000\n0.0\n1\n";
    char line[100];
    for (int i = 0; i < 5000; ++i) {
        std::snprintf(line, sizeof line, "%d.0 %d.0 %d.0\n", 10 * (i % 17), 10 * (i / 17 % 17), 10 * (i / 289));
        text += line;
    }
    writeFile(name, text);
    std::remove("da5000.012");
    std::remove("da5000.013");
    ProgramRun r = runWithInput(name + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(name), text);
    EXPECT_FALSE(fileExists("da5000.013"));
    std::vector<std::string> file = lines(readFile("da5000.012"));
    ASSERT_EQ(file.size(), 3u + 5000u + 8u);
    EXPECT_EQ(file[0], " 15000");
    EXPECT_EQ(file[3], "  0.00000000   0.00000000   0.00000000 ");
    EXPECT_EQ(file[5002], " 10.00000000  50.00000000 170.00000000 ");
    EXPECT_EQ(file[5003].substr(0, 12), " PARTS  5000");
}

TEST(KelvixProgram, StopRuleNeedsCode1To3AndAChangeAboveTheSinglePrecisionThreshold)
{
    const double threshold = static_cast<double>(5e-5f);  // 4.99999987e-5
    EXPECT_TRUE(passShouldRepeat(1, 5e-5));
    EXPECT_FALSE(passShouldRepeat(1, threshold));
    EXPECT_TRUE(passShouldRepeat(2, 1e-3));
    EXPECT_TRUE(passShouldRepeat(3, 1e-3));
    EXPECT_FALSE(passShouldRepeat(0, 1.0));
    EXPECT_FALSE(passShouldRepeat(4, 1.0));
}

TEST(KelvixProgram, FatalInputErrorsGiveOneLineAndTouchNothing)
{
    const std::string bad = "badnum.txt";
    const std::string badText = "6\n0.0\n1\n0.0 0.0 0.0\n1.2 abc 0.0\n";
    writeFile(bad, badText);
    const std::string badHeader = "badhdr.txt";
    writeFile(badHeader, "6\nrho\n1\n0 0 0\n1 0 0\n");
    const std::string tooBig = "toobig.txt";
    writeFile(tooBig, "15303\n0.0\n1\n");
    const std::string negative = "negative.txt";
    writeFile(negative, "-3\n0.0\n1\n0 0 0\n");

    const struct {
        std::string input;
        std::string err;
    } cases[] = {
        {"", "kelvix: falta el nombre del archivo en la entrada estandar\n"},
        {"nosuchfile.txt\n", "kelvix: no se puede abrir el archivo >nosuchfile.txt<\n"},
        {"a_very_long_file_name.txt\n", "kelvix: no se puede abrir el archivo >a_very_long_fil<\n"},
        {".\n", "kelvix: no se puede leer el archivo >.<\n"},  // a folder
        {"/dev/zero\n", "kelvix: el archivo >/dev/zero< no es un archivo regular; no se lee\n"},  // never ends
        {bad + "\n", "kelvix: numero ilegible >abc< en la linea 5 del archivo >" + bad + "<\n"},
        {badHeader + "\n", "kelvix: numero ilegible >rho< en la linea 2 del archivo >" + badHeader + "<\n"},
        {tooBig + "\n", "kelvix: el archivo >" + tooBig +
                            "< anuncia 15303 coordenadas, fuera del rango 0 a 15300\n"},
        {negative + "\n", "kelvix: el archivo >" + negative +
                              "< anuncia -3 coordenadas, fuera del rango 0 a 15300\n"},
    };
    for (const auto& c : cases) {
        ProgramRun r = runWithInput(c.input);
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, " DAR NOMBRE ARCHIVO BASE TIPO DA000\n");
    }
    EXPECT_EQ(readFile(bad), badText);
    EXPECT_EQ(readFile(tooBig), "15303\n0.0\n1\n");
}

// The one reader of kelvix's file says how a read ended, for kelvix and for the
// relaxation to convergence to word it.
TEST(KelvixFile, TheReadSaysWhereItEnded)
{
    const struct {
        std::string text;
        KelvixFileRead::Status status;
        std::string badToken;
        long badLine;
        long long count;
    } cases[] = {
        {"", KelvixFileRead::kEndOfFile, "", 0, 0},
        {"9\n0\n", KelvixFileRead::kEndOfFile, "", 0, 9},
        {"9\n0\n1\n0 0 0\n1 0 0\n", KelvixFileRead::kEndOfFile, "", 0, 9},
        {"6\n0\n1\n0 0 0\n1 x 0\n", KelvixFileRead::kUnreadable, "x", 5, 6},
        {"6\nrho\n1\n", KelvixFileRead::kUnreadable, "rho", 2, 6},
        {"15303\n0\n1\n", KelvixFileRead::kCountOutOfRange, "", 0, 15303},
        {"-3\n0\n1\n0 0 0\n", KelvixFileRead::kCountOutOfRange, "", 0, -3},
        {"6, 7\n2.5\n0\n0 0 0 1\n0 0\n", KelvixFileRead::kOk, "", 0, 6},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        KelvixFile file;
        const KelvixFileRead r = readKelvixFile(in, file);
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_EQ(r.badToken, c.badToken) << c.text;
        EXPECT_EQ(r.badLine, c.badLine) << c.text;
        EXPECT_EQ(file.coordinateCount, c.count) << c.text;
    }
}

// What the writer writes the reader reads back: count, range parameter, coordinates (to
// their 8 decimals) and the five tail slots (the summary and counter lines are the first
// three tail lines, so slot A is the fourth and B to E the four after it).
TEST(KelvixFile, ReadsBackWhatItWrites)
{
    KelvixFile file;
    file.coordinateCount = 6;
    file.rangeParameter = 2.5;
    file.x = {0.5, -1.25, 3.125, 10.0, 0.00000001, -0.75};
    const char* slots[] = {"first slot", "B", "", "D d", "E is the last"};
    for (int k = 0; k < 5; ++k) file.tailSlots[k] = std::string(slots[k]) + std::string(70 - std::strlen(slots[k]), ' ');
    KelvixSummary summary;
    summary.energy = -1.5;
    summary.info = 1;
    summary.evalF = 12;
    summary.evalGradF = 11;
    const std::string text = kelvixFileText(file, summary);

    std::istringstream in(text);
    KelvixFile back;
    ASSERT_EQ(readKelvixFile(in, back).status, KelvixFileRead::kOk) << text;
    EXPECT_EQ(back.coordinateCount, 6);
    EXPECT_EQ(back.rangeParameter, 2.5);
    EXPECT_EQ(back.x, file.x);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(back.tailSlots[k], file.tailSlots[k]) << k;
    EXPECT_EQ(kelvixFileText(back, summary), text);
}

// Coordinates near the largest double overflow the pair distances: the gradient and then
// the energy of the first pass are not finite. The run says so in one line, ends with
// status 1 and leaves the file as it was.
TEST(KelvixProgram, NonFiniteEnergyOrCoordinatesWriteNothing)
{
    const std::string name = "nonfinite.txt";
    const std::string text = "9\n0.0\n1\n1e308 0 0\n-1e308 0 0\n0 1 0\n";
    writeFile(name, text);
    const ProgramRun r = runWithInput(name + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kelvix: energia o coordenadas no finitas en el archivo >" + name +
                         "<; no se escribe nada\n");
    EXPECT_EQ(r.out.find("tot.eval.f"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(kClosingLine), std::string::npos) << r.out;
    EXPECT_EQ(readFile(name), text);
}

// A run whose last pass ends above the starting energy (a widely spaced cluster collapsed
// by an overshooting line search) is no relaxation: one line naming both energies, status
// 1, no closing line, and the file as it was.
TEST(KelvixProgram, EnergyRisenAboveTheStartWritesNothing)
{
    for (double s : testsupport::collapsingSpacings()) {
        SCOPED_TRACE(s);
        const std::string name = "collapse.txt";
        const std::string text = testsupport::octahedronClusterText(s);
        writeFile(name, text);
        const ProgramRun r = runWithInput(name + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("kelvix: la energia final ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(" supera la inicial -"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(" en el archivo >" + name + "<; no se escribe nada\n"), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err).size(), 1u);
        EXPECT_EQ(r.out.find(kClosingLine), std::string::npos) << r.out;
        EXPECT_EQ(readFile(name), text);
    }
}

// FNV-1a of text, going on from h: one number for the traces and files of many runs.
std::uint64_t digest(std::uint64_t h, const std::string& text)
{
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3u;
    return h;
}
constexpr std::uint64_t kDigestStart = 0xcbf29ce484222325u;

// The energy on the summary line of a file kelvix wrote.
double summaryEnergy(const std::string& file)
{
    const std::size_t at = file.find(" OPT*=");
    return at == std::string::npos ? 0.0 : std::stod(file.substr(at + 6, 18));
}

// The 61 octahedra of spacings 2.0 to 5.0. kelvix before it checked the energy's rise
// relaxed 56 of them to -9.2038111 (31 only in a later pass, after pass 1 had collapsed
// them) and blew up on the 5 collapsing ones. The 56 relax still, their traces and files
// byte for byte what that kelvix gave (the digest of them all, taken from its build); the
// 5 are refused once every pass has run, their file as it was.
TEST(KelvixProgram, OctahedraRelaxAsBeforeAndOnlyTheCollapsesAreRefused)
{
    const std::vector<double>& collapsing = testsupport::collapsingSpacings();
    const std::string name = "octahedron.txt";
    std::uint64_t relaxedDigest = kDigestStart;
    int relaxed = 0;
    for (double s : testsupport::octahedronSpacings()) {
        SCOPED_TRACE(s);
        const std::string text = testsupport::octahedronClusterText(s);
        writeFile(name, text);
        const ProgramRun r = runWithInput(name + "\n");
        const std::vector<std::string> trace = lines(r.out);
        if (std::find(collapsing.begin(), collapsing.end(), s) != collapsing.end()) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
            EXPECT_NE(r.err.find(" en el archivo >" + name + "<; no se escribe nada\n"), std::string::npos) << r.err;
            // Pass 2 ran on the collapsed cluster and ended its counters, no closing line.
            EXPECT_NE(r.out.find(" V-> 2 "), std::string::npos) << r.out;
            ASSERT_FALSE(trace.empty());
            EXPECT_NE(trace.back().find("tot.eval.grad.f"), std::string::npos) << r.out;
            EXPECT_EQ(readFile(name), text);
            continue;
        }
        ++relaxed;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back(), kClosingLine);
        const std::string file = readFile(name);
        EXPECT_NEAR(summaryEnergy(file), -9.2038111, 1e-7) << file;
        relaxedDigest = digest(digest(relaxedDigest, r.out), file);
    }
    EXPECT_EQ(relaxed, 56);
    EXPECT_EQ(relaxedDigest, 0x1a8a761dd49f4f29u);
}

// A tetrahedron of edge 4.1: pass 1 lowers its energy a little and is written, pass 2
// collapses it (and pass 3 cannot undo it). The run is refused and the file put back as
// it was; when even that cannot be written (files may grow to no more than 1500 bytes, the
// input is longer), the line says the file holds pass 1, which it then does.
TEST(KelvixProgram, ACollapseAfterAWrittenPassPutsTheFileBack)
{
    const std::string name = "tetra.txt";
    std::string text = "   12\n    0\n    0\n0 0 0\n2.9 2.9 0\n2.9 0 2.9\n0 2.9 2.9\n";
    for (char tail = 'a'; tail < 'i'; ++tail) text += std::string(300, tail) + "\n";
    const struct {
        rlim_t fileSizeLimit;   // 0: none
        const char* ending;
        bool putBack;
    } cases[] = {
        {0, " en el archivo >tetra.txt<; no se escribe nada\n", true},
        {1500, " en el archivo >tetra.txt<; no se puede devolver a su contenido inicial y guarda la pasada 1\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileSizeLimit);
        writeFile(name, text);
        const ProgramRun r = c.fileSizeLimit ? runWithFileSizeLimit(name + "\n", c.fileSizeLimit)
                                             : runWithInput(name + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("kelvix: la energia final ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), std::strlen(c.ending))), c.ending) << r.err;
        EXPECT_NE(r.out.find(" V-> 3 "), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(kClosingLine), std::string::npos) << r.out;
        const std::string file = readFile(name);
        if (c.putBack) {
            EXPECT_EQ(file, text);
        } else {
            EXPECT_NEAR(summaryEnergy(file), -0.10370300542, 1e-10) << file;
        }
    }
}

TEST(KelvixProgram, OutputThatCannotBeWrittenIsReportedAndTheOldFileKept)
{
    // Files may grow to no more than 40 bytes (a full disk as far as kelvix can tell),
    // so the output file cannot be written, while the input stays readable.
    const std::string name = "nowrite.txt";
    const std::string text = "6\n0.0\n1\n0.0 0.0 0.0\n1.2 0.0 0.0\n";
    writeFile(name, text);
    ProgramRun r = runWithFileSizeLimit(name + "\n", 40);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kelvix: no se puede escribir el archivo >" + name + "<\n");
    EXPECT_EQ(readFile(name), text);
    EXPECT_EQ(lines(r.out).size(), 3u);  // prompt and two trace lines, no closing line
}

// The temporary output file has a name of its own: whatever stands beside the file
// under a fixed name cannot stop the run, and nothing is left behind.
TEST(KelvixProgram, TemporaryNameIsUniqueAndRemoved)
{
    const std::string name = "uniqtemp.txt";
    writeFile(name, "6\n0.0\n1\n0.0 0.0 0.0\n1.2 0.0 0.0\n");
    std::filesystem::create_directory(name + ".kelvix-tmp");
    const ProgramRun r = runWithInput(name + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readFile(name).find(" PARTS     2 OPT*="), std::string::npos) << readFile(name);
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().find(".uniqtemp.txt"), std::string::npos) << entry.path();
    std::filesystem::remove(name + ".kelvix-tmp");
}

}  // namespace
