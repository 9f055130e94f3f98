// The fields the element descriptions settle are settled in the running program once Banners.dat is
// loaded, as for the breaks and the customers, and a change marks the banners as modified.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/text/fixed_field.h"
#include "spot/customers/spot_data_files.h"
#include "spot_program_fixture.h"
#include "support/test_support.h"

namespace vorna {
namespace {

using SpotDataSettleTest = test::SpotProgramFixture;

TEST_F(SpotDataSettleTest, BannersAreSettledWhenBannersDatIsLoaded) {
    std::vector<playout_element> banners(kBannerEntries);
    banners[3].kind = element_kind::media_file;
    write_field(banners[3].file_name, "clip.mp4");
    banners[3].colour = 0x20202020;  // four blanks: no colour
    banners[4].kind = element_kind::event;
    write_field(banners[4].file_name, "EXT12");
    std::filesystem::create_directories(app() + "Download/Sequences");
    const std::string file = app() + "Download/Sequences/Banners.dat";
    test::write_bytes(file, test::data_file(kSpotDataVersion, banners));
    SpotDataTables& spot = program->state().spot;
    spot.banners_modified = 0;
    program->data().load_banners_file();
    EXPECT_EQ(spot.banner_table[3].colour, 0);
    EXPECT_EQ(spot.banner_table[4].sub_type, 12);
    EXPECT_EQ(spot.banners_modified, kModified);

    // Settled banners load without a change.
    banners[3].colour = 0;
    banners[4].sub_type = 12;
    test::write_bytes(file, test::data_file(kSpotDataVersion, banners));
    spot.banners_modified = 0;
    program->data().load_banners_file();
    EXPECT_EQ(spot.banners_modified, 0);
}

}  // namespace
}  // namespace vorna
