#pragma once
// The headless commands of `lanzhou`: new documents, batch conversion,
// printing to a print queue and the structure dump. Each file is handled on its own: one that fails gives
// its message on standard error and a non-zero exit, the others go on.
#include <string>
#include <vector>

namespace mirel {

struct CommandLine {
    enum class Action { Window, New, Convert, Dump, Print, Help, Invalid };
    Action action = Action::Window;
    std::string format; // for Convert: qwd, png, pdf, txt or docx
    std::string ftpServer, ftpUser, ftpPassword; // for "FTP:" names
    bool ftpActive = false;
    bool mirror = false; // for Convert to pdf or png: pages as mirrored pictures
    std::string outDir; // for Convert; empty = beside each input
    std::string printQueue; // for Print: the print queue
    std::string printPages; // for Print: a page range such as "2-5"; empty = all
    // The file password for documents that have one (UTF-8); "-" reads it
    // from the first line of standard input.
    std::string password;
    std::vector<std::string> files;
    std::string error; // for Invalid
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

// Runs a headless action; returns the process exit code.
int RunHeadless(const CommandLine& cmd);

} // namespace mirel
