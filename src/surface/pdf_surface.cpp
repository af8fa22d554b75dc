#include "surface/pdf_surface.h"

#include "surface/cff_font.h"
#include "surface/draw_surface.h"
#include "surface/glyph_fonts.h"

#include <QDateTime>
#include <QRawFont>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace mirel {

namespace {

// Numbers as PDF writes them: at most `decimals` decimals, no trailing zeros.
void num(std::string& out, double v, int decimals = 3)
{
    if (!std::isfinite(v))
        v = 0;
    v = std::clamp(v, -1e9, 1e9);
    const double r = std::round(v);
    char buf[32];
    if (std::abs(v - r) < 0.5 * std::pow(10.0, -decimals)) {
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r));
        out.append(buf, res.ptr);
    } else {
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        char* end = res.ptr;
        while (end > buf && end[-1] == '0')
            --end;
        out.append(buf, end);
    }
    out += ' ';
}

// A two-byte code inside a literal string.
void code2(std::string& out, unsigned v)
{
    for (const unsigned char b : { static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v & 0xFF) }) {
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        if (b == '\r') {
            out += "\\r";
            continue;
        }
        out += static_cast<char>(b);
    }
}

void hex4(std::string& out, unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(v >> 12) & 15];
    out += digits[(v >> 8) & 15];
    out += digits[(v >> 4) & 15];
    out += digits[v & 15];
}

void rgb(std::string& out, ColorRef c)
{
    num(out, (c & 0xFF) / 255.0);
    num(out, ((c >> 8) & 0xFF) / 255.0);
    num(out, ((c >> 16) & 0xFF) / 255.0);
}

// A PDF text string: UTF-16 with a byte order mark, as hex.
std::string textString(const QString& s)
{
    std::string out = "<FEFF";
    for (QChar c : s)
        hex4(out, c.unicode());
    return out + ">";
}

// A name: letters and digits of the family, as font names are written.
std::string psName(const QString& family, int weight, bool italic)
{
    std::string out;
    for (QChar c : family)
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            out += static_cast<char>(c.unicode());
    if (out.empty())
        out = "Font";
    if (weight >= 600)
        out += "-Bold";
    if (italic)
        out += weight >= 600 ? "Italic" : "-Italic";
    return out;
}

std::string deflate(const std::string& data, int level)
{
    const QByteArray z
        = qCompress(reinterpret_cast<const uchar*>(data.data()), static_cast<qsizetype>(data.size()), level);
    // qCompress puts the length in front of the zlib stream.
    return z.size() > 4 ? std::string(z.constData() + 4, static_cast<std::size_t>(z.size() - 4)) : std::string();
}

} // namespace

// One font of a face as embedded: a code for every character drawn with it.
struct PdfDocument::Font {
    GlyphFace* face = nullptr;
    int font = 0;
    int object = 0;
    std::string name; // resource name
    std::unordered_map<char32_t, quint16> codes;
    std::vector<char32_t> chars { 0 }; // by code; code 0 is .notdef
    std::vector<quint32> glyphs { 0 };
    std::vector<int> advances { 0 }; // thousandths of the em
    bool emboldened = false; // bold the font lacks (a slant it lacks is in the outlines)

    quint16 codeFor(char32_t c, quint32 glyph)
    {
        auto it = codes.find(c);
        if (it != codes.end())
            return it->second;
        if (chars.size() >= 65535)
            return 0;
        const quint16 code = static_cast<quint16>(chars.size());
        chars.push_back(c);
        glyphs.push_back(glyph);
        const QRawFont& raw = face->designFont(font);
        const QList<QPointF> adv = raw.advancesForGlyphIndexes(
            QList<quint32> { glyph }, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
        advances.push_back(
            adv.isEmpty() ? 1000 : static_cast<int>(std::lround(adv.front().x() * 1000.0 / raw.pixelSize())));
        codes.emplace(c, code);
        return code;
    }
};

PdfDocument::PdfDocument()
{
    out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    offsets_.push_back(0);
    pagesObject_ = newObject();
    resourcesObject_ = newObject();
}

PdfDocument::~PdfDocument() = default;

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
    Page& page = pages_.back();
    if (!page.content.empty())
        page.content += "Q\n"; // the page's outermost saved state (see PdfSurface::beginPage)
    const int contents = newObject();
    writeStream(contents, "", page.content, true);
    std::string().swap(page.content);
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
    const double em = raw.pixelSize() > 0 ? raw.pixelSize() : 1000;
    // Outlines in thousandths of the em, y up.
    std::vector<CffGlyph> glyphs(f.glyphs.size());
    const QTransform flip(1000.0 / em, 0, 0, -1000.0 / em, 0, 0);
    for (std::size_t i = 1; i < f.glyphs.size(); ++i) {
        glyphs[i].outline = flip.map(raw.pathForGlyph(f.glyphs[i]));
        glyphs[i].advance = f.advances[i];
    }
    glyphs[0].advance = 1000;
    // A subset tag from the font's number, as subset fonts are named.
    std::string tag;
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
    num(d, -raw.descent() * 1000.0 / em);
    d += "/CapHeight ";
    num(d, raw.capHeight() * 1000.0 / em);
    d += "/StemV 80/FontFile3 " + std::to_string(file) + " 0 R>>\nendobj\n";
    out_ += d;

    beginObject(cid);
    d = "<</Type/Font/Subtype/CIDFontType0/BaseFont/" + base
        + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor "
        + std::to_string(descriptor) + " 0 R/DW 1000/W[0[";
    for (int a : f.advances)
        num(d, a);
    d += "]]>>\nendobj\n";
    out_ += d;

    // The characters each code was drawn for.
    std::string cmap = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                       "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    for (std::size_t start = 1; start < f.chars.size(); start += 100) {
        const std::size_t end = std::min(f.chars.size(), start + 100);
        cmap += std::to_string(end - start) + " beginbfchar\n";
        for (std::size_t code = start; code < end; ++code) {
            cmap += '<';
            hex4(cmap, static_cast<unsigned>(code));
            cmap += "><";
            const char32_t c = f.chars[code];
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
    const bool horizontal = hatch == 0 || hatch == 4;
    const bool vertical = hatch == 1 || hatch == 4;
    const bool forward = hatch == 2 || hatch == 5; // down to the right on the page
    const bool backward = hatch == 3 || hatch == 5; // up to the right
    if (horizontal)
        cell += "0 7.5 m 8 7.5 l S\n";
    if (vertical)
        cell += "0.5 0 m 0.5 8 l S\n";
    if (forward)
        cell += "-1 9 m 9 -1 l S\n";
    if (backward)
        cell += "-1 -1 m 9 9 l S\n";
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
        if (!pages_.empty())
            endPage();
        for (Font* f : fontOrder_)
            writeFont(*f);

        beginObject(resourcesObject_);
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
    return QByteArray(out_.data(), static_cast<qsizetype>(out_.size()));
}

// ---------------------------------------------------------------- surface

namespace {
DeviceInfo pdfDevice(int dpi, QSize size)
{
    DeviceInfo info;
    info.dpiX = info.dpiY = dpi;
    info.size = size;
    info.isPrinter = true;
    return info;
}
} // namespace

PdfSurface::PdfSurface(PdfDocument& document, int dpi, QSize size)
    : Surface(pdfDevice(dpi, size))
    , doc_(document)
    , scale_(72.0 / dpi)
{
}

PdfSurface::~PdfSurface() = default;

void PdfSurface::beginPage(double width, double height)
{
    doc_.beginPage(width, height);
    std::string& o = out();
    // Device pixels, y down, from the page's top-left corner.
    num(o, scale_);
    o += "0 0 ";
    num(o, -scale_);
    o += "0 ";
    num(o, height);
    o += "cm\nq\n";
    resetTracking();
    clipValid_ = false;
    clip_.reset();
}

void PdfSurface::resetTracking()
{
    charSpacing_ = 0;
    fill_.reset();
    stroke_.reset();
    lineWidth_ = -1;
    dash_ = "-";
}

void PdfSurface::applyClip()
{
    if (clipValid_ && clipSerial_ == stateSerial())
        return;
    clipSerial_ = stateSerial();
    std::optional<QRegion> clip = effectiveDeviceClip();
    if (clip && *clip == QRegion(deviceRect()))
        clip.reset();
    if (clipValid_ && clip == clip_)
        return;
    std::string& o = out();
    o += "Q q\n";
    resetTracking();
    if (clip) {
        for (const QRect& r : *clip) {
            num(o, r.x());
            num(o, r.y());
            num(o, r.width());
            num(o, r.height());
            o += "re\n";
        }
        o += "W n\n";
    }
    clip_ = clip;
    clipValid_ = true;
}

void PdfSurface::setFill(ColorRef color)
{
    if (fill_ && *fill_ == color)
        return;
    rgb(out(), color);
    out() += "rg\n";
    fill_ = color;
}

void PdfSurface::setStroke(ColorRef color)
{
    if (stroke_ && *stroke_ == color)
        return;
    rgb(out(), color);
    out() += "RG\n";
    stroke_ = color;
}

void PdfSurface::setLineWidth(double width)
{
    if (lineWidth_ == width)
        return;
    num(out(), width);
    out() += "w\n";
    lineWidth_ = width;
}

void PdfSurface::setDash(const std::string& dash)
{
    if (dash_ == dash)
        return;
    out() += dash + " d\n";
    dash_ = dash;
}

void PdfSurface::writePath(const QPainterPath& path, double shift)
{
    std::string& o = out();
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isCurveTo() && i + 2 < path.elementCount()) {
            for (int k = 0; k < 3; ++k) {
                num(o, path.elementAt(i + k).x + shift);
                num(o, path.elementAt(i + k).y + shift);
            }
            o += "c\n";
            i += 2;
            continue;
        }
        num(o, e.x + shift);
        num(o, e.y + shift);
        o += e.isMoveTo() ? "m\n" : "l\n";
    }
}

void PdfSurface::fillPath(const QPainterPath& area, const Brush& brush)
{
    const char* op = area.fillRule() == Qt::WindingFill ? "f\n" : "f*\n";
    switch (brush.kind) {
    case Brush::Kind::Hollow:
        return;
    case Brush::Kind::Solid:
        setFill(brush.color);
        writePath(area);
        out() += op;
        return;
    case Brush::Kind::Pattern: {
        // A picture pattern fills with the picture's mean colour.
        const QImage one = brush.pattern.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        setFill(one.isNull() ? 0 : fromQColor(one.pixelColor(0, 0)));
        writePath(area);
        out() += op;
        return;
    }
    case Brush::Kind::Hatched: {
        if (brush.hatch < 0 || brush.hatch > 5)
            return;
        if (bkMode() == BkMode::Opaque) {
            setFill(bkColor());
            writePath(area);
            out() += op;
        }
        const std::string name = doc_.hatchPatternName(brush.hatch, scale_);
        std::string& o = out();
        o += "/CSp cs ";
        rgb(o, brush.color);
        o += "/" + name + " scn\n";
        fill_.reset();
        writePath(area);
        o += op;
        o += "/DeviceRGB cs\n";
        return;
    }
    }
}

void PdfSurface::renderPath(const QPainterPath& area, const QPainterPath& outline, bool fill, bool stroke)
{
    if (rasterOp() == RasterOp::Invert)
        return;
    applyClip();
    if (fill)
        fillPath(area, brush());
    if (!stroke)
        return;
    const QPen pen = toQPen(this->pen());
    if (pen.style() == Qt::NoPen)
        return;
    const double width = std::max(1.0, pen.widthF());
    const int w = static_cast<int>(width);
    const double shift = (w > 1 && w % 2) ? 0.5 : 0.0;
    std::string dash = "[]0";
    switch (pen.style()) {
    case Qt::DashLine:
        dash = "[4 2]0";
        break;
    case Qt::DotLine:
        dash = "[1 2]0";
        break;
    case Qt::DashDotLine:
        dash = "[4 2 1 2]0";
        break;
    case Qt::DashDotDotLine:
        dash = "[4 2 1 2 1 2]0";
        break;
    default:
        break;
    }
    setLineWidth(width);
    if (dash != "[]0" && bkMode() == BkMode::Opaque) {
        setDash("[]0");
        setStroke(bkColor());
        writePath(outline, shift);
        out() += "S\n";
    }
    setDash(dash);
    setStroke(this->pen().color);
    writePath(outline, shift);
    out() += "S\n";
}

void PdfSurface::renderFill(const QPainterPath& area, const Brush& brush, BltOp op)
{
    applyClip();
    switch (op) {
    case BltOp::InvertDest:
        return;
    case BltOp::Blackness:
        fillPath(area, Brush::solid(0));
        return;
    case BltOp::Whiteness:
        fillPath(area, Brush::solid(0xFFFFFF));
        return;
    default:
        fillPath(area, brush);
        return;
    }
}

void PdfSurface::renderImage(const QRectF& dest, const QImage& image, const QRect& source, BltOp op)
{
    if (image.isNull() || source.isEmpty() || op == BltOp::InvertDest)
        return;
    applyClip();
    const std::string name = doc_.imageName(image, source);
    std::string& o = out();
    o += "q ";
    num(o, dest.width());
    o += "0 0 ";
    num(o, -dest.height());
    num(o, dest.x());
    num(o, dest.y() + dest.height());
    o += "cm /" + name + " Do Q\n";
}

void PdfSurface::renderText(const TextRun& run)
{
    applyClip();
    std::string& o = out();
    const bool clipped = run.clipRect.has_value();
    std::optional<ColorRef> savedFill = fill_, savedStroke = stroke_;
    const double savedWidth = lineWidth_;
    const std::string savedDash = dash_;
    const double savedSpacing = charSpacing_;
    if (clipped) {
        o += "q ";
        num(o, run.clipRect->x());
        num(o, run.clipRect->y());
        num(o, run.clipRect->width());
        num(o, run.clipRect->height());
        o += "re W n\n";
    }
    if (run.opaqueRect) {
        setFill(run.opaqueColor);
        num(o, run.opaqueRect->x());
        num(o, run.opaqueRect->y());
        num(o, run.opaqueRect->width());
        num(o, run.opaqueRect->height());
        o += "re f\n";
    }
    const QTransform frame = run.frame();
    auto fillBox = [&](const QRectF& box, ColorRef color) {
        setFill(color);
        const QPolygonF corners = frame.map(QPolygonF(box));
        QPainterPath p;
        p.addPolygon(corners);
        writePath(p);
        o += "f\n";
    };
    if (run.background && run.width > 0)
        fillBox(QRectF(run.left, run.baseline - run.ascent, run.width, run.ascent + run.descent), *run.background);

    GlyphFace& face = currentGlyphFace();
    const double size = run.pixelSize;
    const std::size_t n = run.chars.size();
    setFill(run.color);
    for (std::size_t begin = 0; begin < n;) {
        const GlyphFace::Choice first = face.glyphFor(run.chars[begin]);
        PdfDocument::Font& font = doc_.fontFor(face, first.font);
        // Glyph space (thousandths of the em, y up) to the page.
        const QTransform text(size * run.scaleX, 0, 0, -size, run.offsets[begin], run.baseline);
        const QTransform m = text * frame;
        if (font.emboldened) {
            setStroke(run.color);
            setLineWidth(size / 32.0);
            setDash("[]0");
        }
        o += "BT /" + font.name + " 1 Tf ";
        num(o, m.m11());
        num(o, m.m12());
        num(o, m.m21());
        num(o, m.m22());
        num(o, m.dx());
        num(o, m.dy());
        o += font.emboldened ? "Tm 2 Tr " : "Tm ";
        // Positions in thousandths of the em along the baseline. The pen
        // moves by each glyph's advance and the run's character spacing;
        // where layout put a glyph further than rounding to pixels moves it,
        // TJ moves it there.
        const double unit = size * run.scaleX;
        std::size_t end = begin + 1;
        while (end < n && face.glyphFor(run.chars[end]).font == first.font)
            ++end;
        codes_.clear();
        long natural = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const quint16 code
                = font.codeFor(run.chars[i], i == begin ? first.glyph : face.glyphFor(run.chars[i]).glyph);
            codes_.push_back(code);
            if (i + 1 < end)
                natural += font.advances[code];
        }
        // Justified rows spread their free width evenly: character spacing.
        double spacing = 0;
        if (end - begin > 1) {
            const double span = (run.offsets[end - 1] - run.offsets[begin]) / unit * 1000.0;
            spacing = std::round((span - static_cast<double>(natural)) / static_cast<double>(end - begin - 1) * 1000.0)
                / 1000.0;
        }
        if (spacing != charSpacing_) {
            num(o, spacing / 1000.0, 6);
            o += "Tc ";
            charSpacing_ = spacing;
        }
        o += "[(";
        // Three quarters of a device pixel (at 1200 dpi, 0.016 mm), in
        // thousandths of the em: below what rounding to pixels moves.
        const double tolerance = 750.0 / unit;
        double pen = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const quint16 code = codes_[i - begin];
            const double target = (run.offsets[i] - run.offsets[begin]) / unit * 1000.0;
            if (i > begin && std::abs(pen - target) >= tolerance) {
                const long adjust = std::lround(pen - target);
                o += ")";
                num(o, static_cast<double>(adjust));
                o += '(';
                pen -= static_cast<double>(adjust);
            }
            pen += font.advances[code] + spacing;
            code2(o, code);
        }
        o += font.emboldened ? ")] TJ 0 Tr ET\n" : ")] TJ ET\n";
        begin = end;
    }

    if ((run.underline || run.strikeOut) && run.width > 0) {
        const GlyphFace::LineMetrics& lines = face.lineMetrics(run.pixelSize, false);
        if (run.underline)
            fillBox(QRectF(run.left, run.baseline + lines.underline, run.width, lines.thickness), run.color);
        if (run.strikeOut)
            fillBox(QRectF(run.left, run.baseline - lines.strikeOut, run.width, lines.thickness), run.color);
    }
    if (clipped) {
        o += "Q\n";
        fill_ = savedFill;
        stroke_ = savedStroke;
        lineWidth_ = savedWidth;
        dash_ = savedDash;
        charSpacing_ = savedSpacing;
    }
}

} // namespace mirel
