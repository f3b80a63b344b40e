// SPDX-License-Identifier: MIT
// A fresh program directory per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tarnix::testing {

// Each test gets a folder of its own that already holds Data/Lang. SetUp creates it and TearDown
// deletes it with everything inside.
class TempProgramDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder name joins the suite name, the test name and the process id. Two processes
        // running the same test at once therefore never share a folder.
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("tarnix_") + info->test_suite_name() + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        // Removes anything left by an earlier run of this test that stopped before TearDown could
        // run.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "Data" / "Lang");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path At(std::string_view relative) const { return dir_ / relative; }

    // Replaces the whole file in binary mode. The parent folder must already exist; if the open
    // fails, nothing is written and no error is raised.
    void Put(std::string_view relative, std::string_view bytes) const {
        std::ofstream out(At(relative), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Get(std::string_view relative) const {
        std::ifstream in(At(relative), std::ios::binary);
        // Returns the file's raw bytes, or an empty string when the file cannot be opened.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path dir_;
};

}  // namespace tarnix::testing
