#pragma once
#include "platform/ui/PickTarget.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <type_traits>

class QDialog;
class QWidget;

namespace qv {

// Window factories by class name, so that a window can open a window of a
// folder it may not depend on (the main menu opening the receivables, a
// lookup writing into its opener). A window's own source file registers it
// with QV_REGISTER_WINDOW; commands that are not windows (a reconnection,
// an import) register under a name of their own.
//
// What the opener hands over travels as arguments, a map whose keys the
// header of the receiving window or command declares; a window that takes
// arguments has a constructor (const QVariantMap& arguments, QWidget*
// parent).
class WindowRegistry {
public:
    using Factory = std::function<QDialog*(QWidget* parent, const QVariantMap& arguments)>;
    using Command = std::function<void(QWidget* parent, const QVariantMap& arguments)>;
    // A window or command that takes no arguments.
    using PlainFactory = std::function<QDialog*(QWidget* parent)>;
    using PlainCommand = std::function<void(QWidget* parent)>;

    enum class OpenResult { Opened, NotAvailable };

    // Later registrations under the same name replace earlier ones (tests put
    // fakes in place this way). Returns true, for static registration.
    static bool registerWindow(const QString& className, Factory factory);
    static bool registerWindow(const QString& className, PlainFactory factory);
    static bool registerCommand(const QString& name, Command command);
    static bool registerCommand(const QString& name, PlainCommand command);
    static void unregister(const QString& name);
    static bool contains(const QString& name);

    // A new window of the class, or null when none is registered.
    static QDialog* create(const QString& className, QWidget* parent = nullptr,
                           const QVariantMap& arguments = {});

    // Runs the command of that name with the arguments, or creates the
    // window with them, shows it modally and releases it when it closes.
    // NotAvailable when nothing is registered under the name.
    static OpenResult open(const QString& name, QWidget* parent = nullptr,
                           const QVariantMap& arguments = {});
    // The same, the window captioned `caption` when one is given (a menu
    // entry's own caption).
    static OpenResult open(const QString& name, QWidget* parent, const QString& caption,
                           const QVariantMap& arguments = {});

    // Lookups (F10 pickers). The window that opens a lookup hands it what
    // the pick writes back into that window, so the picked value goes to the
    // window that asked for it and not to another one that happens to be
    // open. Creates the window of the class as a lookup of `opener`, shows it
    // modally and releases it, also when it ends by an error. The window's
    // result; -1 when nothing is registered under the name.
    static int openLookup(const QString& className, QWidget* opener, PickTarget target);
    // The F10 gesture: the lookup opened as above; while its window is not
    // part of the program the operator is told so.
    static void pick(const QString& className, QWidget* opener, PickTarget target);
    // Gives `lookup` its target; it lasts while the lookup window lives.
    static void setPickTarget(QWidget* lookup, PickTarget target);
    // What a pick in `lookup` writes back, or null when it was opened plainly.
    static const PickTarget* pickTarget(const QWidget* lookup);
};

} // namespace qv

namespace qv::detail {
// A new window of class W, given the arguments when it takes them.
template <class W>
QDialog* makeWindow(QWidget* parent, [[maybe_unused]] const QVariantMap& arguments) {
    if constexpr (std::is_constructible_v<W, const QVariantMap&, QWidget*>)
        return new W(arguments, parent);
    else
        return new W(parent);
}
} // namespace qv::detail

// Registers a window class under its own name; put it in the window's .cpp,
// inside the namespace of the class. A class with a constructor
// (const QVariantMap& arguments, QWidget* parent) gets the opener's
// arguments.
#define QV_REGISTER_WINDOW(ClassName)                                                              \
    [[maybe_unused]] static const bool qvRegistered_##ClassName =                                  \
        ::qv::WindowRegistry::registerWindow(QStringLiteral(#ClassName),                           \
                                             &::qv::detail::makeWindow<ClassName>)
