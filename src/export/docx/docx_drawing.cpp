// Objects as DrawingML: pictures (word/media), text boxes and rectangles as
// Word shapes, and every other object (seals, charts, figures DrawingML has
// no match for) as the picture our own drawing makes of it, through the
// one paint path of pages.
#include "export/docx/docx_namespaces.h"
#include "export/docx/docx_writer.h"
#include "graphics/image.h"
#include "graphics/rectangle.h"
#include "model/picture.h"
#include "platform/gbk.h"
#include "render/page_renderer.h"
#include "table/table_classes.h"
#include "text/text_frame.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <vector>

namespace mirel::docx {

namespace {

// Objects drawn as pictures are drawn at this resolution.
constexpr int kRenderDpi = 200;

// Saves the image into an in-memory buffer in the given Qt format and quality and returns the
// encoded bytes; if saving fails, the buffer stays empty and so does the result.
std::string Encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes.toStdString();
}

std::string PngBytes(const QImage& image)
{
    // Little compression: pictures are saved fast, the zip stores them as they are.
    return Encoded(image, "PNG", 80);
}

// A photograph: many colours among a sample of its pixels. Photographs go
// out as JPEG (they came in as JPEG mostly, and PNG would cost ten times
// the time and the room); drawings and screenshots, of few colours, as PNG,
// without loss.
bool LooksPhotographic(const QImage& image)
{
    // Images with an alpha channel, or of fewer than 65536 pixels, go out as PNG without sampling:
    // 300 by 200 is 60000 pixels, so it is PNG. The product is taken in 64 bits so that a very
    // large image cannot overflow int.
    if (image.hasAlphaChannel() || image.width() * int64_t(image.height()) < 256 * 256)
        return false;
    std::vector<QRgb> sample;
    sample.reserve(4096);
    // Samples 4096 pixels at indices scattered by multiplying k with fixed constants and reducing
    // modulo the width and height, so the same image always yields the same sample and the same
    // choice.
    for (int k = 0; k < 4096; ++k) {
        const int x = (k * 2654435761u >> 7) % image.width();
        const int y = (k * 40503u + k / 64) % image.height();
        // The alpha bits are masked off, so only the RGB value counts toward distinct colours.
        sample.push_back(image.pixel(x, y) & 0xFFFFFF);
    }
    // Sorting and then std::unique counts the distinct colours. More than 1024 distinct colours
    // among the 4096 samples, a quarter of them, marks a photograph.
    std::sort(sample.begin(), sample.end());
    return std::unique(sample.begin(), sample.end()) - sample.begin() > 1024;
}

// Our drawing of the object on a transparent ground: pure white, the
// ground the drawing starts from, becomes transparent, so that a seal over
// text lets the text show.
QImage RenderedObject(const CBasicObj& obj)
{
    // The object is drawn alone through the page renderer at kRenderDpi. A null image means
    // nothing could be drawn, and it is passed on so that PictureOf returns no id.
    QImage image = RenderObjectsImage({ &obj }, kRenderDpi);
    if (image.isNull())
        return image;
    // Converted to ARGB32 so that each pixel is one QRgb with alpha, which can be written directly
    // through scanLine.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Only exact white (0xFFFFFF in RGB, whatever the alpha) becomes the fully transparent 0.
    // Near-white pixels such as 0xFEFFFF keep their colour.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    return image;
}

bool IsPlainRectangle(const CBasicObj& obj)
{
    // Compares class identity rather than casting, so classes derived from CRectangle are not
    // taken as plain rectangles and go the picture path.
    return &obj.GetClass() == &CRectangle::kClass;
}

// A text box we write as a Word text box: free text objects and text
// frames, not the kinds that draw more than their text and border.
const CTextObj* AsTextBox(const CBasicObj& obj)
{
    // Exact class match again: any other class derived from these two is drawn as a picture rather
    // than written as a text box.
    const ClassInfo& c = obj.GetClass();
    if (&c == &CTextObj::kClass || &c == &CTextFrame::kClass)
        return static_cast<const CTextObj*>(&obj);
    return nullptr;
}

void WriteExtent(XmlOut& x, int64_t cx, int64_t cy)
{
    // extent gives the drawing's size in EMU, and an effectExtent of zero on every side adds
    // nothing beyond it.
    x.writeEmptyElement(kWp, QStringLiteral("extent"));
    x.writeAttribute(QStringLiteral("cx"), QString::number(cx));
    x.writeAttribute(QStringLiteral("cy"), QString::number(cy));
    x.writeEmptyElement(kWp, QStringLiteral("effectExtent"));
    for (const char* side : { "l", "t", "r", "b" })
        x.writeAttribute(side, QStringLiteral("0"));
}

void WriteXfrm(XmlOut& x, int64_t cx, int64_t cy, const char* geometry)
{
    // The offset is zero because the position comes from the anchor or inline element around the
    // graphic; ext repeats the size given in the extent.
    x.writeStartElement(kA, QStringLiteral("xfrm"));
    x.writeEmptyElement(kA, QStringLiteral("off"));
    x.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    x.writeEmptyElement(kA, QStringLiteral("ext"));
    x.writeAttribute(QStringLiteral("cx"), QString::number(cx));
    x.writeAttribute(QStringLiteral("cy"), QString::number(cy));
    x.writeEndElement();
    // The preset geometry ("rect" or "ellipse" from WriteDrawing) with an empty adjust list takes
    // the preset's default shape.
    x.writeStartElement(kA, QStringLiteral("prstGeom"));
    x.writeAttribute(QStringLiteral("prst"), QString::fromLatin1(geometry));
    x.writeEmptyElement(kA, QStringLiteral("avLst"));
    x.writeEndElement();
}

void WriteSolid(XmlOut& x, uint32_t color)
{
    // HexColor turns the COLORREF's BBGGRR byte order into the RRGGBB that srgbClr takes.
    x.writeStartElement(kA, QStringLiteral("solidFill"));
    x.writeEmptyElement(kA, QStringLiteral("srgbClr"));
    x.writeAttribute(QStringLiteral("val"), QString::fromLatin1(HexColor(color)));
    x.writeEndElement();
}

// The outline of an object by its line style code.
void WriteOutline(XmlOut& x, int style, uint32_t color, int width)
{
    x.writeStartElement(kA, QStringLiteral("ln"));
    // Style 5 writes a line with no fill, so there is no visible outline; every other style gets a
    // solid-filled line.
    if (style == 5) {
        x.writeEmptyElement(kA, QStringLiteral("noFill"));
    } else {
        // Width is in document units and becomes EMU. Style 100 forces 2, styles from 101 up force
        // 3, and any width below 1 becomes 1, so style 0 with width 0 gives 3600 EMU.
        int w = width;
        if (style == 100)
            w = 2;
        else if (style >= 101)
            w = 3;
        x.writeAttribute(QStringLiteral("w"), QString::number(Emu(std::max(w, 1))));
        // Styles 102 to 105 also get a double compound line on top of the forced width.
        if (style >= 102 && style <= 105)
            x.writeAttribute(QStringLiteral("cmpd"), QStringLiteral("dbl"));
        WriteSolid(x, color);
        static const char* const kDash[] = { "solid", "dash", "sysDot", "dashDot", "lgDashDotDot" };
        // Only styles 1 to 4 get a dash preset, indexed straight into kDash: 1 dash, 2 sysDot, 3
        // dashDot, 4 lgDashDotDot. Other styles keep the default solid line.
        if (style >= 1 && style <= 4) {
            x.writeEmptyElement(kA, QStringLiteral("prstDash"));
            x.writeAttribute(QStringLiteral("val"), QString::fromLatin1(kDash[style]));
        }
    }
    x.writeEndElement();
}

} // namespace

std::string DocxContext::AddMedia(const std::string& extension, std::string bytes, bool compressed)
{
    // File names follow the media count: the first picture is image1.png, the next image2.jpeg.
    // rels must already point at the relations of the part being written.
    const std::string name = "image" + std::to_string(media.size() + 1) + "." + extension;
    media.push_back(MediaFile { name, std::move(bytes), compressed });
    // The target is relative to the word folder, where media lives, and the new relationship id is
    // what the blip embeds.
    return rels->Add("image", "media/" + name);
}

std::string PartRelations::Add(const std::string& type, const std::string& target)
{
    // Ids count up from the first id given to the constructor. docRels starts at 1, so styles gets
    // rId1, and each later Add takes the next number.
    const std::string id = "rId" + std::to_string(next_++);
    rels_.push_back(Relationship { id, type, target });
    return id;
}

// The picture of the object in word/media: a picture object's own bitmap,
// a metafile as it is, anything else as we draw it. Empty when there is
// nothing to show.
std::string PartWriter::PictureOf(const CBasicObj& obj, int64_t* cx, int64_t* cy)
{
    // The size defaults to the object's rectangle in EMU, at least one unit each way. Only the
    // drawn case below replaces it.
    const Rect r = obj.GetRect().Normalized();
    *cx = Emu(std::max(r.Width(), 1));
    *cy = Emu(std::max(r.Height(), 1));
    // A non-empty metafile goes out as its own bytes with an emf extension and compressed false.
    if (const auto* meta = DynamicCast<CWMFFrame>(&obj)) {
        if (!meta->MetaFile().IsEmpty())
            return ctx_.AddMedia("emf", meta->MetaFile().Data(), false);
    }
    // Only stretched images use their own bitmap; other display modes fall through and are drawn,
    // so they show as the page draws them.
    if (const auto* image = DynamicCast<CImage>(&obj); image && image->GetDisplayMode() == CImage::kStretched) {
        const QImage pixels = image->Dib().Image();
        if (!pixels.isNull()) {
            // Photographic bitmaps become JPEG at quality 92; the rest become lossless PNG.
            if (LooksPhotographic(pixels))
                return ctx_.AddMedia("jpeg", Encoded(pixels, "JPEG", 92), true);
            return ctx_.AddMedia("png", PngBytes(pixels), true);
        }
    }
    // Anything else, or a bitmap that is null, is drawn by the renderer. The empty id returned
    // when even that fails tells WriteDrawing to drop the object.
    const QImage drawn = RenderedObject(obj);
    if (drawn.isNull())
        return {};
    // The drawn picture covers the bounding rectangle, which may differ from GetRect, so the size
    // is taken from it; WriteDrawing shifts the position to match.
    const Rect b = obj.GetBoundRect().Normalized();
    *cx = Emu(std::max(b.Width(), 1));
    *cy = Emu(std::max(b.Height(), 1));
    return ctx_.AddMedia("png", PngBytes(drawn), true);
}

void PartWriter::WritePicture(const CBasicObj& obj, const std::string& relId, int64_t cx, int64_t cy)
{
    XmlOut& x = xml_;
    x.writeStartElement(kA, QStringLiteral("graphic"));
    x.writeStartElement(kA, QStringLiteral("graphicData"));
    x.writeAttribute(QStringLiteral("uri"), kPic);
    // Both name and embed use the relationship id, and the blip is stretched to fill the frame
    // whatever its pixel size.
    x.writeStartElement(kPic, QStringLiteral("pic"));
    x.writeStartElement(kPic, QStringLiteral("nvPicPr"));
    x.writeEmptyElement(kPic, QStringLiteral("cNvPr"));
    x.writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("name"), QString::fromStdString(relId));
    x.writeEmptyElement(kPic, QStringLiteral("cNvPicPr"));
    x.writeEndElement();
    x.writeStartElement(kPic, QStringLiteral("blipFill"));
    x.writeEmptyElement(kA, QStringLiteral("blip"));
    x.writeAttribute(kR, QStringLiteral("embed"), QString::fromStdString(relId));
    x.writeStartElement(kA, QStringLiteral("stretch"));
    x.writeEmptyElement(kA, QStringLiteral("fillRect"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(kPic, QStringLiteral("spPr"));
    WriteXfrm(x, cx, cy, "rect");
    // Only framed images whose line style is not 5 get an outline. Others get no ln element and so
    // no border.
    if (const auto* framed = DynamicCast<CFrameImage>(&obj); framed && framed->GetLineStyle(0) != 5)
        WriteOutline(x, framed->GetLineStyle(0), framed->GetLineColor(0), framed->GetLineWidth(0));
    x.writeEndElement();
    x.writeEndElement(); // pic
    x.writeEndElement(); // graphicData
    x.writeEndElement(); // graphic
}

void PartWriter::WriteShape(const CBasicObj& obj, const char* geometry, int64_t cx, int64_t cy)
{
    XmlOut& x = xml_;
    // box is non-null only for the two text-box classes. Plain rectangles get the same shape
    // without txbx content and with zero insets.
    const CTextObj* box = AsTextBox(obj);
    x.writeStartElement(kA, QStringLiteral("graphic"));
    x.writeStartElement(kA, QStringLiteral("graphicData"));
    x.writeAttribute(QStringLiteral("uri"), kWps);
    x.writeStartElement(kWps, QStringLiteral("wsp"));
    x.writeEmptyElement(kWps, QStringLiteral("cNvSpPr"));
    if (box)
        x.writeAttribute(QStringLiteral("txBox"), QStringLiteral("1"));
    x.writeStartElement(kWps, QStringLiteral("spPr"));
    WriteXfrm(x, cx, cy, geometry);
    // Fill is written only when the object is filled and has a real colour; otherwise noFill is
    // written.
    if (obj.GetNoFill() == 0 && obj.GetFillColor() != CFilledObj::kNoColor)
        WriteSolid(x, obj.GetFillColor());
    else
        x.writeEmptyElement(kA, QStringLiteral("noFill"));
    int style = obj.GetLineStyle(0);
    // A text frame drawn without a frame has its style turned into 5, which WriteOutline writes as
    // no line.
    if (const auto* frame = DynamicCast<CTextFrame>(&obj); frame && frame->GetFrameShape() == CTextFrame::kNoFrame)
        style = 5;
    WriteOutline(x, style, obj.GetLineColor(0), obj.GetLineWidth(0));
    x.writeEndElement(); // spPr
    if (box) {
        x.writeStartElement(kWps, QStringLiteral("txbx"));
        x.writeStartElement(kW, QStringLiteral("txbxContent"));
        // The text is written by a second PartWriter on the same XML stream and context, one level
        // deeper. The counter is restored afterwards so that sibling boxes start from the same
        // depth.
        if (ctx_.nesting < DocxContext::kMaxNesting) {
            ++ctx_.nesting;
            PartWriter(xml_, ctx_).WriteTextObject(*box, false);
            --ctx_.nesting;
        } else {
            ctx_.Drop("嵌套过深的对象");
            x.writeEmptyElement(kW, QStringLiteral("p"));
        }
        x.writeEndElement();
        x.writeEndElement();
    }
    // bodyPr follows the text content. Insets come from the text box's left, top and right margins
    // in EMU, with the bottom inset fixed at 0.
    x.writeEmptyElement(kWps, QStringLiteral("bodyPr"));
    x.writeAttribute(QStringLiteral("rot"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("vert"), QStringLiteral("horz"));
    x.writeAttribute(QStringLiteral("wrap"), QStringLiteral("square"));
    const TextObjAttributes ta = box ? box->TextAttributes() : TextObjAttributes {};
    x.writeAttribute(QStringLiteral("lIns"), QString::number(Emu(box ? ta.leftMargin : 0)));
    x.writeAttribute(QStringLiteral("tIns"), QString::number(Emu(box ? ta.topMargin : 0)));
    x.writeAttribute(QStringLiteral("rIns"), QString::number(Emu(box ? ta.rightMargin : 0)));
    x.writeAttribute(QStringLiteral("bIns"), QStringLiteral("0"));
    // Text frames map their vertical alignment 0, 1 and 2 to top, centre and bottom, and other
    // values are clamped into that range: -1 gives top and 7 gives bottom. Other objects anchor at
    // the top.
    int anchor = 0;
    if (const auto* frame = DynamicCast<CTextFrame>(&obj))
        anchor = frame->GetFrameVerAlign();
    static const char* const kAnchor[] = { "t", "ctr", "b" };
    x.writeAttribute(QStringLiteral("anchor"), QString::fromLatin1(kAnchor[std::clamp(anchor, 0, 2)]));
    x.writeEndElement(); // wsp
    x.writeEndElement(); // graphicData
    x.writeEndElement(); // graphic
}

void PartWriter::WriteAnchorStart(const CBasicObj& obj, int pageLeft, int pageTop, int64_t cx, int64_t cy)
{
    XmlOut& x = xml_;
    // Negative wrap margins are clamped to zero before they become dist values in EMU.
    const Rect m = obj.GetWrapMargins();
    x.writeStartElement(kWp, QStringLiteral("anchor"));
    x.writeAttribute(QStringLiteral("distT"), QString::number(Emu(std::max(m.top, 0))));
    x.writeAttribute(QStringLiteral("distB"), QString::number(Emu(std::max(m.bottom, 0))));
    x.writeAttribute(QStringLiteral("distL"), QString::number(Emu(std::max(m.left, 0))));
    x.writeAttribute(QStringLiteral("distR"), QString::number(Emu(std::max(m.right, 0))));
    x.writeAttribute(QStringLiteral("simplePos"), QStringLiteral("0"));
    // relativeHeight draws from the same counter as the docPr ids, so each later anchored object
    // gets a higher value, above 1000, and stacks over earlier ones.
    x.writeAttribute(QStringLiteral("relativeHeight"), QString::number(1000 + ctx_.NextDrawingId()));
    // Objects that are not above the text are placed behind it.
    x.writeAttribute(QStringLiteral("behindDoc"), obj.IsAboveText() ? QStringLiteral("0") : QStringLiteral("1"));
    x.writeAttribute(QStringLiteral("locked"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("layoutInCell"), QStringLiteral("1"));
    x.writeAttribute(QStringLiteral("allowOverlap"), QStringLiteral("1"));
    x.writeEmptyElement(kWp, QStringLiteral("simplePos"));
    x.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    // The position is measured from the page edge in EMU, from the page coordinates the caller
    // worked out, so it does not depend on where the paragraph falls.
    x.writeStartElement(kWp, QStringLiteral("positionH"));
    x.writeAttribute(QStringLiteral("relativeFrom"), QStringLiteral("page"));
    x.writeTextElement(kWp, QStringLiteral("posOffset"), QString::number(Emu(pageLeft)));
    x.writeEndElement();
    x.writeStartElement(kWp, QStringLiteral("positionV"));
    x.writeAttribute(QStringLiteral("relativeFrom"), QStringLiteral("page"));
    x.writeTextElement(kWp, QStringLiteral("posOffset"), QString::number(Emu(pageTop)));
    x.writeEndElement();
    WriteExtent(x, cx, cy);
    // Wrap types 1, 3, 4 and 5 become square wrapping, with the side taken from kSide: 1 both
    // sides, 3 largest, 4 left, 5 right. Type 2 wraps above and below only, and any other value, 0
    // included, lets the text run through.
    switch (obj.GetWrapType()) {
    case 1:
    case 3:
    case 4:
    case 5: {
        static const char* const kSide[] = { "bothSides", "bothSides", "bothSides", "largest", "left", "right" };
        x.writeEmptyElement(kWp, QStringLiteral("wrapSquare"));
        x.writeAttribute(QStringLiteral("wrapText"), QString::fromLatin1(kSide[obj.GetWrapType()]));
        break;
    }
    case 2:
        x.writeEmptyElement(kWp, QStringLiteral("wrapTopAndBottom"));
        break;
    default:
        x.writeEmptyElement(kWp, QStringLiteral("wrapNone"));
        break;
    }
}

void PartWriter::WriteDrawing(const CBasicObj& obj, bool anchored, int pageLeft, int pageTop)
{
    XmlOut& x = xml_;
    // The starting size is the object rectangle in EMU, at least one unit each way. It is used for
    // shapes and replaced by PictureOf for pictures.
    const Rect r = obj.GetRect().Normalized();
    int64_t cx = Emu(std::max(r.Width(), 1));
    int64_t cy = Emu(std::max(r.Height(), 1));
    const char* geometry = nullptr;
    std::string relId;
    // Text boxes and plain rectangles become Word shapes, and text frames shaped as a circle or
    // ellipse get the ellipse preset. Every other object becomes a picture.
    if (AsTextBox(obj) || IsPlainRectangle(obj)) {
        geometry = "rect";
        if (const auto* frame = DynamicCast<CTextFrame>(&obj);
            frame && (frame->GetFrameShape() == CTextFrame::kCircle || frame->GetFrameShape() == CTextFrame::kEllipse))
            geometry = "ellipse";
        if (!anchored && AsTextBox(obj)) {
            // Word keeps text boxes floating: inline, the text box is drawn.
            geometry = nullptr;
        }
    }
    if (!geometry) {
        relId = PictureOf(obj, &cx, &cy);
        // With no picture, the object is counted as dropped and nothing is written, not even an
        // empty drawing element.
        if (relId.empty()) {
            ctx_.Drop("无法绘制的对象");
            return;
        }
        // A drawn picture covers the bounding rectangle, so the position moves by that rectangle's
        // offset from the object rectangle. With a rect left of 100 and a bound left of 90,
        // pageLeft goes down by 10. Images and metafiles keep their position.
        if (!DynamicCast<CImage>(&obj) && !DynamicCast<CWMFFrame>(&obj)) {
            const Rect b = obj.GetBoundRect().Normalized();
            pageLeft += b.left - r.left;
            pageTop += b.top - r.top;
        }
    }
    // This id is taken before WriteAnchorStart takes its own, so an anchored object uses two
    // numbers from the counter and the docPr ids stay distinct across the document.
    const int id = ctx_.NextDrawingId();
    x.writeStartElement(kW, QStringLiteral("drawing"));
    if (anchored) {
        WriteAnchorStart(obj, pageLeft, pageTop, cx, cy);
    } else {
        // Inline drawings sit in the text line with zero distance on each side and no wrap or
        // position settings.
        x.writeStartElement(kWp, QStringLiteral("inline"));
        for (const char* d : { "distT", "distB", "distL", "distR" })
            x.writeAttribute(d, QStringLiteral("0"));
        WriteExtent(x, cx, cy);
    }
    x.writeEmptyElement(kWp, QStringLiteral("docPr"));
    x.writeAttribute(QStringLiteral("id"), QString::number(id));
    // docPr needs a name. It is the object's name converted from GBK, or "Object" followed by the
    // id when the object has none.
    const std::string name = obj.GetName();
    x.writeAttribute(
        QStringLiteral("name"), name.empty() ? QStringLiteral("Object %1").arg(id) : GbkToQStringCounted(name).text);
    x.writeEmptyElement(kWp, QStringLiteral("cNvGraphicFramePr"));
    // The graphic comes after docPr and cNvGraphicFramePr, inside the anchor or inline element
    // that is closed next.
    if (geometry)
        WriteShape(obj, geometry, cx, cy);
    else
        WritePicture(obj, relId, cx, cy);
    x.writeEndElement(); // anchor / inline
    x.writeEndElement(); // drawing
}

} // namespace mirel::docx
