/*
 * Turns page images into files: it builds the names for a series of per-page bitmaps, encodes an
 * image as BMP, PNG or JPEG in memory, and writes it through WriteFileAtomically.
 * ExportPageBitmaps ties these together under a progress task the user can stop. It renders each
 * page with RenderPageImage and writes it under the name at the same index.
 */
#include "render/page_export.h"

#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "render/page_renderer.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <filesystem>

namespace mirel {

std::vector<std::string> PageBitmapFileNames(const std::string& chosen, int pageCount)
{
    std::vector<std::string> names;
    // No pages or an empty chosen name give no names, which makes ExportPageBitmaps return false.
    if (pageCount <= 0 || chosen.empty())
        return names;
    if (pageCount == 1) {
        names.push_back(chosen);
        return names;
    }
    // Only a ".bmp" ending is cut: a name without it keeps every character.
    std::string stem = chosen;
    // The ending is compared in ASCII lower case: "Scan.BMP" for 3 pages gives Scan1.bmp,
    // Scan2.bmp and Scan3.bmp, while "out.png" for 2 pages gives out.png1.bmp and out.png2.bmp.
    if (stem.size() >= 4) {
        std::string tail = stem.substr(stem.size() - 4);
        for (char& c : tail)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == ".bmp")
            stem.resize(stem.size() - 4);
    }
    for (int i = 1; i <= pageCount; ++i)
        names.push_back(stem + std::to_string(i) + ".bmp");
    return names;
}

bool WriteBitmapFile(const QImage& image, const std::string& path)
{
    if (image.isNull() || path.empty())
        return false;
    // The image is encoded into memory first, so an encoding failure returns false before the file
    // is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return false;
    return WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))).ok();
}

bool WritePageImageFile(const QImage& image, const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Any other ending, or none at all, falls back to BMP.
    const char* format = ext == ".png" ? "PNG" : (ext == ".jpg" || ext == ".jpeg") ? "JPEG" : nullptr;
    if (!format)
        return WriteBitmapFile(image, path);
    if (image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is saved at quality 92; -1 leaves PNG at Qt's default.
    if (!image.save(&buffer, format, format[0] == 'J' ? 92 : -1))
        return false;
    return WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))).ok();
}

bool ExportPageBitmaps(const CWorkForm& wf, const std::string& chosen, int dpi)
{
    const std::vector<std::string> names = PageBitmapFileNames(chosen, wf.PageCount());
    // Pages written so far stay when the user stops: nothing is lost.
    ProgressTask task("正在导出页面图像……", names.size(), true);
    for (size_t i = 0; i < names.size(); ++i) {
        // Update returns false once the user stops the export; files written so far stay.
        if (!task.Update(i))
            return false;
        // Page i goes to names[i], since there is exactly one name per page.
        const QImage image = RenderPageImage(wf, static_cast<int>(i), dpi, 100);
        if (!WriteBitmapFile(image, names[i])) {
            ShowComponentMessage(names[i] + " : Write file error!", PromptIcon::Error);
            return false;
        }
    }
    // An empty name list counts as failure.
    return !names.empty();
}

} // namespace mirel
