#pragma once
// Converting a Word file to RTF with LibreOffice, when it is installed.

#include "persist/remote/remote_result.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace mirel {

// What the user is told when no LibreOffice is found: the system's text,
// then the package to install.
inline constexpr std::string_view kOfficeMissing
    = "创建Word服务失败!\n打开Word、ODT和WPS文件需要LibreOffice：请安装软件包 libreoffice-writer-nogui。";

struct WordConversionOptions {
    std::chrono::milliseconds timeout { 120'000 };
    // Folders searched for "soffice" / "libreoffice"; nothing: the PATH.
    std::optional<std::vector<std::filesystem::path>> searchPath;
};

// Runs LibreOffice headless (no shell, its own throw-away profile) to write
// "<stem>.rtf" for `docPath` into `outFolder`, and returns that path. Fails
// with "创建Word服务失败!" (NotInstalled; kOfficeMissing, which names the
// package, when no LibreOffice is found) when it cannot start, TimedOut when it has to be killed, ConversionFailed when
// it ends without producing the RTF.
RemoteResult<std::filesystem::path> ConvertWordToRtf(const std::filesystem::path& docPath,
    const std::filesystem::path& outFolder, const WordConversionOptions& options = {});

// The LibreOffice program found in `searchPath` (or the PATH), or empty.
std::filesystem::path FindOfficeProgram(
    const std::optional<std::vector<std::filesystem::path>>& searchPath = std::nullopt);

} // namespace mirel
