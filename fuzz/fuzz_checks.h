#pragma once
// What the archive fuzzers check for one input, shared with the test that
// runs every seed of fuzz/corpus in the ordinary (sanitizer) suite: any
// bytes are read or refused whole, and what was read writes bytes that read
// back to the same bytes. A broken promise aborts.
#include "model/mirel_data.h"
#include "persist/native_file.h"
#include "platform/prompt.h"
#include "text/format_text.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace mirel::fuzz {

// A native document; true when it was read. `also` is given the document
// read, for more checks of its own.
inline bool CheckDocumentBytes(std::string_view bytes, void (*also)(const CMirelData&) = nullptr)
{
    static ScriptedPrompt prompt; // answers every question with its default
    prompt.SetRecording(false);
    ScopedPrompt scope(prompt);

    CMirelData doc;
    if (!ReadNativeBytes(bytes, doc, {}, false).ok())
        return false;
    const std::string first = NativeBytes(doc);
    CMirelData again;
    if (!ReadNativeBytes(first, again, doc.filePassword, false).ok())
        std::abort(); // what we wrote must read back
    if (NativeBytes(again) != first)
        std::abort(); // and write the same bytes again
    if (also)
        also(doc);
    return true;
}

// Formatted text from the clipboard; true when it was read.
inline bool CheckFormatTextBytes(std::string_view bytes)
{
    std::vector<FormatRun> runs;
    if (!ReadFormatText(bytes, runs))
        return false;
    std::vector<FormatRun> again;
    if (!ReadFormatText(WriteFormatText(runs), again))
        std::abort();
    return true;
}

} // namespace mirel::fuzz
