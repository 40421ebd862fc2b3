#pragma once
#include "data/AccessGate.h"

#include <QString>
#include <vector>

namespace qv {

// One entry of the main window's menu (or a toolbar-only command): where it
// sits, what gate it passes and what it opens. The main window builds its
// menu from this table and runs every entry through one interpreter.
struct MenuEntry {
    QString menuPath; // "Movimentação/Ótica"; empty for the menu bar itself
    QString caption;  // "-" for a separator
    QString handler;  // "Clientes1Click"; empty for entries that do nothing
    GateRule gate;
    QString target;        // window class or command name; empty: opens nothing
    QString windowCaption; // caption given to the opened window, when set
    bool inMenu = true;    // false for commands reached only from the toolbar
};

struct ToolbarEntry {
    QString caption;
    QString hint;
    QString handler; // empty: closes the main window
};

class MainMenuTable {
public:
    static const std::vector<MenuEntry>& entries();
    static const std::vector<ToolbarEntry>& toolbar();
    // The entry run by a handler name, or null.
    static const MenuEntry* find(const QString& handler);
    // The entry whose caption begins with "F<n> - " (keys F2 to F8), or null.
    static const MenuEntry* forFunctionKey(int n);
};

// Command names registered by the shell for entries that open no window.
inline const QString kReconnectCommand = QStringLiteral("ReconnectDatabase");
inline const QString kServicesImportCommand = QStringLiteral("ServicesImport");

} // namespace qv
