/*
 * Finds the configuration folder and backs Profile, an INI file cached in memory and reloaded
 * whenever its existence, modification time or size differs from the stamp of the last load. Every
 * getter calls Refresh first; every write goes through Update, which edits a copy, saves it and
 * only then replaces the cache and stamp. An unreadable file makes all writes fail without
 * touching it.
 */
#include "platform/settings.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <system_error>

namespace mirel {

std::filesystem::path ConfigFolder()
{
    // A non-empty MIREL_CONFIG_DIR takes precedence over the platform location; an empty value
    // counts as unset.
    if (const char* dir = std::getenv("MIREL_CONFIG_DIR"); dir && *dir) {
        return std::filesystem::path(dir);
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // When Qt reports no writable config location, ~/.config under the home folder is used.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return std::filesystem::path(base.toStdString()) / "lanzhou";
}

std::filesystem::path ResolveProfileFile(std::string_view name)
{
    const std::filesystem::path path(name);
    // A bare name such as "x.ini" lands in the config folder; a name with any directory part,
    // relative or absolute, is kept as given.
    if (!path.has_parent_path())
        return ConfigFolder() / path;
    return path;
}

Profile::Profile(std::filesystem::path file)
    : file_(std::move(file))
{
}

Profile& Profile::Application()
{
    static Profile profile(ConfigFolder() / profile::kFileName);
    // The folder is recomputed on every call, so a changed MIREL_CONFIG_DIR rebinds the one static
    // profile and drops its cache.
    const std::filesystem::path wanted = ConfigFolder() / profile::kFileName;
    if (profile.file_ != wanted)
        profile.Rebind(wanted);
    return profile;
}

void Profile::Rebind(std::filesystem::path file)
{
    file_ = std::move(file);
    // Clearing loaded_ forces the next access to load the new file even if its stamp happens to
    // match.
    loaded_ = false;
    readable_ = true;
    error_.clear();
    ini_ = IniFile();
}

Profile::Stamp Profile::CurrentStamp() const
{
    Stamp stamp;
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, returns the stamp before exists is
    // set.
    if (!std::filesystem::exists(file_, ec))
        return stamp;
    stamp.exists = true;
    stamp.time = std::filesystem::last_write_time(file_, ec);
    stamp.size = std::filesystem::file_size(file_, ec);
    // ec here reflects only file_size, since each filesystem call with an error_code clears it on
    // success.
    if (ec)
        stamp.size = 0;
    return stamp;
}

void Profile::Refresh() const
{
    const Stamp now = CurrentStamp();
    // Comparing stamps picks up edits made by other processes; an equal stamp skips the reload.
    if (loaded_ && now == stamp_)
        return;
    std::string error;
    // readable_ records whether the last load succeeded; IsWritable reports it and Update refuses
    // to write when it is false.
    readable_ = ini_.Load(file_, &error);
    error_ = readable_ ? std::string() : error;
    stamp_ = now;
    loaded_ = true;
}

bool Profile::IsWritable() const
{
    Refresh();
    return readable_;
}

std::string Profile::GetString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    Refresh();
    return ini_.GetString(section, key, fallback);
}

int Profile::GetInt(std::string_view section, std::string_view key, int fallback) const
{
    Refresh();
    return ini_.GetInt(section, key, fallback);
}

bool Profile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    return Update([&](IniFile& ini) { return ini.SetString(section, key, value); });
}

bool Profile::Update(const std::function<bool(IniFile&)>& change)
{
    Refresh();
    if (!readable_)
        return false; // error_ tells why; the file is left alone
    // Editing a copy leaves the cache untouched when the change or the save fails.
    IniFile updated = ini_;
    if (!change(updated)) {
        error_ = "invalid profile entry";
        return false;
    }
    std::error_code ec;
    // The folder is created first so a profile in a fresh config folder can be saved; the error
    // code is not checked here.
    if (file_.has_parent_path())
        std::filesystem::create_directories(file_.parent_path(), ec);
    std::string error;
    if (!updated.Save(file_, &error)) {
        error_ = error;
        return false;
    }
    ini_ = std::move(updated);
    // Re-stamping after the save keeps the next Refresh from reloading the file just written.
    stamp_ = CurrentStamp();
    error_.clear();
    return true;
}

bool Profile::WriteInt(std::string_view section, std::string_view key, int value)
{
    // std::to_string gives plain ASCII digits for an int, which GetInt reads back.
    return WriteString(section, key, std::to_string(value));
}

int Profile::MaxUndoTimes() const
{
    // Each getter below reads one key of the settings section, returning its compiled-in default
    // when the key is absent.
    return GetInt(profile::kSettings, profile::kMaxUndoTimes, profile::kDefaultMaxUndoTimes);
}
int Profile::MoveStep() const
{
    return GetInt(profile::kSettings, profile::kMoveStep, profile::kDefaultMoveStep);
}
int Profile::MaxIterriveCount() const
{
    return GetInt(profile::kSettings, profile::kMaxIterriveCount, profile::kDefaultMaxIterriveCount);
}
int Profile::AltSel() const
{
    return GetInt(profile::kSettings, profile::kAltSel, profile::kDefaultAltSel);
}
int Profile::MirrorFactor() const
{
    return GetInt(profile::kSettings, profile::kMirrorFactor, profile::kDefaultMirrorFactor);
}
int Profile::JumeToNextCell() const
{
    return GetInt(profile::kSettings, profile::kJumeToNextCell, profile::kDefaultJumeToNextCell);
}
std::string Profile::Owner() const
{
    return GetString(profile::kSettings, profile::kOwner);
}
std::string Profile::CompanyName() const
{
    return GetString(profile::kSettings, profile::kCompanyName);
}

bool Profile::WriteRulerState(bool horizontalShown, bool verticalShown)
{
    // Both keys are set on the same copy, so if either set fails nothing is saved.
    return Update([&](IniFile& ini) {
        return ini.SetInt(profile::kBarState, profile::kHorRuler, horizontalShown ? 1 : 0)
            && ini.SetInt(profile::kBarState, profile::kVerRuler, verticalShown ? 1 : 0);
    });
}

} // namespace mirel
