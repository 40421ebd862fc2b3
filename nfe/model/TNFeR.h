#pragma once

#include "nfe/model/TLeitor.h"
#include "nfe/model/TNFe.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

// Reads the XML of one NF-e or NFC-e (a bare NFe, or an nfeProc holding the
// NFe and its protNFe) back into a TNFe. The caller puts the text, without
// the NF-e namespace declaration, into Leitor.Arquivo and gives a fresh
// document: fields are overwritten one by one and lists rebuilt, nothing is
// cleared first. Version-dependent tags are chosen by the document's own
// versao, never by which tags happen to be present.
class TNFeR {
public:
    explicit TNFeR(TNFe& nfe);
    TNFeR(const TNFeR&) = delete;
    TNFeR& operator=(const TNFeR&) = delete;

    TLeitor Leitor;
    TNFe& NFe;

    // True when read; a missing Id or versao of infNFe throws
    // EQvDFeException, dates that do not decode throw qv::ConversionError.
    // After an exception the document is partly filled and is to be thrown
    // away.
    bool ReadXml();

private:
    // A coded field through its code-to-value routine; the ok flag is not
    // looked at: a code outside the table becomes the routine's fallback.
    template <class Convert> static auto Code(Convert convert, const QString& text) {
        bool ok = false;
        return convert(ok, text);
    }
    // An integer that must be one; anything else throws qv::ConversionError.
    static int ToInt(const QString& text);

    double m_versao = 0;
    QChar m_quote;

    // Field reads from the group cut last.
    QString Text(const char* tag);
    QString Digits(const char* tag);
    int Int(const char* tag);
    Fixed4 Dec(TFieldKind kind, const char* tag);
    double Real(TFieldKind kind, const char* tag);
    QDateTime Date(const char* tag);
    QDateTime DateTime(const char* tag);
    bool Group(int level, const char* tag, int index = 1);

    void ReadInfNFe();
    void ReadIde();
    void ReadNFref();
    void ReadEmit();
    void ReadAvulsa();
    void ReadDest();
    void ReadLocal(const char* tag, TLocal& place);
    void ReadAutXML();
    void ReadItems();
    void ReadItem(TDetCollectionItem& det);
    void ReadProd(TProd& prod);
    void ReadProdLists(TProd& prod);
    void ReadVeicProd(TveicProd& veic);
    void ReadComb(TComb& comb);
    void ReadImposto(TDetCollectionItem& det);
    void ReadIcms(TICMS& icms);
    void ReadTotal();
    void ReadTransp();
    void ReadCobr();
    void ReadPag();
    void ReadInfAdic();
    void ReadClosingGroups();
    void ReadSignature();
    void ReadProtocol();
};

} // namespace qv::nfe
