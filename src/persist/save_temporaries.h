#pragma once
// The temporary files a save writes beside its target, and the sweep of the
// ones an interrupted save left (a killed program, a lost power supply).
//
// A temporary is named ".<target>.~lz-XXXXXX" and locked (flock) by the
// save that writes it for as long as it exists; a sweep removes, in one
// folder, only files of that name pattern that belong to this user and
// that no running save holds. Where the file system has no locks, only
// such files older than a day go. Nothing else is ever touched.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mirel {

// The name pattern: ".<name>.~lz-" and six letters or digits.
bool IsSaveTemporaryName(std::string_view fileName);

// A new temporary for `target` in `folder`, created, locked and still
// present (a sweep in between makes it start over). Returns the open file
// (or -1 with errno set) and its path in *path.
int CreateSaveTemporary(const std::filesystem::path& folder, const std::filesystem::path& target, std::string* path);

// Removes the stale temporaries of `folder`; returns how many went.
int SweepSaveTemporaries(const std::filesystem::path& folder);

// At the program's start: the private folders a killed run left in the
// system's temporary folder (downloads, conversions), and the save
// temporaries beside the local files named on the command line.
void SweepAtStart(const std::vector<std::string>& files);

} // namespace mirel
