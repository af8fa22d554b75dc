#pragma once
// Opening an RTF file: the reader plugged into the open dispatch.
#include "import/rtf/rtf_reader.h"
#include "persist/native_file.h"

#include <string>
#include <string_view>

class CMirelData;

namespace mirel::rtf {

// Largest RTF file read (pictures are written as hexadecimal text, so RTF
// files are large).
inline constexpr std::size_t kMaxRtfBytes = std::size_t(512) << 20;

struct [[nodiscard]] ImportResult {
    FileOutcome outcome;
    ReadStats stats;
};

// Reads RTF bytes into the first work form of `fresh`, a new document, and
// lays it out. Bytes that do not start as RTF ("{\rtf") are refused with
// "打开文档失败。".
ImportResult ImportRtfBytes(std::string_view data, CMirelData& fresh);

// The same for a file; characters GBK cannot hold are reported to the user
// (they stand as "?").
FileOutcome ImportRtfFile(const std::string& path, CMirelData& fresh);

// Installs ImportRtfFile as the reader of RTF (and converted Word) files.
void InstallRtfImporter();

// The message telling how many characters became "?" (UTF-8).
std::string LostCharactersMessage(std::size_t count);

} // namespace mirel::rtf
