// Writes the seed corpora of the archive fuzzers and their dictionary:
//   fuzz_seeds DIR   (DIR is the source tree's fuzz/ folder)
// Seeds are real files of every record kind this build reads (documents
// with every text attribute, text boxes above and below the text, inline
// objects, several work forms, passwords, protection, older versions, the
// long and wide string forms, big counts and indices) and the crafted
// inputs of past faults. The dictionary holds every class name, its class
// descriptor and the tags of the reference protocol.
#include "graphics/chart_create.h"
#include "graphics/charts.h"
#include "graphics/groups.h"
#include "model/bmp_image.h"
#include "model/class_registry.h"
#include "model/doc_info.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/picture.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "persist/object_clip.h"
#include "seal_seeds.h"
#include "support/crafted_documents.h"
#include "text/format_text.h"
#include "text/sentence.h"
#include "text/text_obj.h"
#include "table/table_classes.h"
#include "text/text_row.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>

namespace fs = std::filesystem;
using namespace mirel;
using mirel::test::Bytes;

namespace {

// "公文" and "报告" in GBK cells, "ab" in single-byte cells.
const std::string kHan = "\xB9\xAB\xCE\xC4\xB1\xA8\xB8\xE6";
const std::string kLatin = std::string("a\0b\0", 4);

std::unique_ptr<CSentence> Run(const std::string& cells, const SentenceAttributes& a = {})
{
    auto s = std::make_unique<CSentence>();
    s->SetAttributes(a);
    s->SetText(cells);
    return s;
}

// A text object of one row per paragraph; rows hold the runs given.
void Fill(
    CTextObj& col, std::vector<std::vector<std::unique_ptr<CSentence>>> rows, const ParagraphAttributes& para = {})
{
    col.ClearRows();
    int y = 0;
    for (auto& runs : rows) {
        auto row = std::make_unique<CTextRow>();
        row->SetRect(0, y, 1700, y + 50);
        row->SetParagraph(para);
        y += 50;
        for (auto& r : runs)
            row->InsertSentence(row->SentenceCount(), std::move(r));
        col.InsertRow(col.RowCount(), std::move(row));
    }
}

std::vector<std::vector<std::unique_ptr<CSentence>>> OneRow(
    std::unique_ptr<CSentence> a, std::unique_ptr<CSentence> b = nullptr)
{
    std::vector<std::vector<std::unique_ptr<CSentence>>> rows(1);
    rows[0].push_back(std::move(a));
    if (b)
        rows[0].push_back(std::move(b));
    return rows;
}

CTextObj& Body(CMirelData& doc, int page = 0)
{
    return *doc.GetWorkForm(0)->GetPage(page)->TextColumn(0);
}

// Every character attribute off its default, every paragraph and text-object
// attribute too, a text box above and one below the text, an inline box.
std::string FormattedDocument()
{
    CMirelData doc;
    SentenceAttributes a;
    a.faceName = "\xBA\xDA\xCC\xE5"; // 黑体
    a.sizeCode = -4;
    a.color = 0x0000FF;
    a.weight = 700;
    a.italic = 1;
    a.charMargin = 3;
    a.underline = 1;
    a.strikeOut = 1;
    a.scale = 150;
    a.senType = 1;
    a.autoCommand = "CHECKBOX()";
    a.effect = 2;
    a.backColor = 0x00FFFF;
    ParagraphAttributes p;
    p.lineSpace = 30;
    p.alignment = 1;
    p.verAlignment = 0;
    p.firstLineIndent = 40;
    auto inlineBox = std::make_unique<CTextObj>();
    inlineBox->SetRect(0, 0, 300, 100);
    Fill(*inlineBox, OneRow(Run(kLatin)));
    auto carrier = Run({});
    carrier->SetFollowObj(std::move(inlineBox));
    auto rows = OneRow(Run(kHan, a), Run(kLatin));
    rows.emplace_back();
    rows.back().push_back(std::move(carrier));
    Fill(Body(doc), std::move(rows), p);
    TextObjAttributes& t = Body(doc).MutableTextAttributes();
    t.leftMargin = 20;
    t.topMargin = 25;
    t.rightMargin = 30;
    t.quickMenuName = "menu";
    t.quickInputReplace = 0;
    t.objName = "body";
    t.rowLine = 1;
    t.rowLineColor = 0x808080;
    t.quickInputList = "a|b";
    CTablePage& page = *doc.GetWorkForm(0)->GetPage(0);
    for (int k = 0; k < 2; ++k) {
        auto box = std::make_unique<CTextObj>();
        box->SetRect(100, 100 + 400 * k, 900, 400 + 400 * k);
        Fill(*box, OneRow(Run(kHan)));
        box->SetFillColor(nullptr, 0xC0FFC0);
        if (k)
            box->SetBelowText();
        page.AddObject(std::move(box));
    }
    CDocInfo& info = *doc.GetDocInfo();
    info.title = "title";
    info.author = "author";
    info.company = "company";
    info.trackRevisions = 1;
    info.emendStyles = "styles";
    return NativeBytes(doc);
}

// Three work forms of several pages with watermark, sheet password, page
// numbers and two text columns; protection as a fill-in form.
std::string WorkFormsDocument()
{
    CMirelData doc;
    for (int k = 1; k < 3; ++k)
        doc.AddWorkForm(doc.CreateWorkForm(doc.NextWorkFormId(), doc.NextWorkFormName()));
    for (int k = 0; k < 3; ++k) {
        CWorkForm& wf = *doc.GetWorkForm(k);
        wf.AddPage();
        wf.watermarkText = "\xC3\xDC"; // 密
        wf.watermarkSize = 72;
        wf.sheetPassword = k == 1 ? "sheet" : "";
        wf.pageNumberFormat = 2;
        wf.showPageTotal = 1;
        wf.columnCount = 2;
        wf.orientation = k == 2 ? 2 : 1;
        Fill(*wf.GetPage(0)->TextColumn(0), OneRow(Run(kHan), Run(kLatin)));
    }
    doc.protectType = 2;
    doc.protectPassword = "form";
    return NativeBytes(doc);
}

std::string PasswordDocument()
{
    CMirelData doc;
    doc.filePassword = "abc";
    Fill(Body(doc), OneRow(Run(kHan)));
    return NativeBytes(doc);
}

// The work form's fields every schema has, after its pages.
void WorkFormFieldsOfSchema2000(Bytes& b)
{
    b.i32(0).str("old").u16(0).i32(2100).i32(2970).i32(1).i32(200).i32(200).i32(200).i32(200);
    b.u32(0xFFFFFF).i32(1).i32(100).u16(0).u16(0);
    for (int i = 0; i < 7; ++i)
        b.i32(0);
}

// A file of version 2000: no character set, counter or password; the
// protection inverted; work form and page of schema 2000 (the page holds
// only its objects list).
std::string Version2000Document()
{
    Bytes b;
    b.u16(1).str("old").u16(2000).i32(0).str("");
    b.u16(1).newClass(2000, "CWorkForm");
    b.u16(1).newClass(2000, "CTablePage").rect(0, 0, 0, 0).i32(0).i32(0);
    b.u16(1).newClass(2000, "CTextObj").rect(200, 200, 900, 600).i32(0).i32(0).i32(1);
    b.u16(1).newClass(2000, "CTextRow").rect(0, 0, 700, 50).u16(0).u16(1);
    b.newClass(2000, "CSentence").rect(0, 0, 100, 50).u16(0).str(kLatin);
    b.u16(0);
    WorkFormFieldsOfSchema2000(b);
    b.u16(0);
    return b.str();
}

// Version 2001 with a page of schema 2001 (objects, then columns) and a
// work form of schema 2002 (columns and sheet password, no watermark).
std::string Version2001Document()
{
    Bytes b;
    b.u16(1).str("old").u16(2001).u16(134).i32(1).i32(0).str("");
    b.u16(1).newClass(2002, "CWorkForm");
    b.u16(1).newClass(2001, "CTablePage").rect(0, 0, 0, 0).i32(0).i32(0).u16(0);
    b.u16(1).newClass(2000, "CTextObj").rect(200, 200, 1900, 2770).i32(0).i32(0).i32(0);
    b.u16(0).u32(0xE0E0E0).i32(0).u32(0); // no fill picture, colour, hatch
    b.u16(1).newClass(2000, "CTextRow").rect(0, 0, 1700, 50).u16(0).u16(1);
    b.newClass(2000, "CSentence").rect(0, 0, 100, 50).u16(0).str(kHan);
    b.u16(0);
    WorkFormFieldsOfSchema2000(b);
    b.i32(2).i32(65).i32(0).i32(1).u32(0).i32(1);
    b.str("");
    b.u16(0);
    return b.str();
}

// The other encodings of the stream: a wide string, the 2-byte string
// length, a count in the long form, a reference in the big-index form and
// a hyperlink attribute record.
std::string EncodingsDocument()
{
    Bytes list;
    list.u16(0xFFFF).u32(2); // a count in its long form
    list.newClass(2000, "CAttrib_HyperLink").u16(30).u16(1).str("http://example.com/");
    list.u16(0x7FFF).u32(0x80000000u | 11).u16(30).u16(2).u8(0xFF).u16(300).raw(std::string(300, 'L'));
    Bytes wide;
    wide.u8(0xFF).u16(0xFFFE).u8(2).u16(0x516C).u16(0x6587); // "公文" as UTF-16
    const std::string sentences = test::SentenceWithAttributes(list.str(), true, kLatin);
    std::string doc = test::DocumentAround(1, sentences, Bytes().u16(0).u16(0).str());
    // The work form's name "crafted" becomes the wide string.
    const std::string name = Bytes().str("crafted").str();
    const size_t at = doc.rfind(name);
    doc.replace(at, name.size(), wide.str());
    return doc;
}

std::string FormatTextOfEveryKind()
{
    std::vector<FormatRun> runs;
    SentenceAttributes bold;
    bold.weight = 700;
    bold.color = 0xFF;
    ParagraphAttributes centred;
    centred.alignment = 2;
    runs.push_back({ kHan, bold, centred });
    runs.push_back({ kLatin, {}, centred });
    runs.push_back({ std::string("\r\0", 2) + kLatin, {}, {} });
    auto box = std::make_shared<CTextObj>();
    box->SetRect(0, 0, 200, 100);
    runs.push_back({ std::string("\x16\0", 2), {}, {}, box });
    return WriteFormatText(runs);
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// libFuzzer's dictionary syntax: "..." with \xNN escapes.
std::string DictEntry(std::string_view bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

std::string Dictionary()
{
    std::string out = "# Class names and descriptors of every class the archive creates, and\n"
                      "# the tags of the reference protocol. Written by fuzz_seeds.\n";
    for (const ClassInfo* c : ClassRegistry::Instance().Classes()) {
        if (!c->create)
            continue;
        const std::string name = c->name;
        out += "name_" + name + "=" + DictEntry(name) + "\n";
        out += "class_" + name + "=" + DictEntry(Bytes().newClass(c->schema, name).str()) + "\n";
    }
    const std::pair<const char*, std::string> tags[] = {
        { "null_tag", Bytes().u16(0).str() },
        { "new_class_tag", Bytes().u16(0xFFFF).str() },
        { "class_bit", Bytes().u16(0x8001).str() },
        { "big_tag", Bytes().u16(0x7FFF).str() },
        { "big_class", Bytes().u32(0x80000001u).str() },
        { "long_count", Bytes().u16(0xFFFF).u32(2).str() },
        { "wide_string", Bytes().u8(0xFF).u16(0xFFFE).str() },
        { "long_string", Bytes().u8(0xFF).u16(0x0100).str() },
        { "version_2005", Bytes().u16(2005).str() },
        { "version_2000", Bytes().u16(2000).str() },
        { "charset", Bytes().u16(134).str() },
        { "placeholder", std::string("\x16\0", 2) },
        { "paragraph_mark", std::string("\r\0", 2) },
        { "follow_obj_code", Bytes().u16(29).str() },
        { "emend_code", Bytes().u16(36).str() },
        { "empty_rect", std::string(16, '\0') },
    };
    for (const auto& [key, bytes] : tags)
        out += std::string(key) + "=" + DictEntry(bytes) + "\n";
    return out;
}

} // namespace

// Pictures of the kinds the picture readers take: BMP at every depth the
// writer makes plus a run-length one, JPEG baseline, progressive and grey,
// PNG and GIF-less Qt formats.
std::map<std::string, std::string> PictureSeeds()
{
    QImage img(13, 7, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgba(x * 19, y * 36, 200 - x * 10, x == 0 ? 128 : 255));
    const QImage opaque = img.convertToFormat(QImage::Format_RGB32);
    auto save = [](const QImage& image, const char* format, bool progressive = false) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setProgressiveScanWrite(progressive);
        writer.write(image);
        return bytes.toStdString();
    };
    Bytes rle;
    rle.raw("BM").u32(14 + 40 + 8 + 14).u32(0).u32(14 + 40 + 8);
    rle.u32(40).i32(4).i32(3).u16(1).u16(8).u32(1).u32(14).u32(0).u32(0).u32(2).u32(0);
    rle.u32(0x000000).u32(0xFFFFFF);
    rle.u8(4).u8(1).u8(0).u8(0).u8(0).u8(3).u8(1).u8(0).u8(1).u8(0).u8(0).u8(2).u8(1).u8(1);
    return {
        { "alpha.bmp", mirel::EncodeBmp(img) },
        { "rgb24.bmp", mirel::EncodeBmp(opaque) },
        { "rle8.bmp", rle.str() },
        { "baseline.jpg", save(opaque, "JPEG") },
        { "progressive.jpg", save(opaque, "JPEG", true) },
        { "grey.jpg", save(opaque.convertToFormat(QImage::Format_Grayscale8), "JPEG") },
        { "picture.png", save(img, "PNG") },
        { "indexed.png", save(opaque.convertToFormat(QImage::Format_Indexed8), "PNG") },
    };
}

// Small metafiles with a record of every kind the player draws: an enhanced
// one, and a Windows one with its placeable header, raw and as stored.
std::map<std::string, std::string> MetafileSeeds()
{
    Bytes body;
    int records = 0;
    auto rec = [&](uint32_t type, const std::vector<int32_t>& params) {
        body.u32(type).u32(static_cast<uint32_t>(8 + 4 * params.size()));
        for (int32_t v : params)
            body.i32(v);
        ++records;
    };
    rec(17, { 8 }); // anisotropic mapping
    rec(9, { 100, 100 });
    rec(11, { 100, 100 });
    rec(39, { 1, 0, 0x0000FF, 0 }); // red brush
    rec(37, { 1 });
    rec(38, { 2, 1, 3, 0, 0xFF0000 }); // dashed blue pen
    rec(37, { 2 });
    rec(33, {}); // save
    rec(30, { 0, 0, 60, 60 }); // clip
    rec(43, { 10, 10, 50, 50 });
    rec(42, { 30, 30, 90, 90 });
    rec(34, { -1 });
    rec(86, { 0, 0, 0, 0, 3, 0x00000000, 0x00000064, 0x00640032 }); // polygon16
    rec(59, {});
    rec(4, { 0, 0, 0, 0, 2, 0, 0, 100, 100 });
    rec(60, {});
    rec(64, { 0, 0, 0, 0 });
    rec(35, { 0x3F000000, 0, 0, 0x3F000000, 0, 0 }); // half size
    rec(44, { 0, 0, 80, 80, 10, 10 });
    // Header, records, end of file.
    auto enhanced = [](const Bytes& records, int count) {
        Bytes emf;
        emf.u32(1).u32(88).i32(0).i32(0).i32(99).i32(99).i32(0).i32(0).i32(1000).i32(1000);
        emf.u32(0x464D4520).u32(0x10000).u32(static_cast<uint32_t>(88 + records.str().size() + 20)).u32(count + 2);
        emf.u32(3).u32(0).u32(0).u32(0).i32(1000).i32(1000).i32(100).i32(100);
        emf.raw(records.str()).u32(14).u32(20).u32(0).u32(16).u32(20);
        return emf;
    };
    const Bytes emf = enhanced(body, records);

    // Palettes, a masked transfer and EMF+ records in comments.
    body = Bytes();
    records = 0;
    rec(49, { 1, 0x00030300, 0x0000FF, 0x00FF00, 0xFF0000 }); // palette: version 0x300, 3 entries
    rec(48, { 1 });
    rec(50, { 1, 2, 1, 0x00FFFF });
    rec(39, { 2, 0, 0x01000002, 0 }); // brush of palette entry 2
    rec(37, { 2 });
    rec(43, { 0, 0, 50, 50 });
    const std::vector<int32_t> bmi24 = { 40, 2, 1, 0x00180001, 0, 0, 0, 0, 0, 0 };
    const std::vector<int32_t> bmi1 = { 40, 2, 1, 0x00010001, 0, 0, 0, 0, 2, 0, 0, 0xFFFFFF };
    std::vector<int32_t> mask = { 0, 0, 0, 0, 0, 0, 100, 100, int32_t(0xAACC0020), 0, 0, 0x3F800000, 0, 0, 0x3F800000,
        0, 0, 0, 0, 128, 40, 168, 8, 0, 0, 0, 176, 48, 224, 4 };
    mask.insert(mask.end(), bmi24.begin(), bmi24.end());
    mask.insert(mask.end(), { 0x00FF0000, 0x000000FF });
    mask.insert(mask.end(), bmi1.begin(), bmi1.end());
    mask.push_back(0x80);
    rec(98, mask); // mask transfer
    rec(70,
        { 68, 0x2B464D45, 0x00004001, 28, 16, int32_t(0xDBC01002), 1, 96, 96, // EMF+ header, EMF+ only
            int32_t(0x8000400A), 36, 24, int32_t(0xFF0000FF), 1, 0, 0, 0x42480000, 0x42480000 }); // fill rects
    const Bytes more = enhanced(body, records);

    // Alpha blending, a transfer onto a parallelogram, poly-draw, an angle
    // arc, a flood fill, and EMF+ pens and paths.
    body = Bytes();
    records = 0;
    const std::vector<int32_t> xform = { 0x3F800000, 0, 0, 0x3F800000, 0, 0 };
    std::vector<int32_t> blend = { 0, 0, 0, 0, 0, 0, 100, 100, 128 << 16, 0, 0 };
    blend.insert(blend.end(), xform.begin(), xform.end());
    blend.insert(blend.end(), { 0, 0, 108, 40, 148, 8, 2, 1 });
    blend.insert(blend.end(), bmi24.begin(), bmi24.end());
    blend.insert(blend.end(), { 0x00FF0000, 0x000000FF });
    rec(114, blend);
    std::vector<int32_t> plg = { 0, 0, 0, 0, 100, 0, 0, 0, 100, 100, 0, 0, 2, 1 };
    plg.insert(plg.end(), xform.begin(), xform.end());
    plg.insert(plg.end(), { 0, 0, 140, 40, 180, 8, 0, 0, 0, 0, 0, 0, 0 });
    plg.insert(plg.end(), bmi24.begin(), bmi24.end());
    plg.insert(plg.end(), { 0x00FF0000, 0x000000FF });
    rec(79, plg);
    rec(92, { 0, 0, 0, 0, 4, 0x0032000A, 0x00320028, 0x0032003C, 0x0032005A, 0x04040406 }); // poly-draw16
    rec(27, { 50, 50 });
    rec(41, { 50, 50, 40, 0, 0x42B40000 }); // angle arc: quarter turn
    rec(53, { 50, 50, 0, 0 }); // flood fill to a black border
    rec(70,
        { 180, 0x2B464D45, 0x00004001, 28, 16, int32_t(0xDBC01002), 0, 96, 96, // EMF+ header, EMF+ only
            0x02014008, 44, 32, int32_t(0xDBC01002), 0, 0, 0, 0x40800000, int32_t(0xDBC01002), 0,
            int32_t(0xFF0000FF), // pen 1
            0x0001400B, 32, 20, 1, 0x41200000, 0x41200000, 0x42A00000, 0x42A00000, // outlined rectangle
            0x03024008, 40, 28, int32_t(0xDBC01002), 4, 0x4000, 0, 0x32, 0x00320032, 0x00320000,
            int32_t(0x81010100), // path 2
            int32_t(0x80024014), 16, 4, int32_t(0x8000FF00), // path filled, half green
            0x00024015, 16, 4, 1 }); // path outlined
    const Bytes figures = enhanced(body, records);

    Bytes wmfBody;
    auto wrec = [&](uint16_t fn, const std::vector<int16_t>& params) {
        wmfBody.u32(static_cast<uint32_t>(3 + params.size())).u16(fn);
        for (int16_t v : params)
            wmfBody.u16(static_cast<uint16_t>(v));
    };
    wrec(0x02FC, { 0, 0x00FF, 0, 0 }); // red brush
    wrec(0x012D, { 0 });
    wrec(0x02FA, { 0, 2, 0, 0, 0 }); // black pen
    wrec(0x012D, { 1 });
    wrec(0x041B, { 800, 800, 100, 100 });
    wrec(0x0418, { 900, 900, 500, 500 });
    wrec(0x0324, { 3, 0, 0, 1000, 0, 0, 1000 });
    wrec(0x0538, { 2, 3, 3, 0, 0, 500, 0, 0, 500, 500, 500, 1000, 500, 500, 1000 });
    wrec(0x0A32, { 500, 100, 2, 0, 0x41, 0x42, 200, 200 }); // "AB" with advances
    wrec(0x001E, {});
    wrec(0x0127, { -1 });
    wmfBody.u32(3).u16(0);
    Bytes wmf;
    wmf.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(1000).u16(1000).u16(1440).u32(0).u16(0);
    wmf.u16(1).u16(9).u16(0x300).u32(static_cast<uint32_t>(9 + wmfBody.str().size() / 2)).u16(2).u32(16).u16(0);
    wmf.raw(wmfBody.str());
    CMetaFile stored;
    stored.LoadWmfBytes(wmf.str());
    return { { "shapes.emf", emf.str() }, { "placeable.wmf", wmf.str() }, { "stored-wmf.emf", stored.Data() },
        { "palette-mask-emfplus.emf", more.str() }, { "blend-figures-emfplus.emf", figures.str() } };
}

// An outline object (CDrawObj) whose points lie far beyond the int range,
// at infinity and at NaN, as a damaged file or paste may hold them: drawing
// it once converted them to int unchecked.
std::unique_ptr<CDrawObj> FarPointsOutline()
{
    const float inf = std::numeric_limits<float>::infinity();
    auto outline = std::make_unique<CDrawObj>();
    outline->SetRect(200, 300, 600, 500);
    outline->SetNoFill(nullptr, 0);
    outline->SetPoints({ { 0, 0 }, { 3.4e10f, -3.4e10f }, { -3.4e10f, 3.4e10f }, { inf, -inf },
        { std::numeric_limits<float>::quiet_NaN(), 100 } });
    return outline;
}

std::string FarPointsDocument()
{
    CMirelData doc;
    doc.GetWorkForm(0)->GetPage(0)->AddObject(FarPointsOutline());
    return NativeBytes(doc);
}

// A budget table with a bar chart and a pie chart made from it.
std::unique_ptr<CMirelData> ChartsDocument()
{
    auto doc = std::make_unique<CMirelData>();
    CTablePage& page = *doc->GetWorkForm(0)->GetPage(0);
    auto* table = static_cast<CTableFrame*>(
        page.AddObject(CTableFrame::Create(3, 3, { 200, 200, 800, 440 })));
    table->tableNumber = 1;
    const char* cells[3][3] = { { "", "Q1", "Q2" }, { "\xB9\xAB", "3", "7" }, { "\xCE\xC4", "12", "-5" } };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table->CellAt(r, c)->ReplaceText(nullptr, cells[r][c]);
    for (const ChartChoice choice : { ChartChoice { false, 5 }, ChartChoice { true, kChartChoicePie } }) {
        table->SelectCellsInRect({ 0, 0, 600, 240 });
        if (std::unique_ptr<CTableChart> chart = CreateChart(*table, choice, nullptr))
            page.AddObject(std::move(chart));
    }
    return doc;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds FUZZ_DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    const fs::path docs = dir / "corpus" / "archive_reader";
    const fs::path clips = dir / "corpus" / "format_text";
    CMirelData fresh;
    const std::map<std::string, std::string> documents = {
        { "new.qwd", NativeBytes(fresh) },
        { "formatted.qwd", FormattedDocument() },
        { "workforms.qwd", WorkFormsDocument() },
        { "password.qwd", PasswordDocument() },
        { "version-2000.qwd", Version2000Document() },
        { "version-2001.qwd", Version2001Document() },
        { "encodings.qwd", EncodingsDocument() },
        { "replaced-inline-object.qwd", test::ReplacedInlineObjectDocument() },
        { "replaced-inline-object-in-list.qwd", test::ReplacedInlineObjectInListDocument() },
        { "box-shared-with-a-list.qwd", test::BoxSharedWithAListDocument() },
        { "shared-attribute-record.qwd", test::SharedAttributeRecordDocument() },
        { "outline-points-beyond-int.qwd", FarPointsDocument() },
        { "charts.qwd", NativeBytes(*ChartsDocument()) },
    };
    for (const auto& [name, bytes] : documents)
        WriteFile(docs / name, bytes);
    WriteFile(clips / "every-kind", FormatTextOfEveryKind());
    WriteFile(clips / "replaced-inline-object", test::ReplacedInlineObjectFormatText());
    const std::unique_ptr<CDrawObj> outline = FarPointsOutline();
    WriteFile(dir / "corpus" / "object_clip" / "outline-points-beyond-int", WriteObjectList({ outline.get() }));
    {
        const std::unique_ptr<CMirelData> charts = ChartsDocument();
        std::vector<const CBasicObj*> objects;
        for (const auto& obj : charts->GetWorkForm(0)->GetPage(0)->Objects())
            objects.push_back(obj.get());
        WriteFile(dir / "corpus" / "object_clip" / "charts", WriteObjectList(objects));
    }
    WriteFile(dir / "archive.dict", Dictionary());
    for (const auto& [name, bytes] : PictureSeeds()) {
        if (name.ends_with(".bmp"))
            WriteFile(dir / "corpus" / "bmp_reader" / name, bytes);
        WriteFile(dir / "corpus" / "picture_reader" / name, bytes);
    }
    for (const auto& [name, bytes] : MetafileSeeds())
        WriteFile(dir / "corpus" / "metafile" / name, bytes);
    for (const auto& [name, bytes] : test::SealDocumentSeeds())
        WriteFile(docs / name, bytes);
    for (const auto& [name, bytes] : test::SealClipSeeds())
        WriteFile(dir / "corpus" / "object_clip" / name, bytes);
    return 0;
}
