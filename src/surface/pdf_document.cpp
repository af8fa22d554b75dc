// The PDF file: objects, pages, and the resources pages share (fonts made
// from the glyphs used, images, hatch patterns), written at the end.
#include "surface/cff_font.h"
#include "surface/pdf_syntax.h"

#include <QDateTime>
#include <cstdio>

namespace mirel {

using namespace pdf;

// Objects 1 and 2 are reserved at once for the page tree and the shared resources, because every
// page dictionary refers to them long before finish writes them.
PdfDocument::PdfDocument()
{
    // The second comment line, made of high bytes, is the usual marker telling readers that the
    // file holds binary data.
    out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Slot 0 stands for object 0, the free head of the cross-reference table, so object numbers
    // equal their index in offsets_.
    offsets_.push_back(0);
    pagesObject_ = newObject();
    resourcesObject_ = newObject();
}

PdfDocument::~PdfDocument() = default;

// Numbers are handed out in order, and an object's offset stays 0 until beginObject records where
// it starts, so objects may be written in any order.
int PdfDocument::newObject()
{
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size() - 1);
}

void PdfDocument::beginObject(int object)
{
    offsets_[static_cast<std::size_t>(object)] = out_.size();
    out_ += std::to_string(object) + " 0 obj\n";
}

void PdfDocument::writeStream(int object, const std::string& dictionary, const std::string& data, bool compress)
{
    beginObject(object);
    const std::string body = compress ? deflate(data, 6) : data;
    out_ += "<<" + dictionary + (compress ? "/Filter/FlateDecode" : "") + "/Length " + std::to_string(body.size())
        + ">>\nstream\n";
    out_ += body;
    out_ += "\nendstream\nendobj\n";
}

void PdfDocument::beginPage(double width, double height)
{
    if (finished_)
        return;
    if (!pages_.empty())
        endPage();
    Page page;
    page.object = newObject();
    page.width = width;
    page.height = height;
    pages_.push_back(std::move(page));
}

void PdfDocument::endPage()
{
    // Lets the surface write its held text row into this page's content before the stream is
    // sealed.
    if (beforePageEnd_)
        beforePageEnd_();
    Page& page = pages_.back();
    // Only a non-empty content gets the closing Q, which pairs with the q written when the surface
    // began the page.
    if (!page.content.empty())
        page.content += "Q\n"; // the page's outermost saved state (see PdfSurface::beginPage)
    const int contents = newObject();
    writeStream(contents, "", page.content, true);
    // Swapping with an empty string frees the content's buffer, which a plain clear would keep.
    std::string().swap(page.content);
    // The page object is written after its content stream; both numbers were reserved earlier, so
    // their order in the file does not matter.
    beginObject(page.object);
    std::string d = "<</Type/Page/Parent " + std::to_string(pagesObject_) + " 0 R/MediaBox[0 0 ";
    num(d, page.width);
    num(d, page.height);
    d += "]/Resources " + std::to_string(resourcesObject_) + " 0 R/Contents " + std::to_string(contents)
        + " 0 R>>\nendobj\n";
    out_ += d;
}

PdfDocument::Font& PdfDocument::fontFor(GlyphFace& face, int font)
{
    // Two lookups: first by face and font number, then by family, weight and style, so distinct
    // faces of one family share a single embedded font and its codes.
    auto key = std::make_pair(static_cast<const GlyphFace*>(&face), font);
    auto it = fontsByFace_.find(key);
    if (it != fontsByFace_.end())
        return *it->second;
    // Faces that list the same family share its embedded font.
    const QString family
        = face.familyName(font) + u'|' + QString::number(face.weight()) + (face.italic() ? u'i' : u'r');
    auto same = fonts_.find(family);
    if (same != fonts_.end()) {
        fontsByFace_.emplace(key, same->second.get());
        return *same->second;
    }
    auto f = std::make_unique<Font>();
    f->face = &face;
    f->font = font;
    f->object = newObject();
    f->name = "F" + std::to_string(fontOrder_.size() + 1);
    // Set when the face asks for bold but the design font it draws with is lighter than 600.
    f->emboldened = face.weight() >= 600 && face.designFont(font).weight() < 600;
    Font& ref = *f;
    fontOrder_.push_back(f.get());
    fontsByFace_.emplace(key, f.get());
    fonts_.emplace(family, std::move(f));
    return ref;
}

void PdfDocument::writeFont(Font& f)
{
    const QRawFont& raw = f.face->designFont(f.font);
    // A raw font with no pixel size is treated as 1000 pixels per em, so its metrics pass
    // unscaled.
    const double em = raw.pixelSize() > 0 ? raw.pixelSize() : 1000;
    // Outlines in thousandths of the em, y up.
    std::vector<CffGlyph> glyphs(f.glyphs.size());
    const QTransform flip(1000.0 / em, 0, 0, -1000.0 / em, 0, 0);
    // A glyph drawn wider in spread rows has more than one code: its outline
    // is taken from the font and stored once.
    std::unordered_map<quint32, std::size_t> first;
    // Code 0 is .notdef and keeps an empty outline. A glyph index seen again (a widened code) gets
    // sameAs pointing at its first code instead of a second outline.
    for (std::size_t i = 1; i < f.glyphs.size(); ++i) {
        const auto [at, fresh] = first.emplace(f.glyphs[i], i);
        if (fresh)
            glyphs[i].outline = flip.map(raw.pathForGlyph(f.glyphs[i]));
        else
            glyphs[i].sameAs = static_cast<int>(at->second);
        glyphs[i].advance = f.advances[i];
    }
    glyphs[0].advance = 1000;
    // A subset tag from the font's number, as subset fonts are named.
    std::string tag;
    // Six letters come from the object number in base 26, lowest digit first: object 5 gives
    // FAAAAA.
    for (int n = f.object, i = 0; i < 6; ++i, n /= 26)
        tag += static_cast<char>('A' + n % 26);
    const std::string base = tag + "+" + psName(f.face->familyName(f.font), f.face->weight(), f.face->italic());
    const std::string cff = BuildCffFont(base, glyphs);

    const int cid = newObject();
    const int descriptor = newObject();
    const int file = newObject();
    const int toUnicode = newObject();

    writeStream(file, "/Subtype/CIDFontType0C", cff, true);

    beginObject(descriptor);
    std::string d = "<</Type/FontDescriptor/FontName/" + base + "/Flags 4/FontBBox[";
    QRectF box;
    for (const CffGlyph& g : glyphs)
        box = box.united(g.outline.boundingRect());
    num(d, box.left());
    num(d, box.top());
    num(d, box.right());
    num(d, box.bottom());
    d += "]/ItalicAngle 0/Ascent ";
    num(d, raw.ascent() * 1000.0 / em);
    d += "/Descent ";
    // QRawFont gives descent as a positive distance, while PDF wants it below the baseline, hence
    // the minus.
    num(d, -raw.descent() * 1000.0 / em);
    d += "/CapHeight ";
    num(d, raw.capHeight() * 1000.0 / em);
    d += "/StemV 80/FontFile3 " + std::to_string(file) + " 0 R>>\nendobj\n";
    out_ += d;

    beginObject(cid);
    d = "<</Type/Font/Subtype/CIDFontType0/BaseFont/" + base
        + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor "
        + std::to_string(descriptor) + " 0 R/DW 1000/W[0[";
    // One W entry starting at code 0 lists every code's advance in order, widened codes included.
    for (int a : f.advances)
        num(d, a);
    d += "]]>>\nendobj\n";
    out_ += d;

    // The characters each code was drawn for.
    std::string cmap = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                       "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    // Mappings go in blocks of at most 100, the limit for a bfchar block, and code 0 is skipped:
    // with 251 codes the blocks hold 100, 100 and 50.
    for (std::size_t start = 1; start < f.chars.size(); start += 100) {
        const std::size_t end = std::min(f.chars.size(), start + 100);
        cmap += std::to_string(end - start) + " beginbfchar\n";
        for (std::size_t code = start; code < end; ++code) {
            cmap += '<';
            hex4(cmap, static_cast<unsigned>(code));
            cmap += "><";
            const char32_t c = f.chars[code];
            // Characters beyond the BMP map to their UTF-16 surrogate pair, as ToUnicode strings
            // are UTF-16.
            if (QChar::requiresSurrogates(c)) {
                hex4(cmap, QChar::highSurrogate(c));
                hex4(cmap, QChar::lowSurrogate(c));
            } else {
                hex4(cmap, static_cast<unsigned>(c));
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    writeStream(toUnicode, "", cmap, true);

    beginObject(f.object);
    out_ += "<</Type/Font/Subtype/Type0/BaseFont/" + base + "/Encoding/Identity-H/DescendantFonts["
        + std::to_string(cid) + " 0 R]/ToUnicode " + std::to_string(toUnicode) + " 0 R>>\nendobj\n";
}

std::string PdfDocument::imageName(const QImage& picture, const QRect& part)
{
    // A picture drawn again (a logo in every page's header) is written once.
    const ImageKey key { picture.cacheKey(), part.x(), part.y(), part.width(), part.height() };
    auto it = images_.find(key);
    if (it != images_.end())
        return it->second.first;
    const std::string name = "Im" + std::to_string(images_.size() + 1);
    const int object = newObject();
    const QImage source = part == picture.rect() ? picture : picture.copy(part);
    const QImage image
        = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::string pixels;
    std::string alpha;
    pixels.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) * 3);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            pixels += static_cast<char>(qRed(line[x]));
            pixels += static_cast<char>(qGreen(line[x]));
            pixels += static_cast<char>(qBlue(line[x]));
            if (image.hasAlphaChannel())
                alpha += static_cast<char>(qAlpha(line[x]));
        }
    }
    const std::string size = "/Width " + std::to_string(image.width()) + "/Height " + std::to_string(image.height());
    std::string mask;
    // Alpha goes into a separate grey image used as a soft mask; an opaque picture gets none.
    if (image.hasAlphaChannel()) {
        const int soft = newObject();
        writeStream(
            soft, "/Type/XObject/Subtype/Image" + size + "/ColorSpace/DeviceGray/BitsPerComponent 8", alpha, true);
        mask = "/SMask " + std::to_string(soft) + " 0 R";
    }
    writeStream(
        object, "/Type/XObject/Subtype/Image" + size + "/ColorSpace/DeviceRGB/BitsPerComponent 8" + mask, pixels, true);
    images_.emplace(key, std::make_pair(name, object));
    return name;
}

std::string PdfDocument::hatchPatternName(int hatch, double scale)
{
    auto it = patterns_.find(hatch);
    if (it != patterns_.end())
        return it->second.first;
    const std::string name = "P" + std::to_string(patterns_.size() + 1);
    const int object = newObject();
    // One 8 x 8 pixel cell (pattern space is y up): lines as Qt's hatches.
    std::string cell = "1 w 0 J\n";
    // Codes choose the lines: 0 horizontal, 1 vertical, 2 and 3 one diagonal each, 4 both straight
    // lines, 5 both diagonals; other codes leave the cell blank.
    const bool horizontal = hatch == 0 || hatch == 4;
    const bool vertical = hatch == 1 || hatch == 4;
    const bool forward = hatch == 2 || hatch == 5; // down to the right on the page
    const bool backward = hatch == 3 || hatch == 5; // up to the right
    if (horizontal)
        cell += "0 7.5 m 8 7.5 l S\n";
    if (vertical)
        cell += "0.5 0 m 0.5 8 l S\n";
    // The diagonals run from -1 to 9, past the cell, so the stroke covers the cell's corners up to
    // the tile edge.
    if (forward)
        cell += "-1 9 m 9 -1 l S\n";
    if (backward)
        cell += "-1 -1 m 9 9 l S\n";
    // PaintType 2 makes an uncoloured pattern: its colour is given where it is used, with scn in
    // the surface.
    writeStream(object,
        "/Type/Pattern/PatternType 1/PaintType 2/TilingType 1/BBox[0 0 8 8]/XStep 8/YStep 8"
        "/Resources<<>>/Matrix["
            + std::to_string(scale) + " 0 0 " + std::to_string(scale) + " 0 0]",
        cell, false);
    patterns_.emplace(hatch, std::make_pair(name, object));
    return name;
}

QByteArray PdfDocument::finish()
{
    if (!finished_) {
        // Ending the last page first runs beforePageEnd_, so held text reaches the page, and its
        // codes reach the fonts, before the fonts are written.
        if (!pages_.empty())
            endPage();
        // Fonts are written only now, once every code any page uses is known.
        for (Font* f : fontOrder_)
            writeFont(*f);

        beginObject(resourcesObject_);
        // One resources dictionary serves every page. CSp is a pattern space over DeviceRGB, used
        // for the uncoloured hatch patterns.
        std::string r = "<</ProcSet[/PDF/Text/ImageC]/ColorSpace<</CSp[/Pattern/DeviceRGB]>>/Font<<";
        for (Font* f : fontOrder_)
            r += "/" + f->name + " " + std::to_string(f->object) + " 0 R";
        r += ">>/XObject<<";
        for (const auto& [key, image] : images_)
            r += "/" + image.first + " " + std::to_string(image.second) + " 0 R";
        r += ">>/Pattern<<";
        for (const auto& [hatch, pattern] : patterns_)
            r += "/" + pattern.first + " " + std::to_string(pattern.second) + " 0 R";
        r += ">>>>\nendobj\n";
        out_ += r;

        beginObject(pagesObject_);
        std::string k = "<</Type/Pages/Count " + std::to_string(pages_.size()) + "/Kids[";
        for (const Page& p : pages_)
            k += std::to_string(p.object) + " 0 R ";
        k += "]>>\nendobj\n";
        out_ += k;

        const int info = newObject();
        beginObject(info);
        out_ += "<</Producer " + textString(QStringLiteral("岚舟文字")) + "/Creator " + textString(creator_);
        if (!title_.isEmpty())
            out_ += "/Title " + textString(title_);
        out_ += "/CreationDate(D:" + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss").toStdString()
            + "Z)>>\nendobj\n";
        const int catalog = newObject();
        beginObject(catalog);
        out_ += "<</Type/Catalog/Pages " + std::to_string(pagesObject_) + " 0 R>>\nendobj\n";

        const std::size_t xref = out_.size();
        // Object 0 is the free entry with generation 65535, and each entry below is exactly 20
        // bytes, as the format requires.
        out_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
        char line[24];
        for (std::size_t i = 1; i < offsets_.size(); ++i) {
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[i]);
            out_ += line;
        }
        out_ += "trailer\n<</Size " + std::to_string(offsets_.size()) + "/Root " + std::to_string(catalog)
            + " 0 R/Info " + std::to_string(info) + " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        finished_ = true;
    }
    // A second call skips all the writing above and returns the same bytes.
    return QByteArray(out_.data(), static_cast<qsizetype>(out_.size()));
}

} // namespace mirel
