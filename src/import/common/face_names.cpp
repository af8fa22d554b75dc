/*
 * Maps face names given by imported documents to the names kept in documents. MapFaceName trims
 * spaces and tabs at both ends and refuses empty or unprintable names. It then compares the name
 * with a fixed table of English names of Chinese faces, ignoring ASCII letter case. The GBK name
 * of the first match is returned; with no match, the trimmed name itself.
 */
#include "import/common/face_names.h"

#include "text/attributes.h"

#include <array>
#include <utility>

namespace mirel::import {

namespace {

// English names of Chinese faces (letter case ignored) and the GBK names
// documents written in China use for them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kChineseFaces = { {
    { "SimSun", "\xCB\xCE\xCC\xE5" }, // 宋体
    { "NSimSun", "\xD0\xC2\xCB\xCE\xCC\xE5" }, // 新宋体
    { "SimHei", "\xBA\xDA\xCC\xE5" }, // 黑体
    { "KaiTi", "\xBF\xAC\xCC\xE5" }, // 楷体
    { "KaiTi_GB2312", "\xBF\xAC\xCC\xE5\x5F\x47\x42\x32\x33\x31\x32" }, // 楷体_GB2312
    { "FangSong", "\xB7\xC2\xCB\xCE" }, // 仿宋
    { "FangSong_GB2312", "\xB7\xC2\xCB\xCE\x5F\x47\x42\x32\x33\x31\x32" }, // 仿宋_GB2312
    { "LiSu", "\xC1\xA5\xCA\xE9" }, // 隶书
    { "YouYuan", "\xD3\xD7\xD4\xB2" }, // 幼圆
    { "Microsoft YaHei", "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA" }, // 微软雅黑
    { "STSong", "\xBB\xAA\xCE\xC4\xCB\xCE\xCC\xE5" }, // 华文宋体
    { "STKaiti", "\xBB\xAA\xCE\xC4\xBF\xAC\xCC\xE5" }, // 华文楷体
    { "STFangsong", "\xBB\xAA\xCE\xC4\xB7\xC2\xCB\xCE" }, // 华文仿宋
    { "STZhongsong", "\xBB\xAA\xCE\xC4\xD6\xD0\xCB\xCE" }, // 华文中宋
    { "FZXiaoBiaoSong-B05S", "\xB7\xBD\xD5\xFD\xD0\xA1\xB1\xEA\xCB\xCE\xBC\xF2\xCC\xE5" }, // 方正小标宋简体
} };

// Only ASCII A to Z are folded to lower case and every other byte must match exactly; names of
// different lengths never match, so "simsun" matches "SIMSUN" but not "SimSun ".
bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::string MapFaceName(std::string_view gbkName)
{
    while (!gbkName.empty() && (gbkName.front() == ' ' || gbkName.front() == '\t'))
        gbkName.remove_prefix(1);
    while (!gbkName.empty() && (gbkName.back() == ' ' || gbkName.back() == '\t'))
        gbkName.remove_suffix(1);
    // Because of the trimming, " SimSun\t" still finds its table entry, while a name of blanks
    // only ends up empty and gives an empty result.
    if (gbkName.empty() || !IsPrintableFaceName(gbkName))
        return {};
    // Entries are tried in table order and the first match returns.
    for (const auto& [english, chinese] : kChineseFaces)
        if (SameIgnoringCase(gbkName, english))
            return std::string(chinese);
    return std::string(gbkName);
}

} // namespace mirel::import
