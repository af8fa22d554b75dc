#include "model/scaled_pictures.h"

#include <algorithm>
#include <iterator>

namespace mirel {

namespace {
thread_local const CTablePage* tCurrentPage = nullptr;
}

ScaledPictures& ScaledPictures::Instance()
{
    static ScaledPictures cache;
    return cache;
}

QImage ScaledPictures::Find(const void* owner, QSize size)
{
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(owner);
    if (it == entries_.end() || it->second.image.size() != size)
        return {};
    it->second.lastUse = ++clock_;
    if (const CTablePage* page = ScaledPicturePage::Current())
        it->second.page = page;
    return it->second.image;
}

void ScaledPictures::Remove(std::unordered_map<const void*, Entry>::iterator it)
{
    inUse_ -= it->second.bytes;
    entries_.erase(it);
}

void ScaledPictures::EvictTo(size_t limit)
{
    // The least recently used go first. Rarely more than a few hundred
    // copies exist, so a scan for the oldest is cheap beside a scaling.
    while (inUse_ > limit && !entries_.empty()) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        Remove(oldest);
    }
}

bool ScaledPictures::Store(const void* owner, const QImage& scaled)
{
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(owner); it != entries_.end())
        Remove(it);
    const size_t bytes = static_cast<size_t>(std::max<qsizetype>(0, scaled.sizeInBytes()));
    if (scaled.isNull() || bytes > budget_)
        return false;
    EvictTo(budget_ - bytes);
    entries_[owner] = Entry { scaled, ScaledPicturePage::Current(), ++clock_, bytes };
    inUse_ += bytes;
    return true;
}

void ScaledPictures::Drop(const void* owner)
{
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(owner); it != entries_.end())
        Remove(it);
}

void ScaledPictures::DropOutside(const std::function<bool(const CTablePage*)>& keep)
{
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        const auto next = std::next(it);
        if (it->second.page && !keep(it->second.page))
            Remove(it);
        it = next;
    }
}

bool ScaledPictures::Has(const void* owner) const
{
    std::lock_guard lock(mutex_);
    return entries_.count(owner) != 0;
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
    EvictTo(budget_);
}

ScaledPicturePage::ScaledPicturePage(const CTablePage* page)
    : previous_(tCurrentPage)
{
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
