// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the GUI test programs: Qt's offscreen platform, a temporary
// XDG home, the Italian translations and the program's dialogs.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include "resources/Resource.h"
#include "framework/WidgetDialogs.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(var, home.path().toUtf8() + "/" + var);
    QApplication app(argc, argv);
    QTranslator translator;
    if (translator.load(QLocale(QLocale::Italian, QLocale::Italy), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);
    InstallNorvikResources();
    fw::InstallWidgetDialogs();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
