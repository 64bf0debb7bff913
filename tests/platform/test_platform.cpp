// Files, programs and the console of the platform layer.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "platform/Platform.h"
#include "tests/cluster/TestFiles.h"

using namespace testfiles;
using ::testing::ExitedWithCode;

namespace {

std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    DIR* d = opendir(folder.c_str());
    while (const dirent* e = d != nullptr ? readdir(d) : nullptr)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    if (d != nullptr) closedir(d);
    return names;
}

// Standard input of this (child) process from a file with the given text.
void stdinFromText(const std::string& text)
{
    writeText("stdin.txt", text);
    std::freopen("stdin.txt", "r", stdin);
    std::cin.clear();
}

}  // namespace

TEST(PlatformFiles, CaseInsensitiveLookup)
{
    mkdir("Data", 0755);
    writeText("Data/da013.000", "x");
    writeText("da038.000", "y");
    EXPECT_EQ(platform::findFileCaseInsensitive("Data/DA013.000"), "Data/da013.000");
    EXPECT_EQ(platform::findFileCaseInsensitive("DA038.000"), "da038.000");
    EXPECT_EQ(platform::findFileCaseInsensitive("da038.000"), "da038.000");
    EXPECT_EQ(platform::findFileCaseInsensitive("Data/none.000"), "Data/none.000");
    EXPECT_EQ(platform::findFileCaseInsensitive("NoFolder/da013.000"), "NoFolder/da013.000");
}

// Two names are one file when they are (a link, a hard link, another path to it) or when
// they differ only in letter case once links and folders are resolved.
TEST(PlatformFiles, NamesOfOneFile)
{
    mkdir("Data", 0755);
    writeText("TabPot.dat", "t");
    writeText("other.txt", "o");
    ASSERT_EQ(::symlink("TabPot.dat", "link.dat"), 0);
    ASSERT_EQ(::symlink("Data/missing.txt", "dangling"), 0);
    ASSERT_EQ(::link("other.txt", "Data/hard.txt"), 0);
    const struct {
        const char* a;
        const char* b;
        bool one;
    } cases[] = {
        {"TabPot.dat", "TabPot.dat", true},
        {"TabPot.dat", "./TabPot.dat", true},
        {"TabPot.dat", "Data/../TabPot.dat", true},
        {"tabpot.dat", "TabPot.dat", true},   // another letter case, though only one exists
        {"link.dat", "TabPot.dat", true},
        {"Data/hard.txt", "other.txt", true},
        {"dangling", "data/MISSING.txt", true},   // neither exists: the path a link leads to
        {"new.log", "NEW.LOG", true},
        {"TabPot.dat", "other.txt", false},
        {"TabPot.dat", "Data/TabPot.dat", false},
        {"new.log", "TabPot.dat", false},
        {"TabPot.dat", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::namesOneFile(c.a, c.b), c.one) << c.a << " " << c.b;
        EXPECT_EQ(platform::namesOneFile(c.b, c.a), c.one) << c.b << " " << c.a;
    }
}

TEST(PlatformFiles, AtomicFileReplacesOnlyOnCommit)
{
    mkdir("atomic", 0755);
    writeText("atomic/table.dat", "old\n");
    chmod("atomic/table.dat", 0640);
    {
        platform::AtomicFile f;
        ASSERT_TRUE(f.open("atomic/table.dat"));
        std::fputs("half", f.file());
        f.abandon();
    }
    {
        platform::AtomicFile f;   // dropped without commit: abandoned as well
        ASSERT_TRUE(f.open("atomic/table.dat"));
        std::fputs("half", f.file());
    }
    EXPECT_EQ(readText("atomic/table.dat"), "old\n");
    EXPECT_EQ(entries("atomic"), std::set<std::string>{"table.dat"});

    platform::AtomicFile f;
    ASSERT_TRUE(f.open("atomic/table.dat"));
    std::fputs("new\n", f.file());
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(readText("atomic/table.dat"), "new\n");
    EXPECT_EQ(entries("atomic"), std::set<std::string>{"table.dat"});
    struct stat st;
    ASSERT_EQ(stat("atomic/table.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);   // the replaced file keeps its mode

    platform::AtomicFile g;
    EXPECT_FALSE(g.open("no_folder/x.dat"));
    EXPECT_FALSE(g.commit());
}

// A link is written through to the file it names, in that file's folder: relative links
// from the link's folder, chains of links, and a link to a file not made yet.
TEST(PlatformFiles, AtomicFileWritesThroughLinks)
{
    mkdir("shared", 0755);
    mkdir("work", 0755);
    writeText("shared/table.dat", "old\n");
    ASSERT_EQ(symlink("../shared/table.dat", "work/TabPot.dat"), 0);   // relative to work/
    ASSERT_EQ(symlink("work/TabPot.dat", "chain.dat"), 0);
    ASSERT_EQ(symlink("shared/later.dat", "dangling.dat"), 0);
    EXPECT_EQ(platform::resolveLinks("chain.dat"), "work/../shared/table.dat");
    EXPECT_EQ(platform::resolveLinks("shared/table.dat"), "shared/table.dat");

    const struct {
        const char* written;
        const char* target;
    } cases[] = {{"work/TabPot.dat", "shared/table.dat"}, {"chain.dat", "shared/table.dat"},
                 {"dangling.dat", "shared/later.dat"}};
    for (const auto& c : cases) {
        platform::AtomicFile f;
        ASSERT_TRUE(f.open(c.written)) << c.written;
        std::fprintf(f.file(), "through %s\n", c.written);
        ASSERT_TRUE(f.commit()) << c.written;
        EXPECT_EQ(readText(c.target), std::string("through ") + c.written + "\n");
        struct stat st;
        ASSERT_EQ(lstat(c.written, &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.written << " is no longer a link";
    }
    EXPECT_EQ(entries("work"), std::set<std::string>{"TabPot.dat"});
    EXPECT_EQ(entries("shared"), (std::set<std::string>{"later.dat", "table.dat"}));

    // Read-only: no write permission for anyone (the superuser too), or none for us.
    writeText("ro.dat", "x");
    chmod("ro.dat", 0444);
    EXPECT_TRUE(platform::isReadOnlyFile("ro.dat"));
    EXPECT_FALSE(platform::isReadOnlyFile("chain.dat"));
    EXPECT_FALSE(platform::isReadOnlyFile("missing.dat"));
}

// What is no regular file is not replaced: a FIFO, a socket, a device (its node made here,
// as the superuser may) and a folder, named or behind a link, are refused by open with
// one reason and stay what they were; a FIFO that takes a name while its temporary is
// written is refused by commit. Nothing is left behind either way.
TEST(PlatformFiles, AtomicFileRefusesWhatIsNoRegularFile)
{
    const std::string notRegular = "is not a regular file (a device, a pipe or a socket)";
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    ASSERT_EQ(mkdir("folder", 0755), 0);
    ASSERT_EQ(symlink("fifo", "to-fifo"), 0);
    ASSERT_EQ(symlink("folder", "to-folder"), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "socket");
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const bool device = ::geteuid() == 0 && mknod("device", S_IFCHR | 0666, makedev(1, 7)) == 0;   // /dev/full's
    const struct {
        const char* name;
        mode_t kind;   // S_IFMT of what the name must stay
        int error;
        std::string refusal;
    } cases[] = {
        {"fifo", S_IFIFO, ENOTSUP, notRegular},      {"socket", S_IFSOCK, ENOTSUP, notRegular},
        {"device", S_IFCHR, ENOTSUP, notRegular},    {"folder", S_IFDIR, EISDIR, "is a folder, not a file"},
        {"to-fifo", S_IFIFO, ENOTSUP, notRegular},   {"to-folder", S_IFDIR, EISDIR, "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        if (std::string(c.name) == "device" && !device) continue;
        platform::AtomicFile f;
        EXPECT_FALSE(f.open(c.name)) << c.name;
        EXPECT_EQ(f.refusal(), c.refusal) << c.name;
        EXPECT_EQ(f.lastError(), c.error) << c.name;
        std::string why;
        int error = 0;
        EXPECT_FALSE(platform::writeFileAtomically(c.name, "x", &why, &error)) << c.name;
        EXPECT_EQ(why, c.name + (": " + c.refusal));
        EXPECT_EQ(error, c.error) << c.name;
        struct stat st;
        ASSERT_EQ(stat(c.name, &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << c.name << " was replaced";
    }
    ::close(sock);

    platform::AtomicFile late;
    ASSERT_TRUE(late.open("later"));
    std::fputs("text", late.file());
    ASSERT_EQ(mkfifo("later", 0644), 0);
    EXPECT_FALSE(late.commit());
    EXPECT_EQ(late.refusal(), notRegular);
    struct stat st;
    ASSERT_EQ(stat("later", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    std::set<std::string> left{"fifo", "folder", "to-fifo", "to-folder", "socket", "later"};
    if (device) left.insert("device");
    EXPECT_EQ(entries("."), left);
    EXPECT_TRUE(entries("folder").empty());
}

TEST(PlatformFiles, CopyFile)
{
    std::string big(200000, 'q');
    big += "end\n";
    writeText("from.txt", big);
    writeText("to.txt", "previous");
    EXPECT_TRUE(platform::copyFile("from.txt", "to.txt"));
    EXPECT_EQ(readText("to.txt"), big);
    EXPECT_FALSE(platform::copyFile("missing.txt", "to.txt"));
    EXPECT_EQ(readText("to.txt"), big);
}

TEST(PlatformProcess, RunProgramWithRedirections)
{
    writeText("in.txt", "da000.txt\nsecond line\n");
    EXPECT_EQ(platform::runProgram("/bin/cat", {}, "in.txt", "out.txt"), 0);
    EXPECT_EQ(readText("out.txt"), "da000.txt\nsecond line\n");

    // Arguments are passed as they are, one by one (no shell splits or expands them).
    writeText("a b.txt", "spaced\n");
    EXPECT_EQ(platform::runProgram("cat", {"a b.txt", "in.txt"}, "/dev/null", "out2.txt"), 0);
    EXPECT_EQ(readText("out2.txt"), "spaced\nda000.txt\nsecond line\n");

    EXPECT_EQ(platform::runProgram("/bin/false", {}, "in.txt", ""), 1);
    EXPECT_EQ(platform::runProgram("/no/such/program", {}, "in.txt", "out3.txt"), -1);
    EXPECT_EQ(platform::runProgram("/bin/cat", {}, "missing.txt", "out4.txt"), -1);
    EXPECT_EQ(platform::runProgram("/bin/cat", {}, "in.txt", "no_folder/out.txt"), -1);
}

// An exit status of 139 and a program killed by signal 11 give the same number; the
// signal itself tells them apart.
TEST(PlatformProcess, RunProgramTellsAnExitFromASignal)
{
    struct Case {
        const char* script;
        int status;
        int signal;
    };
    const Case cases[] = {
        {"exit 0", 0, 0},
        {"exit 139", 139, 0},
        {"kill -SEGV $$", 139, 11},
        {"kill -KILL $$", 137, 9},
    };
    for (const Case& c : cases) {
        int signal = -1;
        EXPECT_EQ(platform::runProgram("/bin/sh", {"-c", c.script}, "/dev/null", "", &signal), c.status)
            << c.script;
        EXPECT_EQ(signal, c.signal) << c.script;
    }
}

TEST(PlatformProcess, CompanionProgram)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const std::string path(self, static_cast<std::size_t>(n));
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(platform::findCompanionProgram(name), path);   // beside the running program

    const std::string cat = platform::findCompanionProgram("cat");   // from PATH
    EXPECT_EQ(cat.substr(cat.size() - 4), "/cat");
    EXPECT_EQ(platform::findCompanionProgram("no-such-program-here"), "");
}

TEST(PlatformConsoleDeathTest, WaitForKeyWithoutTerminalReturns)
{
    EXPECT_EXIT(
        {
            stdinFromNull();
            platform::waitForKey();
            std::exit(0);
        },
        ExitedWithCode(0), "");
}

TEST(PlatformConsole, WaitForKeyTakesOneKeyFromATerminalWithoutEcho)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);

    const pid_t pid = fork();
    if (pid == 0) {
        setsid();   // the terminal becomes this child's controlling terminal
        const int fd = open(slave.c_str(), O_RDWR);
        dup2(fd, STDIN_FILENO);
        alarm(20);   // waiting for a line end instead of one key would end here
        platform::waitForKey();
        std::exit(0);
    }
    // The child switches the terminal out of line mode and waits; then a key is pressed.
    const int probe = open(slave.c_str(), O_RDWR | O_NOCTTY);
    bool raw = false;
    for (int k = 0; k < 5000 && !raw; ++k) {
        termios t;
        raw = tcgetattr(probe, &t) == 0 && (t.c_lflag & (ICANON | ECHO)) == 0;
        if (!raw) usleep(1000);
    }
    EXPECT_TRUE(raw) << "the terminal was not put into single-key mode without echo";
    ASSERT_EQ(write(master, "k", 1), 1);
    pollfd echo{master, POLLIN, 0};
    EXPECT_EQ(poll(&echo, 1, 300), 0) << "the key was echoed";

    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    termios after;
    ASSERT_EQ(tcgetattr(probe, &after), 0);
    EXPECT_NE(after.c_lflag & ICANON, 0u);   // line mode is back
    close(probe);
    close(master);
}

TEST(PlatformConsoleDeathTest, ReadIntAndConsoleDialog)
{
    writeText("exists.txt", "x");
    EXPECT_EXIT(
        {
            stdinFromText("12 abc 7\n-5\n");
            bool bad = false;
            const auto a = platform::readInt(&bad);
            std::fprintf(stderr, "%d %d|", a.value_or(-99), bad);
            const auto b = platform::readInt(&bad);   // "abc": the rest of the line goes too
            std::fprintf(stderr, "%d %d|", b.value_or(-99), bad);
            const auto c = platform::readInt(&bad);
            std::fprintf(stderr, "%d %d|", c.value_or(-99), bad);
            const auto d = platform::readInt(&bad);   // end of input
            std::fprintf(stderr, "%d %d\n", d.value_or(-99), bad);
            std::exit(0);
        },
        ExitedWithCode(0), "^12 0\\|-99 1\\|-5 0\\|-99 0\n$");

    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            // After a number the rest of its line is not an answer; a missing name is
            // asked for again (blanks around a name are part of it, so the padded name
            // is missing too); an existing one is returned; an empty line cancels.
            stdinFromText("5\nmissing.txt\n  exists.txt  \nexists.txt\n\n");
            platform::readInt();
            const auto first = platform::openFileDialog("LJ*.*");
            const auto second = platform::openFileDialog(nullptr);
            const auto third = platform::openFileDialog(nullptr);   // end of input
            std::fprintf(stderr, "%s|%s|%s\n", first.value_or("none").c_str(),
                         second.value_or("none").c_str(), third.value_or("none").c_str());
            std::exit(0);
        },
        ExitedWithCode(0), "^exists.txt\\|none\\|none\n$");
}

// The console prompt takes the name as typed, without its line end: blanks are kept.
TEST(PlatformConsoleDeathTest, ConsoleDialogKeepsBlanksInTheName)
{
    writeText(" padded name.txt ", "x");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            stdinFromText(" padded name.txt \r\n");
            const auto chosen = platform::openFileDialog(nullptr);
            std::fprintf(stderr, "[%s]\n", chosen.value_or("none").c_str());
            std::exit(0);
        },
        ExitedWithCode(0), "^\\[ padded name.txt \\]\n$");
}

TEST(PlatformDialogDeathTest, ZenityIsStartedDirectlyWithTheFilter)
{
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":99", 1);
            setenv("PATH", (std::string(FAKE_ZENITY_DIR) + ":" + std::getenv("PATH")).c_str(), 1);
            setenv("FAKE_ZENITY_CHOICE", "/data/run 1/LJ038.001", 1);
            const auto chosen = platform::openFileDialog("LJ*.*");
            const std::string args = readText("zenity_args.txt");
            unsetenv("FAKE_ZENITY_CHOICE");
            const auto cancelled = platform::openFileDialog(nullptr);
            std::fprintf(stderr, "%s|%s|%s", chosen.value_or("none").c_str(),
                         cancelled.value_or("none").c_str(), args.c_str());
            std::exit(0);
        },
        ExitedWithCode(0),
        "^/data/run 1/LJ038\\.001\\|none\\|--file-selection\n--title=Abrir archivo\n--file-filter=LJ\\*\\.\\*\n$");
}

// Standard input is read whole up to the limit and refused past it; standard output
// takes the whole text or says why it cannot.
TEST(PlatformStandardStreamsDeathTest, ReadWholeWithinTheLimitAndWriteInOnePiece)
{
    const struct {
        std::size_t limit;
        const char* said;   // what the child reports on standard error
    } cases[] = {
        {13, "^ok 13 0123456789abc\n$"},
        {1000, "^ok 13 0123456789abc\n$"},
        {12, "^refused larger than 12 bytes\n$"},
    };
    // In a child: standard input from the text, then what readStandardInput made of it.
    const auto readIn = [](std::size_t limit) {
        stdinFromText("0123456789abc");
        std::string text = "untouched";
        std::string why;
        if (platform::readStandardInput(limit, &text, &why))
            std::fprintf(stderr, "ok %zu %s\n", text.size(), text.c_str());
        else
            std::fprintf(stderr, "refused %s\n", why.c_str());
        std::exit(0);
    };
    for (const auto& c : cases) EXPECT_EXIT(readIn(c.limit), ExitedWithCode(0), c.said);

    const auto writeToFullDisk = [] {
        if (!std::freopen("/dev/full", "w", stdout)) std::exit(3);
        std::string why;
        const bool ok = platform::writeStandardOutput(std::string(100000, 'x'), &why);
        std::fprintf(stderr, "%d %s\n", ok, why.c_str());
        std::exit(0);
    };
    EXPECT_EXIT(writeToFullDisk(), ExitedWithCode(0), "^0 No space left on device\n$");
}

// At its end a program learns whether its standard output lost anything: a device that
// takes nothing, also after a flush whose failure went unseen, and a standard output it
// was started without, which keeps its number so that no file opened later takes the
// program's output in its place.
TEST(PlatformStandardStreamsDeathTest, LostOutputIsSaidAtTheEnd)
{
    const struct {
        const char* output;   // standard output: a file opened in its place, or none: closed
        bool flushFirst;      // a flush the program did not look at, before the end
        const char* said;
    } cases[] = {
        {"out.txt", false, "^1 \n$"},
        {"out.txt", true, "^1 \n$"},
        {"/dev/full", false, "^0 No space left on device\n$"},
        {"/dev/full", true, "^0 No space left on device\n$"},
        {nullptr, false, "^0 Bad file descriptor\n$"},
        {nullptr, true, "^0 Bad file descriptor\n$"},
    };
    const auto run = [](const char* output, bool flushFirst) {
        if (output != nullptr ? std::freopen(output, "w", stdout) == nullptr : ::close(STDOUT_FILENO) != 0) std::exit(3);
        platform::guardStandardStreams();
        // A file opened now does not take standard output's number.
        const int file = ::open("opened.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file == STDOUT_FILENO) std::exit(4);
        std::printf("a report\n");
        if (flushFirst) std::fflush(stdout);
        std::string why;
        const bool ok = platform::closeStandardOutput(&why);
        ::close(file);
        std::fprintf(stderr, "%d %s\n", ok, why.c_str());
        std::exit(readText("opened.txt").empty() ? 0 : 5);
    };
    for (const auto& c : cases) EXPECT_EXIT(run(c.output, c.flushFirst), ExitedWithCode(0), c.said) << c.output;
}
