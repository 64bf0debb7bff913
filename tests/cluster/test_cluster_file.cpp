// Reading cluster files into a Cluster and the two writers.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "TestFiles.h"

using analysis::loadCluster;
using analysis::tryLoadCluster;
using cluster::Cluster;
using cluster::ClusterWriteRequest;

using common::Array;

using namespace testfiles;
using ::testing::ExitedWithCode;

namespace {

std::vector<std::string> particleLines(const std::string& fileText, int count)
{
    const std::vector<std::string> all = lines(fileText);
    return std::vector<std::string>(all.begin() + 3, all.begin() + 3 + count);
}

}  // namespace

TEST(ClusterFile, ConstructionSetsEveryRecordField)
{
    writeText("two.txt", "6\n6.0\n1\n0.0 0.0 0.0\n1.0 0.0 0.0\nfirst\n");
    const std::unique_ptr<Cluster> cLoaded = loadCluster("two.txt");
    Cluster& c = *cLoaded;
    EXPECT_EQ(c.particleCount, 2);
    EXPECT_EQ(c.rangeParameter, 6.0);
    EXPECT_EQ(c.rangeParameterInt, 6);
    EXPECT_EQ(c.headerFlag, 1);
    EXPECT_EQ(c.positions.size(), 2u);
    EXPECT_EQ(c.positions[1].x, 1.0);
    EXPECT_EQ(c.bestSiteEnergy, 99999.99);
    EXPECT_EQ(c.shellMin, 0);
    EXPECT_EQ(c.onCount, 2);
    EXPECT_EQ(c.onFlag.lowBound(), 0);
    EXPECT_EQ(c.onFlag.upBound(), 2);
    EXPECT_EQ(c.onFlag[0], 1);
    EXPECT_EQ(c.onFlag[1], 1);
    for (const Array<int>* a : {&c.capa, &c.onFlag}) EXPECT_EQ(a->upBound(), 2);
    for (const Array<float>* a : {&c.eyeX, &c.eyeY, &c.eyeZ}) {
        EXPECT_EQ(a->lowBound(), 0);
        EXPECT_EQ(a->upBound(), 2);
    }
    EXPECT_EQ(c.bondMin, 0.8);
    EXPECT_EQ(c.bondMax, 1.2);
    EXPECT_EQ(c.bondUnit, 1.0);
    EXPECT_EQ(c.maxGradientNorm, 1.0);
    EXPECT_TRUE(c.gradient.empty());
    EXPECT_EQ(c.labelFont, 6);
    EXPECT_EQ(c.showLabels + c.hasCentre + c.showSites + c.flatMap + c.clipX + c.clipY + c.clipZ, 0);
    EXPECT_EQ(c.centrePoint.x + c.centrePoint.y + c.centrePoint.z, 0.0);
    EXPECT_EQ(c.initialWireMode, 1);
    EXPECT_EQ(c.fileName, "two.txt");
    ASSERT_TRUE(c.textLines[0]);
    EXPECT_EQ(*c.textLines[0], "first");
    // "first\n" then the end of the file at once: one empty line, then nothing.
    ASSERT_TRUE(c.textLines[1]);
    EXPECT_EQ(*c.textLines[1], "");
    EXPECT_FALSE(c.textLines[2]);
}

TEST(ClusterFile, HeaderValues)
{
    struct Case {
        const char* header;
        int count;
        int rangeInt;
        int flag;
    };
    const Case cases[] = {
        {"114\n6.0\n0\n", 38, 6, 0},
        {"115\n-2.7\n3\n", 38, -2, 3},
        {"114 0.5 1\n", 38, 0, 1},        // any whitespace between the values
        {"114\n1e12\n0\n", 38, 2147483647, 0},   // held at the int range, no overflow
    };
    std::string body;
    for (int i = 0; i < 38; ++i) body += std::to_string(i) + ".25 0 0\n";
    for (const Case& k : cases) {
        writeText("header.txt", k.header + body);
        const std::unique_ptr<Cluster> cLoaded = loadCluster("header.txt");
        Cluster& c = *cLoaded;
        EXPECT_EQ(c.particleCount, k.count) << k.header;
        EXPECT_EQ(c.rangeParameterInt, k.rangeInt) << k.header;
        EXPECT_EQ(c.headerFlag, k.flag) << k.header;
        EXPECT_EQ(c.positions[37].x, 37.25) << k.header;
    }
}

TEST(ClusterFile, CoordinateLinesAndLatticePoints)
{
    // Trailing text after the three numbers is ignored however long it is.
    writeText("rest.txt",
              "9\n0\n0\n0.5 1.0 -1.5 abc\n1 2 3 a comment much longer than nine characters 7 8 9\n"
              "2.25 0 0\n");
    const std::unique_ptr<Cluster> cLoaded = loadCluster("rest.txt");
    Cluster& c = *cLoaded;
    EXPECT_EQ(c.positions[0].x, 0.5);
    EXPECT_EQ(c.positions[0].y, 1.0);
    EXPECT_EQ(c.positions[0].z, -1.5);
    EXPECT_EQ(c.positions[1].z, 3.0);
    EXPECT_EQ(c.positions[2].x, 2.25);
    EXPECT_EQ(c.initialWireMode, 1);

    // A chain at spacing 1.0: five half-unit points make a lattice, four do not.
    writeText("five.txt", clusterText(15, {"0 0 0", "1 0 0", "2 0 0", "3 0 0", "4 0 0"}));
    writeText("four.txt", clusterText(15, {"0 0 0", "1 0 0", "2 0 0", "3 0 0", "4.1 0 0"}));
    EXPECT_EQ(loadCluster("five.txt")->initialWireMode, 2);
    EXPECT_EQ(loadCluster("four.txt")->initialWireMode, 1);
}

TEST(ClusterFile, ShortFilesAndTrailers)
{
    // Fewer particle lines than announced: the rest sit at the origin, no trailer.
    writeText("short.txt", "12\n0\n0\n1 2 3\n4 5 6\n");
    const std::unique_ptr<Cluster> sLoaded = loadCluster("short.txt");
    Cluster& s = *sLoaded;
    EXPECT_EQ(s.particleCount, 4);
    EXPECT_EQ(s.positions[1].z, 6.0);
    EXPECT_EQ(s.positions[2].x + s.positions[3].x, 0.0);
    EXPECT_FALSE(s.textLines[0]);

    // The last coordinate line without a line end still holds a whole particle.
    writeText("noend.txt", "6\n0\n0\n1 2 3\n4 5 6");
    const std::unique_ptr<Cluster> eLoaded = loadCluster("noend.txt");
    Cluster& e = *eLoaded;
    EXPECT_EQ(e.positions[1].x, 4.0);
    EXPECT_EQ(e.positions[1].z, 6.0);
    EXPECT_FALSE(e.textLines[0]);

    // Six trailer lines: five kept; a CR before the line end is dropped; a line of 80
    // characters continues in the next slot.
    const std::string long80(80, 'x');
    writeText("tail.txt", "3\n0\n0\n1 1 1\nA\r\n" + long80 + "\nC\nD\nE\nF\n");
    const std::unique_ptr<Cluster> tLoaded = loadCluster("tail.txt");
    Cluster& t = *tLoaded;
    const char* expected[] = {"A", nullptr, nullptr, "C", "D"};
    ASSERT_TRUE(t.textLines[1] && t.textLines[2]);
    EXPECT_EQ(*t.textLines[1], std::string(71, 'x'));
    EXPECT_EQ(*t.textLines[2], std::string(9, 'x'));
    for (int k : {0, 3, 4}) {
        ASSERT_TRUE(t.textLines[k]);
        EXPECT_EQ(*t.textLines[k], expected[k]);
    }

    // A line of exactly 71 characters ends with its CR and line end: no empty slot.
    writeText("tail71.txt", "3\n0\n0\n1 1 1\n" + std::string(71, 'y') + "\r\nB\r\n");
    const std::unique_ptr<Cluster> uLoaded = loadCluster("tail71.txt");
    Cluster& u = *uLoaded;
    ASSERT_TRUE(u.textLines[0] && u.textLines[1]);
    EXPECT_EQ(*u.textLines[0], std::string(71, 'y'));
    EXPECT_EQ(*u.textLines[1], "B");
}

TEST(ClusterFile, NameIsFoundIgnoringCase)
{
    writeText("da013.000", clusterText(3, {"1 2 3"}));
    const std::unique_ptr<Cluster> cLoaded = loadCluster("DA013.000");
    Cluster& c = *cLoaded;
    EXPECT_EQ(c.particleCount, 1);
    EXPECT_EQ(c.positions[0].y, 2.0);
}

TEST(ClusterFile, WritersRoundTripParticleLinesExactly)
{
    const std::vector<std::string> original = {
        particleLine(0.1, -0.3, 1.0 / 3.0), particleLine(12345.678901234, -1234.5, 1e-20),
        particleLine(-0.0000001, 2.5, 99.999)};
    writeText("in.txt", "9\n-2.7\n4\n" + original[0] + " x\n" + original[1] + "\n" + original[2] +
                            "\nt1\nt2\nt3\nt4\nt5\n");
    const std::unique_ptr<Cluster> aLoaded = loadCluster("in.txt");
    Cluster& a = *aLoaded;
    a.writeFile("out1.txt", ClusterWriteRequest::recordFile());
    const std::unique_ptr<Cluster> bLoaded = loadCluster("out1.txt");
    Cluster& b = *bLoaded;
    b.writeFile("out2.txt", ClusterWriteRequest::recordFile());

    const std::string first = readText("out1.txt");
    EXPECT_EQ(first, readText("out2.txt"));
    EXPECT_EQ(particleLines(first, 3), original);
    // Header widths, integer part of the range, trailer lines 1-4 (the fifth is not written).
    EXPECT_EQ(first.substr(0, 18), "    9\n   -2\n    4\n");
    const std::vector<std::string> all = lines(first);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[6], "t1");
    EXPECT_EQ(all[9], "t4");
    // A wide coordinate still parses.
    EXPECT_EQ(b.positions[1].x, a.positions[1].x);
}

TEST(ClusterFile, WriteFileModesListsAndCentreLines)
{
    std::vector<std::string> p;
    for (int i = 0; i < 13; ++i) p.push_back(particleLine(i, 0.5 * i, -i));
    writeText("c13.txt", clusterText(39, p));
    const std::unique_ptr<Cluster> cLoaded = loadCluster("c13.txt");   // ends right after the coordinates: one empty trailer line
    Cluster& c = *cLoaded;
    c.onFlag[2] = 0;
    c.onFlag[5] = 0;
    c.onFlag[11] = -1;
    c.onCount = 10;

    c.writeFile("mode0.txt", ClusterWriteRequest::switchedOn());
    const std::string m0 = readText("mode0.txt");
    EXPECT_EQ(m0.substr(0, 6), "   30\n");
    const std::vector<std::string> l0 = lines(m0);
    ASSERT_EQ(l0.size(), 3u + 10u + 1u);
    EXPECT_EQ(l0[3 + 2], p[3]);   // particle 2 is skipped
    EXPECT_EQ(l0[12], p[12]);
    EXPECT_EQ(l0[13], "");        // the empty trailer line comes back as an empty line

    const int list[] = {7, 0};
    c.writeFile("list.txt", ClusterWriteRequest::recordFile().listing(list, 2));
    const std::vector<std::string> ll = lines(readText("list.txt"));
    EXPECT_EQ(ll[0], "   39");   // the count line is not adjusted to the list
    EXPECT_EQ(ll[3], p[7]);
    EXPECT_EQ(ll[4], p[0]);
    EXPECT_EQ(ll.size(), 3u + 2u + 1u);

    c.writeFile("centre.txt", ClusterWriteRequest::recordFile().withCentre("noLat", {1.5, -2.25, 12345.0}, 7.5, 1, 12));
    const std::vector<std::string> lc = lines(readText("centre.txt"));
    ASSERT_EQ(lc.size(), 3u + 13u + 1u + 2u);
    EXPECT_EQ(lc[17], "Centro de noLat       1.500000      -2.250000   12345.000000");
    EXPECT_EQ(lc[18], "Radio=>    7.500000 pto donde=>1 vecinos=>12");
}

TEST(ClusterFile, WriteFileWithParticleAppendsOne)
{
    writeText("p2.txt", clusterText(6, {"0 0 0", "1 0 0"}, "a\nb\nc\nd\ne\n"));
    const std::unique_ptr<Cluster> cLoaded = loadCluster("p2.txt");
    Cluster& c = *cLoaded;
    c.onFlag[0] = 0;   // switch states do not matter here
    c.writeFileWithParticle("p3.txt", 0.5, 0.25, -3.0);
    const std::vector<std::string> l = lines(readText("p3.txt"));
    ASSERT_EQ(l.size(), 3u + 3u + 4u);
    EXPECT_EQ(l[0], "    9");
    EXPECT_EQ(l[3], particleLine(0, 0, 0));
    EXPECT_EQ(l[5], particleLine(0.5, 0.25, -3.0));
    EXPECT_EQ(l[6], "a");
    EXPECT_EQ(l[9], "d");
    EXPECT_EQ(loadCluster("p3.txt")->particleCount, 3);
}

TEST(ClusterFileDeathTest, ReadFailuresEndTheProcess)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"6\n0\n0\n1 2 3\n4 x 6\n", "Error al leer el archivo"},
        {"6\n******\n0\n1 2 3\n4 5 6\n", "Error al leer el archivo"},   // range too wide for its field
        {"abc\n0\n0\n1 2 3\n", "Error al leer la cabecera del archivo"},
        {"", "Error al leer la cabecera del archivo"},
        {"-3\n0\n0\n1 2 3\n", "***Error: Bad bounds in SetBounds SetBounds(up,low"},
    };
    for (const Case& k : cases) {
        writeText("bad.txt", k.text);
        EXPECT_EXIT(
            {
                stdinFromNull();
                loadCluster("bad.txt");
            },
            ExitedWithCode(1), exactLine(k.message))
            << k.text;
    }
    EXPECT_EXIT(
        {
            stdinFromNull();   // the key wait must not block without a terminal
            loadCluster("missing.txt");
        },
        ExitedWithCode(1), exactLine("Error al abrir el archivo Poliedro:>missing.txt<"));
    mkdir("folder.txt", 0755);
    EXPECT_EXIT(
        {
            stdinFromNull();
            loadCluster("folder.txt");
        },
        ExitedWithCode(1), exactLine("Error al abrir el archivo Poliedro:>folder.txt<"));
}

TEST(ClusterFileDeathTest, WriterFailuresKeepThePreviousFile)
{
    std::vector<std::string> p;
    for (int i = 0; i < 40; ++i) p.push_back(particleLine(i, i, i));
    writeText("forty.txt", clusterText(120, p));
    const std::unique_ptr<Cluster> cLoaded = loadCluster("forty.txt");
    Cluster& c = *cLoaded;
    EXPECT_EXIT(c.writeFile("no_such_folder/out.txt", ClusterWriteRequest::recordFile()), ExitedWithCode(1),
                exactLine("Error al abrir el archivo no_such_folder/out.txt"));
    EXPECT_EXIT(c.writeFileWithParticle("no_such_folder/out.txt", 0, 0, 0), ExitedWithCode(1),
                exactLine("Error al abrir el archivo no_such_folder/out.txt"));

    // A disk that fills up in the middle of the file: the message, status 1, and the
    // previous contents of the target untouched.
    writeText("keep.txt", "previous contents\n");
    EXPECT_EXIT(
        {
            limitFileSize(1000);
            c.writeFile("keep.txt", ClusterWriteRequest::recordFile());
        },
        ExitedWithCode(1), exactLine("Error al abrir el archivo keep.txt"));
    EXPECT_EXIT(
        {
            limitFileSize(1000);
            c.writeFileWithParticle("keep.txt", 0, 0, 0);
        },
        ExitedWithCode(1), exactLine("Error al abrir el archivo keep.txt"));
    EXPECT_EQ(readText("keep.txt"), "previous contents\n");

    const int bad[] = {0, 40};
    EXPECT_EXIT(c.writeFile("keep.txt", ClusterWriteRequest::recordFile().listing(bad, 2)), ExitedWithCode(1),
                exactLine("***Error: indice ilegal  = [40] Rango=39 ,0"));
    EXPECT_EQ(readText("keep.txt"), "previous contents\n");
}

// The reading that goes on after a bad file: nothing, and one line naming the file and
// the reason (the fatal reader's wording where it has one).
TEST(ClusterFile, TryReadRefusesWhatCannotBeLoaded)
{
    mkdir("folder", 0755);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    alarm(20);   // a FIFO that were opened would block: end the test instead of hanging
    writeText("empty.txt", "");
    writeText("blank.txt", " \n\n");
    writeText("garbled.txt", "hello 0 0\n1 2 3\n");
    writeText("zero.txt", "0\n0\n0\n");
    writeText("negative.txt", "-3\n0\n0\n1 2 3\n");
    writeText("huge.txt", "2147483646\n0\n0\n1 2 3\n");
    writeText("huger.txt", "99999999999\n0\n0\n1 2 3\n");
    writeText("coordinate.txt", "6\n0\n0\n1 2 3\n4 x 6\n");
    writeText("range.txt", "6\n******\n0\n1 2 3\n4 5 6\n");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"missing.txt", "Error al abrir el archivo Poliedro:>missing.txt< no existe"},
        {"folder", "Error al abrir el archivo Poliedro:>folder< es una carpeta"},
        {"fifo", "Error al abrir el archivo Poliedro:>fifo< no es un archivo regular"},
        {"/dev/null", "Error al abrir el archivo Poliedro:>/dev/null< no es un archivo regular"},
        {"empty.txt", "Error al leer la cabecera del archivo >empty.txt<: archivo vacio"},
        {"blank.txt", "Error al leer la cabecera del archivo >blank.txt<: archivo vacio"},
        {"garbled.txt", "Error al leer la cabecera del archivo >garbled.txt<: no empieza con un numero"},
        {"zero.txt", "Error al leer el archivo >zero.txt<: anuncia 0 particulas"},
        {"negative.txt", "Error al leer el archivo >negative.txt<: anuncia -1 particulas"},
        {"huge.txt", "Error al leer la cabecera del archivo >huge.txt<: anuncia 715827882 particulas, "
                     "el maximo es 10000000"},
        {"huger.txt", "Error al leer la cabecera del archivo >huger.txt<: anuncia mas de 715827882 "
                      "particulas, el maximo es 10000000"},
        {"coordinate.txt", "Error al leer el archivo >coordinate.txt<: particula 2 ilegible"},
        {"range.txt", "Error al leer la cabecera del archivo >range.txt<: valores ilegibles"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(tryLoadCluster(c.name, why), nullptr) << c.name;
        EXPECT_EQ(why, c.why);
    }
    alarm(0);
}

TEST(ClusterFile, TryReadLoadsLikeTheConstructor)
{
    // A UTF-8 byte-order mark before the header is skipped; the rest reads as without it.
    const std::string text = clusterText(9, {"0 0 0", "1 0 0", "0 1 0"}, "tail\n");
    writeText("plain.txt", text);
    writeText("marked.txt", "\xEF\xBB\xBF" + text);
    std::string why;
    const std::unique_ptr<Cluster> marked = tryLoadCluster("MARKED.TXT", why);
    ASSERT_TRUE(marked) << why;
    const std::unique_ptr<Cluster> plainLoad = loadCluster("plain.txt");
    const Cluster& plain = *plainLoad;
    EXPECT_EQ(loadCluster("marked.txt")->particleCount, 3);
    EXPECT_EQ(marked->particleCount, 3);
    EXPECT_EQ(marked->fileName, "marked.txt");
    EXPECT_EQ(marked->positions[2].y, 1.0);
    ASSERT_TRUE(marked->textLines[0]);
    EXPECT_EQ(*marked->textLines[0], "tail");
    // The load-time analysis ran: neighbours and shells as for the constructor's cluster.
    EXPECT_EQ(marked->neighboursBuilt, plain.neighboursBuilt);
    EXPECT_EQ(marked->neighbourCount[1], plain.neighbourCount[1]);
    EXPECT_EQ(marked->capa[2], plain.capa[2]);
    EXPECT_EQ(marked->particleLinesRead, 3);

    // A short file still loads (its missing particles at the origin); particleLinesRead tells.
    writeText("short.txt", "12\n0\n0\n1 2 3\n4 5 6\n");
    const std::unique_ptr<Cluster> s = tryLoadCluster("short.txt", why);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->particleCount, 4);
    EXPECT_EQ(s->particleLinesRead, 2);

    // From a stream, under the name the caller gives.
    std::istringstream in(text);
    const std::unique_ptr<Cluster> m = tryLoadCluster(in, "memory.xyz", why);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->particleCount, 3);
    EXPECT_EQ(m->fileName, "memory.xyz");
    std::istringstream again(text);
    const std::unique_ptr<Cluster> fromStream = loadCluster(again, "memory.txt");
    EXPECT_EQ(fromStream->particleCount, 3);
    EXPECT_EQ(fromStream->fileName, "memory.txt");
    EXPECT_EQ(fromStream->capa[2], plain.capa[2]);
    std::istringstream bad("abc");
    EXPECT_FALSE(tryLoadCluster(bad, "memory.xyz", why));
    EXPECT_EQ(why, "Error al leer la cabecera del archivo >memory.xyz<: no empieza con un numero");
}

// A gigabyte of address space; the sanitizers need far more for their own bookkeeping.
void limitAddressSpace()
{
#if !defined(__SANITIZE_ADDRESS__)
    rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

// At start-up the reader's fatal behaviour holds; a FIFO is refused without being
// opened, and a count above the ceiling is refused before anything is allocated (the
// child's address space is too small to hold even one array of that size).
TEST(ClusterFileDeathTest, NonRegularFilesAndHugeCountsEndTheProcessAtOnce)
{
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    EXPECT_EXIT(
        {
            stdinFromNull();
            alarm(20);
            loadCluster("fifo");
        },
        ExitedWithCode(1), exactLine("Error al abrir el archivo Poliedro:>fifo<"));
    EXPECT_EXIT(
        {
            std::istringstream in("abc");
            loadCluster(in, "memory.txt");
        },
        ExitedWithCode(1), exactLine("Error al leer la cabecera del archivo"));
    writeText("huge.txt", "2147483646\n0\n0\n1 2 3\n");
    EXPECT_EXIT(
        {
            limitAddressSpace();
            alarm(20);
            loadCluster("huge.txt");
        },
        ExitedWithCode(1),
        exactLine("Error al leer la cabecera del archivo: anuncia 715827882 particulas, el maximo es 10000000"));
}
