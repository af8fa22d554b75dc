#pragma once
// For fuzz targets that draw text: text goes through the font database,
// which needs an application (offscreen). It is never destroyed: at exit
// its destructor would run after Qt's own statics (the font cache's thread
// storage) are gone, and crash. Include in one file of the target only.
#include <QGuiApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

// Fontconfig keeps what the application's font database asked of it for
// the life of the process; the leak checker is told to ignore it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
