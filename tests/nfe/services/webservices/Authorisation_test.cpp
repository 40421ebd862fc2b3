// Notes sent for authorisation through the component: the NFC-e answered
// at once, the NF-e batch polled by its receipt; each protocol put into its
// note, which becomes a processed document that the schema and xmlsec
// accept; and the refusals the shop meets.
#include "nfe/services/component/XmlFileText.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/nfe/AuthorityChecks.h"
#include "tests/support/nfe/SchemaCheck.h"
#include "tests/support/nfe/TestPki.h"

using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::CheckSettings;
using qv::test::ScriptedAnswer;

namespace {

// Holds what the tests share: the checker's settings, one signed NFC-e with its answer scripted,
// and two checks, one on the requests the authority received and one on the file a note leaves on
// disk. Most tests add notes to the component, sign them, script the authority with the keys and
// digests that signing produced, and only then send. The tables of rules skip the sending and hand
// a note's signed XML straight to the authority's checker.
class Authorisation : public AuthorityTest {
protected:
    CheckSettings Checks() const {
        CheckSettings checks;
        checks.TrustedCaPem = qv::test::TestPki::Get().CaPem;
        // The CSC is filed under token 1. The NFC-e's QR code is checked against it, so it must be
        // the same CSC and token the component signs with.
        checks.CscByToken.insert(1, kCsc);
        return checks;
    }
    // The NFC-e, signed, with the authority answering it at once.
    NotaFiscal& SyncNfce(const QString& xMotivo, const QString& digest = QString()) {
        // The model is a setting of the component, not of the note, so it is in place before the
        // note is added and signed.
        Settings().Geral().SetModeloDF(TqvModeloDF::moNFCe);
        NotaFiscal& note = AddKeyNFCe(*component);
        // Signing comes before the scripting below, because the protocol repeats the digest that
        // only the signature provides.
        note.Sign();
        // The scripted protocol is written for kKey, so a note that came out with another key
        // would make the answer belong to no note sent.
        EXPECT_EQ(note.KeyDigits(), kKey);
        // With no digest given, the protocol repeats the note's own and the component can match
        // the two; a test passes another one to make them differ.
        authority.CheckRoute(
            QStringLiteral("/autorizacao"), Checks(),
            Answer(SyncAuthorisation(
                Protocol(kKey, 100, xMotivo,
                         digest.isEmpty() ? note.Document.Signature.DigestValue : digest),
                QStringLiteral("2024-01-15T10:00:05-03:00"))));
        // The note belongs to the component's collection, so the reference is good only until
        // NotasFiscais.Clear().
        return note;
    }
    // Looks at the requests for authorisation alone, since receipt queries carry no note. Having
    // recorded none also passes, so a test that depends on a number of requests has to count them
    // itself.
    void ExpectAcceptedRequests() {
        for (const qv::test::RecordedRequest& request : authority.Requests()) {
            if (request.Path == "/autorizacao") {
                EXPECT_TRUE(request.Check.Ok())
                    << request.Check.Problems.join(QLatin1Char('\n')).toStdString();
            }
        }
    }
    // Reads the file back from disk instead of trusting the note in memory: the wrapper must be
    // there, the whole of it must fit the processed-note schema, and the signature must still
    // verify after the protocol was added.
    static void ExpectValidProcessedNote(const QString& path) {
        const QByteArray bytes = ReadBytes(path);
        // An ASSERT in a helper leaves only the helper: the test that called it goes on, marked as
        // failed.
        ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();
        const QString xml = QString::fromUtf8(bytes);
        EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc"))) << path.toStdString();
        EXPECT_EQ(qv::test::SchemaErrors(QStringLiteral("PL_009_V4/procNFe_v4.00.xsd"), xml),
                  QString());
        // The count is required besides the empty list of problems, so a file whose one signature
        // was lost or doubled fails too.
        int signatures = 0;
        EXPECT_EQ(qv::test::AuthorityChecks::VerifySignatures(bytes, qv::test::TestPki::Get().CaPem,
                                                              &signatures),
                  QStringList());
        EXPECT_EQ(signatures, 1);
    }
};

TEST_F(Authorisation, ASynchronousNfceBecomesAVerifiedProcessedNote) {
    NotaFiscal& note = SyncNfce(QStringLiteral("Autorizado o uso da NF-e"));
    // The third argument is what sets this call apart from the batch tests: true asks for the
    // answer at once, false leads to a receipt and its queries.
    EXPECT_TRUE(component->SendBatch(1, false, true, false));
    ExpectAcceptedRequests();
    const auto requests = authority.Requests();
    // One request in all shows that no receipt was queried after the immediate answer, and it
    // guards the at(0) below.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.at(0).Check.QrCodes, 1);
    EXPECT_EQ(note.Document.procNFe.cStat, 100);
    // The number Protocol writes when the caller passes none; the batch test gives its second note
    // a number of its own, ending in 2.
    EXPECT_EQ(Services().BatchService.nProt, QStringLiteral("135240000000001"));
    ExpectValidProcessedNote(note.FileName());
    EXPECT_TRUE(note.FileName().endsWith(kKey + QStringLiteral("-nfe.xml")));
}

// An ampersand the authority escaped in its reason stays escaped in the
// processed note.
TEST_F(Authorisation, AnEscapedReasonKeepsTheProcessedNoteWellFormed) {
    // The reason goes into the answer as raw XML, so the ampersand has to be written here already
    // escaped.
    NotaFiscal& note = SyncNfce(QStringLiteral("Autorizado o uso da NF-e &amp; registrado"));
    EXPECT_TRUE(component->SendBatch(1, false, true, false));
    // Were the reason unescaped on reading and written back as it is, a bare ampersand would break
    // the XML and the schema check would fail.
    ExpectValidProcessedNote(note.FileName());
    // Also catches escaping twice: "&amp;amp;" would not match this text.
    EXPECT_TRUE(note.CurrentXml().contains(QStringLiteral("NF-e &amp; registrado")));
}

TEST_F(Authorisation, AProtocolOfAnotherDigestIsRefused) {
    // The answer is an authorisation in everything else, with status 100 and the right key, so
    // only the digest can be the cause of the refusal.
    SyncNfce(QStringLiteral("Autorizado o uso da NF-e"), QStringLiteral("AAAA"));
    const QString message = FailureMessage([&] { component->SendBatch(1, false, true, false); });
    // Only the end of the message is compared, which leaves room for whatever the component puts
    // before it.
    EXPECT_TRUE(message.endsWith(QStringLiteral("DigestValue do documento ") + kKey +
                                 QStringLiteral(" não confere.")))
        << message.toStdString();
}

TEST_F(Authorisation, AnAsynchronousBatchIsPolledUntilProcessed) {
    // This reference is still used after the second note is added, so the collection must not move
    // its notes when it grows.
    NotaFiscal& first = AddNFe(*component);
    NotaFiscal& second = AddNFe(*component);
    // The number is part of the access key. The sample's own is 4321, so 4322 gives the second
    // note a different key and its protocol cannot be taken for the first's.
    second.Document.ide.nNF = 4322;
    // Both notes are signed before the answers are scripted, since the protocols below need their
    // keys and digests.
    component->NotasFiscais.SignAllNotes();
    authority.CheckRoute(QStringLiteral("/autorizacao"), Checks(), Answer(BatchReceipt()));
    const QString route = QStringLiteral("/retautorizacao");
    // Two answers good for one query each, both saying the batch is still being processed, come
    // before the lasting answer: the first two queries use them up and the third gets the 104.
    authority.AnswerOnce(route,
                         Answer(ReceiptAnswer(105, QStringLiteral("Lote em processamento"))));
    authority.AnswerOnce(route,
                         Answer(ReceiptAnswer(105, QStringLiteral("Lote em processamento"))));
    // One answer carries both protocols with different outcomes, so each must be matched to its
    // note by key and not by the status of the batch.
    authority.Answer(
        route, Answer(ReceiptAnswer(
                   104, QStringLiteral("Lote processado"),
                   Protocol(first.KeyDigits(), 100, QStringLiteral("Autorizado o uso da NF-e"),
                            first.Document.Signature.DigestValue) +
                       Protocol(second.KeyDigits(), 302, QStringLiteral("Uso Denegado"),
                                second.Document.Signature.DigestValue,
                                QStringLiteral("135240000000002")))));
    // Forgets the statuses recorded so far, so that the list compared below holds only those of
    // the sending.
    statuses.clear();

    // The batch succeeds although the second note was denied: a 302 counts as an outcome with a
    // protocol, unlike the 204 of the next test.
    EXPECT_TRUE(component->SendBatch(1, false, false, false));
    ExpectAcceptedRequests();
    int queries = 0;
    for (const auto& request : authority.Requests())
        queries += request.Path == route.toUtf8() ? 1 : 0;
    // Two answers of 105 and the final 104 make three queries; a fourth would mean the polling
    // went on after the batch was done.
    EXPECT_EQ(queries, 3);
    // No wait before the first query, then one second between queries.
    EXPECT_EQ(clock.Waits, (std::vector<int>{0, 1000, 1000}));
    // Four changes for four requests: the three queries do not each raise a status and drop back
    // to 0, so a screen that follows the statuses does not flicker while polling.
    EXPECT_EQ(statuses, (std::vector<int>{2, 0, 3, 0}));
    // The message kept is the first note's reason, neither the batch's "Lote processado" nor the
    // denial of the second note.
    EXPECT_EQ(Services().ResultService.Msg, QStringLiteral("Autorizado o uso da NF-e"));
    ExpectValidProcessedNote(first.FileName());
    // The denied note becomes a processed document as well, with the denial as its protocol.
    ExpectValidProcessedNote(second.FileName());
    EXPECT_EQ(second.Document.procNFe.cStat, 302);
}

TEST_F(Authorisation, AnUnconfirmedNoteIsReportedAndKeepsItsSignedText) {
    NotaFiscal& note = AddNFe(*component);
    // A number unlike the sample's, so that the 123 in the message can only come from this note.
    note.Document.ide.nNF = 123;
    note.Sign();
    authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
    authority.Answer(QStringLiteral("/retautorizacao"),
                     Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                          Protocol(note.KeyDigits(), 204,
                                                   QStringLiteral("Rejeição: Duplicidade de NF-e"),
                                                   QString()))));
    const QString message = FailureMessage([&] { component->SendBatch(1, false, false, false); });
    // Each note not confirmed takes a line of number, status and reason, "123->204-...", and every
    // line ends in CRLF, the last one too.
    EXPECT_EQ(
        message,
        QStringLiteral("Nota(s) não confirmadas:\r\n123->204-Rejeição: Duplicidade de NF-e\r\n"));
    // The refusal is stored in the note even though SendBatch failed, so the caller can still read
    // the status of each note afterwards.
    EXPECT_EQ(note.Document.procNFe.cStat, 204);
    const QString saved = QString::fromUtf8(ReadBytes(note.FullFileName()));
    EXPECT_TRUE(saved.contains(QStringLiteral("<Signature")));
    // A rejection is not wrapped: the file stays the signed note alone, which can be told apart
    // from an authorised one.
    EXPECT_FALSE(saved.contains(QStringLiteral("nfeProc")));
}

// The authority's arithmetic of a note, rule by rule in its order: the
// items against the totals, the total against its parts, the payments
// against the total. The first rule broken refuses the note with the
// authority's status and text; a note that adds up gives nothing.
TEST_F(Authorisation, TheAuthorityChecksTheArithmeticOfEachNote) {
    // A consistent discount: 500 of products less 50 gives 450, and the payment follows. Cases
    // below start from it and then spoil one figure.
    const auto discount = [](TNFe& n) {
        n.det[0].prod.vDesc = 50;
        n.total.ICMSTot.vDesc = 50;
        n.total.ICMSTot.vNF = 450;
        n.pag[0].vPag = 450;
    };
    // A cStat of 0 stands for a note that must pass; any other value is the status of the single
    // refusal expected.
    struct Case {
        const char* what;
        std::function<void(TNFe&)> change;
        int cStat;
        QString xMotivo;
    };
    const QString items = QStringLiteral(" difere do somatório dos itens");
    // Where a case spoils one total, it moves vNF and vPag along with it, so that no other rule is
    // broken and the status points to the rule meant.
    const Case cases[] = {
        {"as the sample is", [](TNFe&) {}, 0, QString()},
        {"a discount on an item and the total", discount, 0, QString()},
        {"the items gross, the total net",
         [](TNFe& n) {
             // The items still add up to 500 while the total says 450; the note's total and
             // payment agree with the 450, which leaves only the product rule broken.
             n.total.ICMSTot.vProd = 450;
             n.total.ICMSTot.vNF = 450;
             n.pag[0].vPag = 450;
         },
         564, QStringLiteral("Rejeição: Total do Produto / Serviço") + items},
        {"an item left out of the total",
         [](TNFe& n) { n.det[1].prod.indTot = TqvIndTot::itNaoSomaTotalNFe; }, 564,
         QStringLiteral("Rejeição: Total do Produto / Serviço") + items},
        {"a discount on the total alone",
         [&](TNFe& n) {
             // Everything is made consistent first and the item's discount is then taken away, so
             // the items give 0 against a total of 50.
             discount(n);
             n.det[0].prod.vDesc = 0;
         },
         537, QStringLiteral("Rejeição: Total do Desconto") + items},
        {"an ICMS total apart from the items", [](TNFe& n) { n.total.ICMSTot.vICMS = 80; }, 532,
         QStringLiteral("Rejeição: Total do ICMS") + items},
        {"a note's total that is no sum of its parts",
         [](TNFe& n) {
             // No freight or other part explains the extra 15; the next case adds a freight of 15
             // and the same 515 is accepted.
             n.total.ICMSTot.vNF = 515;
             n.pag[0].vPag = 515;
         },
         610,
         QStringLiteral("Rejeição: Total da NF difere do somatório dos Valores compõe o valor "
                        "Total da NF.")},
        {"a freight that makes the note's total",
         [](TNFe& n) {
             n.det[0].prod.vFrete = 15;
             n.total.ICMSTot.vFrete = 15;
             // 500 of products plus 15 of freight.
             n.total.ICMSTot.vNF = 515;
             n.pag[0].vPag = 515;
         },
         0, QString()},
        // A centavo apart is apart: a rounding fault in the spread of a
        // discount is refused as the authority refuses it.
        {"an ICMS base a centavo off", [](TNFe& n) { n.total.ICMSTot.vBC = 500.01; }, 531,
         QStringLiteral("Rejeição: Total da BC ICMS") + items},
        {"an ICMS total a centavo off", [](TNFe& n) { n.total.ICMSTot.vICMS = 89.99; }, 532,
         QStringLiteral("Rejeição: Total do ICMS") + items},
        {"products a centavo off",
         [](TNFe& n) {
             n.total.ICMSTot.vProd = 500.01;
             n.total.ICMSTot.vNF = 500.01;
             n.pag[0].vPag = 500.01;
         },
         564, QStringLiteral("Rejeição: Total do Produto / Serviço") + items},
        {"a freight a centavo off",
         [](TNFe& n) {
             n.det[0].prod.vFrete = 15;
             n.total.ICMSTot.vFrete = 15.01;
             n.total.ICMSTot.vNF = 515.01;
             n.pag[0].vPag = 515.01;
         },
         535, QStringLiteral("Rejeição: Total do Frete") + items},
        {"an insurance of a centavo no item has",
         [](TNFe& n) {
             n.total.ICMSTot.vSeg = 0.01;
             n.total.ICMSTot.vNF = 500.01;
             n.pag[0].vPag = 500.01;
         },
         536, QStringLiteral("Rejeição: Total do Seguro") + items},
        {"a discount a centavo off",
         [&](TNFe& n) {
             discount(n);
             n.total.ICMSTot.vDesc = 50.01;
             // 500 less 50.01 is 449.99, so the note's total agrees with its parts and only the
             // discount differs from the item's 50.
             n.total.ICMSTot.vNF = 449.99;
             n.pag[0].vPag = 449.99;
         },
         537, QStringLiteral("Rejeição: Total do Desconto") + items},
        {"other charges of a centavo no item has",
         [](TNFe& n) {
             n.total.ICMSTot.vOutro = 0.01;
             n.total.ICMSTot.vNF = 500.01;
             n.pag[0].vPag = 500.01;
         },
         604, QStringLiteral("Rejeição: Total do vOutro") + items},
        {"a note's total a centavo over its parts",
         [](TNFe& n) {
             n.total.ICMSTot.vNF = 500.01;
             n.pag[0].vPag = 500.01;
         },
         610,
         QStringLiteral("Rejeição: Total da NF difere do somatório dos Valores compõe o valor "
                        "Total da NF.")},
        // The bill: its duplicates make its invoice's net value.
        {"three duplicates that make the invoice",
         [](TNFe& n) {
             // 166.67 twice and 166.66 once make exactly 500.00; three equal parts could not,
             // which is why the last one takes the odd centavo.
             n.cobr.dup[0].vDup = 166.67;
             n.cobr.dup[1].vDup = 166.67;
             TDupCollectionItem& third = n.cobr.dup.Add();
             third.nDup = QStringLiteral("003");
             third.dVenc = QDateTime(QDate(2024, 10, 1), QTime(0, 0));
             third.vDup = 166.66;
         },
         0, QString()},
        {"duplicates a centavo short of the invoice", [](TNFe& n) { n.cobr.dup[1].vDup = 249.99; },
         851,
         QStringLiteral("Rejeição: Soma do valor das parcelas difere do Valor Líquido da "
                        "Fatura")},
        {"payments a centavo short of the total", [](TNFe& n) { n.pag[0].vPag = 499.99; }, 865,
         QStringLiteral("Rejeição: Total dos pagamentos menor que o total da nota")},
        {"payments short of the total", [](TNFe& n) { n.pag[0].vPag = 400; }, 865,
         QStringLiteral("Rejeição: Total dos pagamentos menor que o total da nota")},
        {"payments over it with no change", [](TNFe& n) { n.pag[0].vPag = 600; }, 866,
         QStringLiteral("Rejeição: Ausência de troco quando o valor dos pagamentos informados for "
                        "maior que o total da nota")},
        {"the wrong change",
         [](TNFe& n) {
             // 600 paid for a note of 500 calls for a change of 100, so 50 is wrong and the 100 of
             // the next case is right.
             n.pag[0].vPag = 600;
             n.pag.vTroco = 50;
         },
         869, QStringLiteral("Rejeição: Valor do troco incorreto")},
        {"the right change",
         [](TNFe& n) {
             n.pag[0].vPag = 600;
             n.pag.vTroco = 100;
         },
         0, QString()},
        {"no payment",
         [](TNFe& n) {
             // With this form a payment of 0 against a total of 500 is not taken as a payment
             // short of the total.
             n.pag[0].tPag = TqvTPag::fpSemPagamento;
             n.pag[0].vPag = 0;
         },
         0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh sample note, so no change carries over into the next; the
        // reference of the previous round ends here.
        component->NotasFiscais.Clear();
        NotaFiscal& note = AddNFe(*component);
        // The change has to come before signing, because the checker is given the signed XML and
        // not the document in memory.
        c.change(note.Document);
        note.Sign();
        const QList<qv::test::NoteRefusal> refusals =
            qv::test::AuthorityChecks::CheckNotes(note.GetSignedXml().toUtf8());
        if (c.cStat == 0) {
            EXPECT_TRUE(refusals.isEmpty()) << refusals.value(0).XMotivo.toStdString();
            continue;
        }
        // Exactly one refusal, even where a case breaks several rules. A failure here ends the
        // whole test, so the cases after it do not run.
        ASSERT_EQ(refusals.size(), 1);
        EXPECT_EQ(refusals[0].Key, note.KeyDigits());
        EXPECT_EQ(refusals[0].CStat, c.cStat);
        EXPECT_EQ(refusals[0].XMotivo, c.xMotivo);
    }
}

// The authority's rules of the recipient's state registration and of the
// payments' forms, on the NF-e to a person (9, a final consumer, paid by
// bill) and the NFC-e paid in cash: a taxpayer (1) names its registration,
// an exempt one (2) names none and is taken only by a state that takes one
// (SP and MG refuse it, unless an item is of CST 41; RJ takes it), a
// non-taxpayer (9) buys as a final
// consumer, an NFC-e's consumer has none; each payment is one of the
// layout's forms, a card with its group, "other" with its description. The
// first rule broken refuses the note with its status and text.
TEST_F(Authorisation, TheAuthorityChecksTheRecipientsRegistrationAndThePaymentForms) {
    const auto company = [](const QString& ie) {
        // The registration is captured by value: the function is stored in the table and runs long
        // after the argument's temporary is gone.
        return [ie](TNFe& n) {
            n.dest.CNPJ_CPF = QStringLiteral("11444777000161");
            n.dest.IE = ie;
            n.dest.indIEDest = TqvIndIEDest::inContribuinte;
            n.ide.indFinal = TqvIndFinal::cfNao;
        };
    };
    const auto paidBy = [](TqvTPag form, const QString& xPag = QString(),
                           TqvTpIntegra integration = TqvTpIntegra::tiNaoInformado) {
        return [=](TNFe& n) {
            n.pag[0].tPag = form;
            n.pag[0].xPag = xPag;
            n.pag[0].tpIntegra = integration;
        };
    };
    // An exempt company of that state, with no registration.
    const auto exemptOf = [company](const QString& uf) {
        return [company, uf](TNFe& n) {
            // company() marks the recipient as a taxpayer, so the exempt indicator must be set
            // after it or it would be overwritten.
            company(QString())(n);
            n.dest.indIEDest = TqvIndIEDest::inIsento;
            n.dest.enderDest.UF = uf;
        };
    };
    const auto none = [](QString&) {};
    // A case can alter a note in two places: change works on the document before signing, edit on
    // the signed XML afterwards, for contents the component would not write itself.
    struct Case {
        const char* what;
        bool nfce;
        std::function<void(TNFe&)> change;
        std::function<void(QString&)> edit; // the XML as it would come from another program
        int cStat;
        QString xMotivo;
    };
    const QString r232 = QStringLiteral("Rejeição: IE do destinatário não informada");
    const QString r805 = QStringLiteral("Rejeição: A SEFAZ do destinatário não permite "
                                        "Contribuinte Isento de Inscrição Estadual");
    const QString r391 = QStringLiteral("Rejeição: Não informados os dados do cartão de crédito / "
                                        "débito nas Formas de Pagamento da Nota Fiscal");
    const Case cases[] = {
        {"a person, no taxpayer, as the sample is", false, [](TNFe&) {}, none, 0, QString()},
        {"a company with its registration", false, company(QStringLiteral("110042490114")), none, 0,
         QString()},
        {"a company said to have a registration it does not name", false, company(QString()), none,
         232, r232},
        {"a person said to have a registration", false,
         [](TNFe& n) { n.dest.indIEDest = TqvIndIEDest::inContribuinte; }, none, 232, r232},
        {"an exempt company of a state that takes one", false, exemptOf(QStringLiteral("RJ")), none,
         0, QString()},
        {"an exempt company of a state that refuses one", false, exemptOf(QStringLiteral("SP")),
         none, 805, r805},
        {"an exempt company of MG", false, exemptOf(QStringLiteral("MG")), none, 805, r805},
        {"an exempt company of SP buying an item of CST 41", false,
         [&](TNFe& n) {
             exemptOf(QStringLiteral("SP"))(n);
             n.det[1].imposto.ICMS.CST = TqvCstIcms::cst41;
             // The item of CST 41 bears no ICMS, so its share leaves the totals: the base falls
             // from 500 to 300 and the tax at 18% from 90 to 54. Without this the arithmetic would
             // refuse the note.
             n.total.ICMSTot.vBC = 300;
             n.total.ICMSTot.vICMS = 54;
         },
         none, 0, QString()},
        {"an exempt company naming a registration", false, company(QStringLiteral("110042490114")),
         [](QString& xml) {
             // company() wrote the 1 that is replaced here. The registration stays in the XML,
             // which gives the contradiction the rule looks for.
             xml.replace(QStringLiteral("<indIEDest>1</indIEDest>"),
                         QStringLiteral("<indIEDest>2</indIEDest>"));
         },
         791,
         QStringLiteral("Rejeição: NF-e com indicação de destinatário isento de IE, com a "
                        "informação da IE do destinatário")},
        {"no taxpayer and no final consumer", false,
         [](TNFe& n) { n.ide.indFinal = TqvIndFinal::cfNao; }, none, 696,
         QStringLiteral("Rejeição: Operação com não contribuinte deve indicar operação com "
                        "consumidor final")},
        {"an NFC-e's consumer naming a registration", true,
         [](TNFe& n) {
             // The consumer is filled in completely and marked as a non-taxpayer, so that the
             // registration is the only thing wrong with it.
             n.dest.CNPJ_CPF = QStringLiteral("12345678909");
             n.dest.xNome = QStringLiteral("MARIA DA SILVA");
             n.dest.indIEDest = TqvIndIEDest::inNaoContribuinte;
             n.dest.IE = QStringLiteral("110042490114");
             TenderDest& e = n.dest.enderDest;
             e.xLgr = QStringLiteral("AV PAULISTA");
             e.nro = QStringLiteral("1500");
             e.xBairro = QStringLiteral("BELA VISTA");
             e.cMun = 3550308;
             e.xMun = QStringLiteral("SAO PAULO");
             e.UF = QStringLiteral("SP");
             e.CEP = 1310200;
         },
         none, 729, QStringLiteral("Rejeição: NFC-e com informação da IE do destinatário")},
        {"a cheque", false, paidBy(TqvTPag::fpCheque), none, 0, QString()},
        {"PIX", false, paidBy(TqvTPag::fpPagamentoInstantaneo), none, 0, QString()},
        {"a transfer", false, paidBy(TqvTPag::fpTransferenciaBancaria), none, 0, QString()},
        {"a credit card with its group", false,
         paidBy(TqvTPag::fpCartaoCredito, QString(), TqvTpIntegra::tiPagNaoIntegrado), none, 0,
         QString()},
        {"a credit card without its group", false, paidBy(TqvTPag::fpCartaoCredito), none, 391,
         r391},
        {"an NFC-e paid by debit card without its group", true, paidBy(TqvTPag::fpCartaoDebito),
         none, 391, r391},
        {"other, described", false, paidBy(TqvTPag::fpOutro, QStringLiteral("EMPENHO")), none, 0,
         QString()},
        {"other, not described", false, paidBy(TqvTPag::fpOutro), none, 441,
         QStringLiteral("Rejeição: Obrigatória a informação da descrição do meio de pagamento "
                        "para meio de pagamento igual a Outros")},
        {"a form the layout does not have", false, [](TNFe&) {},
         [](QString& xml) {
             // 15 is the sample's payment by bill; if that changed, nothing would be replaced and
             // the case would fail for want of a refusal.
             xml.replace(QStringLiteral("<tPag>15</tPag>"), QStringLiteral("<tPag>06</tPag>"));
         },
         883, QStringLiteral("Rejeição: Meio de pagamento (tPag 06) não previsto no leiaute")},
        {"the recipient before the arithmetic", false,
         [&](TNFe& n) {
             // Two faults at once, a missing registration and a total of 515 that its parts do not
             // make: only the 232 may come back, which fixes the order of the rules.
             company(QString())(n);
             n.total.ICMSTot.vNF = 515;
         },
         none, 232, r232},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        component->NotasFiscais.Clear();
        // Set anew for each case, because the cases switch between the models and clearing the
        // notes does not touch the settings.
        Settings().Geral().SetModeloDF(c.nfce ? TqvModeloDF::moNFCe : TqvModeloDF::moNFe);
        NotaFiscal& note = c.nfce ? AddKeyNFCe(*component) : AddNFe(*component);
        c.change(note.Document);
        note.Sign();
        QString xml = note.GetSignedXml();
        // Editing after signing leaves the digest out of step with the text; that does not matter
        // here, as CheckNotes is expected to answer with the rule's refusal alone.
        c.edit(xml);
        const QList<qv::test::NoteRefusal> refusals =
            qv::test::AuthorityChecks::CheckNotes(xml.toUtf8());
        if (c.cStat == 0) {
            EXPECT_TRUE(refusals.isEmpty()) << refusals.value(0).XMotivo.toStdString();
            continue;
        }
        ASSERT_EQ(refusals.size(), 1);
        EXPECT_EQ(refusals[0].CStat, c.cStat);
        EXPECT_EQ(refusals[0].XMotivo, c.xMotivo);
    }
}

// A note that does not add up is refused by the authority itself, whatever
// answer the test scripted: a synchronous NFC-e at once, an NF-e batch in
// the answer to the query of the receipt the authority gave.
TEST_F(Authorisation, TheAuthorityRefusesANoteThatDoesNotAddUpWithItsOwnStatus) {
    NotaFiscal& nfce = AddKeyNFCe(*component);
    // Only the note's total is changed, so it no longer matches its parts. The payments would then
    // be off too, but the total's rule comes first and gives 610.
    nfce.Document.total.ICMSTot.vNF = 140;
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFCe);
    nfce.Sign();
    authority.CheckRoute(QStringLiteral("/autorizacao"), Checks(),
                         Answer(SyncAuthorisation(Protocol(kKey, 100, QStringLiteral("Autorizado"),
                                                           nfce.Document.Signature.DigestValue))));
    const QString refused =
        QStringLiteral("Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total "
                       "da NF.");
    // A note answered at once fails with the bare reason, without the list of numbers and statuses
    // that a batch gives.
    EXPECT_EQ(FailureMessage([&] { component->SendBatch(1, false, true, false); }), refused);
    EXPECT_EQ(Services().BatchService.cStat, 610);
    EXPECT_EQ(Services().BatchService.xMotivo, refused);
    // The request itself passes its checks: a refusal for arithmetic is recorded apart, in
    // Refusals, and does not make the request a bad one.
    ExpectAcceptedRequests();
    EXPECT_EQ(authority.Requests().back().Refusals.size(), 1);

    component->NotasFiscais.Clear();
    // The NFC-e model set above would otherwise still hold for the NF-e.
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    NotaFiscal& nfe = AddNFe(*component);
    nfe.Document.total.ICMSTot.vProd = 450;
    nfe.Document.total.ICMSTot.vNF = 450;
    nfe.Document.pag[0].vPag = 450;
    nfe.Sign();
    authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
    // The script says 100 for this note, yet 564 must come out: the authority puts its own finding
    // in place of the scripted protocol.
    authority.Answer(
        QStringLiteral("/retautorizacao"),
        Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                             Protocol(nfe.KeyDigits(), 100, QStringLiteral("Autorizado"),
                                      nfe.Document.Signature.DigestValue))));
    // 4321 is the sample's number, left as it was.
    EXPECT_EQ(FailureMessage([&] { component->SendBatch(1, false, false, false); }),
              QStringLiteral("Nota(s) não confirmadas:\r\n4321->564-Rejeição: Total do Produto / "
                             "Serviço difere do somatório dos itens\r\n"));
    EXPECT_EQ(nfe.Document.procNFe.cStat, 564);
    const auto requests = authority.Requests();
    // At least the NFC-e, the batch and one query of its receipt, all kept in the same record.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests.back().Path, QByteArray("/retautorizacao"));
    // The query names the receipt given for this batch, which is how the authority finds the note
    // it has to refuse.
    EXPECT_TRUE(Body(requests.back()).contains(QStringLiteral("<nRec>359000000000001</nRec>")));
}

TEST_F(Authorisation, MoreThanFiftyNotesAreRefusedBeforeAnythingIsSent) {
    // One note over the limit of 50, numbered 1000 to 1050. They are left unsigned, and the limit
    // is still the error reported.
    for (int i = 0; i < 51; ++i)
        AddNFe(*component).Document.ide.nNF = 1000 + i;
    EXPECT_EQ(FailureMessage([&] { component->SendBatch(1, false, false, false); }),
              QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. "
                             "Quantidade atual: 51"));
    // The limit is checked before the batch is sent, so not even a part of it reaches the
    // authority.
    EXPECT_TRUE(authority.Requests().empty());
}

} // namespace
