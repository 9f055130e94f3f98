// A set of files replaced as one step: files staged in a folder of their own take their places, and
// files of the old set that the new one does not bring go, so that a kill or a power cut at any moment
// leaves either the whole old set or the whole new one.
//
// The step is a commit record written into the staging folder:
//  1. every staged file and every folder of the staging folder is flushed to disk;
//  2. the plan (what goes, what moves where) is written beside them as ".commit", through a temporary
//     name, flushed and renamed: from this rename on, the new set is the one;
//  3. the plan is carried out (removals, then each staged file renamed over its place; a file on
//     another file system is copied through a temporary name), the folders it touched are flushed;
//  4. the staging folder is removed.
// A staging folder without a commit record is an install that never happened: it is removed. One with
// a record is an install that was cut off in 3 or 4: finish_committed_files carries it out again
// (each of its steps can be repeated), which remove_leftovers does at the next start, before it
// removes the folder (platform/core/leftovers.h).
//
// The plan names its files relative to the staging folder ("VornaSongs.dat", and
// "../../Download/VornaSongs.dat" for a place), so a data folder that was moved meanwhile is still
// finished right.
//
// Threading contract: plain functions over files; one commit or finish per staging folder at a time
// (the caller's rule: one install at a time, remove_leftovers while no writer works).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorna {

inline constexpr std::string_view kCommitRecordName = ".commit";

struct StagedMove {
    std::string staged;  // a file in the staging folder
    std::string target;  // its place
};

struct FileSetPlan {
    std::vector<std::string> removals;  // files of the old set that go (missing ones are passed over)
    std::vector<StagedMove> moves;
};

// Steps 1 to 3 for a staging folder and a plan with absolute paths. true when every file is in its
// place; false with error when the commit record could not be written (nothing changed then), or when
// a step of 3 failed (the record stays: the next start finishes it).
bool commit_file_set(const std::string& staging, const FileSetPlan& plan, std::string& error);

// Step 3 again for a staging folder that holds a commit record; the record is removed once every
// file is in its place. false when there is no record (or it cannot be read), or a step failed.
bool finish_committed_files(const std::string& staging);

// Whether the folder holds a commit record.
bool has_commit_record(const std::string& staging);

}  // namespace vorna
