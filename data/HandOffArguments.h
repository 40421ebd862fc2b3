#pragma once
// Names and argument keys of the windows and commands opened by name whose
// receivers live in folders still to come: the invoice issuing registers
// the invoice commands. Senders and receivers take them from here.
#include <QLatin1StringView>

namespace qv::handoff {

// The sales browser's invoice commands ("N.F.E.", "Imprimir NFC-e",
// "Enviar NFC-e"), run with the highlighted sale (kVendaI) and the code in
// the browser's client filter (kCliente, empty when none).
inline constexpr QLatin1StringView kSaleNFeCommand{"TFrmVenda.btnfClick"};
inline constexpr QLatin1StringView kSaleNfcePrintCommand{"TFrmVenda.BitBtn4Click"};
inline constexpr QLatin1StringView kSaleNfceSendCommand{"TFrmVenda.BitBtn5Click"};
inline constexpr QLatin1StringView kVendaI{"vendaI"};

// The stock window's invoice hand-off ("N.F.E."), run with the loaded
// movement document (kDocumento), the movement type of the listed row
// (kTipo, two letters) and the client or supplier code (kCliente).
inline constexpr QLatin1StringView kStockNFeCommand{"TFrmEstoque.btnfClick"};
inline constexpr QLatin1StringView kDocumento{"documento"};
inline constexpr QLatin1StringView kTipo{"tipo"};

// The client or supplier code of both hand-offs above.
inline constexpr QLatin1StringView kCliente{"cliente"};

} // namespace qv::handoff
