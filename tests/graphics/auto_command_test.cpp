// The command interpreter of buttons and clickable text: syntax and its
// messages, command lists, bounds, where OpenFile may reach, and consent
// before a document starts a program (with a real process).
#include "graphics/auto_command.h"
#include "graphics/groups.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "support/test_view.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace mirel;

namespace {

// Stands in for the program: each call is recorded in the public fields below instead of acting.
// PageCount is fixed at 5, so GotoPage(3) succeeds while GotoPage(0) and GotoPage(6) are refused.
class RecordingHost : public AutoCommandHost {
public:
    void Beep() override { ++beeps; }
    void ScrollPage(int d) override { scrolls.push_back(d); }
    int PageCount() const override { return 5; }
    void GotoPage(int n) override { gone = n; }
    void PostCommand(int id) override { posted.push_back(id); }
    std::filesystem::path DocumentPath() const override { return document; }
    void OpenDocument(const std::filesystem::path& p) override { opened = p; }
    // With realPrograms off, the program and then each argument go into one flat list and success
    // is reported. With it on, the base class's own StartProgram runs the program in the given
    // folder.
    bool StartProgram(
        const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder) override
    {
        if (realPrograms)
            return AutoCommandHost::StartProgram(program, args, folder);
        started.push_back(program);
        for (const auto& a : args)
            started.push_back(a);
        return true;
    }
    // Always reports success, so a refused address shows only as an empty shellOpened, never as a
    // failed open.
    bool ShellOpen(const std::string& target) override
    {
        shellOpened.push_back(target);
        return true;
    }

    int beeps = 0;
    std::vector<int> scrolls;
    int gone = 0;
    std::vector<int> posted;
    std::filesystem::path document;
    std::filesystem::path opened;
    std::vector<std::string> started;
    std::vector<std::string> shellOpened;
    bool realPrograms = false;
};

// Each test gets a scratch tree: a config folder named through MIREL_CONFIG_DIR, and a docs folder
// holding the document 通知.mrl, a.txt, b.mrl and sub/c.txt for the OpenFile cases.
class AutoCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config = dir.path().toStdString() + "/config";
        std::filesystem::create_directories(config);
        // Set before any command runs and unset in TearDown, so other tests do not inherit this
        // scratch config folder.
        setenv("MIREL_CONFIG_DIR", config.c_str(), 1);
        folder = dir.path().toStdString() + "/docs";
        std::filesystem::create_directories(folder / "sub");
        host.document = folder / "通知.mrl";
        // The content "document" matters: the consent test checks it is unchanged and later
        // rewrites it.
        Write(host.document, "document");
        Write(folder / "a.txt", "a");
        Write(folder / "b.mrl", "b");
        Write(folder / "sub" / "c.txt", "c");
    }
    void TearDown() override { unsetenv("MIREL_CONFIG_DIR"); }

    static void Write(const std::filesystem::path& p, const std::string& text)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement.
        std::ofstream(p, std::ios::binary) << text;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const auto& c : prompt.Calls())
            out.push_back(c.text);
        return out;
    }

    QTemporaryDir dir;
    std::string config;
    std::filesystem::path folder;
    ScriptedPrompt prompt;
    // Declared after prompt because members are built in declaration order and scope is given
    // prompt; it is also destroyed before prompt.
    ScopedPrompt scope { prompt };
    RecordingHost host;
};

TEST_F(AutoCommandTest, SyntaxAndItsMessages)
{
    struct Case {
        const char* text;
        bool ok;
        // Message numbers are compared through Message(), so only their identity matters here.
        int message; // 0: none
        int beeps;
    };
    // The empty command succeeds without a beep or message, and CloseFile accepts two arguments
    // silently.
    const Case cases[] = {
        { "beep()", true, 0, 1 },
        { "  Beep()  ", true, 0, 1 },
        { "BEEP", false, 41518, 0 },
        { "BEEP(", false, 41519, 0 },
        { "BEEP(1,2)", false, 41521, 0 },
        { "GotoPage(0)", false, 41627, 0 },
        { "GotoPage(x)", false, 41627, 0 },
        { "GotoPage(6)", false, 41627, 0 },
        { "GotoPage()", false, 41627, 0 },
        { "Bogus()", false, 41520, 0 },
        { "", true, 0, 0 },
        { "CloseFile(a,b)", true, 0, 0 },
        { "FindInTbl()", false, 41665, 0 },
        { "OpenFile(missing.txt)", false, 41550, 0 },
    };
    for (const Case& c : cases) {
        prompt.ClearCalls();
        host.beeps = 0;
        // The third argument selects checking only; false runs the command through the host.
        EXPECT_EQ(RunAutoCommand(host, c.text, false), c.ok) << c.text;
        EXPECT_EQ(host.beeps, c.beeps) << c.text;
        if (c.message) {
            // A failing case must raise exactly one prompt, with the component caption.
            ASSERT_EQ(prompt.Calls().size(), 1u) << c.text;
            EXPECT_EQ(prompt.Calls()[0].text, Message(c.message)) << c.text;
            EXPECT_EQ(prompt.Calls()[0].caption, kComponentCaption);
        } else {
            EXPECT_TRUE(prompt.Calls().empty()) << c.text;
        }
    }
    // A missing "(" is a stop-icon error.
    prompt.ClearCalls();
    RunAutoCommand(host, "BEEP", false);
    EXPECT_EQ(prompt.Calls().at(0).icon, PromptIcon::Error);
    // Checking only runs nothing.
    host.beeps = 0;
    // Checking succeeds without touching the host: no beep, and WinExec starts nothing.
    EXPECT_TRUE(RunAutoCommand(host, "Beep()", true));
    EXPECT_TRUE(RunAutoCommand(host, "WinExec(touch x)", true));
    EXPECT_EQ(host.beeps, 0);
    EXPECT_TRUE(host.started.empty());
    // What the other commands do.
    EXPECT_TRUE(RunAutoCommand(host, "GotoPage(3)", false));
    EXPECT_EQ(host.gone, 3);
    EXPECT_TRUE(RunAutoCommand(host, "PageUp()", false));
    EXPECT_TRUE(RunAutoCommand(host, "Save()", false));
    EXPECT_TRUE(RunAutoCommand(host, "print()", false));
    // PageUp scrolls by -1, PageDown (below) by +1. Save and print each post one command id, in
    // call order.
    EXPECT_EQ(host.scrolls, std::vector<int> { -1 });
    EXPECT_EQ(host.posted, (std::vector<int> { 57603, 57607 }));
}

TEST_F(AutoCommandTest, CommandListsRunEveryCommand)
{
    // The trailing semicolon yields no empty command.
    EXPECT_EQ(SplitCommandList("Beep();PageDown();"), (std::vector<std::string> { "Beep()", "PageDown()" }));
    EXPECT_TRUE(RunCommandList(host, "Beep();PageDown();"));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(host.scrolls, std::vector<int> { 1 });
    EXPECT_TRUE(prompt.Calls().empty());

    host.beeps = 0;
    // An unknown command makes the whole list fail with one message, but the later Beep still
    // runs.
    EXPECT_FALSE(RunCommandList(host, "Bogus();Beep()"));
    EXPECT_EQ(Messages(), std::vector<std::string> { Message(41520) });
    EXPECT_EQ(host.beeps, 1);
}

TEST_F(AutoCommandTest, InputIsBounded)
{
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "Beep();";
    RunCommandList(host, many);
    // Of the 100 commands only the first kMaxCommands run.
    EXPECT_EQ(host.beeps, static_cast<int>(kMaxCommands));

    host.beeps = 0;
    prompt.ClearCalls();
    // A list one byte over kMaxCommandListBytes is refused even though it holds only empty
    // commands, with the same message as an unknown command.
    EXPECT_FALSE(RunCommandList(host, std::string(kMaxCommandListBytes + 1, ';')));
    EXPECT_EQ(Messages(), std::vector<std::string> { Message(41520) });

    prompt.ClearCalls();
    // An overlong argument and deeply nested parentheses are both refused, each with its own
    // prompt, and nothing is opened.
    EXPECT_FALSE(RunAutoCommand(host, "HomePage(" + std::string(kMaxCommandBytes, 'x') + ")", false));
    EXPECT_FALSE(RunAutoCommand(host, "Beep" + std::string(20, '(') + std::string(20, ')'), false));
    EXPECT_EQ(prompt.Calls().size(), 2u);
    EXPECT_TRUE(host.shellOpened.empty());
}

TEST_F(AutoCommandTest, OpenFileStaysBesideTheDocument)
{
    struct Case {
        const char* name;
        const char* want; // relative to the document's folder; "" refused
    };
    // Backslashes become slashes and "./" or "//" are folded. Any "..", even "../docs/a.txt"
    // leading back into the folder, is refused, as are paths outside the folder, URLs, drive
    // names, missing files and folders.
    const Case cases[] = {
        { "a.txt", "a.txt" }, { "sub\\c.txt", "sub/c.txt" }, { "./sub//c.txt", "sub/c.txt" }, { "../docs/a.txt", "" },
        { "sub/../a.txt", "" }, { "/etc/passwd", "" }, { "/proc/self/environ", "" }, { "c:\\windows\\win.ini", "" },
        { "file:///etc/passwd", "" }, { "smb://server/a.txt", "" }, { "missing.txt", "" }, { "sub", "" }, // a folder
    };
    for (const Case& c : cases) {
        // Names resolve against the document's folder; an empty result means refused.
        const std::filesystem::path got = ResolveOpenFileName(c.name, host.document);
        if (*c.want)
            EXPECT_EQ(got, folder / c.want) << c.name;
        else
            EXPECT_TRUE(got.empty()) << c.name << " -> " << got;
    }
    // Relative names need a saved document.
    EXPECT_TRUE(ResolveOpenFileName("a.txt", {}).empty());
    // An absolute name of the user's own files is allowed.
    EXPECT_EQ(ResolveOpenFileName((folder / "a.txt").string(), host.document), folder / "a.txt");

    // A document of ours opens in the component without a question …
    EXPECT_TRUE(RunAutoCommand(host, "OpenFile(b.mrl)", false));
    EXPECT_EQ(host.opened, folder / "b.mrl");
    EXPECT_TRUE(prompt.Calls().empty());
    // … any other file only after Yes.
    EXPECT_FALSE(RunAutoCommand(host, "OpenFile(a.txt)", false));
    EXPECT_TRUE(host.shellOpened.empty());
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].buttons, PromptButtons::YesNoDefaultNo);
    // The question names both the target's full path and the document asking.
    EXPECT_NE(prompt.Calls()[0].text.find((folder / "a.txt").string()), std::string::npos);
    EXPECT_NE(prompt.Calls()[0].text.find("通知.mrl"), std::string::npos);
    // Two questions follow a Yes: whether to open, then whether to trust the document for later.
    prompt.QueueAnswer(PromptAnswer::Yes);
    prompt.QueueAnswer(PromptAnswer::No); // not trusted for later
    EXPECT_TRUE(RunAutoCommand(host, "OpenFile(a.txt)", false));
    EXPECT_EQ(host.shellOpened, std::vector<std::string> { (folder / "a.txt").string() });
}

TEST_F(AutoCommandTest, AddressesOfTheWebAndMailOnly)
{
    struct Case {
        const char* command;
        const char* opened; // "" refused with a beep
    };
    const Case cases[] = {
        { "HomePage(https://example.org/a)", "https://example.org/a" },
        { "HyperLink(www.example.org)", "http://www.example.org" },
        { "Email(office@example.org)", "mailto:office@example.org" },
        { "HomePage(file:///etc/passwd)", "" },
        { "HomePage(javascript:alert(1))", "" },
        { "HomePage(smb://server/share)", "" },
    };
    for (const Case& c : cases) {
        host.shellOpened.clear();
        host.beeps = 0;
        // A refusal may ask nothing, so the loop below drains leftover answers, leaving the next
        // case an empty queue.
        prompt.QueueAnswer(PromptAnswer::Yes);
        prompt.QueueAnswer(PromptAnswer::No);
        RunAutoCommand(host, c.command, false);
        while (prompt.PendingAnswers() > 0) // drop what a refusal left unasked
            prompt.MessageBox("", "", PromptIcon::Question, PromptButtons::YesNoDefaultNo);
        if (*c.opened) {
            EXPECT_EQ(host.shellOpened, std::vector<std::string> { c.opened }) << c.command;
        } else {
            EXPECT_TRUE(host.shellOpened.empty()) << c.command;
        }
    }
}

// A live button whose command starts a real program: nothing without
// consent, the program after Yes, and a trusted document is not asked
// again until its content changes.
TEST_F(AutoCommandTest, ButtonStartsAProgramOnlyWithConsent)
{
    host.realPrograms = true;
    // The marker is looked for in the document's folder, so the command's relative name must
    // resolve there for the program.
    const std::filesystem::path marker = folder / "a-marker-file";
    TButton button;
    button.SetRect(0, 0, 300, 100);
    button.SetCommand("WinExec(touch a-marker-file)");
    // Lock 1 makes the button live; an unlocked button runs nothing.
    button.SetLock(1);
    test::TestView view;
    auto click = [&] {
        EXPECT_TRUE(button.Press(&view, { 150, 50 }));
        EXPECT_TRUE(button.IsPressed());
        button.Release(&view, host);
        EXPECT_FALSE(button.IsPressed());
    };
    // The program runs apart from the test, so the marker is polled up to 100 times at 50 ms,
    // about 5 seconds in all.
    auto appears = [&] {
        for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::filesystem::exists(marker);
    };

    click(); // the scripted prompt answers No by default
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_NE(prompt.Calls()[0].text.find("touch a-marker-file"), std::string::npos);
    EXPECT_NE(prompt.Calls()[0].text.find("通知.mrl"), std::string::npos);
    // Half a second gives a wrongly started program time to leave the marker.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(std::filesystem::exists(marker));

    prompt.ClearCalls();
    // Two Yes answers: one to run the program, one to trust the document.
    prompt.QueueAnswer(PromptAnswer::Yes); // run it
    prompt.QueueAnswer(PromptAnswer::Yes); // and trust the document
    click();
    EXPECT_EQ(prompt.Calls().size(), 2u);
    EXPECT_TRUE(appears());

    // Trusted: no question, the program runs.
    std::filesystem::remove(marker);
    prompt.ClearCalls();
    // The trust stored in the settings lets the program run without any question.
    click();
    EXPECT_TRUE(prompt.Calls().empty());
    EXPECT_TRUE(appears());
    // The trust is kept in the settings, not in the document.
    std::ifstream doc(host.document);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(doc), {}), "document");

    // Changed content: asked again (No by default), nothing runs.
    std::filesystem::remove(marker);
    // Trust follows the document's content: after this rewrite the question comes back.
    Write(host.document, "document, changed");
    prompt.ClearCalls();
    click();
    EXPECT_EQ(prompt.Calls().size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(AutoCommandTest, UnlockedButtonRunsNothing)
{
    TButton button;
    button.SetRect(0, 0, 300, 100);
    button.SetCommand("Beep()");
    test::TestView view;
    EXPECT_TRUE(button.Press(&view, { 150, 50 }));
    EXPECT_FALSE(button.Release(&view, host));
    EXPECT_EQ(host.beeps, 0);
    button.SetLock(1);
    // A live diamond is missed in its corner.
    button.SetButtonShape(2);
    EXPECT_FALSE(button.Press(&view, { 5, 5 }));
    EXPECT_FALSE(button.Release(&view, host));
    EXPECT_TRUE(button.Press(&view, { 150, 50 }));
    EXPECT_TRUE(button.Release(&view, host));
    EXPECT_EQ(host.beeps, 1);
}

} // namespace
