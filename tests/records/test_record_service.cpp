// The record service: a new best goes into the record file and the table together, and
// any single failure leaves the two agreeing as they were.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "cluster/Limits.h"
#include "platform/FolderLock.h"
#include "records/RecordService.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readText;
using testsupport::writeBestEnergyTable;
using testsupport::writeText;

const std::string kOldRecord = "the record file as it was\n";
const std::string kNewRecord = "the new record file\n";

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
        records::RecordOutcome r = records::recordNewBest(table, 13, -44.326801, kNewRecord);
        const std::string record = table == "TabPot.dat" ? "da013.000" : "sub/da013.000";
        EXPECT_TRUE(r.recorded()) << r.why;
        EXPECT_EQ(r.recordFile, record);
        EXPECT_EQ(r.previous, -40.0);
        EXPECT_EQ(readText(record), kNewRecord);
        const std::string recorded = readText(table);
        writeBestEnergyTable("expected.dat", {{13, -44.326801}});
        EXPECT_EQ(recorded, readText("expected.dat"));

        r = records::recordNewBest(table, 13, -44.0, kOldRecord);
        EXPECT_EQ(r.kind, records::RecordOutcome::Kind::Kept);
        EXPECT_EQ(r.previous, -44.326801);
        EXPECT_EQ(readText(record), kNewRecord);
        EXPECT_EQ(readText(table), recorded);
        EXPECT_TRUE(temporaries(table == "TabPot.dat" ? "." : "sub").empty());
    }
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
        const records::RecordOutcome r = records::recordNewBest("TabPot.dat", 13, -44.326801, kNewRecord, options);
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
            const records::RecordOutcome r = records::recordNewBest("TabPot.dat", 13, -44.326801, kNewRecord);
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

    const records::RecordOutcome r = records::recordNewBest("TabPot.dat", 13, -44.0, kNewRecord);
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
    EXPECT_TRUE(records::recordNewBest("TabPot.dat", 13, -44.326801, kNewRecord, options).recorded());
    EXPECT_EQ(readText("da013.000"), kNewRecord);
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
