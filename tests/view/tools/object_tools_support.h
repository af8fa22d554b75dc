#pragma once
// The shown view of shown_view_support.h, driven by the mouse and keys as
// a user drives it: points are given in page units and turned into the
// client pixels where the page shows them.
#include "model/basic_obj.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "shown_view_support.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace mirel::test {

class ObjectToolsTest : public ShownViewTest {
protected:
    CTablePage* Page(int i = 0) const { return wf->GetPage(i); }
    // The client pixel where a page point shows.
    QPoint At(Point units, int page = 0) const
    {
        const Point g = view->PageToGrid(units, Page(page));
        const Point c = view->GridToClient(g);
        return QPoint(c.x, c.y);
    }
    // The page point a client pixel stands for (what the tools compute).
    Point UnitsAt(QPoint client, int page = 0) const
    {
        const Point g = view->ClientToGrid({ client.x(), client.y() });
        const Point o = view->PageOrigin(Page(page));
        return { view->PixelsToDoc(g.x - o.x), view->PixelsToDoc(g.y - o.y) };
    }
    void Run(int command) { view->Commands().Execute(command); }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, mods, from);
        QTest::mouseMove(view.get(), (from + to) / 2);
        QTest::mouseMove(view.get(), to);
        QTest::mouseRelease(view.get(), Qt::LeftButton, mods, to);
    }
    void Click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(view.get(), Qt::LeftButton, mods, at);
    }
    // The second click of a double click, as the window system reports it:
    // a double-click event instead of a press, then the release.
    void SecondClickOfDouble(QPoint at)
    {
        QMouseEvent dbl(
            QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &dbl);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, at);
    }
    std::string Bytes() const { return NativeBytes(*doc); }
    int ObjectCount(int page = 0) const { return static_cast<int>(Page(page)->Objects().size()); }
    CBasicObj* Object(int i, int page = 0) const { return Page(page)->Objects().at(static_cast<size_t>(i)).get(); }
    QImage Shot()
    {
        QApplication::processEvents();
        return view->grab().toImage();
    }
    // Whether a dark pixel lies within `reach` pixels of p.
    static bool DarkNear(const QImage& image, QPoint p, int reach = 1)
    {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                if (image.rect().contains(q) && qGray(image.pixel(q)) < 100)
                    return true;
            }
        return false;
    }
};

} // namespace mirel::test
