#pragma once
// Seeds with seals for the archive fuzzers: documents (archive_reader) and
// object lists as the clipboard carries them (object_clip).
#include <map>
#include <string>

namespace mirel::test {

std::map<std::string, std::string> SealDocumentSeeds();
std::map<std::string, std::string> SealClipSeeds();

} // namespace mirel::test
