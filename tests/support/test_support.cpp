// Helpers shared by the test programs.
#include "support/test_support.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <sys/mount.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"

namespace vorna::test {

namespace fs = std::filesystem;

// Gives tests throwaway folders, plain file access, views of the main log and a small disk of
// their own. Folder and disk objects do their set-up in the constructor and undo it in the
// destructor; the app-folder fixture holds one such folder and points app_folder() at it for the
// length of a test. The log helpers read through read_text(), which flushes the log files first,
// so a line logged just before is found.
std::string output_dir() {
    std::string base = fs::current_path().string();
    if (base.back() != '/') base.push_back('/');
    return base;
}

TempFolder::TempFolder(const std::string& name) {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string label = info ? std::string(info->test_suite_name()) + "." + info->name() : "tmp";
    // Parameterized tests have "/" in their names, which would turn the label into nested folders.
    for (char& c : label)
        if (c == '/') c = '_';
    // Test name, process id and counter keep parallel runs and several folders of one test apart:
    // the first folder of Suite.Name in process 42, named "app", is tmp/Suite.Name_42_0_app/. A
    // leftover of the same name is cleared before the folder is made.
    path_ = output_dir() + "tmp/" + label + "_" + std::to_string(::getpid()) + "_" +
            std::to_string(counter++) + (name.empty() ? "" : "_" + name) + "/";
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info && info->result() && info->result()->Failed()) return;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void AppFolderFixture::SetUp() {
    previous_ = app_folder();
    folder_ = std::make_unique<TempFolder>("app");
    fs::create_directories(folder_->path() + "Debug");
    set_app_folder(folder_->path());
}

void AppFolderFixture::TearDown() {
    // The previous folder is put back first, so app_folder() does not name a folder that is being
    // removed.
    set_app_folder(previous_);
    folder_.reset();
}

std::string make_short_folder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards. On failure the test is marked failed but goes on with an empty string.
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a folder like " << pattern;
        return {};
    }
    return pattern + "/";
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    // A file that cannot be opened yields an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> zero_separated(const std::string& bytes) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : bytes) {
        if (c == '\0') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    return parts;
}

std::string read_text(const std::string& path) {
    flush_log_files();  // a log's file holds every line written before
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> main_log_lines() {
    std::vector<std::string> out;
    const std::string text = read_text(debug_log_path());
    std::size_t start = 0;
    // "a\r\nb\n" gives "a" and "b": the end of the text after the last newline adds no empty line,
    // while an empty line in between is kept.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> main_log_texts() {
    std::vector<std::string> out = main_log_lines();
    for (std::string& line : out) {
        // Further tabs belong to the text and stay; a line without a tab is kept whole.
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) line.erase(0, tab + 1);
    }
    return out;
}

bool main_log_has(const std::string& text) {
    for (const std::string& line : main_log_texts())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

bool log_mentions(const std::string& text) {
    return read_text(debug_log_path()).find(text) != std::string::npos;
}

std::string all_logs(const std::string& prefix) {
    flush_log_files();  // a file whose first lines are still on their way is there too
    std::string text;
    std::error_code ec;
    // With ec, a missing Debug folder gives an empty result instead of an exception. The order of
    // the files is the directory's, so callers cannot count on it.
    for (const auto& e : fs::directory_iterator(app_path("Debug/"), ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) text += read_text(e.path().string());
    return text;
}

std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(gen());
    return out;
}

std::vector<std::uint8_t> with_version(std::vector<std::uint8_t> body, float version) {
    std::uint32_t bits;
    std::memcpy(&bits, &version, 4);
    // Low byte first whatever the host's order: 1.0f has the bits 3F800000 and is written 00 00 80
    // 3F.
    const std::uint8_t head[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                  static_cast<std::uint8_t>(bits >> 16),
                                  static_cast<std::uint8_t>(bits >> 24)};
    body.insert(body.begin(), head, head + 4);
    return body;
}

SmallDisk::SmallDisk(const std::string& folder, const std::string& size) : folder_(folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // why_ stays empty on success, which is what mounted() tests. A folder that could not be made
    // shows up here as a failed mount.
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
        why_ = std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree even while files on it are open; the folder
    // itself stays.
    if (mounted()) ::umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace vorna::test
