// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/Settings.h"

#include <cstdlib>

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

SSetting ResolveSetting(const SSettingKey& key, const std::optional<std::string>& option,
                        const SSettingSources& sources)
{
    if (key.option && option)
        return {*option, ESettingSource::option, std::string(key.option) + " " + *option};
    if (key.environment && sources.environment)
        if (const char* value = sources.environment(key.environment); value && *value)
            return {value, ESettingSource::environment, std::string(key.environment) + "=" + value};
    if (key.fileKey && !sources.file.empty()) {
        const QString name = QString::fromLatin1(key.fileKey);
        const QSettings file(QString::fromStdString(sources.file), QSettings::IniFormat);
        const std::string value = file.value(name).toStringList().join(',').toStdString();
        if (!value.empty()) {
            // "[Group] key=value in FILE"
            const QString where = QStringLiteral("[%1] %2=%3 in %4")
                                      .arg(name.section('/', 0, 0), name.section('/', 1), QString::fromStdString(value),
                                           QString::fromStdString(sources.file));
            return {value, ESettingSource::file, where.toStdString()};
        }
    }
    return {};
}

std::string SettingsFilePath()
{
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/Marwen Corporation/Norvik.conf"))
        .toStdString();
}
