#include "platform/ui/WindowRegistry.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <memory>

namespace qv {
namespace {
struct Entries {
    QHash<QString, WindowRegistry::Factory> windows;
    QHash<QString, WindowRegistry::Command> commands;
    QHash<const QWidget*, QPointer<QWidget>> pickTargets;
};
Entries& entries() {
    static Entries e;
    return e;
}
} // namespace

bool WindowRegistry::registerWindow(const QString& className, Factory factory) {
    entries().commands.remove(className);
    entries().windows.insert(className, std::move(factory));
    return true;
}

bool WindowRegistry::registerCommand(const QString& name, Command command) {
    entries().windows.remove(name);
    entries().commands.insert(name, std::move(command));
    return true;
}

void WindowRegistry::unregister(const QString& name) {
    entries().windows.remove(name);
    entries().commands.remove(name);
}

bool WindowRegistry::contains(const QString& name) {
    return entries().windows.contains(name) || entries().commands.contains(name);
}

QDialog* WindowRegistry::create(const QString& className, QWidget* parent) {
    const auto it = entries().windows.constFind(className);
    return it == entries().windows.cend() ? nullptr : (*it)(parent);
}

WindowRegistry::OpenResult WindowRegistry::open(const QString& name, QWidget* parent,
                                                const QString& caption) {
    if (const auto it = entries().commands.constFind(name); it != entries().commands.cend()) {
        const Command command = *it;
        command(parent);
        return OpenResult::Opened;
    }
    std::unique_ptr<QDialog> window(create(name, parent));
    if (!window)
        return OpenResult::NotAvailable;
    if (!caption.isEmpty())
        window->setWindowTitle(caption);
    window->exec();
    return OpenResult::Opened;
}

void WindowRegistry::setPickTarget(QWidget* lookup, QWidget* opener) {
    if (!lookup)
        return;
    auto& targets = entries().pickTargets;
    if (!targets.contains(lookup))
        QObject::connect(lookup, &QObject::destroyed,
                         [lookup] { entries().pickTargets.remove(lookup); });
    targets.insert(lookup, QPointer<QWidget>(opener));
}

QWidget* WindowRegistry::pickTarget(const QWidget* lookup) {
    return entries().pickTargets.value(lookup).data();
}

int WindowRegistry::openLookup(const QString& className, QWidget* opener) {
    std::unique_ptr<QDialog> window(create(className, opener));
    if (!window)
        return -1;
    setPickTarget(window.get(), opener);
    return window->exec();
}

} // namespace qv
