// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Translate.h"

#include <utility>

namespace {
fw::Translator g_translator = nullptr;
QString g_qtCatalogue = QStringLiteral("it");
}

namespace fw {

Translator SetTranslator(Translator translator) { return std::exchange(g_translator, translator); }

const char* Tr(const char* italian)
{
    if (!g_translator || !italian)
        return italian;
    const char* translated = g_translator(italian);
    return translated ? translated : italian;
}

const char* TrN(const char* singular, const char* plural, unsigned long long count)
{
    return Tr(count == 1 ? singular : plural);
}

QString SetQtCatalogue(QString name) { return std::exchange(g_qtCatalogue, std::move(name)); }

const QString& QtCatalogue() { return g_qtCatalogue; }

} // namespace fw
