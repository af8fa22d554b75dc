/*
 * Opens RTF data into a fresh document. The bytes must start as RTF; a Reader reads them into the
 * first work form, which is laid out once, and tables running past their columns are then cut.
 * ImportRtfFile reads the file within kMaxRtfBytes and reports how many characters became "?".
 * InstallRtfImporter registers it.
 */
#include "import/rtf/rtf_import.h"

#include "import/common/document_builder.h"
#include "import/common/table_pages.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/document_source.h"
#include "persist/text_import.h"
#include "platform/messages.h"
#include "platform/prompt.h"

#include <new>

namespace mirel::rtf {

namespace {

bool LooksLikeRtf(std::string_view data)
{
    // A UTF-8 byte order mark and leading blanks are skipped before looking for "{\rtf".
    if (data.starts_with("\xEF\xBB\xBF"))
        data.remove_prefix(3);
    while (
        !data.empty() && (data.front() == ' ' || data.front() == '\t' || data.front() == '\r' || data.front() == '\n'))
        data.remove_prefix(1);
    return data.starts_with("{\\rtf");
}

} // namespace

std::string LostCharactersMessage(std::size_t count)
{
    return std::to_string(count) + "个字符无法用中文编码(GBK)表示，已显示为“?”。";
}

ImportResult ImportRtfBytes(std::string_view data, CMirelData& fresh)
{
    ImportResult result;
    CWorkForm* wf = fresh.GetWorkForm(0);
    // Data that is not RTF, a missing work form or one without a body text column all fail before
    // any reading.
    if (!LooksLikeRtf(data) || !wf || !import::BodyStart(*wf)) {
        result.outcome = { FileOutcome::Status::Failed, Message(61697) };
        return result;
    }
    try {
        Reader reader(*wf);
        reader.Read(data);
        // Stats, layout and table cutting happen only when Read returns; running out of memory
        // inside Read skips all three.
        result.stats = reader.Stats();
        import::LayOutImported(*wf);
        import::ContinueTallTables(*wf);
    } catch (const std::bad_alloc&) {
        // What was read stays; the user is told it is not all.
        result.outcome = { FileOutcome::Status::Failed, Message(61706) };
    }
    return result;
}

FileOutcome ImportRtfFile(const std::string& path, CMirelData& fresh)
{
    std::string bytes;
    if (FileOutcome read = ReadTextFile(path, bytes, kMaxRtfBytes); !read.ok())
        return read;
    ImportResult result = ImportRtfBytes(bytes, fresh);
    // The lost-character message is shown only for a successful import that lost at least one
    // character.
    if (result.outcome.ok() && result.stats.lostCharacters > 0)
        ShowComponentMessage(LostCharactersMessage(result.stats.lostCharacters), PromptIcon::Information);
    return result.outcome;
}

void InstallRtfImporter()
{
    SetRtfImporter(&ImportRtfFile);
}

} // namespace mirel::rtf
