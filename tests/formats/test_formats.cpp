// The readers and writers of the formats library: units, choosing the format, round
// trips that keep the energy, the viewer's exact layout, and bad files reported in one
// line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "cluster/Energy.h"
#include "formats/Formats.h"
#include "formats/ReferenceList.h"
#include "formats/TextFiles.h"
#include "platform/Platform.h"
#include "tests/support/FormatsTestSupport.h"

using analysis::loadCluster;
using cluster::Cluster;
using cluster::clusterEnergy;
using cluster::clusterMaxGradientNorm;
using cluster::ClusterWriteRequest;

namespace {

using namespace formats;
using formatstest::readText;
using formatstest::writeText;

// Measured against b, the reference value, which must not be zero.
double relativeDifference(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

TEST(FormatsUnits, NamesAndFactors)
{
    const double s = std::pow(2.0, -1.0 / 6.0);
    const struct {
        const char* text;
        double factor;
        const char* name;
    } cases[] = {
        {"rmin", 1.0, "rmin"},
        {"sigma", s, "sigma"},
        {"angstrom", s / 3.405, "angstrom:3.405"},
        {"angstrom:3.4", s / 3.4, "angstrom:3.4"},
        {"Sigma", s, "sigma"},   // names in any letter case
        {"RMIN", 1.0, "rmin"},
        {"Angstrom:3.4", s / 3.4, "angstrom:3.4"},
        {"angstrom:3.4e0", s / 3.4, "angstrom:3.4"},
    };
    for (const auto& c : cases) {
        Units u;
        std::string why;
        ASSERT_TRUE(parseUnits(c.text, &u, &why)) << c.text << ": " << why;
        EXPECT_DOUBLE_EQ(rminPerUnit(u), c.factor) << c.text;
        EXPECT_EQ(unitsName(u), c.name);
    }
    for (const char* bad : {"", "furlong", "A", "bohr", "angstrom:", "angstrom:-1", "angstrom:0", "angstrom:x",
                            "angstrom:nan", "angstrom:3.4A", "angstrom:0x3", "angstrom:0x1.bp1", "angstrom:inf"}) {
        Units u;
        std::string why;
        EXPECT_FALSE(parseUnits(bad, &u, &why)) << bad;
        EXPECT_NE(why.find("units"), std::string::npos) << why;
    }
}

TEST(FormatsDetect, ByExtensionThenContent)
{
    EXPECT_EQ(formatFromExtension("a/b/38.xyz"), FileFormat::Xyz);
    EXPECT_EQ(formatFromExtension("RUN.EXTXYZ"), FileFormat::Xyz);
    EXPECT_EQ(formatFromExtension("da038.000"), FileFormat::Auto);
    // A dot in a folder name is no extension; only the last part of the path counts.
    EXPECT_EQ(formatFromExtension("dir.xyz/file"), FileFormat::Auto);
    // The first number of a cluster file is three times its particle count, and that is weighed
    // against the lines that follow. "6" with two lines fits. "3 0 1" announces one particle but
    // three lines follow, so all four lines are a list. "9 0 1" with one line stays a cluster
    // file, so that reading it can report the missing particles instead of returning a list of
    // two.
    const struct {
        const char* text;
        FileFormat expected;
    } cases[] = {
        {"   6\n    0\n    1\n0 0 0\n1 0 0\n", FileFormat::Cluster},
        {"6 0 1\n0.0 0.0 0.0\n1.0 0.0 0.0\n", FileFormat::Cluster},      // one-line header
        {"2\ncomment\nAr 0 0 0\nAr 1 0 0\n", FileFormat::Xyz},
        {"2\n\nAr 0 0 0\nAr 1 0 0\n", FileFormat::Xyz},                   // empty comment
        {"2\nc\n18 0 0 0\n18 1 0 0\n", FileFormat::Xyz},                  // atomic numbers
        {"  6\n0 0\n0.5 0 0 abc\n1 0 0\n", FileFormat::Cluster},         // text after x y z
        {"0.1 0.2 0.3\n1.1 0.2 0.3\n", FileFormat::List},
        {"0 0 0\n1 0 0\n0 1 0\n", FileFormat::List},                      // integers, no header
        {"3 0 1\n0 0 0\n1 0 0\n0 1 0\n", FileFormat::List},               // 3/3 = 1 != 3 lines
        {"9 0 1\n0.5 0 0\n", FileFormat::Cluster},                        // cut short
        {"0 0 0\n", FileFormat::Cluster},                                   // no particle
        {"2147483646 0 0\n1 2 3\n", FileFormat::Cluster},                  // huge count
        {"\xEF\xBB\xBF" "2\nc\nAr 0 0 0\nAr 1 0 0\n", FileFormat::Xyz},       // byte order mark
        {"\xEF\xBB\xBF" "0.1 0.2 0.3\n1.1 0.2 0.3\n", FileFormat::List},
    };
    for (const auto& c : cases) EXPECT_EQ(formatFromContent(c.text), c.expected) << c.text;

    // Lines that end with a lone CR, as old Mac programs end them.
    for (const char* name : {"cr.xyz", "cr"}) {
        Structure s;
        std::string why;
        // The name with an extension takes the format from the extension, the bare name from the
        // content, so both ways have to split lines at a lone CR.
        ASSERT_TRUE(readStructureText("2\rc\rAr 0 0 0\rAr 1 0 0\r", name, {}, &s, &why)) << why;
        EXPECT_EQ(s.last().positions.size(), 2u);
    }
    {
        Structure s;
        std::string why;
        // The last line has no line end and still counts as the third particle.
        ASSERT_TRUE(readStructureText("0.5 0 0\r1.5 0 0\r0 1 0", "cr.list", {}, &s, &why)) << why;
        EXPECT_EQ(s.format, FileFormat::List);
        EXPECT_EQ(s.last().positions.size(), 3u);
    }

    // The byte order mark an editor put first is no part of the first number.
    for (const char* name : {"bom.xyz", "bom"}) {
        Structure s;
        std::string why;
        // The literal is split after the mark because a hex escape takes in every hex digit that
        // follows; unsplit, the digit 2 would become part of the last escape.
        ASSERT_TRUE(readStructureText("\xEF\xBB\xBF" "2\nc\nAr 0 0 0\nAr 1 0 0\n", name, {}, &s, &why)) << why;
        EXPECT_EQ(s.last().positions.size(), 2u);
    }
}

// Our file -> XYZ or list (in each unit) -> our file keeps the energy to 1e-12.
TEST(FormatsRoundTrip, OurFileThroughEveryFormatAndUnitKeepsTheEnergy)
{
    Positions p = formatstest::randomCluster(38, 7);
    writeText("start.txt", clusterFileText(p));
    Structure start;
    std::string why;
    ASSERT_TRUE(readStructureFile("start.txt", {}, &start, &why)) << why;
    const double e0 = clusterFromText(clusterTextOf(start), "start.txt")->PotLj();

    for (const char* units : {"sigma", "rmin", "angstrom", "angstrom:3.96"}) {
        for (FileFormat f : {FileFormat::Xyz, FileFormat::List}) {
            Units u;
            ASSERT_TRUE(parseUnits(units, &u, &why));
            const std::string text = f == FileFormat::Xyz ? xyzText(start.last().positions, u, 0.0)
                                                          : coordinateListText(start.last().positions, u);
            ReadOptions ro;
            ro.units = u;
            Structure mid;
            ASSERT_TRUE(readStructureText(text, f == FileFormat::Xyz ? "mid.xyz" : "mid", ro, &mid, &why)) << why;
            EXPECT_EQ(mid.format, f);
            const std::unique_ptr<Cluster> back = clusterFromText(clusterFileText(mid.last().positions), "back");
            EXPECT_LT(relativeDifference(back->PotLj(), e0), 1e-12) << units << " " << formatName(f);
        }
    }
}

// What clusterFileText writes is what the viewer's own writer writes for the cluster.
TEST(FormatsWriters, ClusterFileTextIsTheViewersLayout)
{
    // The 9 announces three particles. The input is untidy on purpose of the comparison: a range
    // parameter with a fraction, text after the coordinates and a number wider than the others,
    // all of which both writers must lay out alike.
    writeText("in.txt", "  9\n 6.7\n 3\n0.5 1 -1.5 abc\n1 0 0\n0 0 12345.678\nfirst line\nsecond\n");
    const std::unique_ptr<Cluster> loaded = loadCluster("in.txt");
    Cluster& c = *loaded;
    c.writeFile("viewer.txt", ClusterWriteRequest::recordFile());
    std::vector<std::string> trailer;
    // Slots of textLines that hold no line are skipped, so the trailer has just the lines the file
    // gave.
    for (const auto& line : c.textLines)
        if (line) trailer.push_back(*line);
    EXPECT_EQ(clusterFileText(c.positions, c.rangeParameterInt, c.headerFlag, trailer), readText("viewer.txt"));

    Structure s;
    std::string why;
    ASSERT_TRUE(readStructureFile("in.txt", {}, &s, &why)) << why;
    // The 6.7 in the file is cut to the integer 6, not rounded to 7.
    EXPECT_EQ(s.rangeParameterInt, 6);
    EXPECT_EQ(s.headerFlag, 3);
    EXPECT_EQ(s.trailer, trailer);
}

// A cluster read from text in a stream is the cluster read from a file of that text.
TEST(FormatsWriters, StreamConstructorReadsAsTheFileDoes)
{
    // 15 announces five particles. Some lines end in CR LF and others in LF, so both ways of
    // reading have to treat the two line ends alike.
    const std::string text = "   15\n  2.5\n    1\n0 0 0\r\n1 0 0\n0 1 0\n0 0 1\n0.5 0.5 0.5 xyz\nA\r\nB\n";
    writeText("f.txt", text);
    const std::unique_ptr<Cluster> fileLoad = loadCluster("f.txt");
    const Cluster& fromFile = *fileLoad;
    std::istringstream in(text);
    const std::unique_ptr<Cluster> streamLoad = loadCluster(in, "f.txt");
    const Cluster& fromStream = *streamLoad;
    // The loop below indexes both clusters with one count, so a difference here has to end the
    // test.
    ASSERT_EQ(fromStream.particleCount, fromFile.particleCount);
    for (int i = 0; i < fromFile.particleCount; ++i) {
        EXPECT_EQ(fromStream.positions[i].x, fromFile.positions[i].x);
        EXPECT_EQ(fromStream.positions[i].z, fromFile.positions[i].z);
        EXPECT_EQ(fromStream.capa[i], fromFile.capa[i]);
    }
    // All five slots are compared, so a slot left empty by one reader and filled by the other also
    // fails.
    for (int t = 0; t < 5; ++t) EXPECT_EQ(fromStream.textLines[t], fromFile.textLines[t]) << t;
    EXPECT_EQ(fromStream.initialWireMode, fromFile.initialWireMode);
    EXPECT_EQ(fromStream.shellMax, fromFile.shellMax);
    EXPECT_EQ(fromStream.rangeParameterInt, 2);
}

TEST(FormatsEnergy, SameNumbersAsTheViewer)
{
    const Positions p = formatstest::randomCluster(60, 3);
    const std::unique_ptr<Cluster> c = clusterFromText(clusterFileText(p), "c");
    EXPECT_EQ(clusterEnergy(c->positions), c->PotLj());
    EXPECT_EQ(clusterMaxGradientNorm(c->positions), c->GradLj());
}

// In the first frame Properties puts three force columns before pos, so the coordinates are
// columns 5 to 7; the 9s and the extra word are passed over. The second frame has no Properties
// and takes the three columns after the species. Its comment loses the CR, and the blank line at
// the end starts no third frame.
TEST(FormatsXyz, ExtendedColumnsFramesAndUnits)
{
    const std::string text =
        "2\nLattice=\"10 0 0 0 10 0 0 0 10\" Properties=species:S:1:forces:R:3:pos:R:3 energy=-1\n"
        "Ar 9 9 9 0 0 0 extra\nAr 9 9 9 1.122462048309373 0 0\n"
        "3\nplain frame\r\nNe 0 0 0 7\nNe 0 2 0\nNe 0 0 3.405\n\n";
    Structure s;
    std::string why;
    ASSERT_TRUE(readStructureText(text, "t.extxyz", {}, &s, &why)) << why;
    ASSERT_EQ(s.frames.size(), 2u);
    ASSERT_EQ(s.frames[0].positions.size(), 2u);
    EXPECT_NEAR(s.frames[0].positions[1].x, 1.0, 1e-15);   // sigma 2^(1/6) is our 1
    EXPECT_EQ(s.frames[0].positions[0].x, 0.0);
    EXPECT_EQ(s.last().comment, "plain frame");
    EXPECT_EQ(s.last().positions.size(), 3u);

    ReadOptions angstrom;
    // The units option is empty until set; emplace creates the value inside it and returns a
    // reference, whose address parseUnits then fills.
    ASSERT_TRUE(parseUnits("angstrom", &angstrom.units.emplace(), &why));
    ASSERT_TRUE(readStructureText(text, "t.xyz", angstrom, &s, &why)) << why;
    EXPECT_NEAR(s.last().positions[2].z, std::pow(2.0, -1.0 / 6.0), 1e-15);   // 3.405 A = 1 sigma
}

// Our XYZ files name their units in the comment line; a file is read back in them, so
// its coordinates give the energy its comment holds. --units goes first; key and name
// in any letter case; a key that only ends in "units" is no units key.
TEST(FormatsXyz, UnitsNamedInTheCommentLine)
{
    const Positions pair{{0, 0, 0}, {1.05, 0, 0}};
    Units angstrom{LengthUnit::Angstrom};
    Units argonNe{LengthUnit::Angstrom, 2.75};
    Units rmin{LengthUnit::Rmin};
    const struct {
        std::string text;
        std::optional<Units> given;
        const char* units;   // the units the coordinates were read in
    } cases[] = {
        {xyzText(pair, angstrom, 0.0), std::nullopt, "angstrom:3.405"},
        {xyzText(pair, argonNe, 0.0), std::nullopt, "angstrom:2.75"},
        {xyzText(pair, rmin, 0.0), std::nullopt, "rmin"},
        {xyzText(pair, Units{}, 0.0), std::nullopt, "sigma"},
        {xyzText(pair, angstrom, 0.0), rmin, "rmin"},
        {"1\nunits=\"angstrom\" Properties=species:S:1:pos:R:3\nAr 0 0 0\n", std::nullopt, "angstrom:3.405"},
        {"1\nmyunits=rmin\nAr 0 0 0\n", std::nullopt, "sigma"},
        {"1\nunits=Angstrom\nAr 0 0 0\n", std::nullopt, "angstrom:3.405"},
        {"1\nunits=ANGSTROM\nAr 0 0 0\n", std::nullopt, "angstrom:3.405"},
        {"1\nenergy=-1 Units=rmin\nAr 0 0 0\n", std::nullopt, "rmin"},
        {"1\nUNITS=\"Sigma\"\nAr 0 0 0\n", std::nullopt, "sigma"},
        {"1\nunits=bohr\nAr 0 0 0\n", rmin, "rmin"},   // --units goes first, also over a bad name
    };
    for (const auto& c : cases) {
        ReadOptions ro;
        ro.units = c.given;
        Structure s;
        std::string why;
        ASSERT_TRUE(readStructureText(c.text, "u.xyz", ro, &s, &why)) << why;
        EXPECT_EQ(unitsName(s.units), c.units) << c.text;
        if (s.last().positions.size() == 2 && !c.given) {
            EXPECT_NEAR(s.last().positions[1].x, 1.05, 1e-15) << c.text;
        }
    }
}

// An XYZ file that names no units is read in sigma, as before; when its neighbours sit
// as an argon cluster's do in angstrom, one line on standard error says so, once per
// file however often it is read, and how to give the units. Files that name their
// units, reads told them, coordinate lists and clusters in sigma get no line.
TEST(FormatsXyz, AngstromLikeDistancesWithoutUnitsGetOneHint)
{
    // A 13-particle icosahedron, its twelve neighbours at d from the centre.
    const auto icosahedron = [](double d) {
        const double t = (1.0 + std::sqrt(5.0)) / 2.0, k = d / std::sqrt(1.0 + t * t);
        Positions p = {{0, 0, 0}};
        for (double a : {-1.0, 1.0})
            for (double b : {-t, t}) {
                p.push_back({0, a * k, b * k});
                p.push_back({a * k, b * k, 0});
                p.push_back({b * k, 0, a * k});
            }
        return p;
    };
    const auto atoms = [](const Positions& p, const std::string& comment) {
        std::string text = std::to_string(p.size()) + "\n" + comment + "\n";
        for (const Point3& q : p)
            text += "Ar " + std::to_string(q.x) + " " + std::to_string(q.y) + " " + std::to_string(q.z) + "\n";
        return text;
    };
    std::string list;
    for (const Point3& q : icosahedron(3.82))
        list += std::to_string(q.x) + " " + std::to_string(q.y) + " " + std::to_string(q.z) + "\n";
    const struct {
        const char* name;
        std::string text;
        std::optional<Units> given;
        bool hint;
    } cases[] = {
        {"ar13.xyz", atoms(icosahedron(3.82), "written by ASE"), std::nullopt, true},
        {"ar13-tight.xyz", atoms(icosahedron(3.4), ""), std::nullopt, true},
        {"ar13-loose.xyz", atoms(icosahedron(4.0), "Properties=species:S:1:pos:R:3"), std::nullopt, true},
        {"named.xyz", atoms(icosahedron(3.82), "units=angstrom"), std::nullopt, false},
        {"told.xyz", atoms(icosahedron(3.82), ""), Units{LengthUnit::Sigma}, false},
        {"sigma.xyz", atoms(icosahedron(1.12), ""), std::nullopt, false},
        {"wide.xyz", atoms(icosahedron(5.0), ""), std::nullopt, false},
        {"close.xyz", atoms(icosahedron(2.5), ""), std::nullopt, false},
        {"ar13.list", list, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadOptions ro;
        ro.units = c.given;
        std::string err;
        for (int read = 0; read < 2; ++read) {
            Structure s;
            std::string why;
            testing::internal::CaptureStderr();
            const bool ok = readStructureText(c.text, c.name, ro, &s, &why);
            err += testing::internal::GetCapturedStderr();
            ASSERT_TRUE(ok) << why;
            // Read as it always was: in sigma, or in the units named or given.
            EXPECT_EQ(unitsName(s.units), c.name == std::string("named.xyz") ? "angstrom:3.405" : "sigma");
        }
        if (!c.hint) {
            EXPECT_EQ(err, "");
            continue;
        }
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line for both reads: " << err;
        EXPECT_EQ(err.rfind(std::string(c.name) + ": the nearest neighbours sit ", 0), 0u) << err;
        EXPECT_NE(err.find("read in sigma"), std::string::npos) << err;
        EXPECT_NE(err.find("--units angstrom"), std::string::npos) << err;
    }
}

// Units the comment line names but no reader knows are refused in one line quoting
// them, as --units refuses them, rather than read as sigma.
TEST(FormatsXyz, UnknownUnitsInTheCommentLineAreRefused)
{
    // Each entry of says is a piece of the expected message. In the last case the tab inside the
    // quoted name comes back as '?', so a control character from the file never reaches the
    // message.
    const struct {
        const char* comment;
        const char* says;
    } cases[] = {
        {"units=A", "unknown units 'A' (rmin, sigma, angstrom or angstrom:SIGMA)"},
        {"units=bohr", "unknown units 'bohr'"},
        {"Units=metal energy=-1", "unknown units 'metal'"},
        {"units=angstrom:0", "units 'angstrom:0': sigma must be a positive number of angstrom"},
        {"units=angstrom:-3.4", "units 'angstrom:-3.4': sigma must be"},
        {"units=angstrom:nan", "units 'angstrom:nan': sigma must be"},
        {"units=\"a\tb\"", "unknown units 'a?b'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        Structure s;
        std::string why;
        EXPECT_FALSE(readStructureText("\n1\n" + std::string(c.comment) + "\nAr 0 0 0\n", "u.xyz", {}, &s, &why));
        EXPECT_EQ(why.rfind("u.xyz: line 3: ", 0), 0u) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_TRUE(s.frames.empty());
    }
}

TEST(FormatsXyz, WriterIsPlainExtendedXyzWithTheEnergy)
{
    const Positions p{{0, 0, 0}, {1, 0, 0}};
    Units sigma;
    const std::string text = xyzText(p, sigma, -1.0);
    EXPECT_EQ(text,
              "2\nProperties=species:S:1:pos:R:3 energy=-1.0000000000 units=sigma\n"
              "Ar     0.0000000000000000     0.0000000000000000     0.0000000000000000\n"
              "Ar     1.1224620483093730     0.0000000000000000     0.0000000000000000\n");
}

// Every bad file is refused with one line that names it and says what is wrong.
TEST(FormatsMalformed, OneLineNamingTheFileAndTheFault)
{
    // The length is given because the bytes include zeros, at which a plain C string would end.
    // The literal is split before ELF because E is a hex digit and would be read into the escape.
    const std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0", 10);
    // Auto leaves the choice to the name and the content; the other entries force a format, so
    // that the fault is reported by the reader meant. 29999997 announces 9999999 particles, just
    // below the limit of 10000000, so that file is refused for ending early and not for its count.
    // In ctrl.list the other lines end in LF, so the CR stays inside its line and is shown as '?'.
    const struct {
        const char* name;
        std::string text;
        FileFormat format;
        const char* says;
    } cases[] = {
        {"short.xyz", "3\nc\nAr 0 0 0\nAr 1 0 0\n", FileFormat::Auto, "announces more atoms"},
        {"long.xyz", "1\nc\nAr 0 0 0\nAr 1 0 0\n", FileFormat::Auto, "line 4: expected the atom count of frame 2"},
        {"cols.xyz", "2\nc\nAr 0 0 0\nAr 1 0\n", FileFormat::Auto, "line 4: atom 2 needs 4 columns"},
        {"nan.xyz", "2\nc\nAr 0 0 0\nAr nan 0 0\n", FileFormat::Auto, "line 4: atom 2 has a coordinate"},
        {"inf.xyz", "1\nc\nAr 0 inf 0\n", FileFormat::Auto, "not a finite number"},
        {"huge.xyz", "99999999999\nc\nAr 0 0 0\n", FileFormat::Auto, "more atoms than a reader takes"},
        {"zero.xyz", "0\nc\n", FileFormat::Auto, "holds no atoms"},
        {"neg.xyz", "-4\nc\n", FileFormat::Auto, "holds no atoms"},
        {"word.xyz", "many\nc\nAr 0 0 0\n", FileFormat::Auto, "expected the atom count"},
        {"ctrl.xyz", "1\f3\nc\nAr 0 0 0\n", FileFormat::Xyz, "expected the atom count, found '1?3'"},
        {"ctrl.list", "0.5 0 0\n1.5 x\r0\n", FileFormat::List, "not a finite number: '1.5 x?0'"},
        {"nopos.xyz", "1\nProperties=species:S:1:vel:R:3\nAr 0 0 0\n", FileFormat::Auto, "names no pos"},
        {"bin.xyz", binary, FileFormat::Auto, "binary data"},
        {"bin", binary, FileFormat::Auto, "binary data"},
        {"empty.xyz", "", FileFormat::Auto, "empty file"},
        {"blank.xyz", "\n\n", FileFormat::Auto, "empty file"},
        {"list2", "0.5 0 0\n1.5 0\n", FileFormat::List, "line 2: expected three numbers"},
        {"list4", "0.5 0 0 1\n", FileFormat::List, "found 4 columns"},
        {"listnan", "0.5 0 0\n1.5 NaN 0\n", FileFormat::Auto, "line 2: a coordinate is not a finite number"},
        {"list1e999", "0.5 0 1e999\n", FileFormat::List, "not a finite number"},
        {"c-count", "abc\n0\n0\n", FileFormat::Cluster, "is not a particle count"},
        {"comma", "0.5, 0, 0\n1.5, 0, 0\n", FileFormat::Auto, "line 1: not a cluster file, XYZ or coordinate list: '0.5, 0, 0'"},
        {"hash", "\n# LJ2\n0 0 0\n1 0 0\n", FileFormat::Auto, "line 2: not a cluster file, XYZ or coordinate list: '# LJ2'"},
        {"list-nan", "1 0 0\n1 0 nan\n", FileFormat::Auto, "line 2: a coordinate is not a finite number"},
        {"c-none", "    2\n    0\n    0\n", FileFormat::Cluster, "gives no particles"},
        {"c-short", "    9\n    0\n    0\n0 0 0\n1 0 0\n", FileFormat::Cluster, "announces 3 particles but the file ends after 2"},
        {"c-range", "    6\n****\n    1\n0 0 0\n1 0 0\n", FileFormat::Cluster, "range parameter is not a number"},
        {"c-nan", "    6\n    0\n    1\n0 0 0\n1 nan 0\n", FileFormat::Cluster, "line 5: particle 2 has no three numbers"},
        {"c-huge", "99999999999\n0\n0\n0 0 0\n", FileFormat::Cluster, "more particles than a reader takes"},
        {"c-big", "29999997\n0\n0\n0 0 0\n", FileFormat::Cluster, "announces 9999999 particles but the file ends after 1"},
    };
    for (const auto& c : cases) {
        ReadOptions ro;
        ro.format = c.format;
        Structure s;
        std::string why;
        EXPECT_FALSE(readStructureText(c.text, c.name, ro, &s, &why)) << c.name;
        // The message opens with the name the caller passed, so a caller can print it without
        // adding the file.
        EXPECT_EQ(why.rfind(std::string(c.name) + ": ", 0), 0u) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        // A refused text leaves no frames behind, not even those that were read before the fault.
        EXPECT_TRUE(s.frames.empty()) << c.name;
    }
}

// Our cluster file has one parser behind the structure reader (info, relax, the viewer's
// open of a foreign file), the check before a picture and the positions reader (the
// search's start file and records): they agree on the grammar and differ only in what
// each asks of the count (the viewer reads a 3N that is no multiple of 3 as N = 3N / 3;
// the search's reader takes a file of no particles).
TEST(FormatsMalformed, OneParserBehindEveryReaderOfOurClusterFile)
{
    const struct {
        const char* what;
        const char* text;
        bool structure, check, positions;   // whether each reader takes the file
    } cases[] = {
        {"plain", "    6\n    0\n    1\n0 0 0\n1 0 0\n", true, true, true},
        {"byte-order mark", "\xEF\xBB\xBF    6\n    0\n    1\n0 0 0\n1 0 0\n", true, true, true},
        {"header on one line", "6 0 1\n0 0 0\n1 0 0\n", true, true, true},
        {"blank lines between particles", "    6\n    0\n    1\n0 0 0\n\n\n1 0 0\n", true, true, true},
        {"text after the numbers, no last line end", "    6\n    0\n    1\n0 0 0 a\n1 0 0 b", true, true, true},
        {"trailer lines", "    6\n    0\n    1\n0 0 0\n1 0 0\n PARTS 2\nmore\n", true, true, true},
        {"3N no multiple of 3", "    7\n    0\n    1\n0 0 0\n1 0 0\n", true, false, false},
        {"no particles", "    0\n    0\n    1\n", false, false, true},
        {"negative count", "   -6\n    0\n    1\n", false, false, false},
        {"count with a point", "6.0\n0\n1\n0 0 0\n1 0 0\n", false, false, false},
        {"range of asterisks", "    6\n****\n    1\n0 0 0\n1 0 0\n", false, false, false},
        {"last line cut within its numbers", "    6\n    0\n    1\n0 0 0\n1 0\n", false, false, false},
        {"fewer particles than announced", "    9\n    0\n    1\n0 0 0\n1 0 0\n", false, false, false},
        {"a word for a coordinate", "    6\n    0\n    1\n0 0 0\n1 x 0\n", false, false, false},
        {"an infinite coordinate", "    6\n    0\n    1\n0 0 0\n1 0 1e999\n", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("c.txt", c.text);
        ReadOptions cluster;
        cluster.format = FileFormat::Cluster;
        Structure s;
        std::string why;
        EXPECT_EQ(readStructureFile("c.txt", cluster, &s, &why), c.structure) << why;
        EXPECT_EQ(checkClusterFile("c.txt", &why), c.check) << why;
        Positions x;
        EXPECT_EQ(readClusterPositions("c.txt", x, &why), c.positions) << why;
        if (c.structure && c.positions) {
            EXPECT_EQ(x, s.last().positions);
        }
    }
}

// A list of reference energies: pairs of a size and an energy in the layouts people
// write them, every line that is no such pair (or an energy no cluster has) refused in one
// line, a file longer than a list holds refused before it is read.
TEST(ReferenceList, PairsOfSizeAndEnergyOrOneLineThatSaysWhy)
{
    std::map<int, double> list;
    std::string why;
    ASSERT_TRUE(formats::parseReferenceList("\xEF\xBB\xBF# putative minima\n13, -44.326801\n\n19\t-72.659782  # ok\r\n"
                                            "  26 -108.315616\n",
                                            "ref.txt", &list, &why))
        << why;
    EXPECT_EQ(list, (std::map<int, double>{{13, -44.326801}, {19, -72.659782}, {26, -108.315616}}));

    const struct { const char* text; const char* message; } bad[] = {
        {"13 -44.3\nthirteen -44\n", "ref.txt: line 2: not a size and an energy"},
        {"13\n", "ref.txt: line 1: not a size and an energy"},
        {"13 -44.3 7\n", "ref.txt: line 1: more than a size and an energy"},
        {"1613 -9000\n", "ref.txt: line 1: size 1613 is outside 2..1612"},
        {"13 -44\n13 -44.3\n", "ref.txt: line 2: size 13 is given twice"},
        {"13 44.3\n", "ref.txt: line 1: the energy 44.3 is positive; the energy of a cluster is a negative number"},
        {"13 nan\n", "ref.txt: line 1: the energy nan is not a number; the energy of a cluster is a negative number"},
        {"13, -NaN\n", "ref.txt: line 1: the energy -NaN is not a number; the energy of a cluster is a negative number"},
        {"13 inf\n", "ref.txt: line 1: the energy inf is infinite; the energy of a cluster is a negative number"},
        {"13\t-infinity\n",
         "ref.txt: line 1: the energy -infinity is infinite; the energy of a cluster is a negative number"},
        {"13 0\n", "ref.txt: line 1: the energy 0 is zero; the energy of a cluster is a negative number"},
        {"13 -0.0\n", "ref.txt: line 1: the energy -0.0 is zero; the energy of a cluster is a negative number"},
        {"13 +1e-3\n", "ref.txt: line 1: the energy +1e-3 is positive; the energy of a cluster is a negative number"},
        {"13 -1e999\n",
         "ref.txt: line 1: the energy -1e999 is beyond the range of a number; the energy of a cluster is a negative "
         "number"},
        {"13 -1e-999\n",
         "ref.txt: line 1: the energy -1e-999 is too close to 0 to be a number; the energy of a cluster is a "
         "negative number"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(formats::parseReferenceList(c.text, "ref.txt", &list, &why)) << c.text;
        EXPECT_EQ(why, c.message);
    }
    std::filesystem::create_directory("folder");
    EXPECT_FALSE(formats::readReferenceList("folder", &list, &why));
    EXPECT_EQ(why, "folder: not a regular file");

    // A list is read up to its bound: one byte more is refused before it is read.
    const struct { std::size_t bytes; bool read; } lengths[] = {
        {formats::kMaxReferenceListBytes, true},
        {formats::kMaxReferenceListBytes + 1, false},
    };
    for (const auto& c : lengths) {
        const std::string first = "13 -44.326801\n";
        if (c.read) writeText("long.txt", first + std::string(c.bytes - first.size(), ' '));
        else {
            writeText("long.txt", first);
            std::filesystem::resize_file("long.txt", c.bytes);
        }
        list.clear();
        EXPECT_EQ(formats::readReferenceList("long.txt", &list, &why), c.read) << c.bytes << ": " << why;
        if (c.read) {
            EXPECT_EQ(list, (std::map<int, double>{{13, -44.326801}}));
        } else {
            EXPECT_EQ(why, "long.txt: longer than " + std::to_string(formats::kMaxReferenceListBytes) +
                               " bytes, more than a reference list holds; nothing is read");
        }
    }
}

// Only a regular file is read (links followed): a device such as /dev/zero never ends
// and a FIFO would block.
TEST(FormatsMalformed, FilesThatCannotBeRead)
{
    // Both calls fail when the name already exists, so the test needs a working directory without
    // leftovers of an earlier run.
    ASSERT_EQ(::mkdir("folder.xyz", 0755), 0);
    ASSERT_EQ(::mkfifo("fifo.xyz", 0644), 0);
    // The link has a harmless name and leads to a device, so the check must look at the target and
    // not at the link or its name.
    std::filesystem::create_symlink("/dev/zero", "zero.txt");
    const std::string device = "is not a regular file (a device, a pipe or a socket); nothing is read";
    const struct {
        const char* path;
        std::string says;
    } cases[] = {
        {"missing.xyz", "no such file"},
        {"folder.xyz", "is a folder, not a file"},
        {"/dev/zero", device},
        {"zero.txt", device},
        {"fifo.xyz", device},
        {"/dev/null", device},
    };
    for (const auto& c : cases) {
        Structure s;
        std::string why;
        EXPECT_FALSE(readStructureFile(c.path, {}, &s, &why));
        // The whole message is compared, so nothing may be added to it, such as a system error
        // text.
        EXPECT_EQ(why, std::string(c.path) + ": " + c.says);
        // This leaves /dev/zero, zero.txt and /dev/null, whose names do not give the format.
        // isXyzOrList has to answer false for them without trying to read a device to its end.
        if (formatFromExtension(c.path) != FileFormat::Xyz) {
            EXPECT_FALSE(isXyzOrList(c.path)) << c.path;
        }
    }
}

// A file is read no further than its counts can need: a cluster file its header, the
// particles it announces and the trailer (what follows is ignored, as the viewer's reader
// ignores it); a list or XYZ file, which announces no count for the whole file, up to
// kMaxParticles lines of 256 bytes, and a longer one is refused before it is read.
TEST(FormatsMalformed, ReadNoFurtherThanTheCountsNeed)
{
    const std::string pair = "    6\n    0\n    0\n0 0 0\n1 0 0\ntrailer\n";
    // The long line comes after the particles and the first trailer line, so the reader has all it
    // needs before it reaches the byte limit, and the file loads.
    writeText("long.txt", pair + std::string(300000, 'x') + "\n");
    // Here 100000 empty lines stand between the header and the particles, which pushes the
    // particles past the 65536 bytes allowed for a header that announces two.
    writeText("spread.txt", "    6\n    0\n    0\n" + std::string(100000, '\n') + "0 0 0\n1 0 0\n");
    {
        std::ofstream("huge.list") << "0 0 0\n1 0 0\n";
    }
    // One byte over the limit. The cast comes before the product because 10000000 * 256 =
    // 2560000000 does not fit a 32-bit int. The file is sparse, so the added length takes up
    // almost no disk space.
    std::filesystem::resize_file("huge.list", static_cast<std::uintmax_t>(kMaxParticles) * 256 + 1);   // sparse

    Structure s;
    std::string why;
    ASSERT_TRUE(readStructureFile("long.txt", {}, &s, &why)) << why;
    EXPECT_EQ(s.last().positions.size(), 2u);
    // at() throws when the trailer is empty, where an index would read past its end.
    EXPECT_EQ(s.trailer.at(0), "trailer");
    EXPECT_FALSE(readStructureFile("spread.txt", {}, &s, &why));
    EXPECT_EQ(why, "spread.txt: the particles and trailer its header announces do not end within 65536 bytes; "
                   "nothing is read");
    // A list whose first line looks like the header of 5000 particles, with more lines
    // than the cluster file's limit holds: read whole, as a list.
    std::string looksLikeHeader = "15000 0 0\n";
    // 15000 / 3 = 5000 particles would fit the header, but 300000 lines follow it, so the text is
    // a list and its first line is a particle too: 300001 in all. A reader that stopped at the
    // limit of a cluster file would return too few.
    for (int i = 0; i < 300000; ++i) looksLikeHeader += std::to_string(i) + ".0000 2.0000 3.0000\n";
    writeText("header.list", looksLikeHeader);
    ASSERT_TRUE(readStructureFile("header.list", {}, &s, &why)) << why;
    EXPECT_EQ(s.format, FileFormat::List);
    EXPECT_EQ(s.last().positions.size(), 300001u);

    ReadOptions list;
    list.format = FileFormat::List;
    EXPECT_FALSE(readStructureFile("huge.list", list, &s, &why));
    EXPECT_EQ(why, "huge.list: longer than 2560000000 bytes (10000000 lines of 256), more than a reader takes");
    // The structure still held the 300001 positions of the read before, so this also shows that a
    // refusal clears what the caller passed in.
    EXPECT_TRUE(s.frames.empty());
    // The checks just above are EXPECT and do not return, so the file is removed even when they
    // fail.
    std::filesystem::remove("huge.list");
}

TEST(FormatsWriters, AtomicWriteKeepsTheOldFileWhenItFails)
{
    writeText("keep.txt", "old\n");
    std::string why;
    EXPECT_TRUE(platform::writeFileAtomically("keep.txt", "new\n", &why)) << why;
    EXPECT_EQ(readText("keep.txt"), "new\n");
    // The folder does not exist, and the message has to name the whole path that was asked for.
    EXPECT_FALSE(platform::writeFileAtomically("no/such/folder/x.xyz", "x", &why));
    EXPECT_NE(why.find("no/such/folder/x.xyz"), std::string::npos);

    // Names that can hold no file are refused before anything is written.
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    // The messages are compared whole. A folder is refused with and without the slash at the end,
    // and a missing folder is reported with the system's own reason in brackets.
    const struct {
        const char* name;
        const char* why;
    } refused[] = {
        {"folder", "folder: is a folder, not a file"},
        {"folder/", "folder/: is a folder, not a file"},
        {"", ": no file name given"},
        {"no/such/folder/x.xyz", "no/such/folder/x.xyz: cannot be written: no temporary file in its folder "
                                 "(No such file or directory)"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(platform::writeFileAtomically(c.name, "x", &why)) << c.name;
        EXPECT_EQ(why, c.why);
    }
    // The refused writes must not leave a temporary file inside the folder they named.
    EXPECT_TRUE(std::filesystem::is_empty("folder"));
}

}  // namespace
