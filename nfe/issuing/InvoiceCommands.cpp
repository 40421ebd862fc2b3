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

#include <functional>
#include <memory>

namespace qv::nfe {
namespace {

constexpr int kModelNFe = 0;
constexpr int kModelNFCe = 1;

QString argument(const QVariantMap& arguments, QLatin1StringView key) {
    return arguments.value(QString(key)).toString();
}

// Shows the NF-e window filled by `fill` to the operator and releases it.
// The window reads the settings file first, the shop's clock with it, so
// that the fields are of the shop's day. Settings whose schemas are missing
// were told when it opened: the operator corrects them there, and they are
// not saved over meanwhile.
void showNfe(QWidget* parent, const std::function<IssuingFields()>& fill) {
    auto window = std::make_unique<TfEnvioNfe>(parent);
    window->setFields(fill());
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
        InvoiceHandOff::refuseSale(dm->ZConnection1, vendaI, 55);
        // The sale's discount spread over its items, as for its NFC-e: the
        // note's items carry it.
        WindowRegistry::open(QString(SaleDiscountSpread::kCommand), parent,
                             {{QString(SaleDiscountSpread::kVendaI), vendaI}});
        showNfe(parent, [&] {
            return InvoiceHandOff::saleNfe(dm->ZConnection1, vendaI, session().tradeName());
        });
    });
}

void stockNfe(QWidget* parent, const QVariantMap& arguments) {
    if (!dm)
        return;
    // A sale's exits are the sale's note, as the sales window issues it.
    QString sale;
    if (!dialogs::attempt([&] {
            sale = InvoiceHandOff::saleOfExits(dm->ZConnection1,
                                               argument(arguments, InvoiceHandOff::kDocumento),
                                               argument(arguments, InvoiceHandOff::kTipo));
        }))
        return;
    if (!sale.isEmpty()) {
        saleNfe(parent, {{QString(InvoiceHandOff::kVendaI), sale}});
        return;
    }
    dialogs::attempt([&] {
        showNfe(parent, [&] {
            return InvoiceHandOff::stockNfe(dm->ZConnection1,
                                            argument(arguments, InvoiceHandOff::kDocumento),
                                            argument(arguments, InvoiceHandOff::kTipo),
                                            argument(arguments, InvoiceHandOff::kCliente));
        });
    });
}

void sendNfce(QWidget* parent, const QVariantMap& arguments) {
    const QString vendaI = argument(arguments, InvoiceHandOff::kVendaI);
    if (vendaI.isEmpty() || !dm)
        return;
    const bool maintenance = session().userName() == kMaintenanceUser;
    dialogs::attempt([&] {
        // A cancelled sale, a sale of 0,00 and a sale with its NF-e have no
        // NFC-e, whatever the settings: said first.
        InvoiceHandOff::refuseSale(dm->ZConnection1, vendaI, 65);
        // The settings next: a file that cannot issue (its schemas, its
        // certificate, its CSC) is told, and then nothing is asked, spread
        // over the items, numbered or audited. A schema problem was told
        // when the window opened. The maintenance user gets the window to
        // correct it.
        auto window = std::make_unique<TfEnvioNfce>(parent);
        if (const QString problem = window->issueProblem(); !problem.isEmpty()) {
            if (window->settingsProblem().isEmpty())
                dialogs::warn(problem);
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
