#pragma once

namespace qv::nfe {

// Enumerations that the writer, the services and the printouts use as
// settings. No code table converts them.

enum class TqvTagAssinatura : int {
    taSempre,
    taNunca,
    taSomenteSeAssinada,
    taSomenteParaNaoAssinada,
};

enum class TForcarGeracaoTag : int {
    fgtNunca,
    fgtSomenteProducao,
    fgtSomenteHomologacao,
    fgtSempre,
};

enum class TqvPercentualTributos : int {
    ptValorProdutos,
    ptValorNF,
    ptPersonalizado,
};

enum class TqvImprimeDescAcrescItem : int {
    idaiSempre,
    idaiNunca,
    idaiComValor,
};

enum class TImprimirUnidQtdeValor : int {
    iuComercial,
    iuTributavel,
    iuComercialETributavel,
};

enum class TPosRecibo : int {
    prCabecalho,
    prRodape,
    prEsquerda,
};

enum class TPosReciboLayout : int {
    prlPadrao,
    prlBarra,
};

enum class TDetFormato : int {
    tdetInteger,
    tdetMascara,
};

} // namespace qv::nfe
