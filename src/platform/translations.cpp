#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {
namespace {

bool install(const QString &file, const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file, folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace

bool loadSpanishTranslations()
{
    const QString from = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The editor's menu is a nicety; Qt's own dialogs are what the user meets.
    install(QStringLiteral("qscintilla_es"), from);
    return install(QStringLiteral("qtbase_es"), from);
}

} // namespace platform
