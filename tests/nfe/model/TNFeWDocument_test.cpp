/*
 * Checks whole documents written by TNFeW: the text must be well-formed, its groups must follow
 * the layout's order, and a signature over it must verify. A test fills a TNFe from the samples,
 * builds a writer on it, calls WriteXml and reads the text from Gerador.ArquivoFormatoXML. The
 * order tests walk that text against a table of child names. The signature tests share a fixture
 * that makes a key with openssl and runs xmlsec1 on files in a temporary directory, so both
 * programs must be installed. Their steps build on each other: write, insert the template, sign,
 * verify.
 */
#include "NFeSamples.h"

#include "nfe/model/SignatureRoutines.h"
#include "nfe/model/TNFeW.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

// The order of the children of each group, as the layout lists them.
const QHash<QString, QStringList>& LayoutOrder() {
    // Groups without an entry, such as ICMS or PIS, are walked but their children are not checked.
    // A group with an entry must list its optional children too, because a name that is not found
    // counts as a failure. Built once, on the first call.
    static const QHash<QString, QStringList> kOrder = {
        {"NFe", {"infNFe", "infNFeSupl", "Signature"}},
        {"infNFe",
         {"ide", "emit", "avulsa", "dest", "retirada", "entrega", "autXML", "det", "total",
          "transp", "cobr", "pag", "infIntermed", "infAdic", "exporta", "compra", "cana",
          "infRespTec"}},
        {"ide", {"cUF",     "cNF",      "natOp",  "indPag",   "mod",     "serie",       "nNF",
                 "dhEmi",   "dhSaiEnt", "tpNF",   "idDest",   "cMunFG",  "tpImp",       "tpEmis",
                 "cDV",     "tpAmb",    "finNFe", "indFinal", "indPres", "indIntermed", "procEmi",
                 "verProc", "dhCont",   "xJust",  "NFref"}},
        {"emit", {"CNPJ", "CPF", "xNome", "xFant", "enderEmit", "IE", "IEST", "IM", "CNAE", "CRT"}},
        {"enderEmit",
         {"xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "fone"}},
        {"dest",
         {"idEstrangeiro", "CNPJ", "CPF", "xNome", "enderDest", "indIEDest", "IE", "ISUF", "IM",
          "email"}},
        {"enderDest",
         {"xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "fone"}},
        {"det", {"prod", "imposto", "impostoDevol", "infAdProd"}},
        {"prod", {"cProd",   "cEAN",     "xProd",    "NCM",   "NVE",       "CEST",   "indEscala",
                  "CNPJFab", "cBenef",   "EXTIPI",   "CFOP",  "uCom",      "qCom",   "vUnCom",
                  "vProd",   "cEANTrib", "uTrib",    "qTrib", "vUnTrib",   "vFrete", "vSeg",
                  "vDesc",   "vOutro",   "indTot",   "DI",    "detExport", "xPed",   "nItemPed",
                  "nFCI",    "rastro",   "veicProd", "med",   "arma",      "comb",   "nRECOPI"}},
        {"imposto",
         {"vTotTrib", "ICMS", "IPI", "II", "ISSQN", "PIS", "PISST", "COFINS", "COFINSST",
          "ICMSUFDest"}},
        {"ICMS00", {"orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "pFCP", "vFCP"}},
        {"PISAliq", {"CST", "vBC", "pPIS", "vPIS"}},
        {"COFINSAliq", {"CST", "vBC", "pCOFINS", "vCOFINS"}},
        {"total", {"ICMSTot", "ISSQNtot", "retTrib"}},
        {"ICMSTot", {"vBC",    "vICMS",   "vICMSDeson", "vFCPUFDest", "vICMSUFDest", "vICMSUFRemet",
                     "vFCP",   "vBCST",   "vST",        "vFCPST",     "vFCPSTRet",   "vProd",
                     "vFrete", "vSeg",    "vDesc",      "vII",        "vIPI",        "vIPIDevol",
                     "vPIS",   "vCOFINS", "vOutro",     "vNF",        "vTotTrib"}},
        {"transp",
         {"modFrete", "transporta", "retTransp", "veicTransp", "reboque", "vagao", "balsa", "vol"}},
        {"transporta", {"CNPJ", "CPF", "xNome", "IE", "xEnder", "xMun", "UF"}},
        {"vol", {"qVol", "esp", "marca", "nVol", "pesoL", "pesoB", "lacres"}},
        {"cobr", {"fat", "dup"}},
        {"fat", {"nFat", "vOrig", "vDesc", "vLiq"}},
        {"dup", {"nDup", "dVenc", "vDup"}},
        {"pag", {"detPag", "vTroco"}},
        {"detPag", {"indPag", "tPag", "xPag", "vPag", "card"}},
        {"infAdic", {"infAdFisco", "infCpl", "obsCont", "obsFisco", "procRef"}},
        {"infNFeSupl", {"qrCode", "urlChave"}},
    };
    return kOrder;
}

// Walks the whole tree: the text must be well-formed, and the children of
// every group of the layout table must come in the table's order (repeated
// groups next to each other). Returns the groups that were checked.
QSet<QString> CheckElementOrder(const QString& xml) {
    QXmlStreamReader r(xml);
    // One element that is still open, with the table index of its latest child. The -1 stands for
    // no child yet, so a first child at index 0 passes the order check.
    struct Open {
        QString name;
        int lastIndex = -1;
    };
    QList<Open> stack;
    QSet<QString> checked;
    // atEnd() also turns true on a parse error, so malformed text ends the loop and is reported by
    // the hasError() check after it.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Copied into a QString because the reader's name is a view that the next readNext()
            // invalidates.
            const QString name = r.name().toString();
            if (!stack.isEmpty()) {
                // A reference into the list: it must not be used after the append below, which may
                // move the elements.
                Open& parent = stack.last();
                const auto it = LayoutOrder().constFind(parent.name);
                if (it != LayoutOrder().constEnd()) {
                    checked.insert(parent.name);
                    // Gives -1 for a name the group does not list, which fails the first check
                    // below.
                    const int index = int(it->indexOf(name));
                    EXPECT_GE(index, 0)
                        << name.toStdString() << " is not a child of " << parent.name.toStdString();
                    // Equal indexes pass, so repeated groups may follow each other. In infNFe, det
                    // is 7 and total is 8: det, det, total gives 7, 7, 8 and passes, while det,
                    // total, det gives 7, 8, 7 and fails at the last one.
                    EXPECT_GE(index, parent.lastIndex)
                        << name.toStdString() << " out of order in " << parent.name.toStdString();
                    parent.lastIndex = index;
                }
            }
            // Pushed for groups outside the table as well, so that the top of the stack is the
            // real parent of the next element and the removal at each end tag stays in step.
            stack.append(Open{name});
        } else if (r.isEndElement()) {
            stack.removeLast();
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString() << " at line " << r.lineNumber()
                               << " column " << r.columnNumber();
    return checked;
}

// The sample invoice has two items and two instalments, so it also exercises repeated groups.
TEST(TNFeWDocument, FullNFeIsWellFormedInLayoutOrder) {
    UseStateTimeZones();
    TNFe n;
    FillNFe(n);
    TNFeW w(n);
    // Stops here on failure and prints the writer's alerts, since checking the order of a rejected
    // document would only add noise.
    ASSERT_TRUE(w.WriteXml()) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    const QSet<QString> checked = CheckElementOrder(w.Gerador.ArquivoFormatoXML);
    // A group enters the set only when a child element is seen in it. Without this loop a group
    // that the writer left out or wrote empty would pass the order check unnoticed.
    for (const char* group :
         {"NFe",        "infNFe", "ide",     "emit",    "enderEmit",  "dest",
          "enderDest",  "det",    "prod",    "imposto", "ICMS00",     "PISAliq",
          "COFINSAliq", "total",  "ICMSTot", "transp",  "transporta", "vol",
          "cobr",       "fat",    "dup",     "pag",     "detPag",     "infAdic"})
        EXPECT_TRUE(checked.contains(QString::fromLatin1(group))) << group;
    // The order check tolerates missing children, so this pins the exact list, with one det for
    // each of the two items.
    EXPECT_EQ(ChildNames(w.Gerador.ArquivoFormatoXML, QStringLiteral("infNFe")),
              QStringList({"ide", "emit", "dest", "det", "det", "total", "transp", "cobr", "pag",
                           "infAdic"}));
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML.count(QLatin1String("<dup>")), 2);
}

TEST(TNFeWDocument, FullNFCeWithQrCodeIsWellFormedInLayoutOrder) {
    UseStateTimeZones();
    TNFe n;
    FillNFCe(n);
    n.infNFeSupl.qrCode =
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/"
                       "Paginas/ConsultaQRCode.aspx?p=35240311222333000181650010000000011123456788"
                       "|2|2|1|0A1B2C3D4E5F60718293A4B5C6D7E8F901234567");
    n.infNFeSupl.urlChave =
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    // Filling this record makes infRespTec appear as the last child of infNFe, as the list at the
    // end of the test expects.
    n.infRespTec.CNPJ = QStringLiteral("11222333000181");
    n.infRespTec.xContato = QStringLiteral("SUPORTE");
    n.infRespTec.email = QStringLiteral("suporte@example.com");
    n.infRespTec.fone = QStringLiteral("1133334444");
    TNFeW w(n);
    ASSERT_TRUE(w.WriteXml()) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    const QSet<QString> checked = CheckElementOrder(w.Gerador.ArquivoFormatoXML);
    EXPECT_TRUE(checked.contains(QStringLiteral("infNFeSupl")));
    // No signature values were set, so the writer is expected to end the document with infNFeSupl
    // and write no Signature group.
    EXPECT_EQ(ChildNames(w.Gerador.ArquivoFormatoXML, QStringLiteral("NFe")),
              QStringList({"infNFe", "infNFeSupl"}));
    EXPECT_EQ(ChildNames(w.Gerador.ArquivoFormatoXML, QStringLiteral("infNFe")),
              QStringList({"ide", "emit", "det", "total", "transp", "pag", "infRespTec"}));
}

// ---- signature ---------------------------------------------------------------------------------

class SignedDocument : public ::testing::Test {
protected:
    // Creates a fresh key and certificate for each test. A failed assertion in SetUp keeps the
    // test body from running, so the tests can rely on both files being there.
    void SetUp() override {
        UseStateTimeZones();
        m_xmlsec = QStandardPaths::findExecutable(QStringLiteral("xmlsec1"));
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        ASSERT_FALSE(m_xmlsec.isEmpty()) << "xmlsec1 is missing: run scripts/install-deps.sh";
        ASSERT_FALSE(openssl.isEmpty());
        ASSERT_TRUE(m_dir.isValid());
        // With -nodes the key is stored without a passphrase, so xmlsec1 can read it unattended.
        // With -x509 the certificate is self-signed and can serve as its own trust anchor in
        // Verify.
        ASSERT_EQ(Run(openssl,
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Path("key.pem"),
                       "-out", Path("cert.pem"), "-days", "2", "-subj", "/CN=Quorvin Teste"}),
                  0);
    }

    // The files live in m_dir, which deletes its directory when the fixture is destroyed.
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Runs a program to its end and returns its exit code, or -1 if it did not start, took longer
    // than a minute or crashed. Its error output goes to m_lastOutput for the failure messages.
    int Run(const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(60000))
            return -1;
        m_lastOutput = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Returns void because ASSERT_TRUE needs that. The file is flushed and closed when f goes out
    // of scope, so a program started afterwards sees the full text.
    void Save(const char* name, const QString& xml) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
    }

    // Gives an empty string if the file cannot be opened.
    QString Load(const char* name) {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The infNFe element carries the Id the signature references.
    QStringList IdAttribute() const {
        // xmlsec1 has no DTD here to tell it that Id is an ID attribute. Without this option the
        // signature's reference to infNFe would not resolve.
        return {"--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe"};
    }

    // The certificate is passed along with the key so that xmlsec1 can write it into the
    // signature, where the tests read X509Certificate.
    int Sign(const char* in, const char* out) {
        return Run(m_xmlsec, QStringList{"--sign", "--privkey-pem",
                                         Path("key.pem") + "," + Path("cert.pem")} +
                                 IdAttribute() + QStringList{"--output", Path(out), Path(in)});
    }

    // The self-signed certificate is named as trusted, otherwise its chain would be rejected.
    int Verify(const char* name) {
        return Run(m_xmlsec, QStringList{"--verify", "--trusted-pem", Path("cert.pem")} +
                                 IdAttribute() + QStringList{Path(name)});
    }

    // The writer's document with an empty signature of the digest, signed by
    // xmlsec1 into signed.xml.
    void WriteAndSign(TNFeW& w, TSSLDgst digest) {
        // A fatal assertion only leaves this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(w.WriteXml());
        QString xml = w.Gerador.ArquivoFormatoXML;
        // Inserting before the last closing tag makes the template the final child of NFe, where
        // the layout puts Signature.
        xml.insert(xml.lastIndexOf(QLatin1String("</NFe>")),
                   SignatureTemplate(w.NFe.infNFe.Id, true, QString(), digest));
        Save("template.xml", xml);
        ASSERT_EQ(Sign("template.xml", "signed.xml"), 0) << m_lastOutput.toStdString();
    }

    QString m_xmlsec;
    QTemporaryDir m_dir;
    QString m_lastOutput;
};

// Returns the text of the first element with this tag, or an empty string if there is none. The
// opening tag must carry no attributes. For "<DigestValue>ab=</DigestValue>" the tag is 13
// characters and the end is found at 16, so 3 characters are taken: "ab=".
QString ElementText(const QString& xml, const QString& tag) {
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const int start = xml.indexOf(open);
    const int end = xml.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), start);
    return start < 0 || end < 0 ? QString()
                                : xml.mid(start + open.size(), end - start - open.size());
}

TEST_F(SignedDocument, TemplatesOfBothDigestsVerify) {
    // Each digest gets its own document and writer. The files of the first round are overwritten
    // by the second.
    for (TSSLDgst digest : {dgstSHA1, dgstSHA256}) {
        TNFe n;
        FillNFe(n);
        TNFeW w(n);
        ASSERT_NO_FATAL_FAILURE(WriteAndSign(w, digest));
        EXPECT_EQ(Verify("signed.xml"), 0) << digest << " " << m_lastOutput.toStdString();
    }
}

TEST_F(SignedDocument, WriterWritesTheSignatureItHolds) {
    TNFe n;
    FillNFe(n);
    TNFeW w(n);
    ASSERT_NO_FATAL_FAILURE(WriteAndSign(w, dgstSHA1));

    // The document holds the signature values and is written again by the
    // writer itself, signature group included.
    const QString signedXml = Load("signed.xml");
    n.Signature.DigestValue = ElementText(signedXml, QStringLiteral("DigestValue"));
    n.Signature.SignatureValue = ElementText(signedXml, QStringLiteral("SignatureValue"));
    n.Signature.X509Certificate = ElementText(signedXml, QStringLiteral("X509Certificate"));
    // Also catches a signed.xml that could not be loaded, since ElementText then finds nothing.
    ASSERT_FALSE(n.Signature.X509Certificate.isEmpty());
    // The same writer is used again although n was filled after it was built, so the test relies
    // on the writer reading the document at the time of the write.
    EXPECT_TRUE(w.WriteXml());
    ASSERT_TRUE(w.Gerador.ArquivoFormatoXML.contains(QLatin1String("<Signature xmlns=")));
    Save("written.xml", w.Gerador.ArquivoFormatoXML);
    // Verifies only if the rewritten infNFe and the writer's own signature group match, after
    // canonicalization, what xmlsec1 signed.
    EXPECT_EQ(Verify("written.xml"), 0) << m_lastOutput.toStdString();

    // A changed amount no longer verifies.
    Save("changed.xml",
         QString(w.Gerador.ArquivoFormatoXML)
             .replace(QLatin1String("<vNF>500.00</vNF>"), QLatin1String("<vNF>5.00</vNF>")));
    // The digest covers infNFe, so the edited total breaks it. If the sample total were no longer
    // 500.00, the replacement would change nothing and the check would fail.
    EXPECT_NE(Verify("changed.xml"), 0);
}

} // namespace
