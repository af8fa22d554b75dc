/*
 * Parses the arguments into a CommandLine and runs the headless actions on each listed file.
 * ParseCommandLine reads the arguments once; a later action option replaces an earlier one.
 * RunHeadless then reads a "-" password from standard input, installs a scripted prompt for the
 * whole run and dispatches on the action. Documents come through Load, which reports its own
 * failure; ConvertOne picks the writer by format and OutputPath names each result. Every file
 * counts as a success or a failure on its own, and any failure makes the exit code 1.
 */
#include "app/command_line.h"

#include "app/document_text.h"
#include "export/docx/docx_export.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/document_source.h"
#include "persist/native_file.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "print/print_job.h"
#include "render/document_dump.h"
#include "render/page_renderer.h"

#include <QImage>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <strings.h>

namespace fs = std::filesystem;

namespace mirel {

namespace {

// Pixels per inch for the PNG pages.
constexpr int kExportDpi = 150;

bool IsKnownFormat(const std::string& f)
{
    // Any other --convert-to value makes the parse Invalid.
    return f == "qwd" || f == "png" || f == "pdf" || f == "txt" || f == "docx";
}

bool IsRemoteName(const std::string& name)
{
    auto starts = [&](const char* prefix) {
        const size_t n = std::strlen(prefix);
        return name.size() >= n && strncasecmp(name.c_str(), prefix, n) == 0;
    };
    // "ftp:" carries no slashes, so the "FTP:NAME" form of the usage text counts as remote.
    return starts("http://") || starts("https://") || starts("ftp:");
}

// Where the converted form of `input` goes: the output folder (or the
// input's own folder; the current one for remote names) with the new
// extension; pages get "-N" before it.
fs::path OutputPath(const CommandLine& cmd, const std::string& input, const std::string& suffix)
{
    const bool remote = IsRemoteName(input);
    std::string name = input;
    if (remote)
        name = name.substr(name.find_last_of("/:") + 1);
    const fs::path in(name);
    fs::path dir = cmd.outDir;
    if (dir.empty())
        dir = (!remote && in.has_parent_path()) ? in.parent_path() : fs::path(".");
    const std::string stem = in.stem().string();
    return dir / ((stem.empty() ? std::string("document") : stem) + suffix);
}

void Fail(const std::string& file, const std::string& message)
{
    // std::endl flushes, so each message shows at once even when standard output is buffered
    // differently.
    std::cerr << file << ": " << message << std::endl;
}

SourceSettings SettingsOf(const CommandLine& cmd)
{
    SourceSettings s;
    s.ftp.address = cmd.ftpServer;
    s.ftp.user = cmd.ftpUser;
    s.ftp.password = cmd.ftpPassword;
    // Passive mode unless --ftp-active was given.
    s.ftp.passive = !cmd.ftpActive;
    return s;
}

// Opens any name the program opens: a local file of any kind it reads, an
// address, or "FTP:" and a name on the given server.
std::unique_ptr<CMirelData> Load(const CommandLine& cmd, const std::string& input)
{
    // Passwords are kept as GBK in documents.
    LoadedDocument loaded = LoadDocumentFile(input, SettingsOf(cmd), Utf8ToGbk(cmd.password).text);
    // "refused" stands in when the loader gives no reason.
    if (!loaded.document)
        Fail(input, loaded.error.empty() ? "refused" : loaded.error);
    // Null after a failure; callers count it without reporting again, since the message is already
    // out.
    return std::move(loaded.document);
}

bool ConvertOne(const CommandLine& cmd, const std::string& input)
{
    const std::unique_ptr<CMirelData> loaded = Load(cmd, input);
    if (!loaded)
        return false;
    CMirelData& doc = *loaded;
    // Each branch prints the written path on standard output only on success, and a failure stops
    // at its first error.
    if (cmd.format == "pdf") {
        const fs::path out = OutputPath(cmd, input, ".pdf");
        std::string error;
        if (!WriteDocumentPdf(doc, out, &error, cmd.mirror)) {
            Fail(out.string(), error.empty() ? "cannot write the PDF" : error);
            return false;
        }
        std::cout << out.string() << '\n';
        return true;
    }
    if (cmd.format == "txt") {
        const fs::path out = OutputPath(cmd, input, ".txt");
        const FileOutcome written = WriteFileAtomically(out.string(), DocumentPlainText(doc));
        if (!written.ok()) {
            Fail(out.string(), written.message);
            return false;
        }
        std::cout << out.string() << '\n';
        return true;
    }
    if (cmd.format == "docx") {
        const fs::path out = OutputPath(cmd, input, ".docx");
        DocxReport report;
        const FileOutcome saved = SaveDocx(out.string(), doc, &report);
        if (!saved.ok()) {
            Fail(out.string(), saved.message);
            return false;
        }
        // A non-empty summary goes to standard error, but the file still counts as converted.
        if (const std::string left = report.Summary(); !left.empty())
            std::cerr << out.string() << ": " << left << std::endl;
        std::cout << out.string() << '\n';
        return true;
    }
    if (cmd.format == "qwd") {
        const fs::path out = OutputPath(cmd, input, ".qwd");
        const FileOutcome saved = SaveNativeFile(out.string(), doc);
        if (!saved.ok()) {
            Fail(out.string(), saved.message);
            return false;
        }
        std::cout << out.string() << '\n';
        return true;
    }
    // png: one image a page, numbered over all work forms.
    int n = 0;
    for (int w = 0; w < doc.WorkFormCount(); ++w) {
        const CWorkForm& wf = *doc.GetWorkForm(w);
        for (int p = 0; p < wf.PageCount(); ++p) {
            // Numbers run on across work forms: forms of 2 and 3 pages give "-1" to "-5", so
            // "a/report.qwd" yields "a/report-1.png" to "a/report-5.png".
            const fs::path out = OutputPath(cmd, input, std::string("-").append(std::to_string(++n)).append(".png"));
            const QImage image = RenderPageImage(wf, p, kExportDpi, 100, cmd.mirror);
            // The first page that fails stops the rest; pages already written stay on disk.
            if (image.isNull() || !image.save(QString::fromStdString(out.string()), "PNG")) {
                Fail(out.string(), "cannot write the image");
                return false;
            }
            std::cout << out.string() << '\n';
        }
    }
    return true;
}

// Prints every page of the document (or those of --print-pages) to the
// queue; the queue's own reason goes to standard error on failure.
bool PrintOne(const CommandLine& cmd, const std::string& input)
{
    const std::unique_ptr<CMirelData> loaded = Load(cmd, input);
    if (!loaded)
        return false;
    print::QueueJob job;
    job.queue = cmd.printQueue;
    job.pageRange = cmd.printPages;
    // The job is titled with the file name alone, without its folder.
    job.title = fs::path(input).filename().string();
    job.options.mirror = cmd.mirror;
    const print::PrintOutcome printed = print::PrintToQueue(*loaded, job);
    if (!printed.ok) {
        Fail(input, printed.message);
        return false;
    }
    // Reports the job as "input: QUEUE-ID (sheets)" on standard output.
    std::cout << input << ": " << cmd.printQueue << "-" << printed.jobId << " (" << printed.sheets << ")\n";
    return true;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine cmd;
    // Marks the result Invalid and returns a copy of it; each caller returns that at once, so
    // parsing stops at the first error.
    auto invalid = [&](const std::string& why) {
        cmd.action = CommandLine::Action::Invalid;
        cmd.error = why;
        return cmd;
    };
    // Action options simply overwrite each other, so "--new --dump f" ends as Dump with one file.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            cmd.action = CommandLine::Action::Help;
        } else if (a == "--new") {
            cmd.action = CommandLine::Action::New;
        } else if (a == "--dump") {
            cmd.action = CommandLine::Action::Dump;
        } else if (a == "--convert-to") {
            if (i + 1 >= args.size())
                return invalid("--convert-to needs a format");
            cmd.action = CommandLine::Action::Convert;
            // The pre-increment consumes the value, so the loop does not read it again as an
            // option or file.
            cmd.format = args[++i];
            if (!IsKnownFormat(cmd.format))
                return invalid("unknown format: " + cmd.format);
        } else if (a == "--print") {
            if (i + 1 >= args.size())
                return invalid("--print needs a print queue");
            cmd.action = CommandLine::Action::Print;
            cmd.printQueue = args[++i];
        } else if (a == "--print-pages") {
            if (i + 1 >= args.size())
                return invalid("--print-pages needs a page range such as 2-5");
            cmd.printPages = args[++i];
        } else if (a == "--ftp-server" || a == "--ftp-user" || a == "--ftp-password") {
            if (i + 1 >= args.size())
                return invalid(a + " needs a value");
            // A reference to the chosen field lets the three FTP options share one check and one
            // assignment.
            std::string& field = a == "--ftp-server" ? cmd.ftpServer
                : a == "--ftp-user"                  ? cmd.ftpUser
                                                     : cmd.ftpPassword;
            field = args[++i];
        } else if (a == "--password") {
            if (i + 1 >= args.size())
                return invalid("--password needs a value (or - to read it from standard input)");
            cmd.password = args[++i];
        } else if (a == "--mirror") {
            cmd.mirror = true;
        } else if (a == "--ftp-active") {
            cmd.ftpActive = true;
        } else if (a == "--outdir") {
            if (i + 1 >= args.size())
                return invalid("--outdir needs a folder");
            cmd.outDir = args[++i];
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return invalid("unknown option: " + a);
        } else {
            cmd.files.push_back(a);
        }
    }
    // Only the window and help actions may run without files; "--print q" alone is refused.
    if (cmd.action != CommandLine::Action::Window && cmd.action != CommandLine::Action::Help && cmd.files.empty())
        return invalid("no file given");
    return cmd;
}

std::string UsageText()
{
    return "usage: lanzhou [FILE...]\n"
           "       lanzhou --new FILE.qwd\n"
           "       lanzhou --convert-to qwd|pdf|png|txt|docx [--outdir DIR] [--mirror] FILE...\n"
           "       --mirror prints pdf and png pages as left-right mirrored pictures\n"
           "       FILE may be a path, an http:// or https:// address, or FTP:NAME with\n"
           "       --ftp-server HOST[:PORT] --ftp-user USER --ftp-password PASSWORD [--ftp-active]\n"
           "       lanzhou --print QUEUE [--print-pages 2-5] FILE...\n"
           "       prints to a print queue; pages are numbered over all work forms\n"
           "       lanzhou --dump FILE\n"
           "       --password PASSWORD opens documents that have a file password\n"
           "       (--password - reads it from the first line of standard input)\n";
}

int RunHeadless(const CommandLine& given)
{
    // A copy, so the password read from standard input can replace the "-".
    CommandLine cmd = given;
    if (cmd.password == "-") {
        cmd.password.clear();
        std::getline(std::cin, cmd.password);
        // Drops a carriage return, so a line typed or piped with CRLF endings gives the same
        // password.
        if (!cmd.password.empty() && cmd.password.back() == '\r')
            cmd.password.pop_back();
    }
    // Messages go to standard error; questions get their default answer.
    ScriptedPrompt prompt;
    prompt.SetEcho(true);
    prompt.SetRecording(false);
    // The prompt stays installed until this function returns, for every file handled.
    ScopedPrompt scope(prompt);

    int failures = 0;
    switch (cmd.action) {
    case CommandLine::Action::Help:
        std::cout << UsageText();
        return 0;
    case CommandLine::Action::Invalid:
        std::cerr << cmd.error << '\n' << UsageText();
        // Exit code 2 sets a usage error apart from file failures, which give 1.
        return 2;
    case CommandLine::Action::New:
        // Writes a new, empty document at each path given.
        for (const std::string& f : cmd.files) {
            CMirelData doc;
            const FileOutcome saved = SaveNativeFile(f, doc);
            if (!saved.ok()) {
                Fail(f, saved.message);
                ++failures;
            }
        }
        break;
    case CommandLine::Action::Dump:
        for (const std::string& f : cmd.files) {
            // Load has already reported a failed file, so only the count goes up here.
            if (const std::unique_ptr<CMirelData> doc = Load(cmd, f))
                std::cout << DumpDocument(*doc);
            else
                ++failures;
        }
        break;
    case CommandLine::Action::Convert:
        // The output folder is made when it is missing, as other office
        // suites do.
        if (!cmd.outDir.empty()) {
            std::error_code ec;
            fs::create_directories(cmd.outDir, ec);
            if (ec) {
                Fail(cmd.outDir, ec.message());
                return 1;
            }
        }
        for (const std::string& f : cmd.files)
            failures += ConvertOne(cmd, f) ? 0 : 1;
        break;
    case CommandLine::Action::Print:
        for (const std::string& f : cmd.files)
            failures += PrintOne(cmd, f) ? 0 : 1;
        break;
    // The window action has nothing to do without a window and ends with exit code 0.
    case CommandLine::Action::Window:
        break;
    }
    return failures ? 1 : 0;
}

} // namespace mirel
