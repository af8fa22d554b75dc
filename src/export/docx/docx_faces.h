#pragma once
// Face names as Word users know them: the document keeps Chinese names
// ("宋体", "仿宋_GB2312") and they are written as they stand; the font table
// adds the Latin name Word shows for them (SimSun, FangSong_GB2312) and
// the GB 2312 character set, so that a reader without the face substitutes
// one of the same kind.
#include <string>
#include <string_view>

namespace mirel::docx {

struct FaceInfo {
    std::string altName; // Latin name, empty when the face has none
    std::string family; // "roman", "swiss", "modern", "script"
    bool chinese = false;
};

// What is known of a face (UTF-8 name).
FaceInfo DescribeFace(std::string_view utf8Name);

} // namespace mirel::docx
