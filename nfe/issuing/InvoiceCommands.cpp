// The invoice commands of the sales browser and the stock window, registered
// by name: each fills an issuing window from the sale or the stock document
// and runs it.
#include "data/Session.h"
#include "data/Tdm.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/IssuingConstants.h"
#include "nfe/issuing/MaintenanceCommands.h"
#include "nfe/issuing/TfEnvioNfce.h"
#include "nfe/issuing/TfEnvioNfe.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/SaleDiscountSpread.h"

#include <memory>

namespace qv::nfe {
namespace {

constexpr int kModelNFe = 0;
constexpr int kModelNFCe = 1;

QString argument(const QVariantMap& arguments, QLatin1StringView key) {
    return arguments.value(QString(key)).toString();
}

// Shows the filled NF-e window to the operator and releases it. Settings
// whose schemas are missing were told when it opened: the operator corrects
// them there, and they are not saved over meanwhile.
void showNfe(QWidget* parent, const IssuingFields& fields) {
    auto window = std::make_unique<TfEnvioNfe>(parent);
    window->setFields(fields);
    window->selectModel(kModelNFe);
    if (window->settingsProblem().isEmpty())
        window->btnSalvarConfigClick();
    window->exec();
}

void saleNfe(QWidget* parent, const QVariantMap& arguments) {
    const QString vendaI = argument(arguments, InvoiceHandOff::kVendaI);
    if (vendaI.isEmpty() || !dm)
        return;
    dialogs::attempt([&] {
        // The sale's discount spread over its items, as for its NFC-e: the
        // note's items carry it.
        WindowRegistry::open(QString(SaleDiscountSpread::kCommand), parent,
                             {{QString(SaleDiscountSpread::kVendaI), vendaI}});
        showNfe(parent, InvoiceHandOff::saleNfe(dm->ZConnection1, vendaI, session().tradeName()));
    });
}

void stockNfe(QWidget* parent, const QVariantMap& arguments) {
    if (!dm)
        return;
    dialogs::attempt([&] {
        showNfe(parent, InvoiceHandOff::stockNfe(dm->ZConnection1,
                                                 argument(arguments, InvoiceHandOff::kDocumento),
                                                 argument(arguments, InvoiceHandOff::kTipo),
                                                 argument(arguments, InvoiceHandOff::kCliente)));
    });
}

void sendNfce(QWidget* parent, const QVariantMap& arguments) {
    const QString vendaI = argument(arguments, InvoiceHandOff::kVendaI);
    if (vendaI.isEmpty() || !dm)
        return;
    const bool maintenance = session().userName() == kMaintenanceUser;
    dialogs::attempt([&] {
        // The settings first: a file that cannot issue is told when the
        // window opens, and then nothing is asked, spread over the items or
        // audited. The maintenance user gets the window to correct it.
        auto window = std::make_unique<TfEnvioNfce>(parent);
        if (!window->settingsProblem().isEmpty()) {
            if (maintenance) {
                window->selectModel(kModelNFCe);
                window->exec();
            }
            return;
        }
        if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Enviar NFC-e")))
            return;
        // Only the sale being issued has its discount spread over its items.
        WindowRegistry::open(QString(SaleDiscountSpread::kCommand), parent,
                             {{QString(SaleDiscountSpread::kVendaI), vendaI}});
        const std::optional<IssuingFields> fields = InvoiceHandOff::saleNfce(
            *dm, vendaI, argument(arguments, InvoiceHandOff::kCliente), session().tradeName());
        if (!fields)
            return;
        window->setFields(*fields);
        window->selectModel(kModelNFCe);
        window->btnSalvarConfigClick();
        if (maintenance)
            window->exec();
        else
            window->btMontarClick();
    });
}

void printNfce(QWidget* parent, const QVariantMap&) {
    dialogs::attempt([&] {
        auto window = std::make_unique<TfEnvioNfce>(parent);
        window->commands().btnImprimirClick();
    });
}

[[maybe_unused]] const bool registered = [] {
    WindowRegistry::registerCommand(QString(InvoiceHandOff::kSaleNFeCommand), saleNfe);
    WindowRegistry::registerCommand(QString(InvoiceHandOff::kStockNFeCommand), stockNfe);
    WindowRegistry::registerCommand(QString(InvoiceHandOff::kSaleNfceSendCommand), sendNfce);
    WindowRegistry::registerCommand(QString(InvoiceHandOff::kSaleNfcePrintCommand), printNfce);
    return true;
}();

} // namespace
} // namespace qv::nfe
