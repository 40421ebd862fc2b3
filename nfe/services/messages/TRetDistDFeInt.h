#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/EventCodes.h"
#include "nfe/model/Fixed4.h"
#include "nfe/model/TLeitor.h"
#include "nfe/services/messages/TMessageCollection.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

// Summary of a distributed document (from a resNFe or a full nfeProc).
class TresDFe {
public:
    QString chDFe;
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QDateTime dhEmi;
    TqvTpNF tpNF = TqvTpNF::tnEntrada;
    Fixed4 vNF;
    QString digVal;
    QDateTime dhRecbto;
    QString nProt;
    TqvCSitNFe cSitDFe = TqvCSitNFe::snAutorizado;
};

// Summary of a distributed event.
class TresEvento {
public:
    int cOrgao = 0;
    QString CNPJCPF;
    QString chDFe;
    QDateTime dhEvento;
    TqvTpEvento tpEvento = TqvTpEvento::teNaoMapeado;
    quint8 nSeqEvento = 0;
    QString xEvento;
    QDateTime dhRecbto;
    QString nProt;
};

class TDetEventoCTe {
public:
    QString chCTe;
    TqvModal modal = TqvModal::mdRodoviario;
    QDateTime dhEmi;
    QString nProt;
    QDateTime dhRecbto;
};

class TDetEventoEmit {
public:
    QString CNPJ;
    QString IE;
    QString xNome;
};

class TitensAverbadosCollectionItem {
public:
    QDateTime dhEmbarque;
    QDateTime dhAverbacao;
    QString nDue;
    int nItem = 0;
    int nItemDue = 0;
    int qItem = 0;
    int motAlteracao = 0;
};

using TitensAverbadosCollection = TMessageCollection<TitensAverbadosCollectionItem>;

class TprocEvento_DetEvento {
public:
    QString versao;
    QString descEvento;
    QString nProt;
    QString xJust;
    QString xCorrecao;
    int tpAutor = 0; // the code as a number
    QString verAplic;
    TDetEventoCTe CTe;
    TDetEventoEmit emit;
    TitensAverbadosCollection itensAverbados;
};

class TprocEvento_RetInfEvento {
public:
    QString Id;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chDFe;
    TqvTpEvento tpEvento = TqvTpEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QDateTime dhRegEvento;
    QString nProt;
};

// A full processed event.
class TprocEvento {
public:
    QString Id;
    int cOrgao = 0;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString CNPJ;
    QString chDFe;
    QDateTime dhEvento;
    TqvTpEvento tpEvento = TqvTpEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString verEvento;
    TprocEvento_DetEvento detEvento;
    TprocEvento_RetInfEvento RetinfEvento;
};

// One distributed document.
class TdocZipCollectionItem {
public:
    QString NSU;
    TSchemaDFe schema = TSchemaDFe::schresNFe;
    QString InfZip; // the compressed content exactly as received
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
    QString Xml;         // the decoded document's group behind an XML declaration
    QString NomeArquivo; // where the distribution service saved it
};

using TdocZipCollection = TMessageCollection<TdocZipCollectionItem>;

// Answer of the document distribution (retDistDFeInt) with its documents
// decoded and read.
class TRetDistDFeInt {
public:
    explicit TRetDistDFeInt(const QString& documentSuffix) : m_documentSuffix(documentSuffix) {}

    TLeitor Leitor; // the caller puts the answer into Leitor.Arquivo
    QString versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QDateTime dhResp;
    QString ultNSU;
    QString maxNSU;
    QString Xml;              // the whole answer read
    TdocZipCollection docZip; // appended to, never emptied

    // False when the text holds no retDistDFeInt. A document that cannot be
    // read (unknown schema, bad Base64, a stream that does not inflate, a
    // malformed date, one past the size a document or the whole answer may
    // inflate to) throws qv::AppError with the cause; the documents read
    // before it stay.
    bool ReadXml();

private:
    void ReadDocument(TdocZipCollectionItem& item, const QString& document);

    QString m_documentSuffix;
};

} // namespace qv::nfe
