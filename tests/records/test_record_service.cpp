// The record service: it makes a record's energy and text itself, a new best goes into
// the record file and the table together, and any single failure leaves the two agreeing
// as they were.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "cluster/Cluster.h"
#include "cluster/Limits.h"
#include "platform/FolderLock.h"
#include "records/RecordService.h"
#include "tests/support/TestFiles.h"

using cluster::Cluster;
using cluster::kBestEnergyCount;

namespace {

namespace fs = std::filesystem;
using testsupport::readText;
using testsupport::writeBestEnergyTable;
using testsupport::writeText;

const std::string kOldRecord = "the record file as it was\n";

// Thirteen particles of an icosahedron, centre to vertex r, offered as a record.
records::Candidate icosahedron(double r)
{
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    const double k = r / std::sqrt(1.0 + phi * phi);
    records::Candidate c;
    c.positions = {{0, 0, 0}};
    for (int s1 : {-1, 1})
        for (int s2 : {-1, 1}) {
            c.positions.push_back({0, s1 * k, s2 * phi * k});
            c.positions.push_back({s1 * k, s2 * phi * k, 0});
            c.positions.push_back({s2 * phi * k, 0, s1 * k});
        }
    return c;
}

const records::Candidate kNew = icosahedron(0.96);   // near the minimum: about -44.3
const records::Candidate kWorse = icosahedron(1.1);  // a looser one, above -44

// The record file as the viewer reads it back: its positions must be the candidate's and
// its energy (the viewer's PotLj) the one recorded.
void expectRecordHolds(const std::string& record, const records::Candidate& c, double energy)
{
    Cluster read(record, Cluster::ReadOnly{});
    ASSERT_EQ(read.particleCount, static_cast<int>(c.positions.size()));
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
        EXPECT_EQ(read.positions[i].x, c.positions[i].x) << i;
        EXPECT_EQ(read.positions[i].y, c.positions[i].y) << i;
        EXPECT_EQ(read.positions[i].z, c.positions[i].z) << i;
    }
    EXPECT_EQ(read.PotLj(), energy);
}

// The hidden temporaries in folder (none may be left after a record, good or failed).
std::vector<std::string> temporaries(const std::string& folder = ".")
{
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp") != std::string::npos) found.push_back(name);
    }
    return found;
}

void makeOld(const std::string& name)
{
    writeText(name, "left by a killed writer\n");
    const std::time_t hourAgo = std::time(nullptr) - 3600;
    utimbuf times{hourAgo, hourAgo};
    ASSERT_EQ(::utime(name.c_str(), &times), 0);
}

TEST(RecordService, RecordsABetterEnergyInBothFilesAndKeepsAWorseOne)
{
    fs::create_directory("sub");
    for (const std::string table : {"TabPot.dat", "sub/TabPot.dat"}) {
        SCOPED_TRACE(table);
        writeBestEnergyTable(table, {{13, -40.0}});
        records::RecordOutcome r = records::recordNewBest(table, kNew);
        const std::string record = table == "TabPot.dat" ? "da013.000" : "sub/da013.000";
        EXPECT_TRUE(r.recorded()) << r.why;
        EXPECT_EQ(r.recordFile, record);
        EXPECT_EQ(r.previous, -40.0);
        EXPECT_LT(r.energy, -44.0);
        expectRecordHolds(record, kNew, r.energy);
        const std::string newRecord = readText(record);
        const std::string recorded = readText(table);
        writeBestEnergyTable("expected.dat", {{13, r.energy}});
        EXPECT_EQ(recorded, readText("expected.dat"));
        const double best = r.energy;

        r = records::recordNewBest(table, kWorse);
        EXPECT_EQ(r.kind, records::RecordOutcome::Kind::Kept);
        EXPECT_GT(r.energy, best);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.14f", best);
        EXPECT_EQ(r.previous, std::strtod(printed, nullptr));   // the table's 14 decimals of it
        EXPECT_EQ(readText(record), newRecord);
        EXPECT_EQ(readText(table), recorded);
        EXPECT_TRUE(temporaries(table == "TabPot.dat" ? "." : "sub").empty());
    }
}

// The caller hands over the cluster only: the service computes the energy the viewer
// computes for the record file it writes, and makes the file's text in the viewer's
// layout (the header's values, the particles, the trailer and a summary line made from
// that energy), so the table's entry, the file and its summary cannot disagree.
TEST(RecordService, MakesTheRecordsEnergyAndTextItself)
{
    writeBestEnergyTable("TabPot.dat");
    records::Candidate c = kNew;
    c.positions[1].x = 1.0 / 3.0;
    c.rangeParameterInt = 6;
    c.headerFlag = 1;
    c.trailer = {"first line", "second line"};
    c.summaryLine = [](int n, double energy) {
        char line[64];
        std::snprintf(line, sizeof line, "N=%d E=%.14f", n, energy);
        return std::string(line);
    };
    const records::RecordOutcome r = records::recordNewBest("TabPot.dat", c);
    ASSERT_TRUE(r.recorded()) << r.why;
    Cluster read("da013.000", Cluster::ReadOnly{});
    EXPECT_EQ(read.PotLj(), r.energy);
    EXPECT_EQ(read.rangeParameterInt, 6);
    EXPECT_EQ(read.headerFlag, 1);
    char summary[64];
    std::snprintf(summary, sizeof summary, "N=13 E=%.14f", r.energy);
    ASSERT_TRUE(read.textLines[2]);
    EXPECT_EQ(*read.textLines[0], "first line");
    EXPECT_EQ(*read.textLines[1], "second line");
    EXPECT_EQ(*read.textLines[2], summary);
    const std::vector<std::string> lines = testsupport::readLines("da013.000");
    ASSERT_EQ(lines.size(), 3u + 13u + 3u);
    EXPECT_EQ(lines[0], "   39");
    EXPECT_EQ(lines[1], "    6");
    EXPECT_EQ(lines[2], "    1");
    EXPECT_EQ(lines[4].substr(0, 31), "   0.3333333333333333148296163 ");   // "%30.25f"
    writeBestEnergyTable("expected.dat", {{13, r.energy}});
    EXPECT_EQ(readText("TabPot.dat"), readText("expected.dat"));
}

// A size the table has no entry for is refused before anything is locked or written.
TEST(RecordService, SizeOutsideTheTableIsRefused)
{
    writeBestEnergyTable("TabPot.dat");
    const std::string table = readText("TabPot.dat");
    records::Candidate none;
    records::Candidate tooMany;
    tooMany.positions.assign(kBestEnergyCount, Point3{0, 0, 0});
    for (const records::Candidate* c : {&none, &tooMany}) {
        const records::RecordOutcome r = records::recordNewBest("TabPot.dat", *c);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.why.rfind("TabPot.dat: has no entry for ", 0), 0u) << r.why;
    }
    EXPECT_EQ(readText("TabPot.dat"), table);
    EXPECT_FALSE(fs::exists("da000.000"));
    EXPECT_FALSE(fs::exists("da1613.000"));
    EXPECT_FALSE(fs::exists("clusterlab.lock"));
}

// Whichever step fails, the record file and the table stay as they were: the record file
// is not left holding a cluster the table does not name.
TEST(RecordService, AFailureAtAnyStepLeavesBothFilesAsTheyWere)
{
    const struct {
        const char* what;
        bool recordIsFolder;
        records::RecordStep failAfter;
        bool inject;
    } cases[] = {
        {"record file's temporary cannot be finished", false, records::RecordStep::RecordFileWritten, true},
        {"record file cannot take its place after the table did", false, records::RecordStep::TableReplaced, true},
        {"a folder holds the record file's name", true, records::RecordStep::TableReplaced, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("da013.000");
        writeBestEnergyTable("TabPot.dat", {{13, -40.0}});
        const std::string table = readText("TabPot.dat");
        if (c.recordIsFolder)
            fs::create_directory("da013.000");
        else
            writeText("da013.000", kOldRecord);
        records::RecordOptions options;
        if (c.inject) options.failAfter = [&](records::RecordStep step) { return step == c.failAfter; };
        const records::RecordOutcome r = records::recordNewBest("TabPot.dat", kNew, options);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.why.rfind("Error al abrir el archivo da013.000: ", 0), 0u) << r.why;
        EXPECT_EQ(readText("TabPot.dat"), table);
        if (c.recordIsFolder)
            EXPECT_TRUE(fs::is_directory("da013.000"));
        else
            EXPECT_EQ(readText("da013.000"), kOldRecord);
        EXPECT_TRUE(temporaries().empty());
    }
}

// The disk fills up while the table is written: the record file, whose temporary was
// written first, is not put in place either.
TEST(RecordService, FullDiskWhileTheTableIsWrittenLeavesTheRecordFile)
{
    writeBestEnergyTable("TabPot.dat", {{13, -40.0}});
    const std::string table = readText("TabPot.dat");
    writeText("da013.000", kOldRecord);
    const auto limitFileSize = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4000, 4000};   // room for the record file, not for the table
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    EXPECT_EXIT(
        {
            limitFileSize();
            const records::RecordOutcome r = records::recordNewBest("TabPot.dat", kNew);
            std::fprintf(stderr, "%s\n", r.why.c_str());
            std::exit(r.failed() ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "en EscribirTabla no se pudo escribir el archivo: TabPot.dat");
    EXPECT_EQ(readText("TabPot.dat"), table);
    EXPECT_EQ(readText("da013.000"), kOldRecord);
    EXPECT_TRUE(temporaries().empty());
}

// What killed writers left is cleared under the lock: only the hidden temporaries of the
// table and the record files, and only those changed before the lock was taken.
TEST(RecordService, ClearsStaleTemporariesOfOursOnly)
{
    writeBestEnergyTable("TabPot.dat", {{13, -50.0}});
    const char* stale[] = {".TabPot.dat.tmpAb12Cd", ".TabPot.dat~.tmpXy34Zw", ".da013.000.tmpQr56St",
                           ".da147.000.tmp000000"};
    const char* kept[] = {".notes.txt.tmpAb12Cd", ".da013.015.tmpAb12Cd", "da013.000.tmpAb12Cd",
                          ".da013.000.tmpshort"};
    for (const char* name : stale) makeOld(name);
    for (const char* name : kept) makeOld(name);
    writeText(".da038.000.tmpNew123", "being written now\n");

    const records::RecordOutcome r = records::recordNewBest("TabPot.dat", kNew);
    EXPECT_EQ(r.kind, records::RecordOutcome::Kind::Kept);
    for (const char* name : stale) EXPECT_FALSE(fs::exists(name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_TRUE(fs::exists(".da038.000.tmpNew123"));
}

// The caller's lock is used as it is: a second lock of the same folder would wait for
// the first for ever.
TEST(RecordService, UsesTheLockTheCallerHolds)
{
    writeBestEnergyTable("TabPot.dat", {{13, -40.0}});
    platform::FolderLock lock;
    ASSERT_TRUE(lock.acquire("."));
    records::RecordOptions options;
    options.heldLock = &lock;
    const records::RecordOutcome r = records::recordNewBest("TabPot.dat", kNew, options);
    EXPECT_TRUE(r.recorded());
    expectRecordHolds("da013.000", kNew, r.energy);
}

TEST(RecordService, ReadsEveryEntryOnceUnderTheLock)
{
    writeBestEnergyTable("TabPot.dat", {{13, -44.326801}, {38, -173.928427}});
    std::vector<double> entries;
    std::string why;
    ASSERT_TRUE(records::readBestEnergies("TabPot.dat", &entries, &why)) << why;
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kBestEnergyCount));
    EXPECT_EQ(entries[13], -44.326801);
    EXPECT_EQ(entries[38], -173.928427);
    EXPECT_EQ(entries[14], 0.0);

    fs::create_directory("locked");
    writeBestEnergyTable("locked/TabPot.dat");
    fs::create_directory("locked/clusterlab.lock");
    writeText("garbage.dat", "not a table\n");
    fs::create_directory("folder.dat");
    const struct {
        const char* table;
        const char* why;
    } refused[] = {
        {"locked/TabPot.dat", "cannot lock the folder of locked/TabPot.dat: locked/clusterlab.lock: "},
        {"garbage.dat", "garbage.dat: not a best-energy table (no \"index value\" lines)"},
        {"folder.dat", "folder.dat: is a folder, not a best-energy table"},
        {"missing.dat", "missing.dat: cannot be read (No such file or directory)"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(records::readBestEnergies(c.table, &entries, &why)) << c.table;
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
}

}  // namespace
