// The programs' identity texts.
#include "remote/process/program_identity.h"

#include <cctype>

#ifndef VORNA_VERSION_TEXT
// Used only when the build does not define the version itself.
#define VORNA_VERSION_TEXT "1.0.0.0"
#endif

namespace vorna {

namespace {
std::string dashes(std::size_t n) { return std::string(n, '-'); }

// STARTUP and EXIT lines share this frame and differ only in the word.
std::string framed_line(const ProgramIdentity& id, long pid, std::string_view word) {
    return dashes(46) + " " + id.name + " " + id.identification + " - " + std::to_string(pid) + " " +
           std::string(word) + " " + dashes(46);
}

// Fills in the version first, because the identification is made from it.
ProgramIdentity built(ProgramIdentity id) {
    id.version = VORNA_VERSION_TEXT;
    id.identification = "Linux " + id.version;
    return id;
}
}  // namespace

ProgramIdentity studio_remote_identity() { return built(ProgramIdentity{}); }

ProgramIdentity spot_remote_identity() {
    ProgramIdentity id;
    id.name = "VornaSpotRemote";
    id.title = "VornaSpotRemote";
    id.agent = "VORNASPOT";
    return built(std::move(id));
}

std::string startup_line(const ProgramIdentity& id, long process_id) {
    return framed_line(id, process_id, "STARTUP");
}

std::string exit_line(const ProgramIdentity& id, long process_id) {
    return framed_line(id, process_id, "EXIT");
}

// Works on a copy of the title. One without a blank, such as "VornaSpotRemote", stays as it is,
// since the loop then starts at its end. Unlike the framed lines, no blank separates the dashes
// from the text.
std::string closed_line(const ProgramIdentity& id) {
    std::string title = id.title;
    const std::size_t blank = title.find(' ');
    for (std::size_t i = blank == std::string::npos ? title.size() : blank; i < title.size(); ++i)
        title[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[i])));
    return dashes(46) + title + " CLOSED" + dashes(50);
}

std::string main_caption(const ProgramIdentity& id) { return id.name + " " + id.version; }

std::string user_agent(const ProgramIdentity& id) { return id.agent + "/" + id.version; }

}  // namespace vorna
