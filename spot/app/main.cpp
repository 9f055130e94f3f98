// VornaSpotRemote: starts the spot program on its data folder, or hands one message to the copy that
// runs on it (--post N WPARAM) and exits.
#include "remote/frame/program_main_window.h"
#include "spot/app/spot_wiring.h"

int main(int argc, char** argv) {
    return vorna::program_main(argc, argv, vorna::spot_remote_profile(), vorna::run_spot_remote);
}
