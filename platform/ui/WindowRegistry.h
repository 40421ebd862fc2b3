#pragma once
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace qv {

// Window factories by class name, so that a window can open a window of a
// folder it may not depend on (the main menu opening the receivables, a
// picker writing into its caller). A window's own source file registers it
// with QV_REGISTER_WINDOW; commands that are not windows (a reconnection,
// an import) register under a name of their own.
class WindowRegistry {
public:
    using Factory = std::function<QDialog*(QWidget* parent)>;
    using Command = std::function<void(QWidget* parent)>;

    enum class OpenResult { Opened, NotAvailable };

    // Later registrations under the same name replace earlier ones (tests put
    // fakes in place this way). Returns true, for static registration.
    static bool registerWindow(const QString& className, Factory factory);
    static bool registerCommand(const QString& name, Command command);
    static void unregister(const QString& name);
    static bool contains(const QString& name);

    // A new window of the class, or null when none is registered.
    static QDialog* create(const QString& className, QWidget* parent = nullptr);

    // Runs the command of that name, or creates the window, gives it
    // `caption` when one is given, shows it modally and releases it when it
    // closes. NotAvailable when nothing is registered under the name.
    static OpenResult open(const QString& name, QWidget* parent = nullptr,
                           const QString& caption = QString());

    // Lookups (F10 pickers). The window that opens a lookup registers itself
    // as the target of the lookup's pick, so the picked value goes back to
    // the window that asked for it and not to another one that happens to be
    // open. The registration ends when the lookup window goes away.
    static void setPickTarget(QWidget* lookup, QWidget* opener);
    // The window registered for `lookup`, or null (none registered, or it
    // is gone).
    static QWidget* pickTarget(const QWidget* lookup);
    // Creates the window of the class as a lookup of `opener`, registers the
    // opener as its pick target, shows it modally and releases it, also when
    // it ends by an error. The window's result; -1 when nothing is
    // registered under the name.
    static int openLookup(const QString& className, QWidget* opener);
};

} // namespace qv

// Registers a window class under its own name; put it in the window's .cpp,
// inside the namespace of the class.
#define QV_REGISTER_WINDOW(ClassName)                                                              \
    [[maybe_unused]] static const bool qvRegistered_##ClassName =                                  \
        ::qv::WindowRegistry::registerWindow(                                                      \
            QStringLiteral(#ClassName),                                                            \
            [](QWidget* parent) -> QDialog* { return new ClassName(parent); })
