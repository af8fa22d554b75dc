#pragma once
// Scaled copies of pictures for the screen. A picture shown smaller than
// its pixels is drawn from a copy scaled once to the size shown, so that
// repainting a page of camera pictures costs a copy of the pixels shown,
// not a smoothing pass over millions of pixels each time.
//
// Each picture keeps at most one copy (the size it was last shown at). All
// copies together stay under a budget (256 MiB): storing past it drops the
// copies used longest ago. A copy remembers the page it was drawn for (the
// page whose drawing was in progress, ScaledPicturePage), so that the view
// can drop the copies of pages that went far out of view (DropOutside).
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

class CTablePage;

namespace mirel {

class ScaledPictures {
public:
    static constexpr size_t kDefaultBudget = size_t(256) << 20;

    static ScaledPictures& Instance();

    // The copy of `owner`'s picture at `size`; a null image when there is
    // none (or only one at another size).
    QImage Find(const void* owner, QSize size);
    // Keeps `scaled` as the copy of `owner`, tagged with the page being
    // drawn, replacing its earlier copy and dropping the least recently used
    // copies of other pictures while the budget is exceeded. A copy larger
    // than the whole budget is not kept (false).
    bool Store(const void* owner, const QImage& scaled);
    void Drop(const void* owner);
    // Drops the copies drawn for pages `keep` refuses (copies drawn outside
    // any page stay).
    void DropOutside(const std::function<bool(const CTablePage*)>& keep);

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
    void Remove(std::unordered_map<const void*, Entry>::iterator it);
    void EvictTo(size_t limit);

    mutable std::mutex mutex_;
    std::unordered_map<const void*, Entry> entries_;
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
