// Every test case starts in an empty folder of its own, named after the test, inside the
// working folder of its executable. CTest runs the cases of one program in parallel, and
// most of them write cluster files, tables and lists under fixed names; this keeps them
// apart and keeps a file left by an earlier run from changing the outcome.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class OwnFolderPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (base_.empty()) base_ = fs::current_path(ec);
        const fs::path folder = base_ / (std::string(info.test_suite_name()) + "." + info.name());
        fs::remove_all(folder, ec);
        fs::create_directories(folder, ec);
        if (::chdir(folder.c_str()) != 0) std::perror(folder.c_str());
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!base_.empty() && ::chdir(base_.c_str()) != 0) std::perror(base_.c_str());
    }

    std::filesystem::path base_;
};

struct Registration {
    Registration() { ::testing::UnitTest::GetInstance()->listeners().Append(new OwnFolderPerTest); }
};
const Registration registration;

}  // namespace
