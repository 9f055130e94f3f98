// VornaStudioRemote: starts the program on its data folder with its wired subsystems, or hands one
// message to the copy that runs on it (--post N WPARAM) and exits.
#include "remote/app/remote_wiring.h"
#include "remote/frame/program_main_window.h"

int main(int argc, char** argv) {
    return vorna::program_main(argc, argv, vorna::studio_remote_profile(), vorna::run_studio_remote);
}
