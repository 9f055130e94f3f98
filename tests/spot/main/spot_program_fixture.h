// A started spot program in a test's own program folder (no message boxes), finished after the test;
// and a studio link that does nothing, for fakes that answer only what their test asks of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "spot/main/spot_program_window.h"
#include "spot/studiolink/spot_studio.h"
#include "support/test_support.h"

namespace vorna::test {

class SpotProgramFixture : public AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(start_program());
    }
    // A new program on the folder, with new pages (after the one before has finished).
    void start_program() {
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        program = std::make_unique<SpotProgram>(std::move(o), pages());
        ASSERT_TRUE(program->start());
    }
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        AppFolderFixture::TearDown();
    }
    // The pages the program runs on beside its own parts (none by default).
    virtual SpotSubsystems pages() { return {}; }
    std::unique_ptr<SpotProgram> program;
};

class NullSpotStudio : public SpotStudio {
public:
    void connect_or_disconnect() override {}
    bool connected() const override { return false; }
    bool logged_in() const override { return false; }
    void tbvornastudionome_Change(std::string_view) override {}
    void tbvornastudioip_Change(std::string_view) override {}
    void tbvornastudioporta_KeyUp(std::string_view) override {}
    void tbvornastudiopassword_Change(std::string_view) override {}
    void address_book_row_clicked(const AddressBookRow&) override {}
    void rubrica_aggiorna() override {}
    void rubrica_elimina() override {}
    bool save_zip_send() override { return false; }
    std::string zip_data_files(int) override { return {}; }
    void unzip_package(const std::string&, const std::string&, const std::string&, bool,
                       std::function<void(bool)> done) override {
        if (done) done(false);
    }
    void request_file(const std::string&, int) override {}
    void offer_file(const std::string&, int) override {}
    void offer_tail_file(const std::string&, const std::string&, std::int32_t, std::int32_t) override {}
    void request_media_delete(const std::string&, int, std::int32_t) override {}
    void RemoteOggetto(const playout_element&, std::uint8_t) override {}
    bool transfers_busy() const override { return false; }
    bool upload_list_exists() const override { return false; }
    void send_to_studio(std::string) override {}
};

}  // namespace vorna::test
