/*
 * Holds the process-wide Prompt in an atomic pointer, falling back to a ScriptedPrompt built on
 * first use that echoes to standard error and records nothing. ScriptedPrompt answers each kind of
 * call from its own queue, front first, and otherwise from a default. For message boxes a queued
 * answer the buttons do not offer is consumed but replaced by the default. Each call may be echoed
 * as one line on standard error and recorded as a Call holding its arguments and the reply given.
 */
#include "platform/prompt.h"

#include "platform/messages.h"

#include <atomic>
#include <cstdio>

namespace mirel {
namespace {

ScriptedPrompt& DefaultPrompt()
{
    // The lambda runs once on first use; a function-local static is initialized once even with
    // concurrent callers.
    static ScriptedPrompt prompt = [] {
        ScriptedPrompt p;
        p.SetEcho(true);
        p.SetRecording(false); // a long-running process must not grow a log
        return p;
    }();
    return prompt;
}

std::atomic<Prompt*> g_current { nullptr };

// Cuts UTF-8 text after `maxChars` code points.
std::string CutToCharacters(std::string text, int maxChars)
{
    // Zero or a negative limit returns the text unchanged.
    if (maxChars <= 0)
        return text;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Counts only bytes that start a code point, not 10xxxxxx continuation bytes, and cuts at
        // the start of code point maxChars + 1, so a multi-byte character is never split: "a中b"
        // with maxChars 2 is cut at byte 4, leaving "a中".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == static_cast<std::size_t>(maxChars)) {
                text.resize(i);
                break;
            }
            ++chars;
        }
    }
    return text;
}

void Echo(std::string_view caption, std::string_view text, const char* what)
{
    // %.*s prints each view by its length, since string_view data need not end in a NUL.
    std::fprintf(stderr, "%.*s [%s]: %.*s\n", static_cast<int>(caption.size()), caption.data(), what,
        static_cast<int>(text.size()), text.data());
}

} // namespace

bool IsOffered(PromptButtons buttons, PromptAnswer answer)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return answer == PromptAnswer::Ok;
    case PromptButtons::OkCancel:
        return answer == PromptAnswer::Ok || answer == PromptAnswer::Cancel;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoDefaultNo:
        return answer == PromptAnswer::Yes || answer == PromptAnswer::No;
    case PromptButtons::YesNoCancel:
        // YesNoCancel offers every answer except Ok.
        return answer != PromptAnswer::Ok;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

Prompt& CurrentPrompt()
{
    Prompt* p = g_current.load();
    return p ? *p : DefaultPrompt();
}

Prompt* SetCurrentPrompt(Prompt* prompt)
{
    return g_current.exchange(prompt);
}

PromptAnswer ShowComponentMessage(std::string_view text, PromptIcon icon, PromptButtons buttons)
{
    return CurrentPrompt().MessageBox(kComponentCaption, text, icon, buttons);
}

ScriptedPrompt::ScriptedPrompt()
    : defaults_ { { PromptButtons::Ok, PromptAnswer::Ok }, { PromptButtons::OkCancel, PromptAnswer::Cancel },
        { PromptButtons::YesNo, PromptAnswer::No }, { PromptButtons::YesNoCancel, PromptAnswer::Cancel },
        { PromptButtons::YesNoDefaultNo, PromptAnswer::No } }
{
}

void ScriptedPrompt::SetDefaultAnswer(PromptButtons buttons, PromptAnswer answer)
{
    // An answer the buttons do not offer is ignored, so each default stays one of its box's
    // buttons.
    if (IsOffered(buttons, answer))
        defaults_[buttons] = answer;
}

PromptAnswer ScriptedPrompt::MessageBox(
    std::string_view caption, std::string_view text, PromptIcon icon, PromptButtons buttons)
{
    // operator[] finds an entry for each enumerator because the constructor fills all five.
    PromptAnswer answer = defaults_[buttons];
    if (!answers_.empty()) {
        const PromptAnswer queued = answers_.front();
        // The front answer is popped even when unusable, so a Yes queued for an OK/Cancel box is
        // spent on that box, which then gets its default.
        answers_.pop_front();
        if (IsOffered(buttons, queued))
            answer = queued;
    }
    if (echo_)
        Echo(caption, text, ToString(icon));
    if (record_) {
        Call call;
        call.kind = Kind::Message;
        call.caption = caption;
        call.text = text;
        call.icon = icon;
        call.buttons = buttons;
        call.answer = answer;
        calls_.push_back(std::move(call));
    }
    return answer;
}

std::optional<std::string> ScriptedPrompt::AskText(
    std::string_view caption, std::string_view label, std::string_view initial, bool password, int maxLength)
{
    // An empty queue falls back to defaultReply_; a queued nullopt stands for Cancel and skips the
    // cut below.
    std::optional<std::string> reply = defaultReply_;
    if (!replies_.empty()) {
        reply = std::move(replies_.front());
        replies_.pop_front();
    }
    // Default replies are cut to maxLength as well as queued ones.
    if (reply)
        reply = CutToCharacters(std::move(*reply), maxLength);
    if (echo_)
        Echo(caption, label, "text");
    if (record_) {
        Call call;
        call.kind = Kind::Text;
        call.caption = caption;
        call.text = label;
        call.initial = initial;
        call.password = password;
        call.maxLength = maxLength;
        call.reply = reply;
        calls_.push_back(std::move(call));
    }
    return reply;
}

std::optional<std::uint32_t> ScriptedPrompt::AskColor(std::string_view caption, std::uint32_t initial)
{
    // With no colour queued the result stays nullopt, a Cancel; there is no default colour.
    std::optional<std::uint32_t> color;
    if (!colors_.empty()) {
        color = colors_.front();
        colors_.pop_front();
    }
    if (echo_)
        Echo(caption, "", "colour");
    if (record_) {
        Call call;
        call.kind = Kind::Color;
        call.caption = caption;
        call.initialColor = initial;
        call.color = color;
        calls_.push_back(std::move(call));
    }
    return color;
}

const char* ToString(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information:
        return "information";
    case PromptIcon::Warning:
        return "warning";
    case PromptIcon::Error:
        return "error";
    case PromptIcon::Question:
        return "question";
    }
    return "?";
}

const char* ToString(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return "ok";
    case PromptButtons::OkCancel:
        return "ok/cancel";
    case PromptButtons::YesNo:
        return "yes/no";
    case PromptButtons::YesNoCancel:
        return "yes/no/cancel";
    case PromptButtons::YesNoDefaultNo:
        return "yes/no (no)";
    }
    return "?";
}

const char* ToString(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::Ok:
        return "ok";
    case PromptAnswer::Cancel:
        return "cancel";
    case PromptAnswer::Yes:
        return "yes";
    case PromptAnswer::No:
        return "no";
    }
    return "?";
}

} // namespace mirel
