/*
 * Looks up a face name in a fixed table of faces common in Chinese documents, returning its paired
 * name (Latin for Chinese names, Chinese for Latin ones), its font family, and a Chinese flag that
 * every table entry sets. A name outside the table gets family "auto", an empty alternate name,
 * and counts as Chinese when any of its UTF-8 bytes is non-ASCII.
 */
#include "export/docx/docx_faces.h"

#include <array>

namespace mirel::docx {

namespace {

// One table row: the face as the document names it, the name written as the font table's altName
// (may be empty), and the family value.
struct KnownFace {
    std::string_view name;
    std::string_view alt;
    std::string_view family;
};

// The faces Chinese office documents use, by the names Windows gives them.
constexpr std::array kFaces {
    KnownFace { "宋体", "SimSun", "roman" },
    KnownFace { "新宋体", "NSimSun", "modern" },
    KnownFace { "黑体", "SimHei", "swiss" },
    KnownFace { "仿宋", "FangSong", "modern" },
    KnownFace { "仿宋_GB2312", "FangSong_GB2312", "modern" },
    KnownFace { "楷体", "KaiTi", "modern" },
    KnownFace { "楷体_GB2312", "KaiTi_GB2312", "modern" },
    KnownFace { "隶书", "LiSu", "modern" },
    KnownFace { "幼圆", "YouYuan", "modern" },
    KnownFace { "微软雅黑", "Microsoft YaHei", "swiss" },
    KnownFace { "华文中宋", "STZhongsong", "auto" },
    KnownFace { "方正小标宋简体", "", "script" },
    KnownFace { "SimSun", "宋体", "roman" },
    KnownFace { "SimHei", "黑体", "swiss" },
    KnownFace { "FangSong", "仿宋", "modern" },
    KnownFace { "KaiTi", "楷体", "modern" },
};

} // namespace

FaceInfo DescribeFace(std::string_view utf8Name)
{
    for (const KnownFace& f : kFaces)
        if (f.name == utf8Name)
            return FaceInfo { std::string(f.alt), std::string(f.family), true };
    FaceInfo info;
    info.family = "auto";
    // Any byte of 0x80 or above means a multi-byte UTF-8 character, so "Arial" stays non-Chinese
    // while an unlisted Chinese name is marked Chinese.
    for (const unsigned char c : utf8Name)
        if (c >= 0x80)
            info.chinese = true;
    return info;
}

} // namespace mirel::docx
