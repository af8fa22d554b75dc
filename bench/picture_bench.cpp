// Pictures: inserting a 4000 x 3000 JPEG (decoding, and resampling to what
// 8 cm needs at 300 dpi), painting a page with 20 such pictures at 100 %
// after the first paint (stored at 300 dpi, and kept at their full size),
// and opening a 200-page document with a 1-megapixel picture on every page
// (peak memory, pictures of pages not shown stay undecoded).
//
//   picture_bench
//   picture_bench --open-200-pages   (prints the peak resident memory)
//
// Targets (measured, not asserted): insert under 150 ms; the repaint under
// 16 ms; the open under 300 MiB at its peak.
#include "graphics/image.h"
#include "model/bmp_image.h"
#include "model/jpeg_decode.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "render/page_renderer.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/resource.h>

using namespace mirel;

namespace {

using PageView = mirel::test::TestView; // 100 %, 96 dpi

// A photo-like picture: smooth colour fields with detail, so that JPEG
// works as hard as on a real photo.
QImage PhotoLike(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 255 / w) ^ (y & 31), (y * 255 / h) ^ (x & 15), ((x + y) * 7) & 255);
    }
    return img;
}

std::string Jpeg(const QImage& img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 90);
    return bytes.toStdString();
}

const std::string& BigJpeg()
{
    static const std::string jpeg = Jpeg(PhotoLike(4000, 3000));
    return jpeg;
}

// What inserting does with the bytes: decode, then store at 300 dpi of an
// 8 cm wide placement (945 x 709 pixels).
CDibmap Insert(const std::string& jpeg)
{
    LoadedPicture loaded = LoadDibFromBytes(jpeg, "jpg");
    const QImage scaled = ScaleDownPicture(loaded.dib->Image(), 945, 709);
    CDibmap dib;
    dib.SetData(EncodeBmp(scaled));
    return dib;
}

void BM_DecodeJpeg4000x3000(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeJpegToBmp(BigJpeg()));
}
BENCHMARK(BM_DecodeJpeg4000x3000)->Unit(benchmark::kMillisecond);

void BM_InsertJpeg4000x3000(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Insert(BigJpeg()));
}
BENCHMARK(BM_InsertJpeg4000x3000)->Unit(benchmark::kMillisecond);

// Paints a page holding 20 copies of `photo` (4 x 5, about 4.5 x 3.4 cm
// each) again and again after a first paint.
void PaintPageWith20(benchmark::State& state, const CDibmap& photo)
{
    CMirelData doc;
    CTablePage& page = *doc.GetWorkForm(0)->GetPage(0);
    for (int i = 0; i < 20; ++i) {
        auto img = std::make_unique<CFrameImage>();
        img->SetPicture(nullptr, photo);
        const int col = i % 4, row = i / 4;
        img->SetRect(Rect { 100 + col * 480, 100 + row * 560, 100 + col * 480 + 450, 100 + row * 560 + 338 });
        page.AddObject(std::move(img));
    }
    PageView view;
    QImage target(794, 1123, QImage::Format_RGB32);
    {
        DrawSurface dc(target);
        DrawPageContent(page, view, dc); // the first paint decodes and scales
    }
    for (auto _ : state) {
        DrawSurface dc(target);
        DrawPageContent(page, view, dc);
    }
}

// Pictures stored at 300 dpi of their placement (945 x 709).
void BM_PaintPageWith20Photos(benchmark::State& state)
{
    PaintPageWith20(state, Insert(BigJpeg()));
}
BENCHMARK(BM_PaintPageWith20Photos)->Unit(benchmark::kMillisecond);

// Pictures kept at their full 4000 x 3000 pixels ("PictureAt300Dpi" off):
// repainting draws the scaled copies, not the 12-megapixel originals.
void BM_PaintPageWith20FullSizePhotos(benchmark::State& state)
{
    CDibmap photo;
    photo.SetData(DecodeJpegToBmp(BigJpeg()));
    PaintPageWith20(state, photo);
}
BENCHMARK(BM_PaintPageWith20FullSizePhotos)->Unit(benchmark::kMillisecond);

long PeakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes the 200-page document in a child-free way (the writer's memory
// counts too, so the peak of the open is measured in a second run).
int Open200Pages()
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "picture_bench_200.qwd";
    if (!std::filesystem::exists(file)) {
        CMirelData doc;
        CWorkForm& wf = *doc.GetWorkForm(0);
        const QImage picture = PhotoLike(1000, 1000);
        CDibmap dib;
        dib.SetData(Jpeg(picture).empty() ? std::string() : DecodeJpegToBmp(Jpeg(picture)));
        for (int p = 0; p < 200; ++p) {
            CTablePage* page = p == 0 ? wf.GetPage(0) : wf.AddPage();
            auto img = std::make_unique<CFrameImage>();
            img->SetPicture(nullptr, dib);
            img->SetRect(Rect { 200, 200, 1200, 1200 });
            page->AddObject(std::move(img));
        }
        if (!SaveNativeFile(file.string(), doc).ok())
            return 1;
        std::printf("wrote %s (%.1f MiB); run again to measure the open\n", file.c_str(),
            std::filesystem::file_size(file) / 1048576.0);
        return 0;
    }
    const long before = PeakKiB();
    CMirelData doc;
    if (!OpenNativeFile(file.string(), doc, {}, false).ok())
        return 1;
    // The first page is shown: its picture is decoded, the others not.
    PageView view;
    QImage target(794, 1123, QImage::Format_RGB32);
    {
        DrawSurface dc(target);
        DrawPageContent(*doc.GetWorkForm(0)->GetPage(0), view, dc);
    }
    std::printf("file %.1f MiB, peak resident before %.1f MiB, after opening and showing page 1 %.1f MiB\n",
        std::filesystem::file_size(file) / 1048576.0, before / 1024.0, PeakKiB() / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--open-200-pages") == 0)
        return Open200Pages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
