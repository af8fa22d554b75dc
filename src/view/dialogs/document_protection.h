#pragma once
// Protecting a document (read-only or fill-in form, with a password that
// lifts it) and setting its file password. The frame's command 33078 and
// the host's ProtectDocument run ProtectDocument; the host's
// SetFilePassword runs EditFilePassword.
//
// The dialogs are Qt dialogs; tests put their own answers in their place
// with the Set…Runner functions. Passwords are UTF-8 at the dialogs and GBK
// in the document, as the file keeps them.
#include <functional>
#include <optional>
#include <string>

class CMirelData;

namespace mirel {

inline constexpr int kMaxPasswordChars = 20;

// What the protection dialog "保护文档" gives back on OK.
struct ProtectionChoice {
    int mode = 0; // 1 read-only, 2 fill-in form, 0 when no mode was chosen
    std::string password; // "&N.新密码:"
    std::string confirmation; // "&C.确认新密码:"
    bool revoke = false; // "&C.撤消保护" was pressed
};
// Shown with the current mode and password (both edits filled with it);
// nothing on Cancel.
using ProtectionDialogRunner = std::function<std::optional<ProtectionChoice>(int mode, const std::string& password)>;
void SetProtectionDialogRunner(ProtectionDialogRunner runner); // empty: the Qt dialog

// Asks for the protection password first when the document is protected
// with one (a wrong one: "错误的密码，不能撤消保护!"), then shows the
// protection dialog; on OK stores the mode and password and marks the
// document modified. False when nothing changed.
bool ProtectDocument(CMirelData& doc);

// What the file-password dialog gives back.
struct FilePasswordEntry {
    enum class Action { Set, Clear, Cancel };
    Action action = Action::Cancel;
    std::string password;
};
using FilePasswordDialogRunner = std::function<FilePasswordEntry()>;
void SetFilePasswordDialogRunner(FilePasswordDialogRunner runner); // empty: the Qt dialog

// Sets the password needed to open the file: entered, then confirmed in
// "确认密码". An empty entry is refused ("密码不能为空！") and so is one that
// the file could not keep ("加密失败!": it must start with a printable ASCII
// character and survive the file's scrambling; GBK must hold every
// character). A refused entry leaves the password as it was. "清除密码"
// removes it. True when the password changed.
bool EditFilePassword(CMirelData& doc);

} // namespace mirel
