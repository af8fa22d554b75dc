#pragma once
// Asking for a seal's passwords before it is edited or copied. The
// passwords are kept in the document as plain strings for compatibility
// with existing files: they stop a casual edit or copy, nothing more.
#include <string>
#include <string_view>

class CBasicObj;

namespace mirel {

// Asks with the prompt until the entry equals `expected` (GBK, byte for
// byte, case-sensitive) or the user cancels; a wrong entry shows
// "密码错误!" (error icon) and asks again. True when the right one came.
bool ConfirmSealPassword(const std::string& expected, std::string_view caption, std::string_view label);

// Whether an object may be copied (copy, cut, duplicate, group, export as
// a picture): true when it has no password, or when its password was
// entered in the "印章密码" dialog (or the one captioned `caption`).
bool MayCopyObject(const CBasicObj& obj, std::string_view caption = {});

// Whether a seal may be edited: a round seal asks for its edit password, a
// square seal for its password, each with the seal's anti-counterfeit mark
// shown. True for anything else.
bool MayEditSeal(const CBasicObj& obj);

} // namespace mirel
