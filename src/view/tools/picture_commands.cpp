/*
 * Puts pictures, metafiles and embedded files on the current page, and wires the insert commands,
 * a chained paste and a drop filter into the view. Every insertion ends in AddToPage, which
 * switches to the selection tool, adds and selects the object, records one insertion undo step and
 * marks the document modified. Without an explicit rectangle, placement comes from
 * PlacedPictureRect (natural size, shrunk to the writing area) and then KeptOnPage. The anchor is
 * the caller's point or the last press held in CDrawTool's shared drag state, which the drop
 * filter also sets. Bitmaps may then be resampled by FitPictureResolution.
 */
#include "view/tools/picture_commands.h"

#include "graphics/image.h"
#include "graphics/ole_object.h"
#include "model/bmp_image.h"
#include "model/metafile_player.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/file_dialogs.h"
#include "persist/object_clip.h"
#include "platform/gbk.h"
#include "platform/muldiv.h"
#include "platform/prompt.h"
#include "platform/settings.h"
#include "view/page/command_ids.h"
#include "view/page/command_table.h"
#include "view/page/work_form_view.h"
#include "view/tools/draw_tools.h"
#include "view/tools/watermark_command.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <algorithm>

namespace mirel {

namespace {

// Target resolution for FitPictureResolution; with 254 document units per inch, a length of L
// units needs L * 300 / 254 pixels.
constexpr int kResampleDpi = 300;

// The image kinds taken from the clipboard, most faithful first.
constexpr const char* kImageMimes[] = { "image/png", "image/jpeg", "image/bmp" };

// The recorded press counts only when it was on the page that is now current; otherwise a
// value-initialised Point is used.
Point InsertionPoint(const CTableView& view)
{
    const DragState& d = CDrawTool::Drag();
    if (d.page && d.page == view.GetCurrentPage())
        return d.down;
    return {};
}

// Used by paste's enabled check, and tests the same formats that paste's run looks for.
bool ClipboardOffersImage()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    for (const char* mime : kImageMimes)
        if (data->hasFormat(QLatin1String(mime)))
            return true;
    return false;
}

// Adds a new picture object to the page as one undo step and selects it.
CBasicObj* AddToPage(CTableView& view, CTablePage& page, std::unique_ptr<CBasicObj> object)
{
    // Clearing first and switching to the selection tool leaves the new object as the only
    // selection, under the tool that can move it.
    view.ClearSelection();
    SetCurrentToolKind(ToolKind::Select);
    view.SetCurrentTool(ToolByKind(ToolKind::Select));
    // The page takes the object; the returned pointer is what the redraw, the selection and the
    // undo record use.
    CBasicObj* added = page.AddObject(std::move(object));
    added->Invalidate(&view);
    view.Select(added, false);
    // Without an undo manager the object is still added, but the insertion cannot be undone.
    if (UndoManager* undo = ObjectUndo(view))
        RecordInsertion(*undo, kUndoNewAction, { added });
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    return added;
}

CFrameImage* Place(
    CTableView& view, LoadedPicture loaded, const std::optional<Rect>& rect, const std::optional<Point>& at)
{
    CTablePage* page = view.GetCurrentPage();
    CWorkForm* wf = view.GetWorkForm();
    if (!page || !wf || ProtectionOf(view) != 0)
        return nullptr;
    // A failed load carries its reason in error, which is shown; nothing is added.
    if (!loaded.dib) {
        ShowComponentMessage("无法插入图片：" + loaded.error, PromptIcon::Error);
        return nullptr;
    }
    CDibmap& dib = *loaded.dib;
    // An explicit rect is only normalised and is not kept on the page. Otherwise the natural size
    // at the view's vertical dpi is placed at `at` or the insertion point, shrunk to the content
    // rect and moved onto the page.
    const Rect placed = rect ? rect->Normalized()
                             : KeptOnPage(PlacedPictureRect(dib.GetWidth(), dib.GetHeight(), view.DpiY(),
                                              at.value_or(InsertionPoint(view)), wf->GetContentRect()),
                                 wf->GetContentRect(), wf->pageWidth, wf->pageHeight);
    // The setting counts as on when it is absent. Resampling uses the final placed size, so an
    // explicit rect also decides the stored resolution.
    if (Profile::Application().GetInt(profile::kSettings, kPictureAt300DpiKey, 1) != 0)
        FitPictureResolution(dib, placed);

    auto image = std::make_unique<CFrameImage>();
    // The bitmap is moved into the image, so dib is not used after this.
    image->SetPicture(&view, std::move(dib));
    image->SetRect(placed);
    return static_cast<CFrameImage*>(AddToPage(view, *page, std::move(image)));
}

// Takes image files dropped on the view.
class PictureDropFilter : public QObject {
public:
    // Parented to the view, so Qt deletes the filter together with the view.
    PictureDropFilter(CTableView& view)
        : QObject(&view)
        , view_(view)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Accepting both enter and move keeps the drop cursor over the view. A drag without a
        // usable local image file, or over a protected document, is passed on untouched.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDropEvent*>(event);
            if (FirstFile(e->mimeData()).isEmpty() || ProtectionOf(view_) != 0)
                return false;
            e->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            const QString file = FirstFile(e->mimeData());
            if (file.isEmpty())
                return false;
            e->acceptProposedAction();
            // The picture goes where it was dropped, on the page there.
            const QPoint pos = e->position().toPoint();
            // When the drop point lies on a page, that page becomes current and the shared drag
            // state is set as if the user had pressed there, so InsertionPoint returns the drop
            // position.
            const Point grid = view_.ClientToGrid({ pos.x(), pos.y() });
            if (CTablePage* page = view_.PageAt(grid.x, grid.y)) {
                view_.SetCurrentPage(page, false);
                DragState& d = CDrawTool::Drag();
                d.page = page;
                d.down = CDrawTool::PagePoint(view_, page, grid);
            }
            // Metafile suffixes become CWMFFrame objects; every other accepted suffix goes through
            // the picture loader.
            if (IsMetafileName(file.toStdString()))
                InsertMetafileFile(view_, file.toStdString());
            else
                InsertPictureFile(view_, file.toStdString());
            // The drop is consumed even when the insertion fails; the insert function shows its
            // own message.
            return true;
        }
        return false;
    }

private:
    // Returns the first local file whose lower-cased suffix is in the list, skipping remote URLs;
    // empty when there is none.
    static QString FirstFile(const QMimeData* data)
    {
        if (!data || !data->hasUrls())
            return {};
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
            static const QStringList kinds
                = { "bmp", "dib", "jpg", "jpeg", "jpe", "png", "gif", "tif", "tiff", "webp", "wmf", "emf" };
            if (kinds.contains(suffix))
                return url.toLocalFile();
        }
        return {};
    }
    CTableView& view_;
};

} // namespace

Rect PlacedPictureRect(int pixelWidth, int pixelHeight, int dpi, Point at, const Rect& writingArea)
{
    // A non-positive dpi falls back to 96.
    dpi = dpi > 0 ? dpi : 96;
    // Pixels become 0.1 mm at 254 per inch. For example, 960 x 480 pixels at 96 dpi gives 2540 x
    // 1270, and MulDiv keeps the intermediate product from overflowing.
    int64_t w = std::max(1, MulDiv(pixelWidth, 254, dpi));
    int64_t h = std::max(1, MulDiv(pixelHeight, 254, dpi));
    const int64_t areaW = writingArea.Width(), areaH = writingArea.Height();
    // Continuing the example with a 1700 x 2500 area: 2540*2500 >= 1270*1700, so the width limits,
    // w becomes 1700 and h becomes 1270*1700/2540 = 850. An empty or inverted area disables
    // shrinking.
    if (areaW > 0 && areaH > 0 && (w > areaW || h > areaH)) {
        if (w * areaH >= h * areaW) {
            h = std::max<int64_t>(1, h * areaW / w);
            w = areaW;
        } else {
            w = std::max<int64_t>(1, w * areaH / h);
            h = areaH;
        }
    }
    return Rect { at.x, at.y, static_cast<int>(at.x + w), static_cast<int>(at.y + h) };
}

Rect KeptOnPage(const Rect& placed, const Rect& writingArea, int pageWidth, int pageHeight)
{
    const Rect r = placed.Normalized();
    // A rectangle wholly inside the page is returned unchanged, even when it lies in the margins.
    if (r.left >= 0 && r.top >= 0 && r.right <= pageWidth && r.bottom <= pageHeight)
        return r;
    const Rect area = writingArea.Normalized();
    // Along each axis: its far side back to the area's, then its near side
    // (which wins when the object is larger than the area).
    auto shift = [](long long from, long long to, long long areaFrom, long long areaTo) {
        long long d = 0;
        if (to > areaTo)
            d = areaTo - to;
        if (from + d < areaFrom)
            d = areaFrom - from;
        return static_cast<int>(d);
    };
    return r.Offset(shift(r.left, r.right, area.left, area.right), shift(r.top, r.bottom, area.top, area.bottom));
}

void FitPictureResolution(CDibmap& dib, const Rect& placed)
{
    // Only bitmaps are resampled; other picture data stays as loaded.
    if (!dib.IsBitmap())
        return;
    // For example, a placed width of 800 units needs 800*300/254 = 944 pixels; each side needs at
    // least 1.
    const int64_t needW = std::max<int64_t>(1, int64_t(std::abs(placed.Width())) * kResampleDpi / 254);
    const int64_t needH = std::max<int64_t>(1, int64_t(std::abs(placed.Height())) * kResampleDpi / 254);
    // A little above what is needed is kept as it is: resampling would
    // cost sharpness for a few bytes.
    if (dib.GetWidth() <= needW * 5 / 4 && dib.GetHeight() <= needH * 5 / 4)
        return;
    // min keeps a side that is already small enough from being enlarged; the target otherwise
    // follows the placed rectangle's proportions.
    const int w = static_cast<int>(std::min<int64_t>(needW, dib.GetWidth()));
    const int h = static_cast<int>(std::min<int64_t>(needH, dib.GetHeight()));
    // Decoded at that size already: the full picture is never held.
    const QImage scaled = ScaleDownPicture(dib.Image(QSize(w, h)), w, h);
    // If scaling yields nothing, the original data stays.
    if (!scaled.isNull())
        dib.SetData(EncodeBmp(scaled));
}

CFrameImage* InsertPictureFile(
    CTableView& view, const std::string& path, const std::optional<Rect>& rect, const std::optional<Point>& at)
{
    // Checked before loading, so a refused insert never reads the file.
    if (ProtectionOf(view) != 0 || !view.GetCurrentPage())
        return nullptr;
    return Place(view, LoadDibFromFile(path), rect, at);
}

bool IsMetafileName(const std::string& path)
{
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    return suffix == QLatin1String("wmf") || suffix == QLatin1String("emf");
}

CWMFFrame* InsertMetafileFile(
    CTableView& view, const std::string& path, const std::optional<Rect>& rect, const std::optional<Point>& at)
{
    CTablePage* page = view.GetCurrentPage();
    CWorkForm* wf = view.GetWorkForm();
    if (!page || !wf || ProtectionOf(view) != 0)
        return nullptr;
    auto frame = std::make_unique<CWMFFrame>();
    // The metafile loads into the frame itself; on failure the frame is discarded.
    if (!frame->MetaFile().LoadWmf(path)) {
        ShowComponentMessage("无法插入图片：不是可以读的图元文件", PromptIcon::Error);
        return nullptr;
    }
    // The frame's natural size (0.01 mm) in document units (0.1 mm), as
    // pixels at 254 dpi so that PlacedPictureRect shrinks it like a picture.
    int w = 1000, h = 1000;
    if (MetafileFrameSize(frame->MetaFile().Data(), w, h)) {
        // For example, a frame of 21000 x 29700 (0.01 mm) becomes 2100 x 2970 units, and each side
        // stays at least 1.
        w = std::max(1, w / 10);
        h = std::max(1, h / 10);
    }
    const Rect placed = rect ? rect->Normalized()
                             : KeptOnPage(PlacedPictureRect(w, h, 254, at.value_or(InsertionPoint(view)),
                                              wf->GetContentRect()),
                                 wf->GetContentRect(), wf->pageWidth, wf->pageHeight);
    frame->SetRect(placed);
    return static_cast<CWMFFrame*>(AddToPage(view, *page, std::move(frame)));
}

COleObj* InsertEmbeddedFile(CTableView& view, const std::string& path, const std::optional<Point>& at)
{
    CTablePage* page = view.GetCurrentPage();
    if (!page || ProtectionOf(view) != 0)
        return nullptr;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ShowComponentMessage("无法插入OLE对象：文件打不开", PromptIcon::Error);
        return nullptr;
    }
    // The document must be able to read back what it stores.
    if (file.size() > qint64(COleItem::kMaxBytes)) {
        ShowComponentMessage("无法插入OLE对象：文件太大", PromptIcon::Error);
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    // A short read is refused rather than storing a truncated item.
    if (bytes.size() != file.size()) {
        ShowComponentMessage("无法插入OLE对象：文件读不完整", PromptIcon::Error);
        return nullptr;
    }
    auto item = std::make_unique<COleItem>();
    // The item's class name is the file's name converted to GBK.
    item->SetClassName(Utf8ToGbk(QFileInfo(file).fileName().toStdString()).text);
    item->SetNative(bytes.toStdString());
    auto object = std::make_unique<COleObj>();
    object->SetItem(std::move(item));
    // 60 x 20 mm: room for the label of a usual file name.
    const Point p = at.value_or(InsertionPoint(view));
    // 600 x 200 units. Unlike pictures it is never shrunk; it is only moved onto the page when a
    // work form exists.
    Rect placed { p.x, p.y, p.x + 600, p.y + 200 };
    if (const CWorkForm* wf = view.GetWorkForm())
        placed = KeptOnPage(placed, wf->GetContentRect(), wf->pageWidth, wf->pageHeight);
    object->SetRect(placed);
    return static_cast<COleObj*>(AddToPage(view, *page, std::move(object)));
}

CFrameImage* InsertPictureBytes(CTableView& view, std::string_view bytes, std::string_view hint)
{
    if (ProtectionOf(view) != 0 || !view.GetCurrentPage())
        return nullptr;
    // Clipboard bytes always take their natural size at the insertion point; hint is passed on to
    // the loader.
    return Place(view, LoadDibFromBytes(bytes, hint), std::nullopt, std::nullopt);
}

void InstallPictureCommands(CTableView& view)
{
    CommandTable& commands = view.Commands();
    commands.Add(Command { kInsertPictureCommand, "图片(&P)...",
        [&view] {
            // A cancelled dialog gives no name and inserts nothing.
            const std::optional<std::string> file = CurrentFileDialogs().AskOpenFileName(
                "图片文件(*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.tiff;*.webp;*.wmf;*.emf)|*.bmp;*.jpg;*.jpeg;*.png;"
                "*.gif;*.tif;*.tiff;*.webp;*.wmf;*.emf|BMP文件(*.bmp)|*.bmp|JPG文件(*.jpg)|*.jpg|JPEG文件(*.jpeg)|*."
                "jpeg|WMF文件(*.wmf)|*.wmf|EMF文件(*.emf)|*.emf||");
            if (file && IsMetafileName(*file))
                InsertMetafileFile(view, *file);
            else if (file)
                InsertPictureFile(view, *file);
        },
        [&view] { return ProtectionOf(view) == 0 && view.GetCurrentPage(); }, nullptr });

    commands.Add(Command { kInsertEmbeddedCommand, "OLE对象(&K)",
        [&view] {
            if (const std::optional<std::string> file = CurrentFileDialogs().AskOpenFileName("所有文件(*.*)|*.*||"))
                InsertEmbeddedFile(view, *file);
        },
        [&view] { return ProtectionOf(view) == 0 && view.GetCurrentPage(); }, nullptr });

    // Paste takes a picture when the clipboard holds no objects of ours.
    if (const Command* previous = commands.Find(cmd::kPaste)) {
        // The existing paste is copied, its run and enabled are captured, and it is added again
        // under the same id. When no paste command exists yet, nothing is chained.
        Command paste = *previous;
        const auto run = previous->run;
        const auto enabled = previous->enabled;
        paste.run = [&view, run] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            // Our own object format takes precedence: a clipboard that also holds an image still
            // goes to the previous paste.
            if (data && !data->hasFormat(QLatin1String(kObjectMime))) {
                for (const char* mime : kImageMimes)
                    if (data->hasFormat(QLatin1String(mime))) {
                        const QByteArray bytes = data->data(QLatin1String(mime));
                        InsertPictureBytes(view, std::string_view(bytes.constData(), size_t(bytes.size())),
                            std::string_view(mime).substr(6));
                        return;
                    }
            }
            if (run)
                run();
        };
        paste.enabled = [&view, enabled] {
            // A missing previous check counts as enabled; otherwise paste is also enabled when a
            // picture could go on an unprotected current page.
            return (!enabled || enabled())
                || (ProtectionOf(view) == 0 && view.GetCurrentPage() && ClipboardOffersImage());
        };
        commands.Add(std::move(paste));
    }

    InstallWatermarkCommand(view);

    // The view owns the filter through its QObject parent.
    view.setAcceptDrops(true);
    view.installEventFilter(new PictureDropFilter(view));
}

} // namespace mirel
