#pragma once
// Documents name fonts the way Chinese office documents do (宋体, 黑体, 楷体,
// 仿宋_GB2312 ...). Those names stay as written in the document; only when
// drawing and measuring are they mapped to fonts installed here.

#include <QHash>
#include <QString>
#include <QStringList>
#include <mutex>
#include <unordered_map>

namespace mirel {

struct ResolvedFace {
    // Installed families to use, best first; later entries supply the
    // characters the earlier ones lack. Never empty.
    QStringList families;
    // Chinese-style cell metrics: ascent 0.88 em, descent 0.12 em, no
    // internal leading, average width half an em (see FontMetricsProvider).
    bool cjk = false;
};

class FontMapper {
public:
    // The process-wide mapper (needs a QGuiApplication for the font database).
    static FontMapper& instance();

    ResolvedFace resolve(const QString& faceName, int charSet) const;

    // The Chinese face names this mapping serves (宋体, 新宋体, 黑体, …,
    // 楷体, 楷体_GB2312, 仿宋, 仿宋_GB2312, 隶书, …), in the order to offer
    // them first in a face list; only names whose fonts are there.
    QStringList chineseFaceNames() const;
    // Face names to offer for choosing: chineseFaceNames(), then every
    // installed family.
    QStringList availableFaceNames() const;

    // Makes a family of resolve()'s answer ready to load: the program's own
    // faces are registered with the font database the first time they are
    // wanted. Call before making a font of the family.
    static void prepareFamily(const QString& family);

    // The table entry a document face maps to, before checking what is
    // installed (empty when the name is not in the table).
    static QStringList tableCandidates(const QString& faceName, bool* cjk = nullptr);

private:
    FontMapper() = default;
    ResolvedFace resolveUncached(const QString& faceName, int charSet) const;

    struct Key {
        QString face;
        int charSet;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return qHash(k.face) ^ static_cast<std::size_t>(k.charSet); }
    };
    mutable std::mutex mutex_;
    mutable std::unordered_map<Key, ResolvedFace, KeyHash> cache_;
};

} // namespace mirel
