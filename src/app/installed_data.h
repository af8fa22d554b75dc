#pragma once
// What is installed with the program beside its code: the templates that
// 打开模板 shows (share/lanzhou/模板) and the help pages that 常见问题 opens
// (share/lanzhou/help). Nothing is fetched from the network.
#include <QString>

namespace mirel {

// The folder `name` of the program's data for a program living in
// `programFolder`: <programFolder>/../share/lanzhou/<name> (installed, e.g.
// /usr/bin and /usr/share), else <programFolder>/share/lanzhou/<name> (the
// build tree). Empty when neither exists.
QString InstalledDataFolder(const QString& programFolder, const QString& name);

// The same for the running program.
QString TemplateFolder();
// The help page 常见问题 opens; empty when it is not installed.
QString HelpPage();

} // namespace mirel
