#include "platform/locale/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qv {

QString QtTranslations::systemFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QtTranslations::QtTranslations(const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    // qtbase_pt_BR holds every text of the widgets, dialogs and printing.
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder))
        return;
    if (QCoreApplication::installTranslator(translator.get()))
        translator_ = std::move(translator);
}

// The translator leaves the application as it goes.
QtTranslations::~QtTranslations() = default;

} // namespace qv
