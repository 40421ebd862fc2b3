#pragma once

#include "nfe/services/messages/TRetDistDFeInt.h"
#include "nfe/services/webservices/TNFeWebService.h"

#include <QStringList>

#include <memory>

namespace qv::nfe {

// Downloads the documents and events that concern a taxpayer from the
// national environment, names each one and saves it in the download
// folders.
class TDistribuicaoDFe : public TNFeWebService {
public:
    explicit TDistribuicaoDFe(TQvNFe& component);

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chNFe;
    QString NomeArquivo;
    QStringList DocumentFileNames;
    std::unique_ptr<TRetDistDFeInt> DistributionAnswer;

    void Reset() override;

    // The file name of a distributed document: digits of its key (and event
    // code and sequence) and a suffix; empty for a schema that is not saved
    // or a key that is not 44 digits.
    static QString DocumentFileName(const TdocZipCollectionItem& document);

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString ResultText() override;
    QString FailureText(const std::exception&) override;
    QString ClassName() const override { return QStringLiteral("TDistribuicaoDFe"); }
};

} // namespace qv::nfe
