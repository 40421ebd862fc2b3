// "Importar Serviços" of the tools menu: the shop's price table of services
// next to the program goes into the products as services. It ends without a
// message; an error (the workbook missing or unreadable, a refused row) is
// shown and keeps the services stored before it.
#include "app/MainMenuTable.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/SpreadsheetImports.h"

namespace qv {
namespace {

[[maybe_unused]] const bool servicesImportRegistered =
    WindowRegistry::registerCommand(kServicesImportCommand, [](QWidget*) {
        dialogs::attempt([] { ImportServices(*dm, ServicesWorkbookPath()); });
    });

} // namespace
} // namespace qv
