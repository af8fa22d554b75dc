#pragma once
// The one cache of decoded pictures. A picture is decoded at the size it is
// drawn at (never above its own pixels), and those pixels are kept here,
// not with the picture, so that repainting a page of camera pictures costs
// a copy of the pixels shown, and no picture holds its pixels for ever.
//
// Copies are keyed by their owner (the picture) and size; a picture shown
// at two sizes has two. All copies together stay under a budget (256 MiB):
// storing past it drops the copies drawn longest ago. A copy remembers the
// page it was drawn for (the page whose drawing was in progress,
// ScaledPicturePage), so that the view can drop the copies of pages that
// went far out of view (DropOutside).
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

class CTablePage;

namespace mirel {

class ScaledPictures {
public:
    static constexpr size_t kDefaultBudget = size_t(256) << 20;

    static ScaledPictures& Instance();

    // The copy of `owner`'s picture kept for `size`; a null image when there
    // is none.
    QImage Find(const void* owner, QSize size);
    // The smallest copy of `owner`'s picture at least `size` and at most a
    // quarter (and two pixels) larger on each side; a null image when there
    // is none.
    QImage FindCovering(const void* owner, QSize size);
    // Keeps `image` as the copy of `owner` for `key` (its own size when
    // empty), tagged with the page being drawn, replacing an earlier copy
    // for that key and dropping the least recently used copies while the
    // budget is exceeded. A copy larger than the whole budget is not kept
    // (false).
    bool Store(const void* owner, const QImage& image, QSize key = {});
    // Drops every copy of `owner`.
    void Drop(const void* owner);
    // Drops the copies drawn for pages `keep` refuses (copies drawn outside
    // any page stay).
    void DropOutside(const std::function<bool(const CTablePage*)>& keep);

    // Whether `owner` has a copy of any size.
    bool Has(const void* owner) const;
    size_t InUse() const;
    size_t Count() const;
    size_t Budget() const;
    void SetBudget(size_t bytes);

private:
    struct Entry {
        QImage image;
        const CTablePage* page = nullptr;
        uint64_t lastUse = 0;
        size_t bytes = 0;
    };
    // Owner, then width and height.
    using Key = std::pair<const void*, std::pair<int, int>>;
    using Map = std::map<Key, Entry>;
    void Remove(Map::iterator it);
    void EvictTo(size_t limit);
    QImage Use(Map::iterator it);

    mutable std::mutex mutex_;
    Map entries_;
    size_t inUse_ = 0;
    size_t budget_ = kDefaultBudget;
    uint64_t clock_ = 0;
};

// While one lives, scaled copies stored are drawn for `page`.
class ScaledPicturePage {
public:
    explicit ScaledPicturePage(const CTablePage* page);
    ~ScaledPicturePage();
    ScaledPicturePage(const ScaledPicturePage&) = delete;
    ScaledPicturePage& operator=(const ScaledPicturePage&) = delete;
    static const CTablePage* Current();

private:
    const CTablePage* previous_;
};

} // namespace mirel
