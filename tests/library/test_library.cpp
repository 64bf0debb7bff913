// The public face as a program of its own uses it: two searches at once with their own
// tokens and observers, relaxations and files byte for byte the command line's, files
// relaxed in place, a search's log read back, a file's picture, and bad input as one
// line, the command line's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "clusterlab/clusterlab.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// Both paths come from macros set by the build. The folder kBin holds the clustertool program that
// clustertool() below runs, and kExamples is reached from the test data folder by going two levels
// up.
const std::string kBin = CLUSTERLAB_BIN_DIR;
const std::string kExamples = std::string(CLUSTERLAB_TEST_DATA_DIR) + "/../../examples";

// Runs clustertool with the arguments; its standard error into *err.
int clustertool(const std::string& args, std::string* err = nullptr)
{
    // The string goes through the shell, so an argument with a character the shell reads itself
    // must carry its own quotes, as '#3366cc' does further down. Both outputs land in out.txt and
    // err.txt in the current folder, and the next call overwrites them: read them before running
    // the command again. The value returned is the raw status of std::system, which is 0 for a
    // clean exit; an exit code such as 2 has to be taken out with WEXITSTATUS.
    const int status = std::system((kBin + "/clustertool " + args + " >out.txt 2>err.txt").c_str());
    if (err) *err = testsupport::readText("err.txt");
    return status;
}

// Makes the options of a short search that can be repeated: one size, one walker and a fixed seed,
// with its own folder and a freshly written table. Two calls that differ in nothing but the folder
// should therefore leave the same files, which the byte comparisons below rest on. Tests that need
// a range, a time budget or other flags change the returned options.
clusterlab::SearchOptions quick(const std::string& folder, int n, long steps, std::uint64_t seed)
{
    fs::create_directories(folder);
    testsupport::writeBestEnergyTable(folder + "/TabPot.dat");
    clusterlab::SearchOptions o;
    o.first = o.last = n;
    o.steps = steps;
    o.walkers = 1;
    o.seed = seed;
    o.table = folder + "/TabPot.dat";
    // A token made here, so that a stop asked of this search is not a stop asked of the whole
    // program or of another search.
    o.stop = clusterlab::StopToken();
    return o;
}

// Counts the records a search reports and, when given a token, asks that token to stop. The count
// is atomic, so it stays right whichever thread of the search makes the call. The token is
// borrowed: it must outlive the search.
struct Counting : clusterlab::SearchObserver {
    std::atomic<int> records{0};
    clusterlab::StopToken* stopAfterFirst = nullptr;
    void recorded(int, double, double, long, double) override
    {
        ++records;
        // Runs at the first record and again at later ones; asking again changes nothing, since
        // the token already asks to stop. A null pointer leaves the search to its budget.
        if (stopAfterFirst) stopAfterFirst->requestStop();
    }
};

TEST(LibrarySearch, TwoSearchesAtOnceEachWithItsOwnTokenAndObserver)
{
    // a is stopped by its observer after its first record, long before its budget; b runs
    // to its steps meanwhile and writes what it writes alone.
    clusterlab::SearchOptions a = quick("a", 38, 0, 3);
    // The budget of a is in seconds, with 0 steps given. A run of under 30 of these 60 seconds
    // therefore shows that the stop ended it and not the clock.
    a.seconds = 60;
    clusterlab::SearchOptions b = quick("b", 13, 300, 5);
    Counting seenA, seenB;
    // stopA is a copy of the token inside a, and the observer asks the copy. The search ends early
    // only if copies of a token share one state, so this checks that as well.
    clusterlab::StopToken stopA = a.stop;
    seenA.stopAfterFirst = &stopA;
    clusterlab::SearchResult ra, rb;
    // The lambdas hold the options, observers and results by reference, so both threads must be
    // joined before these go out of scope. Each thread writes its own result, and the results are
    // read after the joins.
    std::thread ta([&] { ra = clusterlab::search(a, &seenA); });
    std::thread tb([&] { rb = clusterlab::search(b, &seenB); });
    ta.join();
    tb.join();

    ASSERT_EQ(ra.sizes.size(), 1u);
    EXPECT_LT(ra.sizes[0].seconds, 30.0);
    // A stopped search still gives its size a proper result: the record that set off the stop is
    // kept and reported.
    EXPECT_EQ(ra.sizes[0].result, clusterlab::SizeResult::Recorded);
    EXPECT_GE(seenA.records.load(), 1);
    EXPECT_TRUE(stopA.stopRequested());
    ASSERT_EQ(rb.sizes.size(), 1u);
    EXPECT_EQ(rb.status, 0);
    EXPECT_EQ(rb.sizes[0].steps, 300);
    // The stop of a must reach neither the token of b nor the token of the program.
    EXPECT_FALSE(b.stop.stopRequested());
    EXPECT_FALSE(clusterlab::programStopToken().stopRequested());

    // The same size, steps and seed as b, with nothing running beside it. If the two searches
    // shared a random generator or other state, the table or the cluster file would differ here.
    clusterlab::SearchOptions alone = quick("alone", 13, 300, 5);
    ASSERT_EQ(clusterlab::search(alone).status, 0);
    EXPECT_EQ(testsupport::readText("alone/TabPot.dat"), testsupport::readText("b/TabPot.dat"));
    EXPECT_EQ(testsupport::readText("alone/da013.000"), testsupport::readText("b/da013.000"));
}

TEST(LibrarySearch, GivesTheCommandsFilesWithOneWalkerAndASeed)
{
    const clusterlab::SearchResult r = clusterlab::search(quick("lib", 14, 80, 9));
    ASSERT_EQ(r.status, 0);
    fs::create_directories("cli");
    testsupport::writeBestEnergyTable("cli/TabPot.dat");
    // The flags repeat the arguments of quick() above: size 14, 80 steps, one walker, seed 9. The
    // table lies in cli, so the command's files do not overwrite those in lib.
    ASSERT_EQ(clustertool("search 14 --steps 80 -j 1 --seed 9 --table cli/TabPot.dat"), 0);
    EXPECT_EQ(testsupport::readText("lib/TabPot.dat"), testsupport::readText("cli/TabPot.dat"));
    EXPECT_EQ(testsupport::readText("lib/da014.000"), testsupport::readText("cli/da014.000"));
    const std::vector<std::string> out = testsupport::readLines("out.txt");
    // The header and one line for the one size searched. This must hold before out[1] is read.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], clusterlab::summaryHeader());
    // The same columns; the seconds differ.
    EXPECT_EQ(out[1].substr(0, 60), clusterlab::summaryLine(r.sizes[0]).substr(0, 60));
}

TEST(LibrarySearch, RefusesWhatTheCommandLineRefusesWithItsLine)
{
    // The first two cases lie one step outside the limits, 1 below 2 and 1613 above 1612. They
    // also show the two wordings: a single size is named alone, a range as first-last. The third
    // has a good size, so the refusal can come from the two flags alone.
    struct Case {
        int first, last;
        bool unbiased, plain;
        const char* line;
    } cases[] = {
        {1, 1, false, false, "size 1 outside 2..1612"},
        {10, 1613, false, false, "size 10-1613 outside 2..1612"},
        {13, 13, true, true, "--unbiased and --plain are two searches: give one"},
    };
    for (const Case& c : cases) {
        clusterlab::SearchOptions o = quick("x", 13, 5, 1);
        o.first = c.first;
        o.last = c.last;
        o.unbiased = c.unbiased;
        o.plain = c.plain;
        try {
            clusterlab::search(o);
            // Reached only when the call returns without an error. It marks the test as failed and
            // lets the loop go on to the next case.
            ADD_FAILURE() << c.line;
        } catch (const clusterlab::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.line);
        }
    }
}

// Options that exclude each other, more than one pair at once: the face refuses them with
// the line the command line prints first, as the command does through checkSearchOptions.
TEST(LibrarySearch, RefusesConflictingOptionsInTheCommandLinesOrder)
{
    // Each case says the same thing twice, once as command arguments and once as changes to the
    // options. The two must be kept in step, or the comparison of their messages means nothing.
    struct Case {
        const char* args;
        std::function<void(clusterlab::SearchOptions&)> set;
    } cases[] = {
        {"13-14 --campaign --table-pass --no-table-pass",
         [](clusterlab::SearchOptions& o) { o.last = 14, o.campaign = o.tablePassOnly = true, o.tablePass = false; }},
        {"13-14 --campaign --time 5 --table-pass --plain",
         [](clusterlab::SearchOptions& o) { o.last = 14, o.seconds = 5, o.campaign = o.tablePassOnly = o.plain = true; }},
        {"13 --unbiased --table-pass --plain",
         [](clusterlab::SearchOptions& o) { o.unbiased = o.tablePassOnly = o.plain = true; }},
        {"13 --target -40 --reference r.txt --unbiased --plain",
         [](clusterlab::SearchOptions& o) { o.target = -40, o.reference = "r.txt", o.unbiased = o.plain = true; }},
    };
    for (const Case& c : cases) {
        clusterlab::SearchOptions o = quick("x", 13, 0, 1);
        // quick() sets one walker and a seed, but the arguments above give neither -j nor --seed.
        // Both are undone here, so that the options say no more than the command line does.
        o.walkers = 0;
        o.seed.reset();
        c.set(o);
        std::string err;
        // The command must end with code 2, so WEXITSTATUS takes the code out of the raw status.
        // Its error text is kept for the comparison below.
        ASSERT_EQ(WEXITSTATUS(clustertool(std::string("search ") + c.args, &err)), 2) << c.args;
        try {
            // The check is called by itself, so no search starts even if it should let a conflict
            // through.
            clusterlab::checkSearchOptions(o);
            ADD_FAILURE() << c.args;
        } catch (const clusterlab::RequestError& e) {
            // The whole of the command's standard error is compared, not a part of it. With
            // several conflicts in one request, this proves that the command prints one line and
            // that both sides choose the same conflict to name.
            EXPECT_EQ("clustertool search: " + std::string(e.what()) + " (clustertool search --help)\n", err) << c.args;
        }
    }
}

// The observer hears every line the command shows, with the command's values: the table
// pass's records, its end and the sizes it improved; a campaign's rounds with their reasons.
TEST(LibrarySearch, TheObserverHearsWhatTheCommandShows)
{
    // Turns the calls of the observer into lines of a fixed form. The test builds the same form
    // from what clustertool prints, so the two lists can be compared in content and in order.
    // Rounds are kept whole, because the campaign part looks into their shares.
    struct Heard : clusterlab::SearchObserver {
        std::vector<std::string> lines;
        std::vector<clusterlab::SearchRound> rounds;
        int sizesEnded = 0;
        void sizeEnded(const clusterlab::SizeStatus&) override { ++sizesEnded; }
        void passRecorded(int n, double e, const std::string& source) override
        {
            lines.push_back("pass record " + std::to_string(n) + " " + clusterlab::formatEnergy(e) + " " + source);
        }
        // The last argument is left unnamed and out of the line; the range, the rounds and the
        // records are what is compared with the command.
        void passEnded(int first, int last, int rounds, int records, double) override
        {
            lines.push_back("pass ended " + std::to_string(first) + "-" + std::to_string(last) + " " +
                            std::to_string(rounds) + " " + std::to_string(records));
        }
        void passSummary(int n, double e, const std::string& source) override
        {
            lines.push_back("pass " + std::to_string(n) + " " + clusterlab::formatEnergy(e) + " " + source);
        }
        void roundPlanned(int round, const clusterlab::SearchRound& plan) override
        {
            // Rounds are numbered from 1 and arrive in order: at the first call the list is empty,
            // so the number must be 0 + 1 = 1.
            EXPECT_EQ(round, static_cast<int>(rounds.size()) + 1);
            rounds.push_back(plan);
        }
    };
    // A range searched briefly from random starts (its records far from the best), so the
    // table pass improves many: the face's lines are those clustertool prints of the same
    // seeded run.
    clusterlab::SearchOptions o = quick("face", 20, 3, 2);
    o.last = 30;
    o.plain = true;
    Heard heard;
    ASSERT_EQ(clusterlab::search(o, &heard).status, 0);
    // The sizes 20 to 30, both ends included, are 11, and each must be reported as ended once.
    EXPECT_EQ(heard.sizesEnded, 11);
    fs::create_directories("cli");
    testsupport::writeBestEnergyTable("cli/TabPot.dat");
    std::string err;
    ASSERT_EQ(clustertool("search 20-30 --steps 3 -j 1 --seed 2 --plain --table cli/TabPot.dat", &err), 0);
    std::vector<std::string> expected;
    // The command writes its progress to standard error and its results to standard output. The
    // lines of the pass are picked out of the first and rewritten in the form Heard uses; other
    // lines match neither pattern and are passed over.
    for (const std::string& line : testsupport::readLines("err.txt")) {
        int n = 0, first = 0, last = 0, rounds = 0, records = 0;
        char e[40] = "", source[40] = "";
        // The width 39 leaves room for the closing zero in the 40-character buffers. A result of 3
        // means that the size, the energy and the neighbour were all read. The word neighbour is
        // part of the pattern and so is not stored, which is why it is put back into the expected
        // line.
        if (std::sscanf(line.c_str(), "search %d: new best %39s recorded by the table pass, neighbour %39s", &n, e,
                        source) == 3)
            expected.push_back("pass record " + std::to_string(n) + " " + e + " neighbour " + source);
        else if (std::sscanf(line.c_str(), "table pass %d-%d: %d round%*s %d record", &first, &last, &rounds,
                             &records) == 4)
            expected.push_back("pass ended " + std::to_string(first) + "-" + std::to_string(last) + " " +
                               std::to_string(rounds) + " " + std::to_string(records));
    }
    // The summary lines of the pass already have the form Heard gives them and are taken as they
    // stand. They are added after the lines from standard error, so the observer must hear the
    // summaries after the end of the pass.
    for (const std::string& line : testsupport::readLines("out.txt"))
        if (line.rfind("pass ", 0) == 0) expected.push_back(line);
    // Without this check two empty lists would compare equal, and the test would pass on a run in
    // which the table pass did nothing.
    EXPECT_GT(expected.size(), 3u) << err;
    EXPECT_EQ(heard.lines, expected);
    EXPECT_EQ(testsupport::readText("face/TabPot.dat"), testsupport::readText("cli/TabPot.dat"));

    // A campaign's first round: every size its first share.
    clusterlab::SearchOptions c = quick("campaign", 13, 0, 2);
    c.last = 14;
    c.seconds = 1.0;
    c.campaign = true;
    Heard campaign;
    ASSERT_EQ(clusterlab::search(c, &campaign).status, 0);
    ASSERT_FALSE(campaign.rounds.empty());
    const clusterlab::SearchRound& first = campaign.rounds.front();
    ASSERT_EQ(first.shares.size(), 2u);
    double sum = 0.0;
    for (std::size_t k = 0; k < 2; ++k) {
        // The shares come in order of size: k = 0 is size 13 and k = 1 is size 14.
        EXPECT_EQ(first.shares[k].n, 13 + static_cast<int>(k));
        EXPECT_EQ(first.shares[k].reasons, std::vector<std::string>{"first share"});
        sum += first.shares[k].seconds;
    }
    // The time planned for a round is the sum of its shares, with nothing held back or added.
    EXPECT_DOUBLE_EQ(first.seconds, sum);
}

// A cluster out of shape in each format, relaxed by the face and by clustertool relax.
TEST(LibraryRelax, WritesTheFilesClustertoolRelaxLeaves)
{
    // The same cluster is written in both formats, so each method is tried on each kind of file.
    // These two files are only read by the cases below.
    const clusterlab::Cluster to38 = clusterlab::read(kExamples + "/to38.txt");
    clusterlab::write(to38, "start.txt");
    clusterlab::write(to38, "start.xyz");
    // The empty option goes with Kelvix, the method the command uses when none is named. The other
    // option ends in a space because the file name is joined straight on to it.
    struct Case {
        const char* file;
        clusterlab::RelaxMethod method;
        const char* option;
    } cases[] = {
        {"start.txt", clusterlab::RelaxMethod::Kelvix, ""},
        {"start.xyz", clusterlab::RelaxMethod::Kelvix, ""},
        {"start.txt", clusterlab::RelaxMethod::Converge, "--converge "},
        {"start.xyz", clusterlab::RelaxMethod::Converge, "--converge "},
    };
    for (const Case& c : cases) {
        const std::string ext = fs::path(c.file).extension().string();
        const std::string mine = "mine" + ext, theirs = "theirs" + ext;
        // The command relaxes its file in place, so it gets a copy. Overwriting is needed because
        // a name comes up twice: the third case uses theirs.txt again, which by then holds the
        // relaxed cluster of the first.
        fs::copy_file(c.file, theirs, fs::copy_options::overwrite_existing);
        clusterlab::RelaxOptions options;
        options.method = c.method;
        const clusterlab::RelaxResult r = clusterlab::relax(clusterlab::read(c.file), options);
        clusterlab::write(r.cluster, mine);
        ASSERT_EQ(clustertool(std::string("relax -j 1 ") + c.option + theirs), 0) << c.file;
        EXPECT_EQ(testsupport::readText(mine), testsupport::readText(theirs)) << c.file << " " << c.option;
        // The example is not at a minimum to begin with, so a relaxation that did its work must
        // end strictly lower, after at least one evaluation and one pass.
        EXPECT_LT(r.energy, r.startEnergy);
        EXPECT_GT(r.evaluations, 0);
        EXPECT_GE(r.passes, 1);
    }
}

// Keeps what relaxFiles reports: the names given more than once, the number of files to be worked
// on and the number finished. The last count is atomic, because files are finished while two
// workers run.
struct Told : clusterlab::FileRelaxObserver {
    std::vector<std::string> again;
    std::size_t files = 0;
    std::atomic<int> done{0};
    void namedAgain(const std::string& path, const std::string& first) override { again.push_back(path + "=" + first); }
    void starting(std::size_t n) override { files = n; }
    void finished(const clusterlab::FileRelaxation&) override { ++done; }
};

// Files relaxed in place: each once however it is named, a bad one failing alone, a new
// best recorded; the relaxed file is the face's relax() of the same cluster, byte for byte.
TEST(LibraryRelaxFiles, EachFileOnceBadOnesAloneNewBestsRecorded)
{
    const clusterlab::Cluster to38 = clusterlab::read(kExamples + "/to38.txt");
    clusterlab::write(to38, "a.txt");
    clusterlab::write(to38, "b.xyz");
    // The link leads to a.txt, so one file has two names. If both were relaxed, two workers could
    // write to the same file.
    fs::create_symlink("a.txt", "link.txt");
    testsupport::writeText("bad.txt", "9\n0\n0\n0 0 0\n");
    testsupport::writeBestEnergyTable("TabPot.dat");
    for (const clusterlab::RelaxMethod method : {clusterlab::RelaxMethod::Kelvix, clusterlab::RelaxMethod::Converge}) {
        // The files were relaxed in place and the table gained a record in the round before. All
        // three are written anew, so the second method starts from the same cluster and the same
        // table as the first.
        clusterlab::write(to38, "a.txt");
        clusterlab::write(to38, "b.xyz");
        testsupport::writeBestEnergyTable("TabPot.dat");
        clusterlab::FileRelaxOptions o;
        o.method = method;
        o.table = "TabPot.dat";
        o.workers = 2;
        o.stop = clusterlab::StopToken();
        Told told;
        // Five names make three files: link.txt and the second a.txt both lead to the first a.txt.
        // The results keep the order of first naming, so r[0] is a.txt, r[1] is b.xyz and r[2] is
        // bad.txt.
        const std::vector<clusterlab::FileRelaxation> r =
            clusterlab::relaxFiles({"a.txt", "b.xyz", "link.txt", "bad.txt", "a.txt"}, o, &told);
        // Each entry is the repeated name and the name under which the file was first given, even
        // when the two are the same.
        EXPECT_EQ(told.again, (std::vector<std::string>{"link.txt=a.txt", "a.txt=a.txt"}));
        EXPECT_EQ(told.files, 3u);
        // The bad file counts as finished too, so an observer that counts up to the number given
        // at the start reaches it.
        EXPECT_EQ(told.done.load(), 3);
        ASSERT_EQ(r.size(), 3u);
        EXPECT_TRUE(r[0].ok && r[1].ok) << r[0].error << r[1].error;
        EXPECT_FALSE(r[2].ok);
        // A search backwards that may begin only at position 0 asks whether the text starts with
        // the file's name.
        EXPECT_EQ(r[2].error.rfind("bad.txt: ", 0), 0u) << r[2].error;
        EXPECT_EQ(r[0].n, 38);
        EXPECT_LT(r[0].finalEnergy, r[0].startEnergy);
        // The two like clusters: the table holds the lower of what each recorded.
        ASSERT_TRUE(r[0].recorded || r[1].recorded);
        // With two workers either file may come to the table first, and the second records only if
        // it improves on what is there. The choice is a.txt when b.xyz recorded nothing, or when
        // both recorded and a.txt is lower; otherwise it is b.xyz. If b.xyz alone recorded, for
        // example, both halves of the condition are false and r[1] is taken.
        const clusterlab::FileRelaxation& best =
            !r[1].recorded || (r[0].recorded && r[0].recordEnergy < r[1].recordEnergy) ? r[0] : r[1];
        EXPECT_EQ(fs::path(best.recordFile).filename(), "da038.000");
        // Compared exactly: the table must give back the very number the result reports.
        EXPECT_EQ(clusterlab::Table("TabPot.dat").best(38), best.recordEnergy);
        clusterlab::RelaxOptions one;
        one.method = method;
        // Starts from the cluster in memory, with no table and no other file beside it. The equal
        // text and the equal number of evaluations show that working on several files at once does
        // not change the path of a relaxation.
        const clusterlab::RelaxResult alone = clusterlab::relax(to38, one);
        EXPECT_EQ(testsupport::readText("a.txt"), clusterlab::fileText(alone.cluster, clusterlab::Format::Cluster));
        EXPECT_EQ(r[0].evaluations, alone.evaluations);
    }
}

TEST(LibraryRelaxFiles, NoFileStartsOnceTheTokenAsksToStop)
{
    clusterlab::write(clusterlab::read(kExamples + "/to38.txt"), "a.txt");
    const std::string before = testsupport::readText("a.txt");
    clusterlab::FileRelaxOptions o;
    o.stop = clusterlab::StopToken();
    // Asked before the call, so the outcome does not depend on timing. The file still has its
    // entry in the results, marked as not started, and its bytes stay as they were.
    o.stop.requestStop();
    const std::vector<clusterlab::FileRelaxation> r = clusterlab::relaxFiles({"a.txt"}, o);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].started);
    EXPECT_EQ(testsupport::readText("a.txt"), before);
    // A stop asked through a token is not a signal, so the program must not report one.
    EXPECT_EQ(clusterlab::stopSignal(), 0);
}

TEST(LibraryFormats, ReadAndWriteAsTheCommandLineDoes)
{
    // Unchanged, a cluster file is written back as read; into XYZ as convert writes it.
    const clusterlab::Cluster c = clusterlab::read(kExamples + "/ico13.txt");
    EXPECT_EQ(c.units.unit, clusterlab::LengthUnit::Rmin);
    // The text must match the example byte for byte, so numbers may not be rounded or laid out in
    // another way between reading and writing.
    clusterlab::write(c, "same.txt");
    EXPECT_EQ(testsupport::readText("same.txt"), testsupport::readText(kExamples + "/ico13.txt"));
    clusterlab::write(c, "mine.xyz");
    ASSERT_EQ(clustertool("convert " + kExamples + "/ico13.txt theirs.xyz"), 0);
    EXPECT_EQ(testsupport::readText("mine.xyz"), testsupport::readText("theirs.xyz"));
    // Read back from XYZ: in sigma, and the energy of the same cluster.
    const clusterlab::Cluster x = clusterlab::read("mine.xyz");
    EXPECT_EQ(x.units.unit, clusterlab::LengthUnit::Sigma);
    EXPECT_EQ(x.format, clusterlab::Format::Xyz);
    // The two are near and not equal: on the way through XYZ the coordinates were changed to
    // another unit and written as decimal text, which can cost the last digits.
    EXPECT_NEAR(clusterlab::energy(x), clusterlab::energy(c), 1e-9);
    // A moved cluster is written from its positions, in the viewer's layout.
    clusterlab::Cluster moved = c;
    // Only the positions of the copy change; whatever else it took over from the file still
    // describes the old place. A writer that gave back the text as read would make the two texts
    // below equal.
    moved.positions.setPoint(0, {0.1, 0.0, 0.0});
    EXPECT_NE(clusterlab::fileText(moved, clusterlab::Format::Cluster), clusterlab::fileText(c, clusterlab::Format::Cluster));
}

TEST(LibraryFormats, BadInputIsTheCommandLinesLine)
{
    // The first file breaks at its second atom, where a letter stands for a coordinate. The second
    // is sound and holds two frames, so asking for frame 3 is what fails there.
    testsupport::writeText("bad.xyz", "2\ncomment\nAr 0 0 0\nAr 1 x 0\n");
    testsupport::writeText("two.xyz", "1\na\nAr 0 0 0\n1\nb\nAr 0 0 1\n");
    struct Case {
        const char* file;
        int frame;
        const char* command;   // the command whose line the error must be
    } cases[] = {
        {"missing.txt", -1, "info missing.txt"},
        {"bad.xyz", -1, "info bad.xyz"},
        {"two.xyz", 3, "convert two.xyz out.xyz --frame 3"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_NE(clustertool(c.command, &err), 0);
        // The command puts its own name before the message. The first ": " ends that name, and
        // stepping over its two characters leaves the message, even if that holds a colon of its
        // own. The line break at the end stays, so one is added to the error's text below.
        const std::string line = err.substr(err.find(": ") + 2);
        clusterlab::ReadOptions options;
        options.frame = c.frame;
        try {
            clusterlab::read(c.file, options);
            ADD_FAILURE() << c.file;
        } catch (const clusterlab::Error& e) {
            EXPECT_EQ(std::string(e.what()) + "\n", line) << c.file;
        }
    }
}

// Text in memory read frame by frame; our cluster file in another unit when asked; a
// cluster file laid out anew keeps its header and trailer; the formats' names and units.
TEST(LibraryFormats, FramesUnitsLayoutAndNames)
{
    const std::vector<clusterlab::Cluster> frames =
        clusterlab::readFramesText("1\na\nAr 0 0 0\n2\nb\nAr 0 0 0\nNe 0 0 1.1\n", clusterlab::kStandardInputName);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].size(), 2u);
    EXPECT_EQ(frames[1].symbols, (std::vector<std::string>{"Ar", "Ne"}));
    // Frames are counted from 1, so the one at index 1 calls itself 2.
    EXPECT_EQ(frames[1].frame, 2);
    EXPECT_EQ(frames[1].format, clusterlab::Format::Xyz);

    // A cluster file with three header lines, two points one unit apart along z, and a trailer
    // line. The distance of 1 makes the change of unit below easy to read.
    testsupport::writeText("c.txt", "6\n7\n1\n0 0 0\n0 0 1\nfirst trailer line\n");
    clusterlab::ReadOptions sigma;
    sigma.units = clusterlab::Units::sigma();
    EXPECT_EQ(clusterlab::read("c.txt", sigma).inOurUnit().point(1).z, 1.0);   // our unit, whatever units says
    // Units given for reading apply to a cluster file only with this flag. The same z of 1 is then
    // a length in sigma, and in our unit it becomes 1 times the factor for sigma.
    sigma.unitsForClusterFiles = true;
    const clusterlab::Cluster scaled = clusterlab::read("c.txt", sigma);
    EXPECT_EQ(scaled.units.unit, clusterlab::LengthUnit::Sigma);
    EXPECT_DOUBLE_EQ(scaled.inOurUnit().point(1).z, clusterlab::ourUnitPerLength(clusterlab::Units::sigma()));

    clusterlab::WriteOptions anew;
    anew.layoutAnew = true;
    const std::string text = clusterlab::fileText(clusterlab::read("c.txt"), clusterlab::Format::Cluster, anew);
    EXPECT_NE(text, testsupport::readText("c.txt"));
    // Each header number is laid out in a width of five: four spaces, a digit and a line break
    // make 6 characters, and three such lines make 18.
    EXPECT_EQ(text.substr(0, 18), "    6\n    7\n    1\n");
    EXPECT_NE(text.find("first trailer line"), std::string::npos);

    EXPECT_EQ(clusterlab::defaultUnits(clusterlab::Format::Xyz).unit, clusterlab::LengthUnit::Sigma);
    EXPECT_EQ(clusterlab::defaultUnits(clusterlab::Format::Cluster).unit, clusterlab::LengthUnit::Rmin);
    // The extension is read without regard to case, as a.XYZ shows. A cluster file name does not
    // settle the format and gives Auto; the second function tells such a name from one that is
    // simply unknown, such as a.pdb, which also gives Auto.
    const struct {
        const char* name;
        clusterlab::Format format;
        bool clusterName;
    } names[] = {{"a.XYZ", clusterlab::Format::Xyz, false},     {"a.extxyz", clusterlab::Format::Xyz, false},
                 {"da013.000", clusterlab::Format::Auto, true}, {"a.txt", clusterlab::Format::Auto, true},
                 {"a.pdb", clusterlab::Format::Auto, false}};
    for (const auto& n : names) {
        EXPECT_EQ(clusterlab::formatFromExtension(n.name), n.format) << n.name;
        EXPECT_EQ(clusterlab::hasClusterFileExtension(n.name), n.clusterName) << n.name;
    }
}

// Bounded text files, one file under two names, writes that refuse a folder; the table
// a command may read; who holds a lock.
TEST(LibraryFiles, ReadWriteAndTellFilesApart)
{
    // Ten bytes, so the limit can be tried on both sides: a limit of 10 still reads the file, a
    // limit of 9 refuses it whole and does not cut it short.
    testsupport::writeText("log.txt", "0123456789");
    fs::create_directory("folder");
    // A hard link is a second name for the same file, with no path leading from one to the other.
    // Comparing the names, even fully resolved, would not find them the same.
    fs::create_hard_link("log.txt", "second.txt");
    EXPECT_EQ(clusterlab::readTextFile("log.txt", 10), "0123456789");
    const struct {
        const char* path;
        std::size_t most;
        const char* line;
    } bad[] = {
        {"missing.txt", 10, "missing.txt: No such file or directory"},
        {"folder", 10, "folder: not a regular file"},
        {"log.txt", 9, "log.txt: longer than 9 bytes; nothing is read"},
    };
    for (const auto& b : bad) {
        try {
            clusterlab::readTextFile(b.path, b.most);
            ADD_FAILURE() << b.path;
        } catch (const clusterlab::Error& e) {
            EXPECT_EQ(std::string(e.what()), b.line);
        }
    }
    EXPECT_TRUE(clusterlab::sameFile("log.txt", "second.txt"));
    // The last argument lets names match without regard to case. The pairs with and without it
    // expect a file system that tells case apart; on one that does not, LOG.TXT would be found
    // either way.
    EXPECT_TRUE(clusterlab::sameFile("LOG.TXT", "second.txt", true));
    EXPECT_FALSE(clusterlab::sameFile("LOG.TXT", "second.txt"));
    EXPECT_FALSE(clusterlab::sameFile("log.txt", "missing.txt"));
    EXPECT_TRUE(clusterlab::exists("Log.txt", true));
    EXPECT_FALSE(clusterlab::exists("Log.txt"));
    // A folder stands at the target, and a file must not take its place.
    EXPECT_THROW(clusterlab::writeFileAtomically("folder", "x"), clusterlab::Error);
    clusterlab::writeFileAtomically("log.txt", "new");
    EXPECT_EQ(testsupport::readText("log.txt"), "new");

    testsupport::writeBestEnergyTable("TabPot.dat");
    EXPECT_EQ(clusterlab::tableAccess("TabPot.dat"), clusterlab::TableAccess::Readable);
    EXPECT_EQ(clusterlab::tableAccess("missing.dat"), clusterlab::TableAccess::Unreadable);
    EXPECT_EQ(clusterlab::tableAccess("folder"), clusterlab::TableAccess::Unreadable);
    // A device can be opened but is no regular file, and it has an answer of its own. A folder, by
    // contrast, counts as unreadable, just like a missing file.
    EXPECT_EQ(clusterlab::tableAccess("/dev/null"), clusterlab::TableAccess::NotAFile);
    // The extra brackets keep the comma inside the braces from splitting the macro's argument in
    // two.
    EXPECT_TRUE((clusterlab::LockHolder{::getpid(), "x"}.isThisProcess()));
    EXPECT_FALSE((clusterlab::LockHolder{1, "init"}.isThisProcess()));
}

// A search's log read back through the face: every field of a size's history, the lines
// that are none of a log; its plot a whole figure, a name of no figure refused.
TEST(LibrarySearchLog, ReadBackAndPlotted)
{
    // Two improvements and the end of one size, with a foreign line between them. The size's line
    // puts its end at 2.500 after 2.000 seconds, so it began at 0.500, which is also the time of
    // the first record.
    const clusterlab::SearchLogRead log = clusterlab::readSearchLog(
        "{\"event\":\"best\",\"t\":0.500,\"n\":13,\"energy\":-40.0,\"step\":3,\"walker\":1,\"found\":\"start:lattice\"}\n"
        "not a line of a log\n"
        "{\"event\":\"best\",\"t\":1.250,\"n\":13,\"energy\":-44.3,\"step\":60,\"walker\":2,\"found\":\"move:growth\"}\n"
        "{\"event\":\"size\",\"t\":2.500,\"n\":13,\"energy\":-44.3,\"steps\":90,\"quenches\":95,\"seconds\":2.000,"
        "\"result\":\"recorded\"}\n");
    // Lines are counted from 1, so the foreign line is number 2. It is reported, and the lines
    // after it are still read.
    EXPECT_EQ(log.unread, std::vector<long>{2});
    ASSERT_EQ(log.sizes.size(), 1u);
    const clusterlab::SizeHistory& h = log.sizes[0];
    EXPECT_EQ(h.n, 13);
    EXPECT_DOUBLE_EQ(h.began, 0.5);
    // Times in a history count from the start of the size: 0.500 - 0.500 = 0 and 1.250 - 0.500 =
    // 0.75. The end is 2.500 - 0.500 = 2.0 in the same way. The best record further down keeps the
    // time of the log, 1.25.
    EXPECT_EQ(h.t, (std::vector<double>{0.0, 0.75}));
    EXPECT_EQ(h.energy, (std::vector<double>{-40.0, -44.3}));
    EXPECT_DOUBLE_EQ(h.ended, 2.0);
    EXPECT_DOUBLE_EQ(h.timeToBest, 0.75);
    EXPECT_EQ(h.result, "recorded");
    EXPECT_EQ(h.best.step, 60);
    EXPECT_EQ(h.best.walker, 2);
    EXPECT_EQ(h.best.found, "move:growth");
    EXPECT_DOUBLE_EQ(h.best.t, 1.25);

    EXPECT_TRUE(clusterlab::isFigureName("p.SVG"));
    EXPECT_FALSE(clusterlab::isFigureName("p.txt"));
    clusterlab::writeSearchLogPlot(log.sizes, "p.png", 400, 300);
    // A PNG file begins with one byte that is no letter, followed by the letters PNG, so the
    // comparison starts at the second byte.
    EXPECT_EQ(testsupport::readText("p.png").substr(1, 3), "PNG");
    EXPECT_THROW(clusterlab::writeSearchLogPlot(log.sizes, "p.txt"), clusterlab::Error);
    EXPECT_THROW(clusterlab::writeSearchLogPlot({}, "q.png"), clusterlab::Error);
    EXPECT_FALSE(fs::exists("q.png"));
}

// The report of clustertool records through the face, on a folder a seeded search wrote
// with one entry made poor: the same texts as the command; a range keeps what was judged
// beside it; the neighbour check fills only the sizes asked for, in its own copy; two
// tables side by side; bad input as the command's line, with no file written.
TEST(LibraryReport, TheRecordsCommandsReport)
{
    // The records command below is given no path to a table or to cluster files. It works in the
    // current folder, so the search has to leave its files there.
    clusterlab::SearchOptions o = quick(".", 12, 200, 1);
    o.last = 16;
    o.table = "TabPot.dat";
    ASSERT_EQ(clusterlab::search(o).status, 0);
    std::vector<std::pair<int, double>> entries;
    // Reads back what the search found for 12 to 16 and puts -40.0 in place of the energy of 14.
    // The table is then written over, while the cluster files of the search stay, so entry and
    // file disagree for 14 alone.
    for (int n = 12; n <= 16; ++n) entries.push_back({n, n == 14 ? -40.0 : clusterlab::Table("TabPot.dat").best(n)});
    testsupport::writeBestEnergyTable("TabPot.dat", entries);
    // Sizes 13 and 15 have a reference and the others have none, so the reports meet both cases.
    testsupport::writeText("ref.txt", "13 -44.326801\n15 -52.322627\n");

    const clusterlab::OverviewTable table = clusterlab::readOverviewTable("TabPot.dat");
    EXPECT_EQ(table.damage, "");
    const clusterlab::Reference reference = clusterlab::readReference("ref.txt");
    EXPECT_FALSE(reference.isTable);
    EXPECT_TRUE(clusterlab::readReference("TabPot.dat").isTable);
    const clusterlab::Overview all(table.entries, ".", reference.energies, 2);
    // The neighbour check writes its findings into the object it is called on. It runs on a copy,
    // so that the loops below can show the first one untouched, and the reports further down still
    // have one of each kind.
    clusterlab::Overview checked = all;
    const clusterlab::NeighbourCheckRun run = checked.checkNeighbours(13, 14, 1);
    EXPECT_GT(run.quenches, 0);
    EXPECT_EQ(run.threads, 1);
    for (const clusterlab::OverviewRow& r : all.rows()) EXPECT_FALSE(r.neighboursChecked) << r.n;
    for (const clusterlab::OverviewRow& r : checked.rows()) {
        EXPECT_EQ(r.neighboursChecked, r.n == 13 || r.n == 14) << r.n;
        EXPECT_EQ(r.beatenByNeighbour, r.n == 14) << r.n;
        if (r.n == 14) {
            // Size 14 can be reached from 13 by adding a particle or from 15 by taking one away.
            // Either may give the lowest energy, so the test accepts both.
            EXPECT_TRUE(r.beatenBy == 13 || r.beatenBy == 15) << r.beatenBy;
            EXPECT_LT(r.neighbourLowest, -47.0);
        }
    }
    // Cut from the full overview and not built from three entries. What was judged with the help
    // of a size outside the range must survive the cut.
    const std::vector<clusterlab::OverviewRow> middle = all.sizes(13, 15).rows();
    ASSERT_EQ(middle.size(), 3u);
    EXPECT_EQ(middle.front().n, 13);
    EXPECT_TRUE(middle.back().pairRuleJudged);   // judged with 16, outside the range
    // The middle row is 14, whose entry was changed after its cluster file was written.
    EXPECT_EQ(middle[1].check, "differs");

    // Pairs the arguments of clustertool records with the calls that must give the same standard
    // output. The functions run later, inside the loop, and hold the overviews by reference.
    const struct {
        const char* args;
        std::function<std::string()> face;
    } forms[] = {
        {"", [&] { return all.text(false) + all.summaryLine(false) + "\n"; }},
        {"--csv --reference ref.txt", [&] { return all.csv(); }},
        {"--json --reference ref.txt --range 13-15", [&] { return all.sizes(13, 15).json("TabPot.dat"); }},
        {"--reference ref.txt --check-neighbours --range 13-14",
         [&] {
             const clusterlab::Overview shown = checked.sizes(13, 14);
             return shown.text(true, true) + shown.summaryLine(true, true) + "\n";
         }},
        {"--compare TabPot.dat --range 14-16",
         [&] {
             // The table is compared with itself, so the comparison is between equal values and
             // the test looks at the form of the report.
             const clusterlab::TableComparison c(all.sizes(14, 16), all.sizes(14, 16));
             return c.text() + c.summaryLine("TabPot.dat", "TabPot.dat") + "\n";
         }},
    };
    for (const auto& f : forms) {
        EXPECT_EQ(clustertool(std::string("records ") + f.args), 0) << f.args;
        EXPECT_EQ(testsupport::readText("out.txt"), f.face()) << f.args;
    }

    clusterlab::PlotOptions plot;
    // Goes with --reference ref.txt in the command's arguments below; without it the two drawings
    // would not show the same things.
    plot.reference = true;
    const struct {
        const char* word;
        bool known;
        clusterlab::PlotWhat what;
    } words[] = {
        {"energy", true, clusterlab::PlotWhat::Energy},
        {"fit", true, clusterlab::PlotWhat::Fit},
        {"second-difference", true, clusterlab::PlotWhat::SecondDifference},
        {"per-particle", true, clusterlab::PlotWhat::PerParticle},
        {"both", false, clusterlab::PlotWhat::FitAndSecondDifference},
    };
    for (const auto& w : words) {
        // Set afresh for each word. The word both is not known, and the value must then stay as it
        // is here, which the row for that word expects.
        plot.what = clusterlab::PlotWhat::FitAndSecondDifference;
        EXPECT_EQ(clusterlab::plotWhatOf(w.word, &plot.what), w.known) << w.word;
        EXPECT_EQ(plot.what, w.what) << w.word;
        if (!w.known) continue;
        // The face's plot of each word is the command's (but for the number cairo gives
        // the surface, one more for each figure a process draws).
        all.writePlots("face.svg", 500, 400, plot);
        const std::string args = std::string("records --reference ref.txt --plot cli.svg --size 500x400 --what ");
        EXPECT_EQ(clustertool(args + w.word), 0) << w.word;
        // Takes the numbers off names such as surface12, leaving surface, so that drawings made by
        // two processes can be compared. The rest of the text must still match exactly.
        const auto drawing = [](const std::string& name) {
            return std::regex_replace(testsupport::readText(name), std::regex("surface[0-9]+"), "surface");
        };
        // Compared inside EXPECT_TRUE, so a mismatch prints the word and not two whole drawings.
        EXPECT_TRUE(drawing("face.svg") == drawing("cli.svg")) << w.word;
    }
    // Three requests that fail for different reasons: an unknown kind of file, a width of 50, and
    // a range of two sizes. None may leave a file behind.
    EXPECT_THROW(all.writePlots("p.gif", 500, 400, plot), clusterlab::Error);
    EXPECT_THROW(all.writePlots("p.png", 50, 400, plot), clusterlab::Error);
    EXPECT_THROW(all.sizes(12, 13).writePlots("p.png", 500, 400, plot), clusterlab::Error);   // too few
    EXPECT_FALSE(fs::exists("p.gif") || fs::exists("p.png"));

    EXPECT_EQ(all.recordFileTrouble(), "");
    fs::remove("da013.000");
    // A new overview is built, because the first was made while da013.000 was still there. The
    // trouble it reports must name the size.
    EXPECT_NE(clusterlab::Overview(table.entries, ".", {}, 1).recordFileTrouble().find("13"), std::string::npos);

    testsupport::writeText("note.txt", "not a table\n");
    try {
        clusterlab::readOverviewTable("note.txt");
        ADD_FAILURE() << "note.txt read as a table";
    } catch (const clusterlab::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("note.txt: ", 0), 0u) << e.what();
    }
    EXPECT_THROW(clusterlab::readReference("missing.txt"), clusterlab::Error);
    EXPECT_EQ(clusterlab::missingTableHint("TabPot.dat"), "");   // something is there
    EXPECT_NE(clusterlab::missingTableHint("none.dat"), "");
}

// A file's picture is the picture of its cluster; the picture's format by --to or the
// name; a frame the file does not hold is the request's fault.
TEST(LibraryRender, TheFileThePictureOfItsCluster)
{
    // A name without an extension gives PNG, and the dot that starts .hidden does not begin one. A
    // dot in a folder's name does not count either, as dir.d/a.pdf shows. An extension that is no
    // picture format gives no value, not the PNG of a bare name.
    const struct {
        const char* path;
        std::optional<clusterlab::PictureFormat> format;
    } names[] = {{"a.PNG", clusterlab::PictureFormat::Png}, {"a.svg", clusterlab::PictureFormat::Svg},
                 {"picture", clusterlab::PictureFormat::Png}, {".hidden", clusterlab::PictureFormat::Png},
                 {"dir.d/a.pdf", clusterlab::PictureFormat::Pdf}, {"a.jpg", std::nullopt}};
    for (const auto& n : names) EXPECT_EQ(clusterlab::pictureFormatOf(n.path), n.format) << n.path;
    EXPECT_EQ(clusterlab::pictureFormatNamed("PDF"), clusterlab::PictureFormat::Pdf);
    // The expected parts are written as float and then widened, since 0.2f widened is not the same
    // number as the double 0.2. In #ff0033 the last pair is 51 of 255, which is 0.2.
    EXPECT_EQ(clusterlab::colourNamed("blue"), (std::array<double, 3>{0.2f, 0.4f, 0.85f}));
    EXPECT_EQ(clusterlab::colourNamed("#ff0033"), (std::array<double, 3>{1.0, 0.0, 0.2f}));
    // Names are matched with their case, and a number needs exactly six hexadecimal digits: #ff003
    // has five and #ff003g ends in a letter that is not one.
    for (const char* bad : {"Blue", "#ff003", "#ff003g", "shell", ""}) EXPECT_FALSE(clusterlab::colourNamed(bad)) << bad;

    clusterlab::PictureOptions o;
    o.width = 200, o.height = 150;
    o.colour = "#3366d9";
    try {
        clusterlab::renderFile(kExamples + "/ico13.txt", "file.png", o);
    } catch (const clusterlab::Error& e) {
        // The first drawing of the test finds out whether this build can draw at all. If it
        // cannot, the test is skipped; another error is thrown on and fails it.
        if (std::string(e.what()).find("no off-screen graphics") != std::string::npos) GTEST_SKIP() << e.what();
        throw;
    }
    const std::vector<unsigned char> png = clusterlab::renderPng(clusterlab::read(kExamples + "/ico13.txt"), o);
    const std::string file = testsupport::readText("file.png");
    EXPECT_EQ(std::string(png.begin(), png.end()), file);
    // The format asked for outweighs the name, so figure.png comes to hold SVG text.
    o.format = clusterlab::PictureFormat::Svg;
    clusterlab::renderFile(kExamples + "/ico13.txt", "figure.png", o);
    EXPECT_NE(testsupport::readText("figure.png").find("<svg"), std::string::npos);
    o.frame = 2;
    EXPECT_THROW(clusterlab::renderFile(kExamples + "/ico13.txt", "x.png", o), clusterlab::RequestError);
    // The frame is put back, so the next call can fail only on the colour, whose last digit is no
    // hexadecimal one.
    o.frame = -1;
    o.colour = "#3366dg";
    EXPECT_THROW(clusterlab::renderFile(kExamples + "/ico13.txt", "x.png", o), clusterlab::Error);
    EXPECT_FALSE(fs::exists("x.png"));
}

TEST(LibraryEnergy, TheModelsAgreeWithTheFunctionsAndEachOther)
{
    const clusterlab::Cluster c = clusterlab::read(kExamples + "/ico55.txt");
    const clusterlab::Positions x = c.inOurUnit();
    const clusterlab::EnergyGradient eg = clusterlab::energyGradient(c);
    // The three ways of computing add the same terms and may round differently. The energy is
    // therefore held to a part in 1e10 of its size, and each gradient component to within 1e-9.
    for (clusterlab::LennardJones kind : {clusterlab::LennardJones::ViewerOrder, clusterlab::LennardJones::Fused,
                                          clusterlab::LennardJones::Lanes}) {
        const auto model = clusterlab::lennardJones(kind);
        std::vector<double> g;
        const double e = model->energyGradient(x, g);
        EXPECT_NEAR(e, eg.energy, 1e-10 * std::abs(eg.energy)) << model->name();
        // Stops the test when the lengths differ, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(g.size(), eg.gradient.size());
        for (std::size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(g[i], eg.gradient[i], 1e-9) << model->name();
    }
    EXPECT_EQ(clusterlab::lennardJones()->energy(x), clusterlab::energy(c));
    // Particle energies add up to twice the energy; the probe at a particle's place less
    // that particle is its particle energy.
    const std::vector<double> pe = clusterlab::particleEnergies(c);
    // The energy of a pair belongs to both of its particles, so it enters this sum twice.
    double sum = 0;
    for (double v : pe) sum += v;
    EXPECT_NEAR(sum, 2 * clusterlab::energy(c), 1e-9);
    // All points but the first. The probe then meets the same partners as particle 0 does in the
    // whole cluster, so the two energies must agree.
    clusterlab::Positions rest;
    for (std::size_t i = 1; i < x.size(); ++i) rest.append(x.point(i));
    EXPECT_NEAR(clusterlab::lennardJones()->probe(rest, x.point(0)), pe[0], 1e-9);
}

TEST(LibraryAnalysis, TheValuesInfoPrints)
{
    const clusterlab::Analysis a = clusterlab::analyse(clusterlab::read(kExamples + "/ico55.txt"));
    ASSERT_EQ(clustertool("info " + kExamples + "/ico55.txt"), 0);
    const std::string line = testsupport::readText("out.txt");
    char e[32];
    // Seven decimals, as info prints them. The line is searched for pieces, so other columns may
    // stand around them.
    std::snprintf(e, sizeof e, "E=%.7f", a.energy);
    EXPECT_NE(line.find(e), std::string::npos) << line;
    // An empty label is printed as a dash, so the column is never blank.
    EXPECT_NE(line.find("T=" + std::to_string(a.type) + " " + (a.label.empty() ? "-" : a.label)), std::string::npos)
        << line;
    std::string classes = "classes=";
    // Joins seven counts with slashes; the first gets none before it, so counts of 1, 12 and so on
    // begin classes=1/12.
    for (int k = 0; k < 7; ++k) classes += (k ? "/" : "") + std::to_string(a.classes[static_cast<std::size_t>(k)]);
    EXPECT_NE(line.find(classes), std::string::npos) << line;
    ASSERT_EQ(a.particleClass.size(), 55u);
    ASSERT_EQ(a.particleShell.size(), 55u);
}

TEST(LibraryFormats, AClusterOfNoParticlesIsRefusedNotFatal)
{
    // A made cluster of none reaches no internal record (which would end the process).
    const clusterlab::Cluster none{clusterlab::Positions()};
    const clusterlab::Table table = clusterlab::Table::create("TabPot.dat");
    // Each function is wrapped in a call without arguments, so one loop can try them all. The name
    // goes into the trace and tells which one failed.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"analyse", [&] { clusterlab::analyse(none); }},
        {"compare", [&] { clusterlab::compare(none, none); }},
        {"growth site", [&] { clusterlab::bestGrowthSite(none); }},
        {"probe", [&] { clusterlab::growthSiteProbeEnergy(none); }},
        {"record", [&] { table.record(none); }},
        {"relax", [&] { clusterlab::relax(none); }},
        {"render", [&] { clusterlab::renderPng(none); }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const clusterlab::Error& e) {
            // One line for all of them. The render case has no skip for a build without graphics,
            // so the check for particles has to come before any drawing.
            EXPECT_EQ(std::string(e.what()), "the cluster: no particles");
        }
    }
    // The refused record left nothing in the table: a size without an entry reads as 0.
    EXPECT_EQ(table.best(2), 0.0);
}

TEST(LibraryRender, TheCommandsPicturesWithItsLookOptions)
{
    const clusterlab::Cluster c = clusterlab::read(kExamples + "/ico13.txt");
    // A plain function pointer is enough here, because none of the lambdas captures anything.
    struct Case {
        const char* flags;
        void (*set)(clusterlab::PictureOptions&);
    };
    const Case cases[] = {
        {"", [](clusterlab::PictureOptions&) {}},
        {"--projection orthographic --outline",
         [](clusterlab::PictureOptions& p) { p.orthographic = true, p.outline = true; }},
        {"--colour class --fit", [](clusterlab::PictureOptions& p) { p.colour = "class", p.fit = true; }},
        {"--colour one '#3366cc' --mode 2", [](clusterlab::PictureOptions& p) { p.colour = "#3366cc", p.mode = 2; }},
        {"--colour one grey --shaded", [](clusterlab::PictureOptions& p) { p.colour = "grey", p.shaded = true; }},
    };
    // A build without the off-screen graphics library draws no picture at all.
    try {
        clusterlab::renderPng(c, clusterlab::PictureOptions());
    } catch (const clusterlab::Error& e) {
        if (std::string(e.what()).find("no off-screen graphics") != std::string::npos) GTEST_SKIP() << e.what();
        throw;
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        ASSERT_EQ(clustertool("render " + kExamples + "/ico13.txt -o cli.png --size 200x160 " + k.flags), 0);
        clusterlab::PictureOptions p;
        // The same size as --size 200x160 in the command, set before the case adds its own look.
        p.width = 200, p.height = 160;
        k.set(p);
        const std::vector<unsigned char> ours = clusterlab::renderPng(c, p);
        const std::string theirs = testsupport::readText("cli.png");
        EXPECT_EQ(std::string(ours.begin(), ours.end()), theirs);
    }
    clusterlab::PictureOptions bad;
    bad.colour = "mauve";
    std::string err;
    // The exit status is not looked at; what counts is the text left in err.
    clustertool("render " + kExamples + "/ico13.txt -o cli.png --colour one mauve", &err);
    try {
        clusterlab::renderPicture(c, "never.png", bad);
        ADD_FAILURE() << "a bad colour was drawn";
    } catch (const clusterlab::Error& e) {
        // The message has the command's name before it and, unlike the one from search above, no
        // pointer to the help after it.
        EXPECT_EQ("clustertool render: " + std::string(e.what()) + "\n", err);
    }
    EXPECT_FALSE(fs::exists("never.png"));
}

}  // namespace
