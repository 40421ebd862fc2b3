#pragma once
// The fixed values of the shop's invoice issuing: who gets the NFC-e window
// shown instead of driven, the outside party allowed to download every
// NFC-e, the system maker as technical responsible of every NF-e, and the
// carrier proposed when the freight is not the issuer's.
#include <QLatin1StringView>

namespace qv::nfe {

// The login that gets the NFC-e window shown, to issue by hand.
inline constexpr QLatin1StringView kMaintenanceUser{"SUPORTE"};

// The accounting office authorised to download the shop's NFC-e (autXML).
inline constexpr QLatin1StringView kAutXmlCnpj{"13157124000127"};

// The technical responsible of the system (infRespTec).
struct TechnicalResponsible {
    QLatin1StringView cnpj;
    QLatin1StringView contato;
    QLatin1StringView email;
    QLatin1StringView fone;
};
inline constexpr TechnicalResponsible kRespTec{
    QLatin1StringView{"27531864000196"}, QLatin1StringView{"Suporte Quorvin"},
    QLatin1StringView{"suporte@quorvin.com.br"}, QLatin1StringView{"1132345678"}};

// The carrier the NF-e window proposes when another party pays the freight.
struct DefaultCarrier {
    QLatin1StringView razao;
    QLatin1StringView endereco;
    QLatin1StringView cidade;
    QLatin1StringView uf;
    QLatin1StringView cnpj;
    QLatin1StringView ie;
};
inline constexpr DefaultCarrier kDefaultCarrier{QLatin1StringView{"TRANSPORTADORA RAPIDA LTDA"},
                                                QLatin1StringView{"RUA DAS OFICINAS, 100"},
                                                QLatin1StringView{"SAO PAULO"},
                                                QLatin1StringView{"SP"},
                                                QLatin1StringView{"09345128000161"},
                                                QLatin1StringView{"111222333444"}};

} // namespace qv::nfe
