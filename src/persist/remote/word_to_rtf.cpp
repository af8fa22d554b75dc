/*
 * Finds a LibreOffice program on a search path and runs it headless to convert one document into
 * an RTF file in a given folder. Each run gets a fresh TempFolder as its profile and temp
 * directory, and its own process group, so that a time-out can kill the program with all its
 * children. The folder then disappears with them. Results come back as RemoteResult carrying the
 * remote_msg text or kOfficeMissing.
 */
#include "persist/remote/word_to_rtf.h"

#include "persist/remote/remote_messages.h"
#include "persist/remote/temp_folder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>

namespace mirel {
namespace {

QString ToQString(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

bool IsExecutableFile(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// Splits PATH on ':' and keeps only absolute entries; empty and relative entries are dropped, and
// an unset PATH gives no folders.
std::vector<std::filesystem::path> PathFromEnvironment()
{
    std::vector<std::filesystem::path> dirs;
    const char* env = std::getenv("PATH");
    if (env == nullptr)
        return dirs;
    std::string_view rest(env);
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && dir.front() == '/')
            dirs.emplace_back(std::string(dir)); // absolute only
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return dirs;
}

// LibreOffice's start script forks the real program; the child is put in a
// process group of its own so that a time-out can kill all of it.
void KillGroup(qint64 pid)
{
    // A negative pid addresses the whole process group. A pid of 0 or less is skipped, because
    // kill(0) would signal this program's own group.
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

} // namespace

std::filesystem::path FindOfficeProgram(const std::optional<std::vector<std::filesystem::path>>& searchPath)
{
    const std::vector<std::filesystem::path> dirs = searchPath ? *searchPath : PathFromEnvironment();
    // Names are tried in order across all folders, so "soffice" in any folder wins over
    // "libreoffice" in an earlier one.
    for (const char* name : { "soffice", "libreoffice" }) {
        for (const std::filesystem::path& dir : dirs) {
            const std::filesystem::path candidate = dir / name;
            if (IsExecutableFile(candidate))
                return candidate;
        }
    }
    return {};
}

RemoteResult<std::filesystem::path> ConvertWordToRtf(
    const std::filesystem::path& docPath, const std::filesystem::path& outFolder, const WordConversionOptions& options)
{
    using K = RemoteErrorKind;
    std::error_code ec;
    const std::filesystem::path input = std::filesystem::absolute(docPath, ec);
    // The input must be an existing regular file with a stem and an extension, since the output
    // name is built from its stem.
    if (ec || !std::filesystem::is_regular_file(input, ec) || input.stem().empty() || !input.has_extension()) {
        return MakeRemoteError(
            K::ConversionFailed, remote_msg::kWordConvertFailed, "not a Word file: " + docPath.string());
    }
    const std::filesystem::path program = FindOfficeProgram(options.searchPath);
    if (program.empty()) {
        return MakeRemoteError(K::NotInstalled, kOfficeMissing, "LibreOffice (soffice) not found");
    }
    const std::filesystem::path outDir = std::filesystem::absolute(outFolder, ec);
    if (ec || !std::filesystem::is_directory(outDir, ec)) {
        return MakeRemoteError(
            K::LocalFileError, remote_msg::kWordConvertFailed, "no output folder: " + outFolder.string());
    }
    // Example: "/d/Letter.doc" with outFolder "/o" gives "/o/Letter.rtf".
    const std::filesystem::path rtf = outDir / (input.stem().string() + ".rtf");
    std::filesystem::remove(rtf, ec); // a stale copy must not pass for a result

    // The profile folder is removed when this function returns. process is declared after it and
    // so is destroyed first.
    TempFolder profile("office");
    if (!profile.ok()) {
        return MakeRemoteError(K::LocalFileError, remote_msg::kWordServiceFailed, "cannot create a profile folder");
    }

    QProcess process;
    process.setProgram(ToQString(program));
    process.setArguments({
        QStringLiteral("-env:UserInstallation=")
            + QUrl::fromLocalFile(ToQString(profile.path())).toString(QUrl::FullyEncoded),
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--nologo"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--convert-to"),
        QStringLiteral("rtf"),
        QStringLiteral("--outdir"),
        ToQString(outDir),
        ToQString(input),
    });
    // No input is given and all output is discarded, so the converter can neither wait on the
    // terminal nor fill a pipe.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child before exec: setpgid(0, 0) makes it the leader of a new group whose id
    // equals its pid, which KillGroup relies on.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    // LibreOffice's own temporary files go into the throw-away folder too,
    // so that a killed converter leaves nothing behind.
    const std::filesystem::path officeTemp = profile.path() / "tmp";
    std::filesystem::create_directories(officeTemp, ec);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only TMPDIR changes; the rest of the environment is inherited.
    environment.insert(QStringLiteral("TMPDIR"), ToQString(officeTemp));
    process.setProcessEnvironment(environment);

    process.start();
    if (!process.waitForStarted(30'000)) {
        return MakeRemoteError(K::NotInstalled, remote_msg::kWordServiceFailed, process.errorString().toStdString());
    }
    // The pid is read while the process runs, so it is still known for killing the group after the
    // process has ended.
    const qint64 pid = process.processId();
    // The wait is capped at 24 hours so that it fits an int; the default 120000 ms passes
    // unchanged.
    const int waitMs = static_cast<int>(std::min<long long>(options.timeout.count(), 24LL * 3600'000));
    if (!process.waitForFinished(waitMs)) {
        KillGroup(pid);
        // Gives the killed process up to 10 s to be reaped, then deletes any partial RTF.
        process.waitForFinished(10'000);
        std::filesystem::remove(rtf, ec);
        return MakeRemoteError(K::TimedOut, remote_msg::kWordConvertFailed, "LibreOffice did not finish in time");
    }
    KillGroup(pid); // helpers it may have left behind

    const bool clean = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Both a clean exit and an existing RTF are required; because the old copy was removed first,
    // any file found here comes from this run.
    if (!clean || !std::filesystem::is_regular_file(rtf, ec)) {
        std::filesystem::remove(rtf, ec);
        return MakeRemoteError(K::ConversionFailed, remote_msg::kWordConvertFailed,
            "LibreOffice exit code " + std::to_string(process.exitCode()));
    }
    return rtf;
}

} // namespace mirel
