#pragma once

// A façade set up as the shop's program sets it (OpenSSL, libcurl, libxml2)
// with the test PKI's certificate A, and the three kinds of signed
// documents: an NF-e from the writer, a voiding request and an event.

#include "nfe/model/TNFeW.h"
#include "nfe/services/security/TDFeSSL.h"
#include "tests/nfe/model/NFeSamples.h"
#include "tests/support/nfe/TestPki.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace qv::nfe::samples {

inline std::unique_ptr<TDFeSSL> MakeSsl(const QString& pfx = qv::test::TestPki::Get().PfxA) {
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(cryOpenSSL);
    ssl->SetSSLHttpLib(httpOpenSSL);
    ssl->SetSSLXmlSignLib(xsLibXml2);
    ssl->SetArquivoPFX(pfx);
    ssl->SetSenha(QString::fromLatin1(qv::test::TestPki::Password));
    ssl->ArquivoCA = qv::test::TestPki::Get().CaPem;
    return ssl;
}

// The two-item NF-e of the writer's samples, unsigned, with its declaration.
inline QString NFeXml(int extraItems = 0) {
    UseStateTimeZones();
    TNFe nfe;
    FillNFe(nfe);
    for (int i = 0; i < extraItems; ++i)
        AddItem(nfe, 3 + i, 10);
    TNFeW writer(nfe);
    writer.WriteXml();
    return writer.Gerador.ArquivoFormatoXML;
}

inline const QString kVoidingXml =
    QStringLiteral("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                   "<infInut Id=\"ID35241122233300018155001000000001000000001\"><tpAmb>2</tpAmb>"
                   "<xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>24</ano><CNPJ>11222333000181</CNPJ>"
                   "<mod>55</mod><serie>1</serie><nNFIni>1</nNFIni><nNFFin>1</nNFFin>"
                   "<xJust>NUMERACAO PULADA POR ERRO NO SISTEMA</xJust></infInut></inutNFe>");

inline const QString kEventKey = QStringLiteral("35240711222333000181550010000043211202401018");

inline const QString kEventXml =
    QStringLiteral(
        "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
        "<evento versao=\"1.00\"><infEvento "
        "Id=\"ID110111KEY01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
        "<CNPJ>11222333000181</CNPJ><chNFe>KEY</chNFe><dhEvento>2024-07-02T10:00:00-03:00</"
        "dhEvento>"
        "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
        "<detEvento "
        "versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135240000000001</nProt>"
        "<xJust>CANCELAMENTO POR ERRO DE DIGITACAO</xJust></detEvento></infEvento></evento>"
        "</envEvento>")
        .replace(QStringLiteral("KEY"), kEventKey);

// Runs `xmlsec1 --verify` on a file with the test CA as trusted PEM and the
// Id attribute of `idElement`; empty when it verified, else its output.
inline QString XmlSecVerifyFile(const QString& file, const QString& idElement) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmlsec1"),
            {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"),
             qv::test::TestPki::Get().CaPem, QStringLiteral("--id-attr:Id"), idElement, file});
    p.waitForFinished(60000);
    const QString output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : output;
}

// The same for a text.
inline QString XmlSecVerify(const QString& xml, const QString& idElement) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("signed.xml"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(xml.toUtf8());
    out.close();
    return XmlSecVerifyFile(file, idElement);
}

} // namespace qv::nfe::samples
