#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TLeitor.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

// Answer of the service-status query (retConsStatServ).
class TRetConsStatServ {
public:
    explicit TRetConsStatServ(const QString& rootSuffix = QString()) : m_rootSuffix(rootSuffix) {}

    QString versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QDateTime dhRecbto;
    int cStat = 0;
    TLeitor Leitor; // the caller puts the answer into Leitor.Arquivo
    QString xMotivo;
    int cUF = 0;
    QString verAplic;
    int tMed = 0;
    QDateTime dhRetorno;
    QString xObs;

    // False when the text holds no answer root or reading it failed; what
    // was read before a failure stays.
    bool ReadXml();

private:
    QString m_rootSuffix;
};

} // namespace qv::nfe
