/*
 * Prompts for a work form's password through the current Prompt. AskSheetPassword loops until the
 * typed text, converted from UTF-8 to GBK, matches the stored password or the user cancels.
 * AskNewSheetPassword asks once and returns the new password in GBK.
 */
#include "view/dialogs/sheet_password.h"

#include "model/password.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"

namespace mirel {

namespace {
// The most characters AskText lets the user type, both when checking a password and when setting a
// new one.
constexpr int kMaxPasswordLength = 20;
constexpr char kPasswordLabel[] = "&P.密码:";
constexpr char kNewPasswordLabel[] = "&N.新密码:";
// A password whose first character is not printable ASCII would not read
// back from the file: the work form could never be opened again.
constexpr char kUnstorablePassword[] = "密码须以英文字母、数字或符号开头。";
} // namespace

bool AskSheetPassword(const std::string& expectedGbk)
{
    Prompt& prompt = CurrentPrompt();
    for (;;) {
        const std::optional<std::string> entry
            = prompt.AskText(Message(41670), kPasswordLabel, "", true, kMaxPasswordLength);
        if (!entry)
            return false;
        // The comparison is byte for byte on the converted text.
        if (Utf8ToGbk(*entry).text == expectedGbk)
            return true;
        prompt.MessageBox(kComponentCaption, Message(41668), PromptIcon::Error, PromptButtons::Ok);
    }
}

std::optional<std::string> AskNewSheetPassword()
{
    Prompt& prompt = CurrentPrompt();
    const std::optional<std::string> entry
        = prompt.AskText(Message(41670), kNewPasswordLabel, "", true, kMaxPasswordLength);
    if (!entry)
        return std::nullopt;
    const std::string gbk = Utf8ToGbk(*entry).text;
    // An empty entry skips the check and comes back as an empty string, not as nothing, which is
    // how removal is told apart from cancelling.
    if (!gbk.empty() && !CanStorePassword(gbk)) {
        prompt.MessageBox(kComponentCaption, kUnstorablePassword, PromptIcon::Error, PromptButtons::Ok);
        return std::nullopt;
    }
    return gbk;
}

} // namespace mirel
