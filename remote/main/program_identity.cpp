// The program's identity texts.
#include "remote/main/program_identity.h"

#ifndef VORNA_VERSION_TEXT
// Builds the name, version and log-line texts of the program from one version text, which the
// build may define beforehand; this value is the fallback. The other functions take the
// ProgramIdentity and only join its fields.
#define VORNA_VERSION_TEXT "1.0.0.0"
#endif

namespace vorna {

namespace {
std::string dashes(std::size_t n) { return std::string(n, '-'); }

std::string framed_line(const ProgramIdentity& id, long pid, std::string_view word) {
    return dashes(46) + " " + id.name + " " + id.identification + " - " + std::to_string(pid) + " " +
           std::string(word) + " " + dashes(46);
}
}  // namespace

ProgramIdentity studio_remote_identity() {
    ProgramIdentity id;
    id.version = VORNA_VERSION_TEXT;
    id.identification = "Linux " + id.version;
    return id;
}

std::string startup_line(const ProgramIdentity& id, long process_id) {
    return framed_line(id, process_id, "STARTUP");
}

std::string exit_line(const ProgramIdentity& id, long process_id) {
    return framed_line(id, process_id, "EXIT");
}

std::string closed_line() { return dashes(46) + "Vorna REMOTE CLOSED" + dashes(50); }

std::string main_caption(const ProgramIdentity& id) { return id.name + " " + id.version; }

std::string user_agent(const ProgramIdentity& id) { return "VORNAREMOTE/" + id.version; }

}  // namespace vorna
