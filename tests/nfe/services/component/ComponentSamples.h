#pragma once

// An NF-e component set up as the shop's (CNPJ 11.222.333/0001-81, SP,
// homologation, zone -03:00, certificate A of the test PKI, the official
// schemas in place), a services INI of test addresses, and the two sample
// notes of the writer's tests put into its collection.

#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/files/DataFolder.h"
#include "tests/nfe/services/security/SecuritySamples.h"
#include "tests/support/nfe/AuthorityChecks.h"
#include "tests/support/nfe/TestPki.h"

#include <QFile>

#include <functional>
#include <memory>

namespace qv::nfe::samples {

inline const QString kCsc = QStringLiteral("ABCDEF0123456789");

inline const QString kServicesIni =
    QStringLiteral("; endereços de teste\n"
                   "[NFCe_SP_H]\n"
                   "URL-QRCode_2.00=https://qr.test/qrcode\n"
                   "URL-QRCode_1.00=https://qr.test/v1\n"
                   "URL-ConsultaNFCe=https://qr.test/consulta\n"
                   "[NFCe_MG_H]\n"
                   "URL-QRCode=https://mg.test/qr?tipo=nfce\n"
                   "URL-ConsultaNFCe_2.00=https://mg.test/consulta\n"
                   "[NFe_SP_H]\n"
                   "NfeStatusServico_4.00=https://sp.test/status\n"
                   "[NFe_RJ_H]\n"
                   "Usar=NFe_SVRS_H\n"
                   "[NFe_SVRS_H]\n"
                   "NfeStatusServico_4.00=https://svrs.test/status\n"
                   "NfeStatusServico_2.00=https://svrs.test/status2\n"
                   "NfeStatusServico_3.10=https://svrs.test/status310\n"
                   "NfeStatusServico=https://svrs.test/sem-versao\n"
                   "SoapAction=SOAP_V4\n"
                   "[NFe_SVC-AN_H]\n"
                   "NfeStatusServico_4.00=https://svc-an.test/status\n"
                   "[SOAP_V4]\n"
                   "NfeStatusServico_4.00=urn:status4\n");

inline QString SchemasFolder() {
    return qv::test::AuthorityChecks::SchemasFolder() + QStringLiteral("/PL_009_V4");
}

// Sets a component up as the shop's.
inline void ConfigureComponent(TQvNFe& component, TqvModeloDF model = TqvModeloDF::moNFe,
                               const QString& pfx = qv::test::TestPki::Get().PfxA) {
    TConfiguracoesNFe& s = component.Configuracoes();
    s.Geral().SetSSLLib(libOpenSSL);
    s.Geral().SetModeloDF(model);
    s.Geral().SetIdCSC(QStringLiteral("000001"));
    s.Geral().SetCSC(kCsc);
    s.WebServices().SetUF(QStringLiteral("SP"));
    s.WebServices().Ambiente = TqvTipoAmbiente::taHomologacao;
    s.WebServices().TimeZoneConf.SetModoDeteccao(tzManual);
    s.WebServices().TimeZoneConf.SetTimeZoneStr(QStringLiteral("-03:00"));
    s.WebServices().SetArquivoCA(qv::test::TestPki::Get().CaPem);
    s.WebServices().SetParams(kServicesIni.split(QLatin1Char('\n')));
    s.Certificados().SetArquivoPFX(pfx);
    s.Certificados().SetSenha(QString::fromLatin1(qv::test::TestPki::Password));
    s.Arquivos().SetPathSchemas(SchemasFolder());
}

// A component in a data folder of its own (the folder must outlive it).
inline std::unique_ptr<TQvNFe> MakeComponent(const QString& dataFolder,
                                             TqvModeloDF model = TqvModeloDF::moNFe,
                                             const QString& pfx = qv::test::TestPki::Get().PfxA) {
    qv::SetDataFolder(dataFolder);
    auto component = std::make_unique<TQvNFe>();
    ConfigureComponent(*component, model, pfx);
    return component;
}

// The writer samples' two-item NF-e, as a note of the component.
inline NotaFiscal& AddNFe(TQvNFe& component) {
    NotaFiscal& note = component.NotasFiscais.AppendNote();
    FillNFe(note.Document);
    note.Document.ide.tpAmb = TqvTipoAmbiente::taHomologacao;
    return note;
}

// The writer samples' NFC-e, as a note of the component.
inline NotaFiscal& AddNFCe(TQvNFe& component) {
    NotaFiscal& note = component.NotasFiscais.AppendNote();
    FillNFCe(note.Document);
    return note;
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// The message of the failure of that class the call raises; "(nada)" when
// it raises none.
template <class Failure = EQvDFeException>
QString FailureMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const Failure& e) {
        return e.Message();
    }
    return QStringLiteral("(nada)");
}

} // namespace qv::nfe::samples
