#pragma once
// The command interpreter of buttons and clickable text: "Beep()",
// "GotoPage(3)", "OpenFile(报表.mrl)", "WinExec(notepad a.txt)" … A document
// is outside data, so the interpreter bounds what it reads and never starts
// a program, opens a file of another kind or an address without the user's
// consent (asked with the full command and the document's name; a document
// may be trusted until its content changes, remembered in the settings).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mirel {

// What the interpreter asks of the program around it. The defaults do
// nothing (a document without a view).
class AutoCommandHost {
public:
    virtual ~AutoCommandHost() = default;
    virtual void Beep() { }
    virtual void ScrollPage(int /*direction: -1 up, 1 down*/) { }
    virtual int PageCount() const { return 0; }
    virtual void GotoPage(int /*1-based*/) { }
    virtual void PostCommand(int /*command id*/) { }
    virtual void ActivateSheet(const std::string& /*UTF-8*/) { }
    // Selects the first table and posts find; false when there is none.
    virtual bool FindFirstTable() { return false; }
    // The document's file (empty while it was never saved).
    virtual std::filesystem::path DocumentPath() const { return {}; }
    // Opens a document of ours in the component.
    virtual void OpenDocument(const std::filesystem::path&) { }
    // Starts a program with its arguments (no shell) in `folder`; false
    // when it could not be started.
    virtual bool StartProgram(
        const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder);
    // Opens a file or an address with the program the system associates
    // with it.
    virtual bool ShellOpen(const std::string& target);
};

// Limits on what a document may hand the interpreter.
inline constexpr size_t kMaxCommandListBytes = 8192;
inline constexpr size_t kMaxCommands = 64;
inline constexpr size_t kMaxCommandBytes = 1024;
inline constexpr int kMaxParentheses = 8;

// Runs (or with checkOnly only checks) one command; messages go to the
// current prompt. Text is UTF-8.
bool RunAutoCommand(AutoCommandHost& host, std::string_view text, bool checkOnly);
// The commands of a list: cut at ";" after one trailing ";" is dropped, at
// most kMaxCommands of them.
std::vector<std::string> SplitCommandList(std::string_view text);
// Runs every command of a list in order; a failing one does not stop the
// rest. False when any failed.
bool RunCommandList(AutoCommandHost& host, std::string_view text);

// OPENFILE's name, resolved against the document's folder after it is
// normalised; empty when the name is refused (a "..", a system folder, a
// scheme) or nothing of that name exists.
std::filesystem::path ResolveOpenFileName(std::string_view name, const std::filesystem::path& documentPath);

// Consent to start or open something a document names. Asks (default No)
// unless the document file is trusted with its present content; after a
// Yes, offers to trust the document.
bool ConsentToRun(const AutoCommandHost& host, const std::string& what);
// The trust remembered for a document file: its path and content hash in
// the application settings (never in the document).
bool IsDocumentTrusted(const std::filesystem::path& document);
void TrustDocument(const std::filesystem::path& document);

} // namespace mirel
