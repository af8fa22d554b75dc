/*
 * Tests IniFile, an INI reader and writer that keeps the file text as it is and edits only the
 * lines it must, and Profile, which reads settings with built-in defaults from one such file and
 * writes changes through to disk. The IniFile tests cover case-insensitive lookup, malformed
 * lines, line endings and byte order marks, refused keys and values, and binary or huge input. The
 * fixture tests run in a fresh temporary folder and check Load and Save against real files: size
 * limits, folders as targets, read-only folders, a file size limit hit in the middle of a write,
 * and that no temporary file is left behind. The last tests cover configuration folders chosen by
 * environment variables and the application-wide profile.
 */
#include "platform/settings.h"

#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Reads the whole file in binary mode so byte-exact comparisons see CR and byte order mark bytes
// unchanged; a missing file gives an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writes in binary mode and truncates, so a test controls the exact bytes of the file.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The names are sorted so results do not depend on directory order; the tests use this to prove
// that a save leaves no extra files.
std::vector<std::string> FolderEntries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets an environment variable for the life of a scope.
class ScopedEnv {
public:
    // A null value unsets the variable for the scope; any previous value is kept so the destructor
    // can restore it.
    ScopedEnv(const char* name, const std::string* value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the caller's pointer is stored, so the name must outlive this object; string literals
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

class SettingsTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, which QTemporaryDir removes along with the fixture.
    void SetUp() override { ASSERT_TRUE(temp_.isValid()); }
    fs::path Dir() const { return fs::path(temp_.path().toStdString()); }
    QTemporaryDir temp_;
};

// The sample mixes comments, a stray line, blank lines, a non-ASCII section and key, and an
// unclosed section header, so both parsing and byte-exact rewriting have something to preserve.
const std::string kSample = "; 岚舟文字 settings\n"
                            "stray line without equals\n"
                            "\n"
                            "[Settings]\n"
                            "MaxUndoTimes = 12\n"
                            "  # indented comment\n"
                            "Owner=张三\n"
                            "\n"
                            "[岚舟文字]\n"
                            "工具条1状态=1\n"
                            "[broken section\n"
                            "水平标尺=0\n";

TEST(IniFile, ReadsValuesLiterallyAndWithoutCase)
{
    IniFile ini;
    ini.Parse(kSample);
    EXPECT_EQ(ini.Get("Settings", "MaxUndoTimes"), std::optional<std::string>("12"));
    EXPECT_EQ(ini.Get("settings", "maxundotimes"), std::optional<std::string>("12"));
    EXPECT_EQ(ini.GetString("Settings", "Owner"), "张三");
    EXPECT_EQ(ini.GetInt("岚舟文字", "工具条1状态", -1), 1);
    // "[broken section" is not a section: the key after it stays in 岚舟文字.
    EXPECT_EQ(ini.GetInt("岚舟文字", "水平标尺", -1), 0);
    // A line with an unclosed bracket is neither a section nor a key.
    EXPECT_FALSE(ini.HasSection("broken section"));
    // A line without = gives no key.
    EXPECT_EQ(ini.Get("Settings", "stray line without equals"), std::nullopt);
    EXPECT_EQ(ini.Sections(), (std::vector<std::string> { "Settings", "岚舟文字" }));
    EXPECT_EQ(ini.Keys("Settings"), (std::vector<std::string> { "MaxUndoTimes", "Owner" }));
    // Not an integer, or missing: the fallback.
    EXPECT_EQ(ini.GetInt("Settings", "Owner", 7), 7);
    EXPECT_EQ(ini.GetInt("Settings", "Missing", 8), 8);
    EXPECT_EQ(ini.GetInt("Missing", "Missing", 9), 9);
    EXPECT_EQ(ini.ToString(), kSample); // nothing changed, nothing rewritten
}

TEST(IniFile, RewriteKeepsUnrelatedLines)
{
    IniFile ini;
    ini.Parse(kSample);
    // Matching ignores case, so this updates the existing line in place instead of adding a key;
    // the spaces around = are not kept.
    EXPECT_TRUE(ini.SetInt("SETTINGS", "maxundotimes", 40)); // existing key, other case
    // A new key goes after the last key of its section, before the blank line that ends the
    // section.
    EXPECT_TRUE(ini.SetString("Settings", "CompanyName", "兰州公司"));
    // In the second section, the new key lands after the last key, past the unclosed bracket line,
    // which does not end the section.
    EXPECT_TRUE(ini.SetString("岚舟文字", "垂直标尺", "1"));
    // A missing section is appended at the end of the file, after a blank separator line.
    EXPECT_TRUE(ini.SetInt("BarState", "HorRuler", 1));
    EXPECT_EQ(ini.ToString(),
        "; 岚舟文字 settings\n"
        "stray line without equals\n"
        "\n"
        "[Settings]\n"
        "MaxUndoTimes=40\n" // the key keeps its spelling
        "  # indented comment\n"
        "Owner=张三\n"
        "CompanyName=兰州公司\n"
        "\n"
        "[岚舟文字]\n"
        "工具条1状态=1\n"
        "[broken section\n"
        "水平标尺=0\n"
        "垂直标尺=1\n"
        "\n"
        "[BarState]\n"
        "HorRuler=1\n");
    EXPECT_TRUE(ini.RemoveKey("Settings", "Owner"));
    // A second removal returns false because the key is already gone.
    EXPECT_FALSE(ini.RemoveKey("Settings", "Owner"));
    EXPECT_TRUE(ini.RemoveSection("岚舟文字"));
    EXPECT_FALSE(ini.HasSection("岚舟文字"));
    EXPECT_EQ(ini.GetString("Settings", "CompanyName"), "兰州公司");
}

TEST(IniFile, KeepsLineEndingsAndByteOrderMark)
{
    IniFile ini;
    // Byte order mark, CRLF line endings, and a last line without a newline.
    ini.Parse("\xEF\xBB\xBF[A]\r\nk=v\r\nlast=1");
    EXPECT_EQ(ini.GetString("A", "k"), "v");
    ASSERT_TRUE(ini.SetString("A", "new", "2"));
    // The appended key uses the file's CRLF ending, and the unterminated last line gets one first.
    EXPECT_EQ(ini.ToString(), "\xEF\xBB\xBF[A]\r\nk=v\r\nlast=1\r\nnew=2\r\n");
}

TEST(IniFile, RefusesEntriesThatWouldBreakTheFile)
{
    IniFile ini;
    // The refused cases are: a newline or CR anywhere, ] in a section name, = in a key, a key
    // starting with [ or ;, an empty section and a blank key.
    EXPECT_FALSE(ini.SetString("S", "k", "two\nlines"));
    EXPECT_FALSE(ini.SetString("S", "k\rx", "v"));
    EXPECT_FALSE(ini.SetString("S]", "k", "v"));
    EXPECT_FALSE(ini.SetString("S", "a=b", "v"));
    EXPECT_FALSE(ini.SetString("S", "[x", "v"));
    EXPECT_FALSE(ini.SetString("S", ";x", "v"));
    EXPECT_FALSE(ini.SetString("", "k", "v"));
    EXPECT_FALSE(ini.SetString("S", " ", "v"));
    // Refused calls add nothing, not even the section.
    EXPECT_EQ(ini.ToString(), "");
    // Values may contain = and ; and are read back whole.
    EXPECT_TRUE(ini.SetString("S", "k", "a=b;c"));
    EXPECT_EQ(ini.GetString("S", "k"), "a=b;c");
}

TEST(IniFile, HostileInputDoesNotBreakTheReader)
{
    IniFile ini;
    // The input holds NUL and high bytes in a value, a 1 MiB unclosed header, a key-less line, an
    // empty header, text after a header's ], a 1 MiB value and stray CRs.
    std::string binary = "[S]\n"s + "k=\0\x01\xFF\xFE"s + "\n[" + std::string(1 << 20, 'x') + "\n"
        + "=novalue\n[]\n[S2]junk\nv=" + std::string(1 << 20, 'y') + "\n\r\r\n";
    ini.Parse(binary);
    // The value comes back with its embedded NUL, so values are byte strings, not C strings.
    EXPECT_EQ(ini.GetString("S", "k"), "\0\x01\xFF\xFE"s);
    // [S2]junk still opens section S2, so text after the ] is ignored.
    EXPECT_EQ(ini.GetString("S2", "v").size(), size_t { 1 } << 20);
    // Nothing changed, so the output matches the input byte for byte.
    EXPECT_EQ(ini.ToString(), binary);
}

TEST_F(SettingsTest, LoadAndSaveRoundTrip)
{
    const fs::path file = Dir() / "配置项.ini";
    WriteFile(file, kSample);
    IniFile ini;
    std::string error;
    ASSERT_TRUE(ini.Load(file, &error)) << error;
    ASSERT_TRUE(ini.SetInt("Settings", "MoveStep", 5));
    ASSERT_TRUE(ini.Save(file, &error)) << error;
    IniFile again;
    ASSERT_TRUE(again.Load(file));
    EXPECT_EQ(again.GetInt("Settings", "MoveStep", 0), 5);
    EXPECT_EQ(again.GetString("Settings", "Owner"), "张三");
    // The saved file still holds the malformed line, because Save writes out the kept text.
    EXPECT_EQ(ReadFile(file).find("[broken section\n") != std::string::npos, true);
    EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string> { "配置项.ini" }); // no temp left

    // A missing file reads as empty.
    IniFile missing;
    // A missing file is not an error: Load succeeds and gives no sections.
    EXPECT_TRUE(missing.Load(Dir() / "none.ini"));
    EXPECT_TRUE(missing.Sections().empty());
}

TEST_F(SettingsTest, RefusesHugeFilesAndNonFiles)
{
    const fs::path huge = Dir() / "huge.ini";
    // The header and key take eight bytes, so the file is eight bytes over kMaxFileSize.
    WriteFile(huge, "[S]\nk=v\n" + std::string(IniFile::kMaxFileSize, ';'));
    IniFile ini;
    std::string error;
    EXPECT_FALSE(ini.Load(huge, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    // A refused load parses nothing from the file.
    EXPECT_FALSE(ini.HasSection("S"));

    error.clear();
    // A folder is not a readable file, so Load refuses it with a message.
    EXPECT_FALSE(ini.Load(Dir(), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SettingsTest, SaveFailureIsReportedAndLeavesNothingBehind)
{
    IniFile ini;
    ini.SetString("S", "k", "v");
    std::string error;
    // Save does not create a missing parent folder.
    EXPECT_FALSE(ini.Save(Dir() / "no-such-folder" / "a.ini", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ini.Save(Dir(), &error)); // the target is a folder
    // /proc refuses new files even to root.
    if (fs::exists("/proc/self")) {
        error.clear();
        EXPECT_FALSE(ini.Save("/proc/mirel-settings-test.ini", &error));
        EXPECT_FALSE(error.empty());
    }
    // None of these failures left a temporary or partial file in the folder.
    EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string> {});
}

TEST_F(SettingsTest, SaveIntoReadOnlyFolderFails)
{
    IniFile ini;
    ini.SetString("S", "k", "v");
    std::string error;
    // Root may write anyway: the test is then skipped.
    const fs::path ro = Dir() / "ro";
    fs::create_directory(ro);
    WriteFile(ro / "a.ini", "[S]\nk=old\n");
    // The owner may still read and list the folder, but cannot create, rename or delete files in
    // it.
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    // access shows whether folder permissions are enforced for this process; the result is judged
    // only after the permissions are restored.
    const bool enforced = access(ro.c_str(), W_OK) != 0;
    error.clear();
    const bool saved = ini.Save(ro / "a.ini", &error);
    // Write permission is restored before any skip or check, so QTemporaryDir can still delete the
    // folder.
    fs::permissions(ro, fs::perms::owner_all);
    if (!enforced)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.empty());
    // The old file keeps its content.
    EXPECT_EQ(ReadFile(ro / "a.ini"), "[S]\nk=old\n");
}

// A write that fails half-way (file size limit) keeps the old file whole.
TEST_F(SettingsTest, FailedWriteKeepsThePreviousFile)
{
    const fs::path file = Dir() / "a.ini";
    const std::string old = "[S]\nk=old\n";
    WriteFile(file, old);
    IniFile ini;
    ini.Parse(old);
    // A 64 KiB value makes the new file far larger than the 4096-byte limit set next.
    ini.SetString("S", "big", std::string(64 * 1024, 'x'));

    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring the
    // signal turns the overflow into a failed write.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool ok = ini.Save(file, &error);
    // The limit and the signal handler are restored before any check.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    // The original file keeps its bytes, and no partial file is left beside it.
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string> { "a.ini" });
}

TEST_F(SettingsTest, ProfileDefaults)
{
    // The file does not exist, so every getter falls back to its default.
    Profile profile(Dir() / "lanzhou.ini");
    EXPECT_EQ(profile.MaxUndoTimes(), 30);
    EXPECT_EQ(profile.MoveStep(), 2);
    EXPECT_EQ(profile.MaxIterriveCount(), 200);
    EXPECT_EQ(profile.AltSel(), 1);
    EXPECT_EQ(profile.MirrorFactor(), 15);
    EXPECT_EQ(profile.JumeToNextCell(), 0);
    EXPECT_EQ(profile.Owner(), "");
    EXPECT_EQ(profile.CompanyName(), "");
    EXPECT_FALSE(fs::exists(profile.File())); // reading creates nothing
}

TEST_F(SettingsTest, ProfileReadsTheFileAndFollowsChanges)
{
    const fs::path file = Dir() / "lanzhou.ini";
    WriteFile(file, "[Settings]\nMaxUndoTimes=50\nOwner=李四\nAltSel=zero\n");
    Profile profile(file);
    EXPECT_EQ(profile.MaxUndoTimes(), 50);
    EXPECT_EQ(profile.Owner(), "李四");
    EXPECT_EQ(profile.AltSel(), 1); // not a number: the default
    // Another writer replaces the file; the next getter sees the new content, and Owner, now
    // missing, falls back to empty.
    WriteFile(file, "[Settings]\nMaxUndoTimes=7\n; another program wrote this file\n");
    EXPECT_EQ(profile.MaxUndoTimes(), 7);
    EXPECT_EQ(profile.Owner(), "");
}

TEST_F(SettingsTest, ProfileWritesThroughAndKeepsOtherLines)
{
    const fs::path file = Dir() / "sub" / "lanzhou.ini";
    // The sub folder does not exist yet; writing through Profile creates it, unlike IniFile::Save.
    Profile profile(file);
    ASSERT_TRUE(profile.WriteRulerState(true, false)) << profile.LastError();
    // The ruler states true and false are written as 1 and 0 under BarState.
    EXPECT_EQ(ReadFile(file), "[BarState]\nHorRuler=1\nVerRuler=0\n");
    // Lines written by someone else are kept when Profile next writes.
    WriteFile(file, "# mine\n[BarState]\nHorRuler=1\nVerRuler=0\n");
    ASSERT_TRUE(profile.WriteString("Settings", "Owner", "王五"));
    EXPECT_EQ(ReadFile(file), "# mine\n[BarState]\nHorRuler=1\nVerRuler=0\n\n[Settings]\nOwner=王五\n");
    EXPECT_EQ(profile.Owner(), "王五");
    // A key containing a newline is refused here too.
    EXPECT_FALSE(profile.WriteString("Settings", "Bad\nKey", "x"));
}

TEST_F(SettingsTest, ProfileNeverOverwritesAFileItCouldNotRead)
{
    const fs::path file = Dir() / "lanzhou.ini";
    // Being over the size limit, the file cannot be loaded, so Profile serves defaults and refuses
    // to write.
    const std::string huge = "[Settings]\n" + std::string(IniFile::kMaxFileSize + 10, ';');
    WriteFile(file, huge);
    Profile profile(file);
    EXPECT_EQ(profile.MaxUndoTimes(), 30);
    EXPECT_FALSE(profile.IsWritable());
    EXPECT_FALSE(profile.WriteInt("Settings", "MaxUndoTimes", 3));
    EXPECT_FALSE(profile.LastError().empty());
    // The file size is unchanged: the file that could not be read was not overwritten.
    EXPECT_EQ(fs::file_size(file), huge.size());
}

TEST_F(SettingsTest, ConfigFolderAndApplicationProfile)
{
    const std::string xdg = (Dir() / "xdg").string();
    {
        // With no override, the folder is lanzhou under XDG_CONFIG_HOME.
        ScopedEnv noOverride("MIREL_CONFIG_DIR", nullptr);
        ScopedEnv home("XDG_CONFIG_HOME", &xdg);
        EXPECT_EQ(ConfigFolder(), fs::path(xdg) / "lanzhou");
    }
    const std::string mine = (Dir() / "mine").string();
    // MIREL_CONFIG_DIR takes precedence and names the folder itself.
    ScopedEnv override("MIREL_CONFIG_DIR", &mine);
    EXPECT_EQ(ConfigFolder(), fs::path(mine));
    EXPECT_EQ(ResolveProfileFile("MenuData.ini"), fs::path(mine) / "MenuData.ini");
    // Absolute names are used as given; relative ones are placed in the configuration folder.
    EXPECT_EQ(ResolveProfileFile("/etc/x.ini"), fs::path("/etc/x.ini"));

    Profile& app = Profile::Application();
    // The application profile's file is lanzhou.ini in the overriding folder.
    EXPECT_EQ(app.File(), fs::path(mine) / "lanzhou.ini");
    ASSERT_TRUE(app.WriteInt("Settings", "MoveStep", 4)) << app.LastError();
    // A new call to Application() sees the value just written.
    EXPECT_EQ(Profile::Application().MoveStep(), 4);
    // Writing created both the folder and the file.
    EXPECT_TRUE(fs::exists(fs::path(mine) / "lanzhou.ini"));
}

} // namespace
} // namespace mirel
