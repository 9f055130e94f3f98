// The fuzz harnesses of every reader of outside bytes: each is a plain function of one input, which
// both the libFuzzer programs (bin/fuzz/fuzz_<name>, built with -DVORNA_FUZZ=ON) and the regression
// test of the normal suite (tests/fuzz/, over the inputs in tests/fixtures/fuzz/<name>/) call.
//
// A harness hands the bytes to its reader the way the program meets them: as a file in a scratch
// <App>, as what a read of a connection brought, as a text. It checks nothing itself but what its
// reader's header promises: the sanitizers and the readers' own checks tell a fault. Where one input
// stands for several things (two files, a
// mode and a file), its first bytes choose, so that every input is reproducible alone.
//
// Threading: one input at a time, on one thread; prepare() once before the first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorna {
struct RemoteState;
}

namespace vorna::fuzz {

using Input = std::span<const std::uint8_t>;

struct Harness {
    std::string_view name;  // also the folder of its regression inputs
    void (*run)(Input input);
};

// Every harness, in the order of the table.
std::span<const Harness> harnesses();
const Harness* find_harness(std::string_view name);

// Makes a scratch <App> of its own in /dev/shm (else the temporary folder), without a Debug folder so
// that the log lines go nowhere, installs it as the process's data folder and removes it at exit.
// Once per process.
void prepare();
// <App> of prepare(), ending with "/".
const std::string& scratch();
// The process's QGuiApplication (offscreen unless a platform is set), made at the first call, for the
// harnesses whose readers lay out text.
void gui_application();
// Empties <App> (it stays), so that every input starts from the same files.
void clear_scratch();
// Writes the bytes as the file <App>/relative (its folders made); nothing for an empty relative.
void put_file(const std::string& relative, std::string_view bytes);

// The program's state, made once per process (its tables are large) and set to its start values for
// every input (init_defaults, the studio's block zero, a song archive of five empty songs).
RemoteState& fresh_state();

// The input as text, and cut in two at a place its first two bytes choose (the rest of the input
// after them is what is cut).
std::string_view text_of(Input input);
struct TwoParts {
    std::string_view first, second;
};
TwoParts two_parts(Input input);

// The harnesses (one file each, <name>_harness.cpp).
void frames(Input input);
void link_dispatch(Input input);
void song_archive(Input input);
void list_files(Input input);
void breaks(Input input);
void settings(Input input);
void folder_list(Input input);
void studio_settings(Input input);
void text_variables(Input input);
void language(Input input);
void tag_trailer(Input input);
void media_container(Input input);
void zip_package(Input input);
void upload_list(Input input);
void address_book(Input input);
void midstream_tags(Input input);
void stream_tags(Input input);
void holidays(Input input);
void list_contents(Input input);
void command_line(Input input);
void media_tags(Input input);
void random_catalogue(Input input);
void spot_data(Input input);
void rtf_document(Input input);
void markdown(Input input);
void report_template(Input input);

}  // namespace vorna::fuzz
