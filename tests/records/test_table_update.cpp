// The step of a record that reads, compares and writes the best-energy table: only a
// better energy is recorded, failures leave the table as it was, lines that give no
// entry are kept aside, a linked table is written through under its folder's lock.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "cluster/BestEnergyTable.h"
#include "platform/FolderLock.h"
#include "records/TableUpdate.h"
#include "tests/cluster/TestFiles.h"

using cluster::kBestEnergyCount;

using namespace testfiles;
using ::testing::ExitedWithCode;
using Kind = records::RecordOutcome::Kind;

namespace {

std::string tableText(const std::map<int, double>& entries)
{
    std::string text;
    char line[64];
    for (int i = 0; i < kBestEnergyCount; ++i) {
        const auto it = entries.find(i);
        std::snprintf(line, sizeof line, "%4d  %22.14f\n", i, it == entries.end() ? 0.0 : it->second);
        text += line;
    }
    return text;
}

// The record file the callback writes, standing for the viewer's "da%03d.000".
bool writeRecordFile(std::string*)
{
    writeText("record.txt", "record\n");
    return true;
}

}  // namespace

TEST(RecordBestEnergy, RecordsOnlyAnEnergyBetterByMoreThanTheTolerance)
{
    struct Case {
        double entry, energy;
        Kind kind;
    };
    const Case cases[] = {
        {0.0, -1.0, Kind::Recorded},           // no record yet
        {2.5, -0.5, Kind::Recorded},           // a positive entry is no record either
        {-44.0, -44.3, Kind::Recorded},
        {-44.3, -44.3000006, Kind::Recorded},
        {-44.3, -44.3000004, Kind::Kept},  // the same minimum
        {-44.3, -44.2, Kind::Kept},
    };
    for (const Case& c : cases) {
        const std::string before = tableText({{13, c.entry}, {38, -173.928427}});
        writeText("TabPot.dat", before);
        std::remove("record.txt");
        const records::RecordOutcome r = records::recordBestEnergy("TabPot.dat", 13, c.energy, writeRecordFile);
        EXPECT_EQ(r.kind, c.kind) << c.entry << " vs " << c.energy;
        EXPECT_EQ(r.previous, c.entry);
        EXPECT_EQ(r.note, "");
        const bool recorded = c.kind == Kind::Recorded;
        EXPECT_EQ(readText("TabPot.dat"), recorded ? tableText({{13, c.energy}, {38, -173.928427}}) : before);
        EXPECT_EQ(readText("record.txt"), recorded ? "record\n" : "");
    }
}

// Nothing is recorded when the record file or the table cannot be written, or the table
// is read-only: the table stays as it was, and one line says why.
TEST(RecordBestEnergy, FailuresLeaveTheTableAsItWas)
{
    const std::string before = tableText({{13, -40.0}});
    writeText("TabPot.dat", before);
    records::RecordOutcome r = records::recordBestEnergy("TabPot.dat", 13, -44.0, [](std::string* why) {
        *why = "Error al abrir el archivo da013.000: Is a directory";
        return false;
    });
    EXPECT_EQ(r.kind, Kind::Failed);
    EXPECT_EQ(r.why, "Error al abrir el archivo da013.000: Is a directory");
    EXPECT_EQ(readText("TabPot.dat"), before);

    // Read-only: the record file is not even written (the superuser included).
    chmod("TabPot.dat", 0444);
    bool called = false;
    r = records::recordBestEnergy("TabPot.dat", 13, -44.0, [&](std::string*) { return called = true; });
    EXPECT_EQ(r.kind, Kind::Failed);
    EXPECT_EQ(r.why, "en EscribirTabla el archivo TabPot.dat es de solo lectura: no se graba el record "
                         "-44.00000000000000 de 13 particulas");
    EXPECT_FALSE(called);
    EXPECT_EQ(readText("TabPot.dat"), before);
    struct stat st;
    ASSERT_EQ(stat("TabPot.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    chmod("TabPot.dat", 0644);

    // The disk fills up while the table is written: the record file was written, the
    // table is whole and unchanged.
    EXPECT_EXIT(
        {
            limitFileSize(4000);
            const records::RecordOutcome full = records::recordBestEnergy("TabPot.dat", 13, -44.0, writeRecordFile);
            std::fprintf(stderr, "%s\n", full.why.c_str());
            std::exit(full.kind == Kind::Failed ? 3 : 4);
        },
        ExitedWithCode(3),
        exactLine("en EscribirTabla no se pudo escribir el archivo: TabPot.dat (File too large); la tabla "
                  "sigue con -40.00000000000000 para 13 particulas"));
    EXPECT_EQ(readText("TabPot.dat"), before);
    EXPECT_EQ(readText("record.txt"), "record\n");
}

// A table removed, or linked to a file that is gone, while a program runs: nothing to
// compare with, so no record file and no new table (which would hold only this record).
TEST(RecordBestEnergy, TableThatCannotBeOpenedRecordsNothing)
{
    const struct {
        const char* name;
        void (*make)();
        const char* reason;
    } cases[] = {
        {"missing", [] {}, "No such file or directory"},
        {"dangling link", [] { ASSERT_EQ(symlink("gone.dat", "TabPot.dat"), 0); }, "No such file or directory"},
        {"folder", [] { ASSERT_EQ(mkdir("TabPot.dat", 0755), 0); }, "Is a directory"},
        {"fifo", [] { ASSERT_EQ(mkfifo("TabPot.dat", 0644), 0); }, "no es un archivo regular"},
        {"device", [] { ASSERT_EQ(symlink("/dev/null", "TabPot.dat"), 0); }, "no es un archivo regular"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("TabPot.dat");
        c.make();
        bool called = false;
        const records::RecordOutcome r =
            records::recordBestEnergy("TabPot.dat", 13, -44.0, [&](std::string*) { return called = true; });
        EXPECT_EQ(r.kind, Kind::Failed);
        EXPECT_EQ(r.why, std::string("en LeerTabla no se pudo abrir el archivo TabPot.dat (") + c.reason +
                                 "): no se graba el record -44.00000000000000 de 13 particulas");
        EXPECT_FALSE(called);
        EXPECT_FALSE(std::filesystem::is_regular_file("TabPot.dat"));
        EXPECT_FALSE(std::filesystem::exists("gone.dat"));
    }
}

// A table with lines that gave no entry: the rewrite keeps every record the file held,
// and the file as it was is kept as TabPot.dat~ (once: the rewritten table reads clean).
TEST(RecordBestEnergy, TableWithUnreadableLinesIsKeptAside)
{
    std::string old = "# best energies\n" + tableText({{5, -9.1}, {13, -44.326801}, {1612, -1.0}});
    const std::size_t five = old.find("\n   5  ") + 1;
    old.replace(five, old.find('\n', five) - five, "   5  abc");
    writeText("TabPot.dat", old);
    records::RecordOutcome r = records::recordBestEnergy("TabPot.dat", 38, -173.9, nullptr);
    EXPECT_EQ(r.kind, Kind::Recorded);
    EXPECT_EQ(r.note, "en EscribirTabla la tabla anterior, con lineas que no se pudieron leer, queda en TabPot.dat~");
    EXPECT_EQ(readText("TabPot.dat~"), old);
    EXPECT_EQ(readText("TabPot.dat"), tableText({{13, -44.326801}, {38, -173.9}, {1612, -1.0}}));

    r = records::recordBestEnergy("TabPot.dat", 38, -173.928427, nullptr);
    EXPECT_EQ(r.kind, Kind::Recorded);
    EXPECT_EQ(r.note, "");
    EXPECT_EQ(readText("TabPot.dat~"), old);
}

// A table shared through a link: the target is updated in its own folder, the link stays
// a link, and the lock of the target's folder is waited for.
TEST(RecordBestEnergy, LinkedTableIsWrittenThroughUnderItsFolderLock)
{
    mkdir("shared", 0755);
    writeText("shared/TabPot.dat", tableText({{13, -40.0}}));
    ASSERT_EQ(symlink("shared/TabPot.dat", "TabPot.dat"), 0);

    platform::FolderLock other;
    ASSERT_TRUE(other.acquire("shared"));
    records::RecordOutcome r;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        r = records::recordBestEnergy("TabPot.dat", 13, -44.326801, nullptr);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done);
    EXPECT_EQ(readText("shared/TabPot.dat"), tableText({{13, -40.0}}));
    other.release();
    writer.join();

    EXPECT_EQ(r.kind, Kind::Recorded);
    struct stat st;
    ASSERT_EQ(lstat("TabPot.dat", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readText("shared/TabPot.dat"), tableText({{13, -44.326801}}));
    for (const char* folder : {".", "shared"})
        for (const auto& e : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}
