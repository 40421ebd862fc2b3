#pragma once

#include "nfe/model/TLeitor.h"
#include "nfe/services/messages/TMessageCollection.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qv::nfe {

// One registration found by the taxpayer query.
class TInfCadCollectionItem {
public:
    QString IE;
    QString CNPJ; // zero-filled to 14 digits when shorter and not empty
    QString CPF;  // zero-filled to 11 digits when shorter and not empty
    QString UF;
    int cSit = 0;
    int indCredNFe = 0;
    int indCredCTe = 0;
    QString xNome;
    QString xFant;
    QString xRegApur;
    int CNAE = 0;
    QDate dIniAtiv;
    QDate dUltSit;
    QDate dBaixa;
    QString IEUnica;
    QString IEAtual;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
};

using TInfCadCollection = TMessageCollection<TInfCadCollectionItem>;

// Answer of the taxpayer query: its infCons group, whatever the root.
class TRetConsCad {
public:
    TLeitor Leitor; // the caller puts the answer into Leitor.Arquivo
    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString UF;
    QString IE;
    QString CNPJ; // after a read with registrations: the last one's
    QString CPF;
    QDateTime dhCons;
    int cUF = 0;
    // The registrations; a successful read leaves at least one (empty) item.
    TInfCadCollection InfCad;

    // False when the text holds no infCons or reading it failed; the
    // registrations read before a failure stay.
    bool ReadXml();
};

} // namespace qv::nfe
