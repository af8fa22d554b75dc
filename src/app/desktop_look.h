#pragma once
// How the program looks whatever the desktop around it: the font of its own
// texts and the icon theme of its toolbars.

namespace mirel {

// The family the program's menus, boxes and dialogs are written in, so that
// their Chinese texts show in a real CJK face under any locale (under
// C.UTF-8 fontconfig would otherwise pick a face without them).
inline constexpr char kUiFontFamily[] = "Noto Sans CJK SC";
// The icon theme used when the desktop names none.
inline constexpr char kIconTheme[] = "breeze";

// Sets the UI font (keeping the desktop's size) when the family is
// installed; false when it is not.
bool InstallUiFont();
// Chooses kIconTheme when the desktop sets no theme (or only the bare
// "hicolor" one) and it is installed; true when a theme with icons is in
// use afterwards.
bool ChooseIconTheme();

} // namespace mirel
