// Helpers shared by the test programs: a fresh data folder per test, file reading and writing, the
// main log's lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorna::test {

// A new empty folder under the test program's output folder, removed when the object ends
// (kept when the test failed, so its files can be looked at).
class TempFolder {
public:
    explicit TempFolder(const std::string& name = {});
    ~TempFolder();
    const std::string& path() const { return path_; }  // ends with "/"
    std::string file(const std::string& relative) const { return path_ + relative; }

private:
    std::string path_;
};

// A small file system of its own (a tmpfs of the given size, "128k") mounted at the folder (made when
// missing) while the object lives, for tests of a full disk; where none can be mounted (not root),
// mounted() is false and why() says why, for GTEST_SKIP.
class SmallDisk {
public:
    SmallDisk(const std::string& folder, const std::string& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    std::string folder_, why_;
};

// Installs a fresh <App> (with its Debug folder) for one test and restores the previous one after.
class AppFolderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string app() const { return folder_->path(); }
    std::unique_ptr<TempFolder> folder_;

private:
    std::string previous_;
};

// A new empty folder with a short path under /tmp (element records keep folders of at most 128 bytes,
// which the test output folders exceed). Ends with "/"; the caller removes it.
std::string make_short_folder(const std::string& prefix = "vt");

std::vector<std::uint8_t> read_bytes(const std::string& path);
std::string read_text(const std::string& path);
// The parts of a text, each ended by a zero byte (a last part without its zero byte is dropped).
std::vector<std::string> zero_separated(const std::string& bytes);
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);
std::string output_dir();  // the test program's output folder, ends with "/"

// The lines of today's main log without their line ends; each starts with its time and a tab.
std::vector<std::string> main_log_lines();
// The same lines without their time (what follows the first tab).
std::vector<std::string> main_log_texts();
// Whether a line of today's main log holds the text.
bool main_log_has(const std::string& text);
// Whether today's main log holds the text anywhere.
bool log_mentions(const std::string& text);
// Every log file of the data folder whose name starts with the prefix (all with an empty one), one
// after the other, with the lines still on their way.
std::string all_logs(const std::string& prefix = "");

// n bytes of a fixed pseudo-random sequence (the same for the same seed).
std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned seed);
// The 4-byte f32 version, then the body: a settings or data file.
std::vector<std::uint8_t> with_version(std::vector<std::uint8_t> body, float version = 1.81f);
// A data file of the version and the records' images.
template <class R>
std::vector<std::uint8_t> data_file(float version, const std::vector<R>& records) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(records.data());
    return with_version(std::vector<std::uint8_t>(p, p + records.size() * sizeof(R)), version);
}

}  // namespace vorna::test
