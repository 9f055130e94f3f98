// A set of files replaced as one step: the commit record decides. A step that fails after it is
// finished by the next start; a record cut short (no end mark) never counts, and the old set stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/file_set_commit.h"
#include "platform/core/leftovers.h"
#include "support/test_support.h"

using namespace vorna;
namespace fs = std::filesystem;

namespace {

class FileSetCommitTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        staging = app() + "Temp/.package-Q1w2E3";
        test::write_text(app() + "Download/a.dat", "old a");
        test::write_text(app() + "Download/gone.dat", "old gone");
        test::write_text(app() + "Download/List/b.dat", "old b");
        test::write_text(staging + "/files/a.dat", "new a");
        test::write_text(staging + "/files/List/b.dat", "new b");
        plan.removals = {app() + "Download/gone.dat", app() + "Download/never-there.dat"};
        plan.moves = {{staging + "/files/a.dat", app() + "Download/a.dat"},
                      {staging + "/files/List/b.dat", app() + "Download/List/b.dat"}};
    }
    std::string text(const std::string& relative) const { return test::read_text(app() + relative); }
    bool is_new() const {
        return text("Download/a.dat") == "new a" && text("Download/List/b.dat") == "new b" &&
               !fs::exists(app() + "Download/gone.dat");
    }
    bool is_old() const {
        return text("Download/a.dat") == "old a" && text("Download/List/b.dat") == "old b" &&
               text("Download/gone.dat") == "old gone";
    }
    std::string staging;
    FileSetPlan plan;
};

}  // namespace

TEST_F(FileSetCommitTest, ACommitPutsTheWholeSetInPlace) {
    std::string error;
    ASSERT_TRUE(commit_file_set(staging, plan, error)) << error;
    EXPECT_TRUE(is_new());
    EXPECT_FALSE(has_commit_record(staging)) << "the record goes once every file is in its place";
}

// Fault injection: a place that cannot take its file (a file stands where its folder should be), as a
// disk error after the commit would. The record stays; once the place is free, the next start
// finishes the set and removes the staging folder.
TEST_F(FileSetCommitTest, ACommittedSetThatWasCutOffIsFinishedAtTheNextStart) {
    fs::remove_all(app() + "Download/List");
    test::write_text(app() + "Download/List", "a file in the way");
    std::string error;
    EXPECT_FALSE(commit_file_set(staging, plan, error));
    EXPECT_NE(error, "");
    EXPECT_TRUE(has_commit_record(staging));
    EXPECT_EQ(text("Download/a.dat"), "new a") << "the commit holds: what could move, moved";
    EXPECT_EQ(remove_leftovers(app()), 0) << "a set that cannot be finished yet stays for the next start";
    EXPECT_TRUE(fs::exists(staging + "/files/List/b.dat"));

    fs::remove(app() + "Download/List");
    EXPECT_EQ(remove_leftovers(app()), 1);
    EXPECT_TRUE(is_new());
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_TRUE(
        test::log_mentions("Finishing the interrupted replacement of the files staged in " + staging));
}

// A record is whole or it is none: one cut before its end mark (as a kill while it is written would
// leave it, were it not renamed into place) does not count; the old set stays and the staging folder
// goes at the next start.
TEST_F(FileSetCommitTest, ARecordCutShortLeavesTheOldSet) {
    const std::string whole(
        "vorna file set 1\0R\0../../Download/gone.dat\0M\0files/a.dat\0../../Download/a.dat\0end\0", 82);
    const std::string record = staging + "/" + std::string(kCommitRecordName);
    test::write_text(record, whole);
    ASSERT_TRUE(has_commit_record(staging)) << "the record as a commit writes it";
    for (const std::size_t cut : {0u, 17u, 45u, 78u, 81u}) {
        test::write_text(record, whole.substr(0, cut));
        EXPECT_FALSE(has_commit_record(staging)) << cut;
    }
    EXPECT_EQ(remove_leftovers(app()), 1);
    EXPECT_TRUE(is_old());
    EXPECT_FALSE(fs::exists(staging));
}
