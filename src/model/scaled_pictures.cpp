/*
 * Keeps decoded picture copies in one map ordered by owner and then by width and height, and every
 * public method holds one mutex. Find and FindCovering return copies and stamp them from a
 * counter. Store replaces the copy for a key and evicts the oldest stamps to stay within the
 * budget. Drop, DropOutside and SetBudget remove copies. ScaledPicturePage sets a thread-local
 * current page for its lifetime and restores the previous one afterwards, and copies stored or
 * used meanwhile are tagged with that page.
 */
#include "model/scaled_pictures.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace mirel {

namespace {
// Thread-local, so each drawing thread tags copies with its own page.
thread_local const CTablePage* tCurrentPage = nullptr;
}

ScaledPictures& ScaledPictures::Instance()
{
    static ScaledPictures cache;
    return cache;
}

namespace {
// Sorts before every real size, so lower_bound with it finds an owner's first entry.
constexpr std::pair<int, int> kSmallest { std::numeric_limits<int>::min(), std::numeric_limits<int>::min() };
}

QImage ScaledPictures::Use(Map::iterator it)
{
    // Called with the lock held. A use outside any page keeps the copy's earlier page tag.
    it->second.lastUse = ++clock_;
    if (const CTablePage* page = ScaledPicturePage::Current())
        it->second.page = page;
    return it->second.image;
}

QImage ScaledPictures::Find(const void* owner, QSize size)
{
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(Key { owner, { size.width(), size.height() } });
    return it == entries_.end() ? QImage() : Use(it);
}

QImage ScaledPictures::FindCovering(const void* owner, QSize size)
{
    std::lock_guard lock(mutex_);
    auto best = entries_.end();
    // Accepts up to a quarter plus two pixels above the wanted size. Example: want 100 accepts 100
    // to 127.
    const auto fits = [&](int have, int want) { return have >= want && have <= want + want / 4 + 2; };
    for (auto it = entries_.lower_bound(Key { owner, kSmallest }); it != entries_.end() && it->first.first == owner;
         ++it) {
        const auto [w, h] = it->first.second;
        // Among fitting copies, the smallest by area wins, computed in 64 bits to avoid overflow.
        if (fits(w, size.width()) && fits(h, size.height())
            && (best == entries_.end() || int64_t(w) * h < int64_t(best->first.second.first) * best->first.second.second))
            best = it;
    }
    return best == entries_.end() ? QImage() : Use(best);
}

void ScaledPictures::Remove(Map::iterator it)
{
    inUse_ -= it->second.bytes;
    entries_.erase(it);
}

void ScaledPictures::EvictTo(size_t limit)
{
    // The least recently used go first. Rarely more than a few hundred
    // copies exist, so a scan for the oldest is cheap beside a decoding.
    while (inUse_ > limit && !entries_.empty()) {
        // Each eviction scans all entries for the smallest stamp.
        auto oldest = std::min_element(entries_.begin(), entries_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        Remove(oldest);
    }
}

bool ScaledPictures::Store(const void* owner, const QImage& image, QSize key)
{
    // An empty key means the image's own size.
    if (key.isEmpty())
        key = image.size();
    std::lock_guard lock(mutex_);
    const Key k { owner, { key.width(), key.height() } };
    // The old copy is removed first, so a refused image leaves the key with no copy.
    if (const auto it = entries_.find(k); it != entries_.end())
        Remove(it);
    const size_t bytes = static_cast<size_t>(std::max<qsizetype>(0, image.sizeInBytes()));
    // Checking bytes against the budget also keeps budget_ - bytes from wrapping below zero.
    if (image.isNull() || bytes > budget_)
        return false;
    EvictTo(budget_ - bytes);
    entries_[k] = Entry { image, ScaledPicturePage::Current(), ++clock_, bytes };
    inUse_ += bytes;
    return true;
}

void ScaledPictures::Drop(const void* owner)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.lower_bound(Key { owner, kSmallest });
    while (it != entries_.end() && it->first.first == owner) {
        // next is taken before erasing, since erase invalidates it.
        const auto next = std::next(it);
        Remove(it);
        it = next;
    }
}

void ScaledPictures::DropOutside(const std::function<bool(const CTablePage*)>& keep)
{
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        const auto next = std::next(it);
        // Copies with no page tag are always kept.
        if (it->second.page && !keep(it->second.page))
            Remove(it);
        it = next;
    }
}

bool ScaledPictures::Has(const void* owner) const
{
    std::lock_guard lock(mutex_);
    const auto it = entries_.lower_bound(Key { owner, kSmallest });
    return it != entries_.end() && it->first.first == owner;
}

size_t ScaledPictures::InUse() const
{
    std::lock_guard lock(mutex_);
    return inUse_;
}

size_t ScaledPictures::Count() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

size_t ScaledPictures::Budget() const
{
    std::lock_guard lock(mutex_);
    return budget_;
}

void ScaledPictures::SetBudget(size_t bytes)
{
    std::lock_guard lock(mutex_);
    budget_ = bytes;
    // Lowering the budget evicts at once.
    EvictTo(budget_);
}

ScaledPicturePage::ScaledPicturePage(const CTablePage* page)
    : previous_(tCurrentPage)
{
    // Saving the previous page lets nested scopes restore it in turn.
    tCurrentPage = page;
}

ScaledPicturePage::~ScaledPicturePage()
{
    tCurrentPage = previous_;
}

const CTablePage* ScaledPicturePage::Current()
{
    return tCurrentPage;
}

} // namespace mirel
