#pragma once
// The lookups the order windows open with F10: the client registry, the
// services registry and the product lookup belong to the registries and
// open by class name; until they are part of the program the operator is
// told so. Included by the order windows only.
#include "platform/core/Dialogs.h"
#include "platform/ui/WindowRegistry.h"

namespace qv::orderpickers {

inline const QString kClients = QStringLiteral("TFrmCadClientes");
inline const QString kServices = QStringLiteral("TFrmCadServicos");
inline const QString kProducts = QStringLiteral("TFrmProdutosCons");

inline void sayNotAvailable() {
    dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

// The lookup picking into the caller what `target` says.
inline void pick(const QString& className, QWidget* caller, const PickTarget& target) {
    dialogs::attempt([&] { WindowRegistry::pick(className, caller, target); });
}

// The lookup opened to be consulted: it writes nothing back.
inline void consult(const QString& className, QWidget* caller) {
    dialogs::attempt([&] {
        if (WindowRegistry::open(className, caller) == WindowRegistry::OpenResult::NotAvailable)
            sayNotAvailable();
    });
}

} // namespace qv::orderpickers
