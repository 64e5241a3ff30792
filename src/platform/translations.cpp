#include "platform/translations.h"

#include <QCoreApplication>
#include <QHash>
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

// Texts of Qt's file dialogs that Qt's Spanish catalogue leaves out (the type column of a
// folder or a drive); every other text is left to the catalogues.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> texts = {
            {"Drive", QStringLiteral("Unidad")},
            {"Folder", QStringLiteral("Carpeta")},
            {"Unknown", QStringLiteral("Desconocido")},
        };
        return texts.value(source);
    }
};

} // namespace

bool loadSpanishTranslations()
{
    const QString from = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The editor's menu is a nicety; Qt's own dialogs are what the user meets.
    install(QStringLiteral("qscintilla_es"), from);
    const bool qt = install(QStringLiteral("qtbase_es"), from);
    if (qt)
        QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    return qt;
}

} // namespace platform
