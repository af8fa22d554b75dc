/*
 * Checks and runs click commands written as NAME(arguments), either alone or as a list split on
 * semicolons. Each command is matched against kCommands, its argument count is checked, and it is
 * mapped to an AutoCommandHost call that performs the page, window or shell action. Opening
 * addresses, programs and files other than .MRL documents first passes ConsentToRun, which asks
 * the user unless the document is trusted. Trust is kept in the application profile under a hash
 * of the document's path, with its content hash as the value, so trust lapses when the file
 * changes.
 */
#include "graphics/auto_command.h"

#include "platform/messages.h"
#include "platform/prompt.h"
#include "platform/settings.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <charconv>

namespace mirel {

namespace {

constexpr char kTrustSection[] = "TrustedDocuments";

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && Upper(s.substr(0, prefix.size())) == Upper(prefix);
}

void Tell(int id, PromptIcon icon = PromptIcon::Warning)
{
    ShowComponentMessage(Message(id), icon);
}

QString Q(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

// SHA-256 of the absolute, lexically normalized path, as hex cut to 32 characters, so each path
// maps to one profile key.
std::string PathKey(const std::filesystem::path& document)
{
    const std::string abs = std::filesystem::absolute(document).lexically_normal().string();
    return Hex(QCryptographicHash::hash(QByteArray::fromStdString(abs), QCryptographicHash::Sha256)).substr(0, 32);
}

// The content hash of a file; empty when it cannot be read.
std::string ContentHash(const std::filesystem::path& file)
{
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return Hex(hash.result());
}

// Folders a document may never reach into.
bool InSystemFolder(const std::filesystem::path& p)
{
    // Matches a listed folder or anything beneath it, and only whole components match: "/usr/lib"
    // matches, "/usrdata" does not.
    static const char* const kSystem[] = { "/etc", "/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/boot", "/dev",
        "/proc", "/sys", "/var", "/root", "/opt", "/run", "/srv", "/snap" };
    const std::string s = p.lexically_normal().string();
    for (const char* dir : kSystem) {
        const std::string d(dir);
        if (s == d || (s.size() > d.size() && s.compare(0, d.size(), d) == 0 && s[d.size()] == '/'))
            return true;
    }
    return false;
}

// "scheme:" of two or more letters (a single letter is a drive).
bool HasScheme(std::string_view s)
{
    // A colon at index 0 or 1 is no scheme, so "C:/x" is a path while "https:" counts. Every
    // character before the colon must be alphanumeric, '+', '-' or '.'.
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false;
    return std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(colon),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
}

// Addresses of the web and mail only.
bool AllowedAddress(std::string_view address)
{
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://")
        || StartsWithNoCase(address, "mailto:");
}

// anyArguments lets a command take comma-separated pieces; the other commands accept one piece at
// most.
struct Known {
    const char* name;
    bool anyArguments;
};

constexpr Known kCommands[] = {
    { "OPENFILE", false },
    { "CLOSEFILE", true },
    { "ACTIVESHEET", false },
    { "PAGEUP", false },
    { "PAGEDOWN", false },
    { "BEEP", false },
    { "SAVE", false },
    { "SAVEAS", false },
    { "WINEXEC", false },
    { "EMAIL", false },
    { "SENDFILE", true },
    { "PRINT", false },
    { "PREVIEW", false },
    { "PAGESETUP", false },
    { "OPENFILEDLG", false },
    { "NEWFILE", false },
    { "HOMEPAGE", false },
    { "HYPERLINK", false },
    { "ADDNEWPAGE", false },
    { "ADDNEWSHEET", false },
    { "FINDINTBL", false },
    { "FIND", false },
    { "REPLACE", false },
    { "FULLSCREEN", true },
    { "CHECKBOX", true },
    { "MENU", true },
    { "EXIT", false },
    { "GOTOPAGE", false },
};

const Known* FindCommand(const std::string& name)
{
    for (const Known& k : kCommands)
        if (name == k.name)
            return &k;
    return nullptr;
}

bool OpenAddress(AutoCommandHost& host, std::string address)
{
    address = std::string(Trim(address));
    if (!HasScheme(address) && address.find("://") == std::string::npos)
        address = "http://" + address;
    if (address.empty() || !AllowedAddress(address)) {
        host.Beep();
        return false;
    }
    if (!ConsentToRun(host, "打开地址：" + address))
        return false;
    if (!host.ShellOpen(address)) {
        host.Beep();
        return false;
    }
    return true;
}

bool StartCommandLine(AutoCommandHost& host, const std::string& commandLine)
{
    // The first piece is the program and the rest are its arguments. The program starts detached
    // in the document's folder, or with an empty folder when the document is unsaved.
    const QStringList parts = QProcess::splitCommand(Q(commandLine));
    if (parts.isEmpty())
        return false;
    if (!ConsentToRun(host, "执行程序：" + commandLine))
        return false;
    std::vector<std::string> args;
    for (qsizetype i = 1; i < parts.size(); ++i)
        args.push_back(parts[i].toStdString());
    const std::filesystem::path doc = host.DocumentPath();
    const std::filesystem::path folder = doc.empty() ? std::filesystem::path() : doc.parent_path();
    const std::string program = parts.front().toStdString();
    if (host.StartProgram(program, args, folder))
        return true;
    // A file that is there but cannot be run is reported; other failures
    // are silent.
    QFileInfo info(parts.front());
    if (info.isRelative() && !folder.empty())
        info = QFileInfo(QString::fromStdString((folder / program).string()));
    if (info.exists() && info.isFile() && !info.isExecutable())
        ShowComponentMessage(FormatMessage(41547, commandLine), PromptIcon::Warning);
    return false;
}

} // namespace

bool AutoCommandHost::StartProgram(
    const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder)
{
    QStringList list;
    for (const std::string& a : args)
        list << Q(a);
    return QProcess::startDetached(Q(program), list, QString::fromStdString(folder.string()));
}

bool AutoCommandHost::ShellOpen(const std::string& target)
{
    const QString t = Q(target);
    // Text with a scheme opens as a URL; anything else opens as a local file.
    const QUrl url = HasScheme(target) ? QUrl(t) : QUrl::fromLocalFile(t);
    return QDesktopServices::openUrl(url);
}

// Returns the lexically normal path, or empty when the name is refused. A name is refused when it
// is empty or too long, has a scheme or "://", has a drive letter or a ".." component, is relative
// in an unsaved document, reaches a system folder, or is no regular file. Backslashes count as
// slashes, so "a\..\b" is refused too.
std::filesystem::path ResolveOpenFileName(std::string_view nameView, const std::filesystem::path& documentPath)
{
    std::string name(Trim(nameView));
    if (name.empty() || name.size() > kMaxCommandBytes || HasScheme(name) || name.find("://") != std::string::npos)
        return {};
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.size() >= 2 && name[1] == ':')
        return {}; // a drive of another system
    const std::filesystem::path given(name);
    for (const auto& part : given)
        if (part == "..")
            return {};
    std::filesystem::path full;
    if (given.is_absolute()) {
        full = given.lexically_normal();
    } else {
        if (documentPath.empty())
            return {};
        full = (std::filesystem::absolute(documentPath).parent_path() / given).lexically_normal();
    }
    std::error_code ec;
    // weakly_canonical resolves symbolic links, so a link into a system folder is caught even when
    // its own path is elsewhere.
    const std::filesystem::path real = std::filesystem::weakly_canonical(full, ec);
    if (ec || InSystemFolder(full) || InSystemFolder(real))
        return {};
    if (!std::filesystem::is_regular_file(real, ec))
        return {};
    return full;
}

bool IsDocumentTrusted(const std::filesystem::path& document)
{
    if (document.empty())
        return false;
    const std::string stored = Profile::Application().GetString(kTrustSection, PathKey(document));
    // An unreadable file gives an empty hash and so is never trusted; any change of content stops
    // the stored hash from matching.
    return !stored.empty() && stored == ContentHash(document);
}

void TrustDocument(const std::filesystem::path& document)
{
    const std::string hash = ContentHash(document);
    if (!hash.empty())
        Profile::Application().WriteString(kTrustSection, PathKey(document), hash);
}

// The first prompt defaults to No. Only after a Yes, and only for a saved document, is the user
// asked to trust it until its content changes.
bool ConsentToRun(const AutoCommandHost& host, const std::string& what)
{
    const std::filesystem::path doc = host.DocumentPath();
    if (IsDocumentTrusted(doc))
        return true;
    const std::string name = doc.empty() ? std::string("（未保存的文档）") : doc.filename().string();
    const std::string question = "文档“" + name + "”要" + what + "\n\n只有信任这个文档时才应允许。是否允许？";
    if (ShowComponentMessage(question, PromptIcon::Warning, PromptButtons::YesNoDefaultNo) != PromptAnswer::Yes)
        return false;
    if (!doc.empty()
        && ShowComponentMessage("以后信任文档“" + name + "”，在它的内容改变之前不再询问？", PromptIcon::Question,
               PromptButtons::YesNoDefaultNo)
            == PromptAnswer::Yes)
        TrustDocument(doc);
    return true;
}

// A trailing ';' is dropped, so "A();B();" gives two commands. Empty pieces stay, so "A();;B()"
// gives three with an empty middle one. Text over kMaxCommandListBytes gives no commands, and at
// most kMaxCommands are returned.
std::vector<std::string> SplitCommandList(std::string_view text)
{
    std::vector<std::string> out;
    if (text.size() > kMaxCommandListBytes)
        return out;
    if (!text.empty() && text.back() == ';')
        text.remove_suffix(1);
    size_t from = 0;
    while (out.size() < kMaxCommands) {
        const size_t semi = text.find(';', from);
        out.emplace_back(text.substr(from, semi == std::string_view::npos ? std::string_view::npos : semi - from));
        if (semi == std::string_view::npos)
            break;
        from = semi + 1;
    }
    return out;
}

bool RunCommandList(AutoCommandHost& host, std::string_view text)
{
    if (text.size() > kMaxCommandListBytes) {
        Tell(41520);
        return false;
    }
    bool all = true;
    for (const std::string& command : SplitCommandList(text))
        all = RunAutoCommand(host, command, false) && all;
    return all;
}

bool RunAutoCommand(AutoCommandHost& host, std::string_view textIn, bool checkOnly)
{
    const std::string_view text = Trim(textIn);
    if (text.empty())
        return true;
    if (text.size() > kMaxCommandBytes) {
        Tell(41520);
        return false;
    }
    // The name runs up to the first '(', and the arguments run from there up to the final ')'.
    const size_t open = text.find('(');
    if (open == std::string_view::npos) {
        Tell(41518, PromptIcon::Error);
        return false;
    }
    if (text.back() != ')') {
        Tell(41519);
        return false;
    }
    if (std::count(text.begin(), text.end(), '(') > kMaxParentheses) {
        Tell(41520);
        return false;
    }
    const std::string name = Upper(Trim(text.substr(0, open)));
    const std::string_view inner = text.substr(open + 1, text.size() - open - 2);
    // The count is one more than the commas and ')' inside the arguments: "BEEP()" gives 1,
    // "MENU(a,b)" gives 2, and "FIND(f(x))" gives 2, so it is refused.
    const auto pieces = 1 + std::count_if(inner.begin(), inner.end(), [](char c) { return c == ',' || c == ')'; });
    const Known* known = FindCommand(name);
    if (!known) {
        Tell(41520);
        return false;
    }
    if (!known->anyArguments && pieces != 1) {
        Tell(41521);
        return false;
    }
    // checkOnly stops after the syntax, name and argument-count checks, before anything runs.
    if (checkOnly)
        return true;
    const std::string arg(inner);

    if (name == "OPENFILE") {
        const std::filesystem::path file = ResolveOpenFileName(arg, host.DocumentPath());
        if (file.empty()) {
            Tell(41550);
            return false;
        }
        // A file whose name contains ".MRL", in any case, is opened by the host with no consent
        // prompt; any other file needs consent and opens through the shell.
        if (Upper(file.filename().string()).find(".MRL") != std::string::npos) {
            host.OpenDocument(file);
            return true;
        }
        if (!ConsentToRun(host, "打开文件：" + file.string()))
            return false;
        if (!host.ShellOpen(file.string())) {
            Tell(41550);
            return false;
        }
        return true;
    }
    if (name == "WINEXEC")
        return StartCommandLine(host, arg);
    if (name == "EMAIL")
        return OpenAddress(host, "mailto:" + std::string(Trim(arg)));
    if (name == "HOMEPAGE" || name == "HYPERLINK")
        return OpenAddress(host, arg);
    if (name == "GOTOPAGE") {
        const std::string_view digits = Trim(arg);
        int n = 0;
        // The whole trimmed argument must be a decimal number from 1 to the page count: "3" is
        // taken, while "3a", "0" and an empty argument are not.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n < 1
            || n > host.PageCount()) {
            Tell(41627);
            return false;
        }
        host.GotoPage(n);
        return true;
    }
    if (name == "FINDINTBL") {
        if (!host.FindFirstTable()) {
            Tell(41665);
            return false;
        }
        return true;
    }
    // The remaining commands post fixed command codes or call the host directly; they return true
    // whatever the host does.
    if (name == "ACTIVESHEET")
        host.ActivateSheet(arg);
    else if (name == "PAGEUP" || name == "PAGEDOWN")
        host.ScrollPage(name == "PAGEUP" ? -1 : 1);
    else if (name == "BEEP")
        host.Beep();
    else if (name == "SAVE")
        host.PostCommand(57603);
    else if (name == "SAVEAS")
        host.PostCommand(57604);
    else if (name == "PRINT")
        host.PostCommand(57607);
    else if (name == "PREVIEW")
        host.PostCommand(57609);
    else if (name == "PAGESETUP")
        host.PostCommand(2873);
    else if (name == "OPENFILEDLG")
        host.PostCommand(57601);
    else if (name == "NEWFILE")
        host.PostCommand(57600);
    else if (name == "ADDNEWPAGE")
        host.PostCommand(2915);
    else if (name == "ADDNEWSHEET")
        host.PostCommand(33357);
    else if (name == "FIND")
        host.PostCommand(57636);
    else if (name == "REPLACE")
        host.PostCommand(57641);
    else if (name == "EXIT")
        host.PostCommand(57665);
    // CLOSEFILE, SENDFILE, FULLSCREEN, CHECKBOX and MENU do nothing here.
    return true;
}

} // namespace mirel
