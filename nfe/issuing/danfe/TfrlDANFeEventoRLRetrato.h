#pragma once

#include "nfe/issuing/danfe/TfrlDANFeEventoRL.h"
#include "nfe/model/EventCodes.h"

namespace qv::nfe {

// The portrait event sheet: its bands and what fills them.
class TfrlDANFeEventoRLRetrato : public TfrlDANFeEventoRL {
public:
    using TfrlDANFeEventoRL::TfrlDANFeEventoRL;
    ~TfrlDANFeEventoRLRetrato() override;

    // The title of an event type ("CARTA DE CORREÇÃO ELETRÔNICA").
    static QString TituloEvento(TqvTpEvento tpEvento);

protected:
    void RLEventoBeforePrint() override;

private:
    QImage logo_;
    QImage marcaDagua_;
};

} // namespace qv::nfe
