// Native documents from outside: any bytes are either read or refused, and
// a document that was read writes bytes that read back to the same bytes.
// Seeds: fuzz/corpus/archive_reader; dictionary: fuzz/archive.dict.
#include "fuzz_checks.h"
#include "graphics/groups.h"
#include "graphics/shape_outline.h"
#include "gui_application.h"
#include "model/page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "surface/recording_surface.h"
#include "text/text_frame.h"

#include <cstdint>

namespace {

// A viewing context with fixed zoom and resolution, every page at origin (10, 10), and
// invalidation ignored, so that objects can draw and hit-test without a window.
class FuzzView : public mirel::ViewContext {
public:
    int ZoomPercent() const override { return 75; }
    int DpiY() const override { return 96; }
    mirel::Point PageOrigin(const CTablePage*) const override { return { 10, 10 }; }
    void InvalidatePixels(const mirel::Rect&) override { }
};

// Passed as the extra check to CheckDocumentBytes, so it runs only on documents that were read and
// passed the write-and-read-again round trip.
void ExerciseShapes(const CMirelData& doc)
{
    FuzzView view;
    mirel::RecordingSurface dc;
    for (int w = 0; w < doc.WorkFormCount(); ++w) {
        const CWorkForm& wf = *doc.GetWorkForm(w);
        for (int p = 0; p < wf.PageCount(); ++p) {
            const CTablePage& page = *wf.GetPage(p);
            for (const auto& obj : page.Objects()) {
                // Shapes and the objects drawn turned (any stored angle).
                if (!dynamic_cast<const OutlinedShape<CBasicObj>*>(obj.get())
                    && !dynamic_cast<const OutlinedShape<CFilledObj>*>(obj.get())
                    && !mirel::DynamicCast<CRotateChar>(obj.get()) && !mirel::DynamicCast<CRotateRow>(obj.get())
                    && !mirel::DynamicCast<CDrawObj>(obj.get()))
                    continue;
                // The results are discarded: what is checked is that each call completes on
                // whatever geometry and angle the bytes stored.
                obj->Draw(view, dc);
                obj->Invalidate(&view);
                obj->IsVisible(view, { 0, 0, 800, 1000 });
                obj->IntersectsRect({ 100, 100, 101, 101 }, &view);
                obj->IntersectsRect({ 0, 0, 2000, 3000 }, &view);
                obj->DrawMoveFeedback(view, dc, 50, -50);
                obj->DrawResizeFeedback(view, dc, 5, { 300, 300 });
                mirel::Point h;
                // Asks for handles 1 to 11.
                for (int n = 1; n <= 11; ++n)
                    obj->GetHandle(n, h);
                obj->DrawTracker(view, dc, 0);
                obj->HitTest(view, { 120, 130 }, true);
                obj->HitTest(view, { 120, 130 }, false);
                obj->GetCenter();
                obj->GetInfoText();
                // Emptied after each object so that the recording does not grow across the whole
                // page.
                dc.clear();
            }
            // A page-level hit test, run on every page, including pages with no shapes.
            page.ObjectAt({ 500, 500 }, &view);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input bytes are viewed in place, without a copy.
    mirel::fuzz::CheckDocumentBytes(std::string_view(reinterpret_cast<const char*>(data), size), ExerciseShapes);
    return 0;
}
