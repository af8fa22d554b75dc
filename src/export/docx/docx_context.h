#pragma once
// What the parts of one .docx being written share: the relationships of the
// part being written, the pictures gathered for word/media, the faces used,
// drawing ids, and the count of what could not be carried over.
#include "export/docx/docx_xml.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mirel::docx {

// Document units (0.1 mm) to the units of the format.
inline int64_t Twips(int64_t units)
{
    return (units * 1440 + (units >= 0 ? 127 : -127)) / 254;
}
inline int64_t Emu(int64_t units)
{
    return units * 3600;
} // 36000 a millimetre
// Line widths in eighths of a point.
inline int64_t EighthPoints(int64_t units)
{
    return (units * 576 + 127) / 254;
}

// The colour of a COLORREF (0x00BBGGRR) as "RRGGBB".
std::string HexColor(uint32_t colorref);

struct Relationship {
    std::string id;
    std::string type; // the last part of the relationship type address
    std::string target;
};

// The relationships of one part (document, a header, a footer).
class PartRelations {
public:
    explicit PartRelations(int firstId = 1)
        : next_(firstId)
    {
    }
    std::string Add(const std::string& type, const std::string& target);
    const std::vector<Relationship>& All() const { return rels_; }

private:
    std::vector<Relationship> rels_;
    int next_;
};

struct MediaFile {
    std::string name; // "image3.png"
    std::string bytes;
    bool compressed = true; // stored without deflating
};

class DocxContext {
public:
    // The relationships of the part being written now.
    PartRelations* rels = nullptr;
    // Pictures for word/media, in order.
    std::vector<MediaFile> media;
    // Faces used by runs (UTF-8), for the font table.
    std::set<std::string> faces;
    // What could not be carried over, by kind (Chinese text for the message).
    std::map<std::string, int> dropped;
    // Body text pages that our layout starts; compared in tests.
    int pageBreaks = 0;

    void Drop(const std::string& what, int n = 1) { dropped[what] += n; }
    // Tables in cells and text boxes in tables nest; a crafted document may
    // nest them without end. Deeper than this they are left behind, counted.
    static constexpr int kMaxNesting = 12;
    int nesting = 0;
    int NextDrawingId() { return ++drawingId_; }
    // Adds the picture to word/media and to the current part's
    // relationships; returns the relationship id.
    std::string AddMedia(const std::string& extension, std::string bytes, bool compressed);

private:
    int drawingId_ = 0;
};

} // namespace mirel::docx
