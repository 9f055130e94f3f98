// The table of the fuzz harnesses and the scratch <App> they share.
#include "fuzz/harnesses.h"

#include <stdlib.h>

#include <QGuiApplication>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/core/app_folder.h"
#include "remote/main/remote_state.h"

namespace vorna::fuzz {

namespace {

namespace fs = std::filesystem;

// The array's size is deduced from the entries, so a new harness needs its declaration in the
// header and one entry here. Names must differ: find_harness returns the first match.
constexpr std::array kHarnesses = {
    Harness{"frames", frames},
    Harness{"link_dispatch", link_dispatch},
    Harness{"song_archive", song_archive},
    Harness{"list_files", list_files},
    Harness{"breaks", breaks},
    Harness{"settings", settings},
    Harness{"folder_list", folder_list},
    Harness{"studio_settings", studio_settings},
    Harness{"text_variables", text_variables},
    Harness{"language", language},
    Harness{"tag_trailer", tag_trailer},
    Harness{"media_container", media_container},
    Harness{"zip_package", zip_package},
    Harness{"upload_list", upload_list},
    Harness{"address_book", address_book},
    Harness{"midstream_tags", midstream_tags},
    Harness{"stream_tags", stream_tags},
    Harness{"holidays", holidays},
    Harness{"list_contents", list_contents},
    Harness{"command_line", command_line},
    Harness{"media_tags", media_tags},
    Harness{"random_catalogue", random_catalogue},
    Harness{"spot_data", spot_data},
    Harness{"rtf_document", rtf_document},
    Harness{"markdown", markdown},
    Harness{"report_template", report_template},
};

// Empty until prepare() has made the folder, which is how prepare() and remove_scratch() tell
// whether there is one.
std::string& scratch_folder() {
    static std::string folder;
    return folder;
}

void remove_scratch() {
    std::error_code ec;
    if (!scratch_folder().empty()) fs::remove_all(scratch_folder(), ec);
}

}  // namespace

std::span<const Harness> harnesses() { return kHarnesses; }

const Harness* find_harness(std::string_view name) {
    for (const Harness& h : kHarnesses)
        if (h.name == name) return &h;
    return nullptr;
}

void prepare() {
    std::string& folder = scratch_folder();
    if (!folder.empty()) return;
    // In memory where the system offers it: the writers flush every file to the disk.
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
    // mkdtemp writes the chosen name over the six X's in place, so the pattern must be a writable
    // string.
    std::string pattern = (base / "vorna-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("vorna fuzz: no scratch folder");
        std::abort();
    }
    // The slash matters: put_file and the harnesses append relative names directly to this string.
    folder = pattern + "/";
    // Registered after the static string was constructed, so at exit the removal runs before the
    // string is destroyed.
    std::atexit(remove_scratch);
    set_app_folder(folder);
    set_program_name("VornaStudioRemote");
}

const std::string& scratch() { return scratch_folder(); }

void gui_application() {
    if (QGuiApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps references to argc and argv, so they must live as long as the
    // application does.
    static int argc = 1;
    static char name[] = "vorna-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

void clear_scratch() {
    std::error_code ec;
    // Removal errors go to their own code, so one entry that cannot be removed does not end the
    // loop; only a failed listing does.
    for (fs::directory_iterator it(scratch(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code remove_error;
        fs::remove_all(it->path(), remove_error);
    }
}

void put_file(const std::string& relative, std::string_view bytes) {
    if (relative.empty()) return;
    const fs::path path = scratch() + relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same object is returned on each call, so a reference from an earlier input sees its contents
// reset.
RemoteState& fresh_state() {
    static const std::unique_ptr<RemoteState> state = std::make_unique<RemoteState>();
    init_defaults(*state);
    *state->config.studio_settings = studio_settings_block{};
    // assign replaces the songs an earlier input left, not just the count.
    state->archive.songs.assign(6, song_record{});
    state->archive.song_count = 5;
    state->archive.resize_work_arrays(5);
    return *state;
}

// The view borrows the input's bytes and must not outlive them.
std::string_view text_of(Input input) {
    return std::string_view(reinterpret_cast<const char*>(input.data()), input.size());
}

TwoParts two_parts(Input input) {
    if (input.size() < 2) return {text_of(input), {}};
    const std::string_view rest = text_of(input.subspan(2));
    // The + 1 lets the cut fall at either end and avoids a modulo by zero when nothing follows the
    // two bytes. Bytes 1 and 2 before ten more give 258 % 11 = 5, so five bytes go to each part.
    const std::size_t at = ((std::size_t{input[0]} << 8) | input[1]) % (rest.size() + 1);
    return {rest.substr(0, at), rest.substr(at)};
}

}  // namespace vorna::fuzz
