#pragma once
#include <QString>
#include <memory>

class QTranslator;

namespace qv {

// Qt's own texts in the shop's language: the buttons, labels and menus that
// Qt draws itself (file dialogs, message boxes, the print preview, an edit's
// context menu) read Brazilian Portuguese once these are installed.
class QtTranslations {
public:
    // The folder where the system keeps Qt's translations (Debian's
    // qt6-translations-l10n puts them there).
    static QString systemFolder();

    // Loads Qt's Brazilian Portuguese translations from `folder` and
    // installs them in the application, for as long as this object lives.
    // Without them (the package missing) nothing is installed and Qt keeps
    // its English texts: the program starts all the same.
    explicit QtTranslations(const QString& folder = systemFolder());
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    bool installed() const { return translator_ != nullptr; }

private:
    std::unique_ptr<QTranslator> translator_;
};

} // namespace qv
