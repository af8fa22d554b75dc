#pragma once
// Face names as other programs' documents write them, into the names this
// program keeps in documents.
#include <string>
#include <string_view>

namespace mirel::import {

// The GBK face name for a name a document gives (GBK already): the English
// names of the common Chinese faces ("SimSun", "FangSong_GB2312") become
// their Chinese names, as Chinese office documents write them; any other
// name is kept as it is. Empty for an empty or unprintable name.
std::string MapFaceName(std::string_view gbkName);

} // namespace mirel::import
