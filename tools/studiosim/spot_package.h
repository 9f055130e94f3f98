// The spot program's configuration package as a studio sends it: fixture customers with their spots,
// breaks that carry them, the banners and the holidays, written as the studio writes those files.
#pragma once

#include <map>
#include <string>

namespace vorna::studiosim {

// The files of the package by their names inside it: "Sequences/Customers.dat" (version 8.81, the empty
// record 0, then customers "Customer 01".. each with spots "spot_<c>_<n>.mp3" in slots 1..spots),
// "Sequences/Sequences.dat" (breaks at 06:00, 06:30, ... each carrying the customers' elements in
// turn), "Sequences/Banners.dat" (1,001 empty banners) and "Holidays.cfg" (1 Jan and 25 Dec).
std::map<std::string, std::string> spot_package_files(int customers, int breaks, int spots = 2);

}  // namespace vorna::studiosim
