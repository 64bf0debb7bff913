// docs/make_guide_pictures.sh beside docs/guide.md: the script runs the guide's own
// command lines, in the guide's order, and makes every picture the guide shows.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kSource = CLUSTERLAB_SOURCE_DIR;

std::string readText(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The lines of the guide's ```sh blocks: the commands a reader types.
std::vector<std::string> guideCommands(const std::string& guide)
{
    std::vector<std::string> out;
    bool inCommands = false;
    for (const std::string& raw : linesOf(guide)) {
        const std::string line = trimmed(raw);
        if (line.rfind("```", 0) == 0) {
            inCommands = !inCommands && line == "```sh";
            continue;
        }
        if (inCommands && !line.empty()) out.push_back(line);
    }
    return out;
}

// The lines between the script's two markers, blank lines and comments left out.
std::vector<std::string> scriptCommands(const std::string& script)
{
    std::vector<std::string> out;
    bool inCommands = false;
    for (const std::string& raw : linesOf(script)) {
        const std::string line = trimmed(raw);
        if (line == "# ---- the guide's commands ----") inCommands = true;
        else if (line == "# ---- end of the guide's commands ----") inCommands = false;
        else if (inCommands && !line.empty() && line[0] != '#') out.push_back(line);
    }
    return out;
}

// The file names of the guide's pictures, ![text](NAME.png), in order.
std::vector<std::string> guidePictures(const std::string& guide)
{
    std::vector<std::string> out;
    for (std::size_t at = guide.find("!["); at != std::string::npos; at = guide.find("![", at + 2)) {
        const std::size_t open = guide.find("](", at);
        const std::size_t close = open == std::string::npos ? open : guide.find(')', open);
        if (close == std::string::npos) break;
        out.push_back(guide.substr(open + 2, close - open - 2));
    }
    return out;
}

// A PNG file: the signature, then an IHDR chunk of a picture that is not empty.
::testing::AssertionResult isPng(const std::string& path)
{
    const std::string bytes = readText(path);
    if (bytes.empty()) return ::testing::AssertionFailure() << path << " is missing or empty";
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return ::testing::AssertionFailure() << path << " is no PNG file";
    const auto u32 = [&](std::size_t at) {
        unsigned long v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
        return v;
    };
    if (u32(16) == 0 || u32(20) == 0) return ::testing::AssertionFailure() << path << " is a PNG of no pixels";
    return ::testing::AssertionSuccess();
}

// The guide shows the commands the script runs, no more and no fewer, in the same order:
// a command changed in one place only fails here.
TEST(GuidePictures, TheScriptRunsTheGuidesCommandLines)
{
    const std::vector<std::string> guide = guideCommands(readText(kSource + "/docs/guide.md"));
    const std::vector<std::string> script = scriptCommands(readText(kSource + "/docs/make_guide_pictures.sh"));
    ASSERT_GE(guide.size(), 10u) << "the guide's ```sh blocks were not found";
    EXPECT_EQ(script, guide);
}

// The whole hunt, from the empty folder to the viewer, into a folder of the test's own
// (not docs/): every picture the guide shows is made and is a PNG, the committed copy
// the guide links to is there, and the committed pictures stay small.
TEST(GuidePictures, TheScriptMakesEveryPictureTheGuideShows)
{
    const std::string command = "CLUSTERLAB_BIN='" CLUSTERLAB_BIN_DIR "' bash '" + kSource +
                                "/docs/make_guide_pictures.sh' pictures >transcript.txt 2>errors.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
        << "status " << raw << "\n" << readText("errors.txt") << readText("transcript.txt");

    const std::vector<std::string> pictures = guidePictures(readText(kSource + "/docs/guide.md"));
    ASSERT_FALSE(pictures.empty());
    std::uintmax_t committedBytes = 0;
    for (const std::string& name : pictures) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isPng("pictures/" + name));
        const std::string committed = kSource + "/docs/" + name;
        EXPECT_TRUE(isPng(committed));
        if (fs::exists(committed)) committedBytes += fs::file_size(committed);
    }
    EXPECT_LT(committedBytes, 500u * 1024u) << "the guide's pictures grew past a few hundred KB";

    // The viewer really opened the minima file on its lowest frame and stepped. How many
    // distinct minima the short search kept depends on how many quenches it made (on a
    // loaded machine, fewer): up to the ten --keep asks for.
    const std::string transcript = readText("transcript.txt");
    EXPECT_TRUE(std::regex_search(transcript, std::regex("da038\\.min\\.xyz: ([2-9]|10) frames, the lowest first; "
                                                         "frame 1 is shown")))
        << transcript;
    EXPECT_TRUE(std::regex_search(transcript, std::regex("da038\\.min\\.xyz: frame 2 of ([2-9]|10)\\b")));
}

}  // namespace
