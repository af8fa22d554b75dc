#pragma once
// The program speaks Chinese: Qt's own buttons and dialogs too ("确定",
// "取消", "是", "否" in every message box, the colour and file dialogs with
// their folder and file-type names, sizes and dates).
#include <QLocale>

class QCoreApplication;

namespace mirel {

// Whether the language the environment names (LC_ALL, else LC_MESSAGES,
// else LANG) is none at all: unset, "C" or "POSIX".
bool EnvironmentNamesNoLanguage();

// Called before the application object exists: a program started without
// a language (a service, a bare terminal, LANG=C) takes zh_CN, so that Qt's
// dates, sizes and file-type names come out in Chinese. A language the user
// chose is kept.
void SpeakChineseWithoutALanguage();

// Loads Qt's own texts (qtbase_<locale>, from Qt's translations folder) for
// the locale given into the application; for Chinese also the few texts of
// the file dialogs that Qt's catalogue lacks ("Folder"). False when Qt's
// catalogue for that locale is not installed: Qt's English texts stay.
bool InstallQtTexts(QCoreApplication& app, const QLocale& locale);

// InstallQtTexts for zh_CN.
bool InstallChineseQtTexts(QCoreApplication& app);

} // namespace mirel
