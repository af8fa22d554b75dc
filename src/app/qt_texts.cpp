#include "app/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace mirel {

namespace {

// Texts Qt draws in its file dialogs that its Chinese catalogue of this Qt
// version does not hold: the type column's folder and drive names.
class MissingChineseTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* /*disambiguation*/ = nullptr,
        int /*n*/ = -1) const override
    {
        if (!context || !source || std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        struct Pair {
            const char* english;
            const char* chinese;
        };
        static constexpr Pair kTexts[] = {
            { "Folder", "文件夹" },
            { "File Folder", "文件夹" },
            { "Drive", "驱动器" },
            { "File", "文件" },
            { "%1 File", "%1 文件" },
            { "Alias", "别名" },
            { "Shortcut", "快捷方式" },
        };
        for (const Pair& p : kTexts)
            if (std::strcmp(source, p.english) == 0)
                return QString::fromUtf8(p.chinese);
        return {};
    }
};

bool NoLanguage(const char* name)
{
    if (!name || !*name)
        return true;
    const std::string_view v(name);
    return v == "C" || v == "POSIX" || v.starts_with("C.");
}

const char* EnvironmentLanguage()
{
    for (const char* var : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(var);
        if (value && *value)
            return value;
    }
    return nullptr;
}

} // namespace

bool EnvironmentNamesNoLanguage()
{
    return NoLanguage(EnvironmentLanguage());
}

void SpeakChineseWithoutALanguage()
{
    // LC_ALL wins over every other variable, in Qt and in the C library.
    if (EnvironmentNamesNoLanguage())
        setenv("LC_ALL", "zh_CN.UTF-8", 1);
}

bool InstallQtTexts(QCoreApplication& app, const QLocale& locale)
{
    if (locale.language() == QLocale::Chinese)
        QCoreApplication::installTranslator(new MissingChineseTexts(&app));
    auto* texts = new QTranslator(&app);
    if (!texts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    // Installed last, asked first: Qt's catalogue before the few texts above.
    return QCoreApplication::installTranslator(texts);
}

bool InstallChineseQtTexts(QCoreApplication& app)
{
    return InstallQtTexts(app, QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace mirel
