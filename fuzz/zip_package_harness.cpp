// Fuzzing the zip package: the configuration package as the message hub installs it over the
// studio's data (entries listed, a password tried, unpacked beside the mirror, its song archive
// checked, renamed into Download/).
#include <memory>

#include "fuzz/harnesses.h"
#include "platform/zip/zip_archive.h"
#include "remote/main/remote_state.h"
#include "remote/settings/config_package.h"
#include "remote/songs/song_archive.h"

namespace vorna::fuzz {

void zip_package(Input input) {
    clear_scratch();
    put_file("Download/VornaSongs.dat", "old");
    put_file("Temp/VornaPackage.zip", text_of(input));
    const std::string zip = scratch() + "Temp/VornaPackage.zip";
    {
        ZipReader reader;
        if (reader.open(zip)) {
            (void)reader.entries();
            (void)reader.verify_password("pw");
        }
    }
    RemoteState* state = &fresh_state();
    SongArchive archive(state->archive, state->config);
    PackageSteps steps;
    steps.unzip = [](const std::string& package, const std::string& folder) {
        ZipReader reader;
        return reader.open(package) && reader.unpack(folder).ok;
    };
    steps.check = [&](const std::string& staged) {
        return archive.song_archive_problem(staged + "VornaSongs.dat");
    };
    install_configuration_package(zip, scratch(), steps);
}

}  // namespace vorna::fuzz
