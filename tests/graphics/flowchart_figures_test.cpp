// The flowchart kinds of a drawing object (CDrawObj): each drawn as its
// parts (filled polygons, lines, open curves, the symbols drawn from the
// rectangle), not as one polygon through every point. All kinds are drawn
// side by side into flowchart-kinds.png (kept in the build folder).
#include "graphics/groups.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using namespace mirel;

namespace {

using Points = std::vector<std::pair<float, float>>;

constexpr int kW = 500, kH = 300;         // each object, in units
constexpr int kCellW = 650, kCellH = 420; // its place on the sheet
constexpr int kColumns = 4;

// n points of a wave from (x0, y) to (x1, y).
void Wave(Points& pts, int n, float x0, float x1, float y, float height)
{
    for (int i = 0; i < n; ++i)
        pts.emplace_back(x0 + (x1 - x0) * i / (n - 1),
            y + height * static_cast<float>(std::sin(i * 2 * std::numbers::pi / (n - 1))));
}

void Add(Points& pts, std::initializer_list<std::pair<float, float>> more)
{
    pts.insert(pts.end(), more.begin(), more.end());
}

// Points as a producer of each kind lays them out in a 500 x 300 object.
Points PointsOf(int kind)
{
    Points p;
    switch (kind) {
    case 112: // manual input: a slanted top, two lines of input
    case 113:
        Add(p, { { 0, 80 }, { 500, 0 }, { 500, 300 }, { 0, 300 }, { 0, 80 } });
        Add(p, { { 60, 150 }, { 440, 150 }, { 60, 230 }, { 440, 230 } });
        break;
    case 114: // a document: three sides and a wavy bottom
        Add(p, { { 0, 250 }, { 0, 0 }, { 500, 0 }, { 500, 250 } });
        Wave(p, 10, 0, 500, 250, 40);
        break;
    case 115: // several documents
        Add(p, { { 0, 260 }, { 0, 60 }, { 440, 60 }, { 440, 260 } });
        Add(p, { { 20, 60 }, { 20, 30 }, { 470, 30 }, { 470, 230 }, { 440, 230 } });
        Add(p, { { 50, 30 }, { 50, 0 }, { 500, 0 }, { 500, 200 }, { 470, 200 } });
        Wave(p, 10, 0, 440, 260, 30);
        break;
    case 122: // punched tape: two sides and two wavy edges
        Add(p, { { 0, 40 }, { 0, 260 }, { 500, 40 }, { 500, 260 } });
        Wave(p, 17, 0, 500, 40, 30);
        Wave(p, 17, 0, 500, 260, 30);
        break;
    case 125: // two quadrilaterals side by side
    case 126:
        Add(p, { { 0, 0 }, { 220, 0 }, { 220, 300 }, { 0, 300 } });
        Add(p, { { 280, 0 }, { 500, 0 }, { 500, 300 }, { 280, 300 } });
        break;
    case 204: // three polygons
        Add(p, { { 0, 0 }, { 140, 0 }, { 140, 300 }, { 0, 300 }, { 0, 0 } });
        Add(p, { { 180, 0 }, { 320, 0 }, { 320, 300 }, { 180, 300 }, { 180, 0 } });
        Add(p, { { 400, 0 }, { 460, 0 }, { 500, 100 }, { 500, 200 }, { 460, 300 }, { 400, 300 }, { 360, 200 },
                   { 360, 100 } });
        break;
    case 211: // lines and curves
        Add(p, { { 0, 0 }, { 0, 300 }, { 200, 300 }, { 200, 0 } });
        Wave(p, 6, 0, 200, 0, 30);
        Add(p, { { 300, 0 }, { 300, 300 }, { 500, 300 }, { 500, 0 }, { 450, 0 }, { 400, 50 }, { 350, 0 } });
        Wave(p, 9, 300, 500, 150, 40);
        break;
    default: // the symbols drawn from the rectangle hold no points
        break;
    }
    return p;
}

constexpr int kKinds[] = { 112, 113, 114, 115, 122, 125, 126, 130, 132, 134, 135, 204, 211, 212 };

Rect PlaceOf(int index)
{
    const int x = 100 + (index % kColumns) * kCellW, y = 150 + (index / kColumns) * kCellH;
    return { x, y, x + kW, y + kH };
}

int Px(int units)
{
    return units * 96 / 254;
}

TEST(FlowchartFigures, EachKindIsDrawnAsItsParts)
{
    test::ensureGuiApp();
    test::TestView view;
    const int rows = (static_cast<int>(std::size(kKinds)) + kColumns - 1) / kColumns;
    QImage image(Px(200 + kColumns * kCellW), Px(200 + rows * kCellH), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        DrawSurface dc(image, 96, 96);
        for (size_t i = 0; i < std::size(kKinds); ++i) {
            CDrawObj shape;
            shape.SetShapeType(kKinds[i]);
            shape.SetRect(PlaceOf(static_cast<int>(i)));
            shape.SetNoFill(nullptr, 0);
            shape.SetFillColor(nullptr, 0x8080FF); // COLORREF: light red
            shape.SetPoints(PointsOf(kKinds[i]));
            shape.Draw(view, dc);
        }
    }
    auto pixelAt = [&](int kind, int x, int y) {
        const int index = static_cast<int>(std::find(std::begin(kKinds), std::end(kKinds), kind) - std::begin(kKinds));
        const Rect r = PlaceOf(index);
        return image.pixel(Px(r.left + x), Px(r.top + y));
    };
    auto filled = [](QRgb c) { return qRed(c) > 220 && qGreen(c) > 90 && qGreen(c) < 170 && qBlue(c) < 170; };
    auto paper = [](QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; };
    struct Case {
        int kind;
        int x, y; // units inside the object
        bool fill; // filled, else bare paper
        const char* what;
    } const cases[] = {
        { 112, 250, 200, true, "inside the polygon" },
        { 112, 30, 25, false, "above the slanted top" },
        { 114, 250, 125, false, "a document's lines enclose no fill" },
        { 115, 200, 150, false, "nor do several documents'" },
        { 122, 250, 150, false, "nor does a punched tape" },
        { 125, 110, 150, true, "the first quadrilateral" },
        { 125, 250, 150, false, "between the quadrilaterals" },
        { 126, 390, 150, true, "the second quadrilateral" },
        { 204, 70, 150, true, "the first polygon" },
        { 204, 160, 150, false, "between the polygons" },
        { 204, 430, 150, true, "the third polygon" },
        { 211, 100, 150, false, "lines and curves enclose no fill" },
        { 130, 250, 150, true, "the cylinder's band" },
        { 130, 470, 150, true, "its right end" },
        { 212, 250, 150, true, "the band of the hollow cylinder" },
        { 212, 470, 150, false, "its hollow right end" },
        { 132, 250, 150, true, "the standing cylinder" },
        { 132, 4, 4, false, "outside its top ellipse" },
        { 134, 250, 150, true, "the display symbol" },
        { 134, 8, 12, false, "its slanted corner" },
        { 134, 496, 6, false, "its round end's corner" },
        { 135, 8, 12, true, "the delay symbol's square corner" },
        { 135, 496, 6, false, "its round end's corner" },
    };
    for (const Case& c : cases) {
        const QRgb pixel = pixelAt(c.kind, c.x, c.y);
        EXPECT_TRUE(c.fill ? filled(pixel) : paper(pixel))
            << c.kind << " " << c.what << ": " << std::hex << pixel;
    }

    // The sheet with each kind's number, to be looked at.
    {
        QPainter label(&image);
        label.setPen(Qt::black);
        for (size_t i = 0; i < std::size(kKinds); ++i) {
            const Rect r = PlaceOf(static_cast<int>(i));
            label.drawText(Px(r.left), Px(r.bottom + 20), Px(kW), 16, Qt::AlignHCenter | Qt::AlignTop,
                QString::number(kKinds[i]));
        }
    }
    EXPECT_TRUE(image.save(QStringLiteral(MIREL_BINARY_DIR "/flowchart-kinds.png")));
}

} // namespace
