/*
 * Builds a one-page document with shapes of several classes laid out in nine rows, each row
 * sweeping one property: arrow heads, line styles, composite frames, polyline kinds, fills and
 * hatches, figure types, arcs and regular polygons, and data marks. Small helpers set an object's
 * paint or outline and move its ownership into the page. Each row creates an object, sets its
 * geometry, then its looks, then hands it to the page. After the last row the objects are named
 * from the work form's counter and the document is marked unmodified. ShapeGalleryCount has to
 * match the number of objects the rows add.
 */
#include "shape_gallery.h"

#include "graphics/shapes.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"

namespace mirel::test {

namespace {

// Colours are packed with red in the low byte and blue in the high one, as kRed = 0x0000FF and
// kBlue = 0xFF0000 show; kGreen, kNavy and kOrange follow the same order.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x008000, kNavy = 0x800000, kOrange = 0x0080FF;

// Takes the reference before the unique_ptr moves into the page, so the caller can still reach the
// object; the reference stays good only while the page owns it.
template <class T> T& Add(CTablePage& page, std::unique_ptr<T> obj)
{
    T& ref = *obj;
    page.AddObject(std::move(obj));
    return ref;
}

// Clears the no-fill flag before setting colour, hatch style and hatch colour, so one call makes a
// shape filled; plain colour fills here keep the default hatch 99.
void Fill(CFilledObj& obj, uint32_t color, int hatch = 99, uint32_t hatchColor = 0)
{
    obj.SetNoFill(nullptr, 0);
    obj.SetFillColor(nullptr, color);
    obj.SetHatchStyle(nullptr, hatch);
    obj.SetHatchColor(nullptr, hatchColor);
}

// A hatch over white: the file keeps a hatch only together with a fill.
void Hatch(CFilledObj& obj, int hatch, uint32_t color)
{
    Fill(obj, 0xFFFFFF, hatch, color);
}

// Sets the style before the width, so the explicit width wins even for styles 100 and 101 that
// bring a width of their own.
void Outline(CBasicObj& obj, int style, uint32_t color, int width)
{
    obj.SetLineStyle(nullptr, style, 0);
    obj.SetLineColor(nullptr, color, 0);
    obj.SetLineWidth(nullptr, width, 0);
}

} // namespace

std::unique_ptr<CMirelData> MakeShapeGallery()
{
    auto doc = std::make_unique<CMirelData>();
    CWorkForm& wf = *doc->GetWorkForm(0);
    CTablePage& page = *wf.GetPage(0);

    // Row 1: arrow heads 0, 1, 2, 3, 6, 9 at both ends, and a line whose
    // two points meet (its heads point right).
    const int arrows[] = { 0, 1, 2, 3, 6, 9 };
    // Each line spans 200 units and starts 280 further right; even i slope from y 150 down to 250,
    // odd i stay level at y 150. Widths grow 2, 4, ... 12, and each end head is the next entry's
    // start head, so i = 2 runs from (710,150) to (910,250) with heads 2 and 3 at width 6.
    for (int i = 0; i < 6; ++i) {
        auto line = std::make_unique<CArrowLine>();
        line->SetRect(150 + i * 280, 150, 350 + i * 280, 250 - (i % 2) * 100);
        line->SetStartArrow(nullptr, arrows[i]);
        line->SetEndArrow(nullptr, arrows[(i + 1) % 6]);
        Outline(*line, 0, i % 2 ? kBlue : 0, 2 + i * 2);
        Add(page, std::move(line));
    }
    {
        auto dot = std::make_unique<CArrowLine>();
        // Both points are (1900,200): a zero-length line, so the heads have no segment to take a
        // direction from.
        dot->SetRect(1900, 200, 1900, 200);
        dot->SetStartArrow(nullptr, 1);
        dot->SetEndArrow(nullptr, 1);
        Add(page, std::move(dot));
    }

    // Row 2: every line style (0-6, 100, 101) as a line, widths 2 and 10.
    const int styles[] = { 0, 1, 2, 3, 4, 5, 6, 100, 101 };
    // Columns 200 apart, each a diagonal from y 330 to 480; odd entries get width 10, even ones
    // width 2.
    for (int i = 0; i < 9; ++i) {
        auto line = std::make_unique<CLine>();
        line->SetRect(150 + i * 200, 330, 300 + i * 200, 480);
        Outline(*line, styles[i], kNavy, i % 2 ? 10 : 2);
        // Setting style 100 or 101 again after Outline replaces the width 2 or 10 with the style's
        // own, which the accessor test reads as 4 and 8.
        if (styles[i] == 100 || styles[i] == 101)
            line->SetLineStyle(nullptr, styles[i], 0); // the width the style brings
        Add(page, std::move(line));
    }

    // Row 3: rectangles with the composite frames 102-106 and the styles
    // 100, 101 and 6 as outlines.
    const int frames[] = { 102, 103, 104, 105, 106, 100, 101, 6 };
    // Rectangles 180 by 140 in columns 225 apart, with black and red outlines alternating; only
    // style 6 gets an explicit width, 12.
    for (int i = 0; i < 8; ++i) {
        auto rect = std::make_unique<CRectangle>();
        rect->SetRect(150 + i * 225, 560, 330 + i * 225, 700);
        rect->SetLineStyle(nullptr, frames[i], 0);
        rect->SetLineColor(nullptr, i % 2 ? kRed : 0, 0);
        if (frames[i] == 6)
            rect->SetLineWidth(nullptr, 12, 0);
        Add(page, std::move(rect));
    }

    // Row 4: polylines of the four kinds.
    const mirel::Point zigzag[] = { { 0, 150 }, { 80, 0 }, { 160, 150 }, { 240, 20 }, { 320, 130 } };
    // Each kind draws the same five-point zigzag, 320 wide and 150 tall, shifted 440 right per
    // kind and placed at y 800..950; kind 1 is filled, kind 3 hatched, and only kinds 0 and 2 get
    // heads.
    for (int kind = 0; kind < 4; ++kind) {
        auto poly = std::make_unique<CPolyLine>();
        poly->SetKind(kind);
        for (const mirel::Point& p : zigzag)
            poly->AddPoint({ 150 + kind * 440 + p.x, 800 + p.y });
        Outline(*poly, 0, kind % 2 ? kGreen : kNavy, 4);
        if (kind == 1)
            Fill(*poly, 0xC0FFC0);
        if (kind == 3)
            Hatch(*poly, 4, kBlue);
        if (kind == 0 || kind == 2) {
            poly->SetStartArrow(nullptr, kind == 0 ? 9 : 2);
            poly->SetEndArrow(nullptr, 1);
        }
        Add(page, std::move(poly));
    }

    // Row 5: rectangles filled with a colour and with each hatch 0-5.
    {
        auto rect = std::make_unique<CRectangle>();
        rect->SetRect(150, 1060, 330, 1200);
        Fill(*rect, 0xA0E0FF);
        Outline(*rect, 0, kNavy, 6);
        Add(page, std::move(rect));
    }
    // Odd hatch numbers sit on a pale yellow fill with red lines and even ones on white with blue
    // lines, so both helpers are covered; columns start at 375, right of the colour-only
    // rectangle.
    for (int hatch = 0; hatch < 6; ++hatch) {
        auto rect = std::make_unique<CRectangle>();
        rect->SetRect(375 + hatch * 225, 1060, 555 + hatch * 225, 1200);
        if (hatch % 2)
            Fill(*rect, 0xFFFFE0, hatch, kRed);
        else
            Hatch(*rect, hatch, kBlue);
        Add(page, std::move(rect));
    }
    {
        auto rect = std::make_unique<CRectangle>();
        rect->SetRect(1725, 1060, 1905, 1200);
        // The PDF test skips a shape only when its style is 5 and it is also unfilled; Fill runs
        // after this and clears the no-fill flag, so this rectangle is still checked.
        Outline(*rect, 5, 0, 2); // no outline: the fill alone
        Fill(*rect, kOrange);
        Add(page, std::move(rect));
    }

    // Rows 6 and 7: the eleven figures of CDrawRect.
    for (int type = 0; type <= 10; ++type) {
        auto fig = std::make_unique<CDrawRect>(type);
        // Six figures per row: type 8 lands in column 2 of the second row, box
        // (750,1590)-(980,1810).
        const int col = type % 6, row = type / 6;
        fig->SetRect(150 + col * 300, 1290 + row * 300, 380 + col * 300, 1510 + row * 300);
        Outline(*fig, type == 3 ? 1 : 0, type >= 7 ? kNavy : 0, type == 5 ? 6 : 2);
        if (type == 1 || type == 2 || type == 4 || type == 5 || type >= 7)
            Fill(*fig, type % 2 ? 0xD0FFFF : 0xFFD0D0);
        // Type 8 is filled above and then hatched here; Hatch replaces its pale colour with white.
        if (type == 6 || type == 8)
            Hatch(*fig, type == 6 ? 5 : 3, kGreen);
        Add(page, std::move(fig));
    }

    // Row 8: circles and arcs: whole, 359 (whole), 357 (an arc), a sector
    // and a chord; then regular polygons of 3, 5, 6 and 8 sides.
    struct Arc {
        int start, end, kind;
    };
    // Spans 359 and 357 sit either side of the whole-circle test in IsFullCircle: 0..359 counts as
    // whole, 0..357 as an arc.
    const Arc arcs[] = { { 0, 360, 0 }, { 0, 359, 0 }, { 0, 357, 0 }, { 30, 300, 1 }, { 200, 340, 2 } };
    for (int i = 0; i < 5; ++i) {
        auto circle = std::make_unique<CCircle>();
        circle->SetCircle({ 250 + i * 200, 2000 }, 80);
        circle->SetArc(arcs[i].start, arcs[i].end, arcs[i].kind);
        Outline(*circle, 0, i % 2 ? kRed : kNavy, 4);
        // Only the entries with kind 1 and 2 get a fill.
        if (i >= 3)
            Fill(*circle, 0xE0E0FF);
        Add(page, std::move(circle));
    }
    const int sides[] = { 3, 5, 6, 8 };
    for (int i = 0; i < 4; ++i) {
        auto poly = std::make_unique<COutCirPoly>();
        poly->SetCircle({ 1250 + i * 200, 2000 }, 85);
        poly->SetSides(sides[i]);
        // The triangle turns 90 so a vertex points up; the pentagon, hexagon and octagon turn 15,
        // 30 and 45.
        poly->SetRotation(i == 0 ? 90.0f : 15.0f * i);
        Outline(*poly, i == 3 ? 2 : 0, kGreen, 4);
        if (i % 2 == 0)
            Fill(*poly, 0xC0FFFF);
        Add(page, std::move(poly));
    }

    // Row 9: data marks: a bar, the four bodies, and the markers.
    const int marks[] = { 1, 0, 2, 3, 4 };
    // Values grow 10.5, 21, ... 52.5 across the five marks while fill colours alternate.
    for (int i = 0; i < 5; ++i) {
        auto mark = std::make_unique<CDataRectangle>();
        mark->SetRect(170 + i * 260, 2400, 290 + i * 260, 2650);
        mark->SetMarkKind(marks[i]);
        mark->SetFillColor(nullptr, i % 2 ? 0x40C040 : 0xC06040);
        mark->SetValue(10.5 * (i + 1));
        Add(page, std::move(mark));
    }
    const int markers[] = { 1, 3, 2 };
    for (int i = 0; i < 3; ++i) {
        auto mark = std::make_unique<CDataRectangle>();
        mark->SetRect(1500 + i * 150, 2500, 1560 + i * 150, 2650);
        // Kinds alternate 5, 6, 5 while the marker shape takes 1, 3, 2.
        mark->SetMarkKind(5 + i % 2);
        mark->SetMarkerShape(markers[i]);
        mark->SetFillColor(nullptr, kRed);
        Add(page, std::move(mark));
    }

    // Naming runs only after all objects are on the page, and clearing the modified flag
    // afterwards leaves a freshly built gallery looking unedited.
    page.NameObjects(wf.objectCounter);
    doc->SetModified(false);
    return doc;
}

int ShapeGalleryCount()
{
    // One term per row: 6 arrows plus the dot, 9 styles, 8 frames, 4 polylines, 8 rectangles, 11
    // figures, 5 circles plus 4 polygons, 5 marks plus 3 markers, 64 in all; any row change must
    // be mirrored here.
    return 7 + 9 + 8 + 4 + 8 + 11 + 9 + 8;
}

} // namespace mirel::test
