// Command lists of buttons and clickable text, as documents carry them: run
// by the interpreter with every question answered Yes, against a host that
// records instead of starting anything. Any text ends in a run or a
// message, within the limits on count, length and nesting; OpenFile names
// never resolve outside the document's folder or into system folders.
#include "graphics/auto_command.h"
#include "platform/prompt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

class Host : public mirel::AutoCommandHost {
public:
    int PageCount() const override { return 3; }
    std::filesystem::path DocumentPath() const override { return "/tmp/fuzz-doc/a.mrl"; }
    bool StartProgram(const std::string&, const std::vector<std::string>&, const std::filesystem::path&) override
    {
        return true;
    }
    bool ShellOpen(const std::string&) override { return true; }
};

struct World {
    World()
    {
        prompt.SetRecording(false);
        prompt.SetDefaultAnswer(mirel::PromptButtons::YesNoDefaultNo, mirel::PromptAnswer::Yes);
        mirel::SetCurrentPrompt(&prompt);
        // Trust is looked up in settings of a folder of its own.
        setenv("MIREL_CONFIG_DIR", "/tmp/fuzz-doc/config", 1);
    }
    mirel::ScriptedPrompt prompt;
    Host host;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    mirel::RunCommandList(world.host, text);
    for (const std::string& command : mirel::SplitCommandList(text))
        mirel::RunAutoCommand(world.host, command, true);
    const std::filesystem::path found = mirel::ResolveOpenFileName(text, world.host.DocumentPath());
    if (!found.empty()) {
        const std::string s = found.lexically_normal().string();
        if (s.find("..") != std::string::npos || s.rfind("/etc", 0) == 0 || s.rfind("/proc", 0) == 0)
            std::abort();
    }
    return 0;
}
