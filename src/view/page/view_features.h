#pragma once
// The features a view is built with (text editing and undo now; the mouse
// tools, the object clipboard and the menus as they come). Each lives in its
// own folder above view/page/ and adds its tool, its commands and its hooks
// to the view; every view calls this once, from its constructor. The list
// itself is in view/view_features.cpp, above all feature folders.
class CTableView;

namespace mirel {

void InstallViewFeatures(CTableView& view);

// Features of the layers above the view (printing) join through this: each
// installer runs for every view made afterwards, after the built-in
// features. Adding the same installer again changes nothing.
void AddViewFeature(void (*install)(CTableView&));

} // namespace mirel
