/*
 * Asks for seal passwords before a seal may be copied or edited. ConfirmSealPassword keeps
 * prompting until the entry matches or the prompt is cancelled. MayCopyObject applies it to every
 * password found in an object and its inner objects, and MayEditSeal applies it to the edit
 * password of a single seal.
 */
#include "graphics/seal_password.h"

#include "graphics/seals.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"

#include <vector>

namespace mirel {

bool ConfirmSealPassword(const std::string& expected, std::string_view caption, std::string_view label)
{
    Prompt& prompt = CurrentPrompt();
    for (;;) {
        const std::optional<std::string> entry = prompt.AskText(caption, label, "", true, 0);
        if (!entry)
            return false;
        // The entry arrives in UTF-8 and is converted to GBK before it is compared with the stored
        // password.
        if (Utf8ToGbk(*entry).text == expected)
            return true;
        // A wrong entry shows an error and asks again; only cancelling ends the loop with false.
        ShowComponentMessage(Message(41668), PromptIcon::Error);
    }
}

namespace {

// The passwords of an object and of every object held inside it (a seal
// in a group read from a file), as deep as a file may nest them.
void CollectPasswords(CBasicObj& obj, std::vector<std::string>& out, int depth)
{
    if (std::string pw = obj.GetPassword(); !pw.empty())
        out.push_back(std::move(pw));
    // Nesting deeper than 64 levels is not searched.
    if (depth < 64)
        obj.ForEachInner([&](CBasicObj& inner) { CollectPasswords(inner, out, depth + 1); });
}

} // namespace

bool MayCopyObject(const CBasicObj& obj, std::string_view caption)
{
    std::vector<std::string> passwords;
    // The const_cast is there because CollectPasswords walks the object through non-const
    // references.
    CollectPasswords(const_cast<CBasicObj&>(obj), passwords, 0);
    // Each password found is asked for in turn, and cancelling any one of them refuses the copy.
    for (const std::string& password : passwords)
        if (!ConfirmSealPassword(
                password, caption.empty() ? std::string_view(Message(41688)) : caption, "请输入印章使用密码:"))
            return false;
    return true;
}

bool MayEditSeal(const CBasicObj& obj)
{
    std::string password;
    int32_t mark = 0;
    if (const auto* seal = DynamicCast<CSeal>(&obj)) {
        password = seal->EditPassword();
        mark = seal->MarkNumber();
    } else if (const auto* square = DynamicCast<CRectSeal>(&obj)) {
        password = square->GetPassword();
        mark = square->MarkNumber();
    }
    // Objects that are neither seal kind, and seals without a password, may be edited without
    // asking.
    if (password.empty())
        return true;
    const std::string label = "&P.请输入密码：\n注意：密码有大小写之分。\n本印章防伪标识为：" + std::to_string(mark);
    return ConfirmSealPassword(password, Message(41688), label);
}

} // namespace mirel
