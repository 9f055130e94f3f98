// The spot program's configuration package as a studio sends it: fixture customers with their spots,
// breaks that carry them, the banners, the liner sets, the report templates and the holidays, written
// as the studio writes those files.
#pragma once

#include <map>
#include <string>

namespace vorna::studiosim {

// What the demo's package holds (studiosim --spot).
inline constexpr int kDemoCustomers = 12;
inline constexpr int kDemoBreaks = 24;
inline constexpr int kDemoSpots = 2;

// The file of customer c's spot n, "spot_<c>_<n>.mp3", in the studio's Spots\ folder, and its length
// (5 to 8 seconds).
std::string spot_file_name(int customer, int spot);
float spot_seconds(int customer, int spot);

// The files of the package by their names inside it: "Sequences/Customers.dat" (version 8.81, the
// empty record 0, then customers "Customer 01".. each in a trade of its own ("Retail", "Food", ...)
// with spots spot_file_name(c, n) in slots 1..spots, always valid, with their lengths),
// "Sequences/Sequences.dat" (breaks at 06:00, 06:30, ... in the bands "Morning" (to 10:00), "Midday" (to
// 14:00) and "Afternoon", always valid, the first of each band framed by liner set 1, each carrying the
// customers in turn: three random-spot items that draw one of the customer's spots), "Sequences/Banners.dat"
// (1,001 empty banners), "Sequences/PrintItem.rtf" and "Sequences/LogItem.rtf" (report templates with every
// placeholder), "VornaLiners.cfg" and "Holidays.cfg" (1 Jan and 25 Dec).
std::map<std::string, std::string> spot_package_files(int customers, int breaks, int spots = 2);

}  // namespace vorna::studiosim
