#pragma once
// Saving a document as a Word document (.docx, Office Open XML) that goes
// back editable: body text with its runs and paragraphs, tables, pictures,
// text boxes, shapes, headers, footers, page numbers, page setup and the
// watermark. What has no place in the format is counted by kind and told
// in the outcome's message; nothing is dropped silently. See docs/docx.md.
#include "persist/native_file.h"

#include <map>
#include <string>

class CMirelData;

namespace mirel {

struct DocxReport {
    // What could not be carried over, by kind, with counts.
    std::map<std::string, int> dropped;
    // Pages our layout starts that the file starts too (page breaks).
    int pageBreaks = 0;
    int pictures = 0;
    // "未能保存到Word文档中：修订标记 2 处，背景图片 1 处。", or empty.
    std::string Summary() const;
};

// The package's bytes, or empty with the reason in *error. Text waiting for
// layout is laid out first.
std::string DocxBytes(CMirelData& doc, DocxReport* report = nullptr, std::string* error = nullptr);

// Writes the package through the atomic save: the previous file stays
// intact until the new one is complete. The document's own path name and
// modified state are left alone (a .docx is an export of it). On success
// with things left behind, the outcome is Ok and *report says what.
FileOutcome SaveDocx(const std::string& path, CMirelData& doc, DocxReport* report = nullptr);

} // namespace mirel
