/*
 * Gives one test its own folder under the system temporary directory, named from a prefix, the
 * process id and the running test's name, so two test processes or two tests never share it. The
 * constructor deletes whatever an earlier run left under that name and creates the folder fresh,
 * so it must be built while a test is running. The destructor walks the tree and opens every real
 * directory (symlinks skipped) to mode 0755, so that folders a test made read-only can be emptied,
 * then removes everything. P builds paths inside it, and the static Read and Write move whole
 * files as raw bytes.
 */
#pragma once
// A private folder for one test, named after the process and the test,
// emptied first and removed afterwards (folders made read-only by the test
// are opened up again first).
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace mirel::test {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix)
    {
        namespace fs = std::filesystem;
        path_ = fs::temp_directory_path()
            / (prefix + "-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers from an earlier process that had the same id and ran the same test.
        fs::remove_all(path_);
        fs::create_directories(path_);
        ::chmod(path_.c_str(), 0755);
    }
    ~ScratchDir()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        // The error_code forms never throw: a failed open or step just ends the walk, and removal
        // below is still tried.
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_directory() && !it->is_symlink())
                ::chmod(it->path().c_str(), 0755);
        ::chmod(path_.c_str(), 0755);
        fs::remove_all(path_, ec);
    }
    // Not copyable, so exactly one object deletes the folder.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string P(const std::string& name) const { return (path_ / name).string(); }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A missing or unreadable file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    std::filesystem::path path_;
};

} // namespace mirel::test
