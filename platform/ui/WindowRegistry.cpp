/*
 * Keeps one process-wide set of tables: names to window factories, names to commands, and open
 * lookups to their pick targets. Registration fills the first two, and open() looks a name up
 * among the commands before it tries to create a window. A lookup takes a third path: it is
 * created, given its target, then run modally, and its entry goes when the window is destroyed.
 */
#include "platform/ui/WindowRegistry.h"
#include "platform/core/Dialogs.h"

#include <QDialog>
#include <QHash>
#include <memory>

namespace qv {
namespace {
struct Entries {
    QHash<QString, WindowRegistry::Factory> windows;
    QHash<QString, WindowRegistry::Command> commands;
    QHash<const QWidget*, PickTarget> pickTargets;
};
// Built on first use, so registrations made during static initialisation of other source files
// find the tables ready in whatever order those files are initialised.
Entries& entries() {
    static Entries e;
    return e;
}
} // namespace

bool WindowRegistry::registerWindow(const QString& className, Factory factory) {
    // A name lives in one table at a time. Left here, an old command would hide the new window, as
    // open() tries commands first.
    entries().commands.remove(className);
    entries().windows.insert(className, std::move(factory));
    return true;
}

bool WindowRegistry::registerWindow(const QString& className, PlainFactory factory) {
    return registerWindow(className,
                          [factory = std::move(factory)](QWidget* parent, const QVariantMap&) {
                              return factory(parent);
                          });
}

bool WindowRegistry::registerCommand(const QString& name, Command command) {
    entries().windows.remove(name);
    entries().commands.insert(name, std::move(command));
    return true;
}

bool WindowRegistry::registerCommand(const QString& name, PlainCommand command) {
    return registerCommand(name, [command = std::move(command)](
                                     QWidget* parent, const QVariantMap&) { command(parent); });
}

void WindowRegistry::unregister(const QString& name) {
    entries().windows.remove(name);
    entries().commands.remove(name);
}

bool WindowRegistry::contains(const QString& name) {
    return entries().windows.contains(name) || entries().commands.contains(name);
}

QDialog* WindowRegistry::create(const QString& className, QWidget* parent,
                                const QVariantMap& arguments) {
    const auto it = entries().windows.constFind(className);
    return it == entries().windows.cend() ? nullptr : (*it)(parent, arguments);
}

WindowRegistry::OpenResult WindowRegistry::open(const QString& name, QWidget* parent,
                                                const QVariantMap& arguments) {
    return open(name, parent, QString(), arguments);
}

WindowRegistry::OpenResult WindowRegistry::open(const QString& name, QWidget* parent,
                                                const QString& caption,
                                                const QVariantMap& arguments) {
    if (const auto it = entries().commands.constFind(name); it != entries().commands.cend()) {
        // Runs a copy, so a command that replaces or unregisters its own name does not destroy the
        // function being executed.
        const Command command = *it;
        command(parent, arguments);
        return OpenResult::Opened;
    }
    // Deletes the window on return or on an exception, even when it has a parent; a deleted child
    // leaves its parent's list, so it is not deleted twice.
    std::unique_ptr<QDialog> window(create(name, parent, arguments));
    if (!window)
        return OpenResult::NotAvailable;
    if (!caption.isEmpty())
        window->setWindowTitle(caption);
    window->exec();
    return OpenResult::Opened;
}

void WindowRegistry::setPickTarget(QWidget* lookup, PickTarget target) {
    if (!lookup)
        return;
    auto& targets = entries().pickTargets;
    // Connects once per window: a second target for the same lookup just replaces the first. The
    // pointer serves only as a key once the window is being destroyed.
    if (!targets.contains(lookup))
        QObject::connect(lookup, &QObject::destroyed,
                         [lookup] { entries().pickTargets.remove(lookup); });
    targets.insert(lookup, std::move(target));
}

// The result points into the table, so use it before another target is set or a lookup is
// destroyed.
const PickTarget* WindowRegistry::pickTarget(const QWidget* lookup) {
    const auto it = entries().pickTargets.constFind(lookup);
    return it == entries().pickTargets.cend() ? nullptr : &*it;
}

void WindowRegistry::pick(const QString& className, QWidget* opener, PickTarget target) {
    if (openLookup(className, opener, std::move(target)) < 0)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

int WindowRegistry::openLookup(const QString& className, QWidget* opener, PickTarget target) {
    std::unique_ptr<QDialog> window(create(className, opener));
    if (!window)
        return -1;
    // Must come before exec(), which returns only after the lookup has closed.
    setPickTarget(window.get(), std::move(target));
    return window->exec();
}

} // namespace qv
