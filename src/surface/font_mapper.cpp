#include "surface/font_mapper.h"

#include "surface/font_description.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <array>
#include <cstdlib>

namespace mirel {
namespace {

constexpr auto kSerifCjk = u"Noto Serif CJK SC";
constexpr auto kSansCjk = u"Noto Sans CJK SC";
constexpr auto kKai = u"AR PL UKai CN";
constexpr auto kMing = u"AR PL UMing CN";
// The Fandol faces (Song, Hei, Kai, Fang), covering GB 2312; the set-up
// puts them into the program's own font folder.
constexpr auto kFandolSong = u"FandolSong";
constexpr auto kFandolHei = u"FandolHei";
constexpr auto kFandolKai = u"FandolKai";
constexpr auto kFandolFang = u"FandolFang";

struct FaceRow {
    std::array<const char16_t*, 6> names; // document names, unused = nullptr
    std::array<const char16_t*, 3> fonts; // installed fonts to try in order
    bool cjk;
};

// Song (Ming) faces go to the serif CJK font, Hei to the sans (both cover
// all of GBK), Kai to Fandol's Kai, Fangsong — the body face of official
// documents — to Fandol's Fang; Li (no clerical font is packaged) to a Kai.
const FaceRow kTable[] = {
    { { u"宋体", u"新宋体", u"SimSun", u"NSimSun", u"华文宋体", u"华文中宋" }, { kSerifCjk, kFandolSong, kMing },
        true },
    { { u"黑体", u"SimHei", u"微软雅黑", u"Microsoft YaHei", u"华文黑体", u"幼圆" },
        { kSansCjk, kFandolHei, kSerifCjk }, true },
    { { u"楷体", u"楷体_GB2312", u"KaiTi", u"KaiTi_GB2312", u"华文楷体", nullptr }, { kFandolKai, kKai, kSerifCjk },
        true },
    { { u"仿宋", u"仿宋_GB2312", u"FangSong", u"FangSong_GB2312", u"华文仿宋", nullptr },
        { kFandolFang, kMing, kSerifCjk }, true },
    { { u"隶书", u"LiSu", u"华文隶书", u"方正舒体", u"华文行楷", nullptr }, { kFandolKai, kKai, kSerifCjk }, true },
    { { u"Times New Roman", u"Times", u"Georgia", nullptr, nullptr, nullptr }, { u"DejaVu Serif", nullptr, nullptr },
        false },
    { { u"Arial", u"Helvetica", u"Tahoma", u"Verdana", u"MS Sans Serif", nullptr },
        { u"DejaVu Sans", nullptr, nullptr }, false },
    { { u"Courier New", u"Courier", u"Fixedsys", nullptr, nullptr, nullptr }, { u"DejaVu Sans Mono", nullptr, nullptr },
        false },
};

// The font files of the program's own faces, by family.
struct OwnFace {
    const char16_t* family;
    std::array<const char*, 2> files;
};
const OwnFace kOwnFaces[] = {
    { kFandolSong, { "FandolSong-Regular.otf", "FandolSong-Bold.otf" } },
    { kFandolHei, { "FandolHei-Regular.otf", "FandolHei-Bold.otf" } },
    { kFandolKai, { "FandolKai-Regular.otf", nullptr } },
    { kFandolFang, { "FandolFang-Regular.otf", nullptr } },
};

QString stripVertical(const QString& face)
{
    // "@宋体" names the vertical variant of 宋体; the glyphs are the same.
    return face.startsWith(u'@') ? face.mid(1) : face;
}

// Where the program's own fonts are: LANZHOU_FONT_DIR, then beside the
// program (../share/lanzhou/fonts), then the set-up's folders.
QStringList ownFontFolders()
{
    QStringList folders;
    if (const char* dir = std::getenv("LANZHOU_FONT_DIR"); dir && *dir)
        folders << QString::fromLocal8Bit(dir);
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/lanzhou/fonts");
    folders << QStringLiteral("/usr/local/share/lanzhou/fonts") << QStringLiteral("/usr/share/lanzhou/fonts");
    return folders;
}

const OwnFace* ownFace(const QString& family)
{
    for (const OwnFace& face : kOwnFaces)
        if (family == QString::fromUtf16(face.family))
            return &face;
    return nullptr;
}

// The folder holding the files of one of our own faces, or empty.
QString ownFaceFolder(const OwnFace& face)
{
    for (const QString& folder : ownFontFolders())
        if (QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(face.files[0]))))
            return folder;
    return {};
}

std::mutex& registrationMutex()
{
    static std::mutex m;
    return m;
}

bool isInstalled(const QString& family)
{
    // Whether a family is there does not change while the program runs.
    // Our own faces count as there when their files are; they are
    // registered only when first drawn or measured (see prepareFamily).
    static std::unordered_map<QString, bool> known;
    auto it = known.find(family);
    if (it != known.end())
        return it->second;
    const OwnFace* own = ownFace(family);
    const bool installed = QFontDatabase::hasFamily(family) || (own && !ownFaceFolder(*own).isEmpty());
    known.emplace(family, installed);
    return installed;
}

} // namespace

void FontMapper::prepareFamily(const QString& family)
{
    const OwnFace* own = ownFace(family);
    if (!own)
        return;
    std::lock_guard lock(registrationMutex());
    static std::unordered_map<QString, bool> registered;
    if (registered.count(family))
        return;
    registered.emplace(family, true);
    if (QFontDatabase::hasFamily(family))
        return; // installed on the system
    // Each file costs a font-database entry (its character map is read),
    // so only faces in use are registered.
    const QString folder = ownFaceFolder(*own);
    for (const char* file : own->files)
        if (file && !folder.isEmpty())
            QFontDatabase::addApplicationFont(QDir(folder).filePath(QString::fromLatin1(file)));
}

FontMapper& FontMapper::instance()
{
    static FontMapper mapper;
    return mapper;
}

QStringList FontMapper::tableCandidates(const QString& faceName, bool* cjk)
{
    const QString face = stripVertical(faceName).trimmed();
    for (const FaceRow& row : kTable) {
        for (const char16_t* name : row.names) {
            if (name && face.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0) {
                QStringList out;
                for (const char16_t* f : row.fonts)
                    if (f)
                        out << QString::fromUtf16(f);
                if (cjk)
                    *cjk = row.cjk;
                return out;
            }
        }
    }
    return {};
}

ResolvedFace FontMapper::resolve(const QString& faceName, int charSet) const
{
    const Key key { faceName, charSet };
    std::lock_guard lock(mutex_);
    auto it = cache_.find(key);
    if (it != cache_.end())
        return it->second;
    ResolvedFace r = resolveUncached(faceName, charSet);
    // The first family is the one drawn with: ready it now; later ones
    // (fallbacks) when a character first needs them.
    prepareFamily(r.families.front());
    cache_.emplace(key, r);
    return r;
}

ResolvedFace FontMapper::resolveUncached(const QString& faceName, int charSet) const
{
    ResolvedFace r;
    bool tableCjk = false;
    QStringList wanted = tableCandidates(faceName, &tableCjk);
    const QString face = stripVertical(faceName).trimmed();
    if (!wanted.isEmpty()) {
        r.cjk = tableCjk;
    } else if (!face.isEmpty() && isInstalled(face)) {
        wanted << face;
        r.cjk = QFontDatabase::writingSystems(face).contains(QFontDatabase::SimplifiedChinese);
    } else {
        // Unknown face: Chinese names and Chinese text fall back to 宋体,
        // everything else to a sans face.
        bool asciiName = true;
        for (QChar ch : face)
            asciiName = asciiName && ch.unicode() < 0x80;
        if (charSet == CharSet::GB2312 || !asciiName) {
            wanted << QString::fromUtf16(kSerifCjk) << QString::fromUtf16(kMing);
            r.cjk = true;
        } else {
            wanted << QStringLiteral("DejaVu Sans");
        }
    }
    // Characters a Latin face lacks come from the Chinese fonts, and the
    // other way round.
    wanted << QString::fromUtf16(kSerifCjk) << QString::fromUtf16(kMing) << QStringLiteral("DejaVu Sans");

    for (const QString& f : wanted)
        if (!r.families.contains(f) && isInstalled(f))
            r.families << f;
    if (r.families.isEmpty())
        r.families << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return r;
}

QStringList FontMapper::chineseFaceNames() const
{
    // The main name of each row first (宋体, 黑体, 楷体, 仿宋, 隶书), then
    // the other names the rows serve.
    std::lock_guard lock(mutex_);
    QStringList out, aliases;
    for (const FaceRow& row : kTable) {
        if (!row.cjk)
            continue;
        bool any = false;
        for (const char16_t* f : row.fonts)
            any = any || (f && isInstalled(QString::fromUtf16(f)));
        if (!any)
            continue;
        bool first = true;
        for (const char16_t* name : row.names) {
            if (!name || QString::fromUtf16(name).front().unicode() < 0x80)
                continue;
            (first ? out : aliases) << QString::fromUtf16(name);
            first = false;
        }
    }
    out << aliases;
    return out;
}

QStringList FontMapper::availableFaceNames() const
{
    // The installed families as documents name them: fontconfig's foundry
    // suffix ("Nimbus Sans [UKWN]") is no part of a face name.
    QStringList out = chineseFaceNames();
    for (QString f : QFontDatabase::families()) {
        const qsizetype foundry = f.indexOf(QLatin1String(" ["));
        if (foundry > 0 && f.endsWith(u']'))
            f.truncate(foundry);
        if (!out.contains(f))
            out << f;
    }
    return out;
}

} // namespace mirel
