/*
 * Runs a TLS server on a free loopback port that plays the tax authority for tests. An acceptor
 * thread gives each connection a worker, which reads HTTP/1.1 requests and passes each through
 * Choose and Decide. Decide tries the route's message checks first, then the authority's own
 * refusals, then the answers scripted for the path. Voided ranges, known emissions and receipts
 * outlive a connection, so one request can change the answer to a later one. The threads and the
 * test share Impl under one mutex, whose condition variable signals a new request or the stop.
 * Stop ends the threads before it frees what they use.
 */
#include "tests/support/nfe/FakeAuthority.h"

#include "platform/locale/Clock.h"
#include "tests/support/nfe/TestPki.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace qv::test {

// Both sides are lowered, so the caller's case doesn't matter, while the value is cut from the
// original line and keeps its own. The first matching header wins, and an absent one gives an
// empty array.
QByteArray RecordedRequest::Header(const QByteArray& name) const {
    const QByteArray wanted = name.toLower() + ':';
    for (const QByteArray& line : Headers)
        if (line.toLower().startsWith(wanted))
            return line.mid(wanted.size()).trimmed();
    return QByteArray();
}

namespace {

// Answers are taken in a fixed order: the queue in `once`, then `reply`, then `always`. A `check`
// is no answer: a message that passes it goes on to the other steps.
struct Route {
    std::deque<ScriptedAnswer> once;
    std::optional<ScriptedAnswer> always;
    FakeAuthority::Reply reply;
    std::optional<CheckSettings> check;
};

QByteArray Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The problems are escaped because they may quote pieces of XML, which would otherwise break the
// envelope. Each goes on its own line of the one Reason text.
QByteArray Fault(const QStringList& problems) {
    QByteArray text;
    for (const QString& p : problems)
        text += p.toHtmlEscaped().toUtf8() + '\n';
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code>"
           "<soap:Reason><soap:Text xml:lang=\"pt\">" +
           text + "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
}

const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString kVerAplic = QStringLiteral("SP_NFE_PL009_V4");

// The message goes in as it is, so it must be well-formed XML already. The service ends the
// namespace of nfeResultMsg; VoidingAnswer passes its own.
QByteArray SoapResult(const QString& message,
                      const QString& service = QStringLiteral("NFeAutorizacao4")) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                           "<nfeResultMsg xmlns=\"") +
            kNs + QStringLiteral("/wsdl/") + service + QStringLiteral("\">") + message +
            QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
        .toUtf8();
}

QString Now() {
    // UTC is moved back three hours and labelled to match, so the text names the right instant
    // whatever the machine's time zone: 15:00:00 UTC gives 12:00:00-03:00.
    return QDateTime::currentDateTimeUtc().addSecs(-3 * 3600).toString(
               QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("-03:00");
}

// The state's code of the first refused note's key (35 without one).
QString StateOf(const QList<NoteRefusal>& refusals) {
    // An access key begins with the two digits of its state. A key too short to hold them falls
    // back to 35, like an empty list.
    const QString uf = refusals.isEmpty() ? QString() : refusals.first().Key.left(2);
    return uf.size() == 2 ? uf : QStringLiteral("35");
}

// Gives one protNFe per refusal, so a note of the batch that broke no rule is not mentioned. The
// moment is passed in to keep it equal to the batch's own dhRecbto.
QString Protocols(const QList<NoteRefusal>& refusals, const QString& received) {
    QString out;
    for (const NoteRefusal& r : refusals)
        out += QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>") +
               QString::number(r.TpAmb) + QStringLiteral("</tpAmb><verAplic>") + kVerAplic +
               QStringLiteral("</verAplic><chNFe>") + r.Key + QStringLiteral("</chNFe><dhRecbto>") +
               received + QStringLiteral("</dhRecbto><cStat>") + QString::number(r.CStat) +
               QStringLiteral("</cStat><xMotivo>") + r.XMotivo +
               QStringLiteral("</xMotivo></infProt></protNFe>");
    return out;
}

// With no refusal the environment is 2, the default NoteRefusal has too.
QString TpAmbOf(const QList<NoteRefusal>& refusals) {
    return QString::number(refusals.isEmpty() ? 2 : refusals.first().TpAmb);
}

// The answer to a synchronous batch: processed, with the rejections.
QByteArray BatchRefused(const QList<NoteRefusal>& refusals) {
    const QString received = Now();
    return SoapResult(QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"") + kNs +
                      QStringLiteral("\"><tpAmb>") + TpAmbOf(refusals) +
                      QStringLiteral("</tpAmb><verAplic>") + kVerAplic +
                      QStringLiteral("</verAplic><cStat>104</cStat><xMotivo>Lote processado"
                                     "</xMotivo><cUF>") +
                      StateOf(refusals) + QStringLiteral("</cUF><dhRecbto>") + received +
                      QStringLiteral("</dhRecbto>") + Protocols(refusals, received) +
                      QStringLiteral("</retEnviNFe>"));
}

// The answer to an asynchronous batch: received, under the receipt given.
QByteArray BatchReceived(const QList<NoteRefusal>& refusals, const QByteArray& receipt) {
    // This answer tells nothing of the rejections: the client gets them by asking for nRec, which
    // ReceiptRefused answers.
    return SoapResult(QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"") + kNs +
                      QStringLiteral("\"><tpAmb>") + TpAmbOf(refusals) +
                      QStringLiteral("</tpAmb><verAplic>") + kVerAplic +
                      QStringLiteral("</verAplic><cStat>103</cStat><xMotivo>Lote recebido com "
                                     "sucesso</xMotivo><cUF>") +
                      StateOf(refusals) + QStringLiteral("</cUF><dhRecbto>") + Now() +
                      QStringLiteral("</dhRecbto><infRec><nRec>") + QString::fromLatin1(receipt) +
                      QStringLiteral("</nRec><tMed>1</tMed></infRec></retEnviNFe>"));
}

// The answer to the query of that receipt: processed, with the rejections.
QByteArray ReceiptRefused(const QList<NoteRefusal>& refusals, const QByteArray& receipt) {
    const QString received = Now();
    return SoapResult(QStringLiteral("<retConsReciNFe versao=\"4.00\" xmlns=\"") + kNs +
                      QStringLiteral("\"><tpAmb>") + TpAmbOf(refusals) +
                      QStringLiteral("</tpAmb><verAplic>") + kVerAplic +
                      QStringLiteral("</verAplic><nRec>") + QString::fromLatin1(receipt) +
                      QStringLiteral("</nRec><cStat>104</cStat><xMotivo>Lote processado"
                                     "</xMotivo><cUF>") +
                      StateOf(refusals) + QStringLiteral("</cUF><dhRecbto>") + received +
                      QStringLiteral("</dhRecbto>") + Protocols(refusals, received) +
                      QStringLiteral("</retConsReciNFe>"));
}

// The answer to a batch of events with one refused for its date: the
// batch processed, each refused event with the authority's status.
QByteArray EventsRefused(const QList<EventRefusal>& refusals) {
    QString events;
    for (const EventRefusal& r : refusals)
        events += QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>") +
                  QString::number(r.TpAmb) + QStringLiteral("</tpAmb><verAplic>") + kVerAplic +
                  QStringLiteral("</verAplic><cOrgao>") + QString::number(r.COrgao) +
                  QStringLiteral("</cOrgao><cStat>") + QString::number(r.CStat) +
                  QStringLiteral("</cStat><xMotivo>") + r.XMotivo +
                  QStringLiteral("</xMotivo><chNFe>") + r.Key +
                  QStringLiteral("</chNFe><tpEvento>") + r.TpEvento +
                  QStringLiteral("</tpEvento><nSeqEvento>") + QString::number(r.NSeqEvento) +
                  QStringLiteral("</nSeqEvento><dhRegEvento>") + Now() +
                  QStringLiteral("</dhRegEvento></infEvento></retEvento>");
    // The list must hold at least one refusal, since the batch's environment and organ come from
    // the first. Decide calls this only with a list that isn't empty.
    const EventRefusal& first = refusals.first();
    return SoapResult(QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"") + kNs +
                      QStringLiteral("\"><idLote>1</idLote><tpAmb>") +
                      QString::number(first.TpAmb) + QStringLiteral("</tpAmb><verAplic>") +
                      kVerAplic + QStringLiteral("</verAplic><cOrgao>") +
                      QString::number(first.COrgao) +
                      QStringLiteral("</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento "
                                     "Processado</xMotivo>") +
                      events + QStringLiteral("</retEnvEvento>"));
}

// The text of the first element of that name in the body; empty when none.
QByteArray ElementText(const QByteArray& body, const QByteArray& name) {
    // Looks for the bare tag, so an element written with attributes or a namespace prefix is not
    // found.
    const qsizetype open = body.indexOf('<' + name + '>');
    if (open < 0)
        return QByteArray();
    // The 2 stands for the angle brackets: with <nRec> at position 10, the text starts at 10 + 4 +
    // 2 = 16.
    const qsizetype start = open + name.size() + 2;
    // The text ends at the next tag of any kind, so an element with children gives just what comes
    // before its first child. A body cut off before that tag gives nothing.
    const qsizetype end = body.indexOf('<', start);
    return end < 0 ? QByteArray() : body.mid(start, end - start).trimmed();
}

// A range of numbers voided (inutilização) of one issuer, year, model and
// series.
struct VoidedRange {
    QString Cnpj;
    int Year = 0; // two digits
    int Model = 0;
    int Series = 0;
    int First = 0;
    int Last = 0;

    // True when the ranges share at least one number, both ends included. 10-20 and 20-30 overlap
    // at 20 (10 <= 30 and 20 <= 20), while 10-20 and 21-30 don't (21 <= 20 fails). It works the
    // same in either direction, and for a range of one.
    bool Holds(const VoidedRange& other) const {
        return Cnpj == other.Cnpj && Year == other.Year && Model == other.Model &&
               Series == other.Series && First <= other.Last && other.First <= Last;
    }
};

// The range a voiding request asks for.
VoidedRange RequestedRange(const QByteArray& body) {
    // A missing element, or one that isn't a number, counts as 0.
    const auto number = [&](const QByteArray& name) { return ElementText(body, name).toInt(); };
    // The year is cut to two digits to compare equal with the one in an access key: both 2024 and
    // 24 give 24.
    return {QString::fromLatin1(ElementText(body, "CNPJ")),
            number("ano") % 100,
            number("mod"),
            number("serie"),
            number("nNFIni"),
            number("nNFFin")};
}

// The number a note's access key gives, as a range of one.
VoidedRange NumberOfKey(const QString& key) {
    // The key has fixed positions: state 0-1, year 2-3, month 4-5, CNPJ 6-19, model 20-21, series
    // 22-24, number 25-33. The month is passed over because a voided range has none. The digits
    // 000000123 become 123, so leading zeros don't disturb the comparison.
    const int number = key.mid(25, 9).toInt();
    return {key.mid(6, 14),
            key.mid(2, 2).toInt(),
            key.mid(20, 2).toInt(),
            key.mid(22, 3).toInt(),
            number,
            number};
}

// The authority's answer to a voiding: registered (102) with its protocol,
// or refused with the status given.
QByteArray VoidingAnswer(const QByteArray& request, int cStat, const QString& xMotivo,
                         qint64 protocol) {
    // The range is read back from the request, so the answer repeats what was asked. The year is
    // padded again on output, 5 becoming 05.
    const VoidedRange r = RequestedRange(request);
    const QString tpAmb = QString::fromLatin1(ElementText(request, "tpAmb"));
    const QString cUF = QString::fromLatin1(ElementText(request, "cUF"));
    // Only a registered voiding has a protocol: 135 and the number in twelve digits, so 7 gives
    // 135000000000007. For another status it stays empty and the nProt element is left out.
    const QString nProt =
        cStat == 102
            ? QStringLiteral("135") + QString::number(protocol).rightJustified(12, QLatin1Char('0'))
            : QString();
    return SoapResult(
        QStringLiteral("<retInutNFe versao=\"4.00\" xmlns=\"") + kNs +
            QStringLiteral("\"><infInut><tpAmb>") + tpAmb + QStringLiteral("</tpAmb><verAplic>") +
            kVerAplic + QStringLiteral("</verAplic><cStat>") + QString::number(cStat) +
            QStringLiteral("</cStat><xMotivo>") + xMotivo + QStringLiteral("</xMotivo><cUF>") +
            cUF + QStringLiteral("</cUF><ano>") +
            QString::number(r.Year).rightJustified(2, QLatin1Char('0')) +
            QStringLiteral("</ano><CNPJ>") + r.Cnpj + QStringLiteral("</CNPJ><mod>") +
            QString::number(r.Model) + QStringLiteral("</mod><serie>") + QString::number(r.Series) +
            QStringLiteral("</serie><nNFIni>") + QString::number(r.First) +
            QStringLiteral("</nNFIni><nNFFin>") + QString::number(r.Last) +
            QStringLiteral("</nNFFin><dhRecbto>") + Now() + QStringLiteral("</dhRecbto>") +
            (nProt.isEmpty() ? QString()
                             : QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt>")) +
            QStringLiteral("</infInut></retInutNFe>"),
        QStringLiteral("NFeInutilizacao4"));
}

// Gives the subject's first common name. A null certificate, which is what a client without one
// leaves, gives an empty name, as does a subject with no common name.
QString CommonName(X509* cert) {
    if (!cert)
        return QString();
    const X509_NAME* name = X509_get_subject_name(cert);
    const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (at < 0)
        return QString();
    unsigned char* utf8 = nullptr;
    const int length =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    // A failed conversion returns a negative length, which is raised to 0 and gives an empty name.
    const QString cn = QString::fromUtf8(reinterpret_cast<const char*>(utf8), std::max(0, length));
    // OpenSSL allocated the converted text, and the caller has to free it.
    OPENSSL_free(utf8);
    return cn;
}

// A verification callback that returns 1 lets the handshake go on despite a chain error. With
// certificates optional, a client whose certificate doesn't chain to the test CA still gets in and
// has its name recorded.
int AcceptAnyClient(int, X509_STORE_CTX*) {
    return 1;
}

// Goes on from where the last write ended until the whole text is out. False means the connection
// failed or was closed, by the client or by Stop.
bool WriteAll(SSL* ssl, const QByteArray& data) {
    qsizetype at = 0;
    while (at < data.size()) {
        const int n = SSL_write(ssl, data.constData() + at, int(data.size() - at));
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

} // namespace

// The context, the sockets, the pipe and the port are set before the acceptor starts, so the
// threads read them without the lock. The state that changes while the server runs is touched with
// the mutex held.
struct FakeAuthority::Impl {
    SSL_CTX* ctx = nullptr;
    int listenFd = -1;
    // The acceptor sleeps in poll with no timeout; a byte written to wake[1] is what gets it out.
    int wake[2] = {-1, -1};
    quint16 port = 0;

    mutable std::mutex mutex;
    // Notified when a request is recorded and when the server stops. The waits have different
    // conditions, so each one passes its own predicate.
    mutable std::condition_variable changed;
    bool stopping = false;
    // The key is the path without a query string: Decide cuts the query off before it looks, so a
    // path registered with one would not be found.
    std::map<QByteArray, Route> routes;
    std::vector<RecordedRequest> requests;
    std::function<void(const RecordedRequest&)> onRequest;
    // Also numbers the connections, from 1, for RecordedRequest::Connection.
    int connections = 0;
    // Counts the connections whose TLS handshake succeeded, resumed sessions included, so it can
    // stay below `connections`.
    int handshakes = 0;
    // The rejections of the asynchronous batches refused, by their receipt.
    std::map<QByteArray, QList<NoteRefusal>> refusedReceipts;
    // The emission of every note the authority knows, by its key.
    QMap<QString, QDateTime> emissions;
    // The numbers voided, as the authority registered them.
    std::vector<VoidedRange> voided;
    // One counter serves both the batch receipts and the voiding protocols, so a number used for
    // one isn't used again for the other.
    qint64 receipts = 0;
    // The sockets Stop has to shut down to wake the workers blocked on them.
    std::vector<int> openFds;
    // A finished worker stays here until Stop joins it.
    std::vector<std::thread> workers;
    std::thread acceptor;

    void AcceptLoop();
    void Serve(int fd, int connection);
    ScriptedAnswer Choose(RecordedRequest& request);
    ScriptedAnswer Decide(RecordedRequest& request);
    bool Voided(const VoidedRange& range) const; // called with the mutex held
};

FakeAuthority::FakeAuthority() : FakeAuthority(Options()) {}

// Throws when the certificate or the socket can't be set up. The acceptor starts last, once the
// rest of Impl is ready; the socket is listening by then, so a client may connect as soon as the
// constructor returns.
FakeAuthority::FakeAuthority(const Options& options) : impl_(std::make_unique<Impl>()) {
    // A client that gives up mid-answer must not end the test program.
    signal(SIGPIPE, SIG_IGN);
    const TestPki& pki = TestPki::Get();
    // These strings are paths of PEM files, not their contents. An empty option takes the file of
    // the test PKI.
    const QByteArray cert =
        (options.CertPem.isEmpty() ? pki.ServerCertPem : options.CertPem).toLocal8Bit();
    const QByteArray key =
        (options.KeyPem.isEmpty() ? pki.ServerKeyPem : options.KeyPem).toLocal8Bit();

    impl_->ctx = SSL_CTX_new(TLS_server_method());
    // The certificate goes first, so that loading the key also fails when the two don't match.
    if (!impl_->ctx || SSL_CTX_use_certificate_chain_file(impl_->ctx, cert.constData()) != 1 ||
        SSL_CTX_use_PrivateKey_file(impl_->ctx, key.constData(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("fake authority: server certificate");
    const QByteArray ca = pki.CaPem.toLocal8Bit();
    // A client's new connection may resume its earlier session; with client
    // certificates asked for, OpenSSL refuses that without a context name.
    static const unsigned char kSessionContext[] = "qv-fake-authority";
    SSL_CTX_set_session_id_context(impl_->ctx, kSessionContext, sizeof kSessionContext - 1);
    // The CA is used twice: to verify a client's chain, and to name in the handshake the issuer
    // the server accepts, from which a client can choose its certificate.
    SSL_CTX_load_verify_locations(impl_->ctx, ca.constData(), nullptr);
    SSL_CTX_set_client_CA_list(impl_->ctx, SSL_load_client_CA_file(ca.constData()));
    // When required, a client with no certificate, or one that doesn't chain to the CA, fails the
    // handshake. Otherwise the certificate is still asked for, so that its name can be recorded,
    // but the client may send none.
    if (options.RequireClientCertificate)
        SSL_CTX_set_verify(impl_->ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    else
        SSL_CTX_set_verify(impl_->ctx, SSL_VERIFY_PEER, AcceptAnyClient);

    impl_->listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers can run side by side; getsockname then
    // tells which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (impl_->listenFd < 0 ||
        bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(impl_->listenFd, 16) != 0 ||
        getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(impl_->wake) != 0)
        throw std::runtime_error("fake authority: socket");
    impl_->port = ntohs(address.sin_port);
    impl_->acceptor = std::thread(&Impl::AcceptLoop, impl_.get());
}

FakeAuthority::~FakeAuthority() {
    Stop();
}

// A later call finds `stopping` set and returns, so a test may stop the server early and the
// destructor then does nothing more.
void FakeAuthority::Stop() {
    {
        std::lock_guard<std::mutex> guard(impl_->mutex);
        if (impl_->stopping)
            return;
        impl_->stopping = true;
        // Shutting down, rather than closing, ends a worker's blocked read or write and leaves the
        // descriptor its own to close.
        for (int fd : impl_->openFds)
            shutdown(fd, SHUT_RDWR);
        impl_->changed.notify_all();
    }
    // The lock is released by now, because the acceptor and the workers need it to finish and
    // joining them under it would hang.
    const char byte = 0;
    (void)!write(impl_->wake[1], &byte, 1);
    impl_->acceptor.join();
    // No new worker starts once the acceptor has ended.
    for (std::thread& worker : impl_->workers)
        worker.join();
    // Closed after the joins, since the threads use these descriptors and the context to their
    // end.
    close(impl_->listenFd);
    close(impl_->wake[0]);
    close(impl_->wake[1]);
    SSL_CTX_free(impl_->ctx);
}

void FakeAuthority::Impl::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        // A failed poll, for instance one interrupted by a signal, is tried again.
        if (poll(fds, 2, -1) < 0)
            continue;
        // The pipe is looked at before the listener, so a connection still waiting at the stop is
        // not accepted.
        if (fds[1].revents)
            return;
        const int fd = accept(listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> guard(mutex);
        // Stop may have run between the poll and this lock. It didn't see this socket and won't
        // shut it down, so a worker started now could block and hang the join.
        if (stopping) {
            close(fd);
            return;
        }
        // The socket and its worker are added under one lock, so Stop finds both or neither.
        openFds.push_back(fd);
        workers.emplace_back(&Impl::Serve, this, fd, ++connections);
    }
}

// One voided number is enough, even when the rest of the range is free.
bool FakeAuthority::Impl::Voided(const VoidedRange& range) const {
    return std::any_of(voided.begin(), voided.end(),
                       [&](const VoidedRange& v) { return v.Holds(range); });
}

// Looks at the answer after Decide has made it, so a voiding registered by a scripted 102 counts
// like one the authority answered itself. Decide has released the mutex by then, and it can be
// taken again here.
ScriptedAnswer FakeAuthority::Impl::Choose(RecordedRequest& request) {
    ScriptedAnswer answer = Decide(request);
    // A voiding the authority answered as registered is kept: from then on
    // a note of one of its numbers is refused (206), and a second voiding
    // of one of them too (256).
    if (request.Body.contains("inutNFe") && answer.Body.contains("<cStat>102</cStat>")) {
        std::lock_guard<std::mutex> guard(mutex);
        voided.push_back(RequestedRange(request.Body));
    }
    return answer;
}

// Refusals return before the script is looked at, so an answer queued with AnswerOnce stays for
// the next request. They don't depend on a route either: a bad batch is refused on a path nobody
// registered.
ScriptedAnswer FakeAuthority::Impl::Decide(RecordedRequest& request) {
    const qsizetype query = request.Path.indexOf('?');
    const QByteArray path = query < 0 ? request.Path : request.Path.left(query);
    std::optional<CheckSettings> check;
    {
        // The settings are copied out so that the schema and signature checks, which can be slow,
        // run without the lock.
        std::lock_guard<std::mutex> guard(mutex);
        if (auto found = routes.find(path); found != routes.end())
            check = found->second.check;
    }
    if (check) {
        request.Check = AuthorityChecks::CheckMessage(request.Body, *check);
        // A message that fails goes no further: its notes' emissions aren't kept and its rules
        // aren't checked.
        if (!request.Check.Ok()) {
            ScriptedAnswer refusal;
            refusal.Status = 500;
            refusal.Body = Fault(request.Check.Problems);
            return refusal;
        }
    }
    // The authority's own answers: a batch with a note that breaks a rule,
    // and the query of such a batch's receipt.
    if (request.Body.contains("enviNFe")) {
        {
            // Emissions are kept even for notes refused below, and a key sent again takes its
            // latest date. CheckEventDates compares later events with them.
            const QMap<QString, QDateTime> seen = AuthorityChecks::NoteEmissions(request.Body);
            std::lock_guard<std::mutex> guard(mutex);
            emissions.insert(seen);
        }
        request.Refusals = AuthorityChecks::CheckNotes(request.Body);
        // A note of a voided number is refused for that before any other
        // rule.
        {
            const QStringList keys = AuthorityChecks::NoteEmissions(request.Body).keys();
            const int tpAmb = ElementText(request.Body, "tpAmb").toInt();
            std::lock_guard<std::mutex> guard(mutex);
            for (const QString& key : keys) {
                if (!Voided(NumberOfKey(key)))
                    continue;
                // Removing the note's other refusal first leaves one protocol per note in the
                // answer.
                request.Refusals.removeIf([&](const NoteRefusal& r) { return r.Key == key; });
                // Put in front, so the voided notes lead the list. With two of them, the one with
                // the greater key comes first, as the keys are walked in ascending order.
                request.Refusals.prepend(NoteRefusal{
                    key, tpAmb, 206,
                    QStringLiteral(
                        "Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ")});
            }
        }
        if (!request.Refusals.isEmpty()) {
            // With indSinc 1 the rejections come back at once; with another value, or none, the
            // client gets a receipt to ask about.
            if (ElementText(request.Body, "indSinc") == "1")
                return ScriptedAnswer{200, BatchRefused(request.Refusals)};
            std::lock_guard<std::mutex> guard(mutex);
            // The receipt is 359 and the counter in twelve digits: 1 gives 359000000000001.
            const QByteArray receipt =
                "359" + QByteArray::number(++receipts).rightJustified(12, '0');
            // Kept after it is asked for, so the same receipt can be queried again with the same
            // result.
            refusedReceipts[receipt] = request.Refusals;
            return ScriptedAnswer{200, BatchReceived(request.Refusals, receipt)};
        }
    } else if (request.Body.contains("envEvento")) {
        // A copy, so that the dates are checked without the lock.
        QMap<QString, QDateTime> known;
        {
            std::lock_guard<std::mutex> guard(mutex);
            known = emissions;
        }
        request.EventRefusals = AuthorityChecks::CheckEventDates(request.Body, Clock::now(), known);
        if (!request.EventRefusals.isEmpty())
            return ScriptedAnswer{200, EventsRefused(request.EventRefusals)};
    } else if (request.Body.contains("inutNFe")) {
        // Unscripted, the authority answers a voiding itself: refused when
        // a number of the range is voided already, else registered.
        std::lock_guard<std::mutex> guard(mutex);
        // The lock is held from the search to the answer; Voided needs it, and so does the
        // counter. With any scripted answer on the route, the voiding goes on to the script below
        // instead.
        const auto found = routes.find(path);
        if (found == routes.end() ||
            (found->second.once.empty() && !found->second.always && !found->second.reply)) {
            // The 0 never reaches the answer, since a refusal has no protocol.
            if (Voided(RequestedRange(request.Body)))
                return ScriptedAnswer{200, VoidingAnswer(request.Body, 256,
                                                         QStringLiteral("Rejeição: Uma NF-e da "
                                                                        "faixa já está "
                                                                        "inutilizada na Base de "
                                                                        "dados da SEFAZ"),
                                                         0)};
            // The range isn't stored here: Choose does that when it sees the 102.
            return ScriptedAnswer{200, VoidingAnswer(request.Body, 102,
                                                     QStringLiteral("Inutilização de número "
                                                                    "homologado"),
                                                     ++receipts)};
        }
    } else if (request.Body.contains("consReciNFe")) {
        // A receipt this server didn't give for a refused batch goes on to the script, where a
        // test can answer it.
        const QByteArray receipt = ElementText(request.Body, "nRec");
        std::lock_guard<std::mutex> guard(mutex);
        if (auto found = refusedReceipts.find(receipt); found != refusedReceipts.end())
            return ScriptedAnswer{200, ReceiptRefused(found->second, receipt)};
    }
    Reply reply;
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = routes.find(path);
        if (found == routes.end())
            return ScriptedAnswer{404, QByteArray(), std::chrono::milliseconds(0), "text/plain"};
        Route& route = found->second;
        // A queued answer is used up by one request. With A queued and B set by Answer, three
        // requests get A, B and B; with nothing but A on the route, the second gets a 404.
        if (!route.once.empty()) {
            ScriptedAnswer answer = route.once.front();
            route.once.pop_front();
            return answer;
        }
        if (!route.reply) {
            if (route.always)
                return *route.always;
            return ScriptedAnswer{404, QByteArray(), std::chrono::milliseconds(0), "text/plain"};
        }
        reply = route.reply;
    }
    // Made outside the lock: a reply may look at what was received.
    return reply(request);
}

// Serves the requests of one connection in turn, on its own thread, until the client closes or
// asks to, a write fails, an answer has been trickled or the server stops. Every way out passes
// through the cleanup at the end.
void FakeAuthority::Impl::Serve(int fd, int connection) {
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            ++handshakes;
        }
        // This call hands over a reference, which must be freed. Both CommonName and X509_free
        // take the null of a client without a certificate.
        X509* peer = SSL_get1_peer_certificate(ssl);
        const QString clientCn = CommonName(peer);
        X509_free(peer);

        // Lives across requests: bytes read beyond the end of one are the start of the next.
        QByteArray buffer;
        // Reads until `enough` holds; false when the client closed first.
        const auto readUntil = [&](const std::function<bool()>& enough) {
            char block[16384];
            // The condition is tested before reading, so a request already in the buffer is served
            // without waiting for more bytes.
            while (!enough()) {
                const int n = SSL_read(ssl, block, sizeof block);
                if (n <= 0)
                    return false;
                buffer.append(block, n);
            }
            return true;
        };
        for (;;) {
            if (!readUntil([&] { return buffer.contains("\r\n\r\n"); }))
                break;
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            RecordedRequest request;
            request.Connection = connection;
            request.ClientCn = clientCn;
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            // The 4 is the length of the blank line's \r\n\r\n; what stays in the buffer begins
            // with the body.
            buffer.remove(0, headEnd + 4);
            // The head was split at \n alone, and trimming takes off the \r left on each line.
            // value() gives an empty text for a part that isn't there.
            request.RequestLine = lines.value(0).trimmed();
            for (int i = 1; i < lines.size(); ++i)
                request.Headers.append(lines.at(i).trimmed());
            const QList<QByteArray> parts = request.RequestLine.split(' ');
            request.Method = parts.value(0);
            request.Path = parts.value(1);
            // Only this header tells the body's length; without it, or with one that isn't a
            // number, the length is 0 and the body empty.
            const qsizetype bodyLength = request.Header("Content-Length").toLongLong();
            if (!readUntil([&] { return buffer.size() >= bodyLength; }))
                break;
            request.Body = buffer.left(bodyLength);
            buffer.remove(0, bodyLength);

            const ScriptedAnswer answer = Choose(request);
            std::function<void(const RecordedRequest&)> hook;
            {
                std::lock_guard<std::mutex> guard(mutex);
                // Copied and then called without the lock, so a hook may use the server's own
                // methods, such as Requests or Answer. It runs before the request is recorded, so
                // WaitForRequests doesn't count a request whose hook is still running.
                hook = onRequest;
            }
            if (hook)
                hook(request);
            const bool closeAfter = request.Header("Connection").toLower() == "close";
            {
                std::unique_lock<std::mutex> guard(mutex);
                // Recorded before the answer is sent, so a client that has its answer can count on
                // finding the request in Requests.
                requests.push_back(request);
                changed.notify_all();
                // The wait releases the mutex, so other connections go on meanwhile. Their
                // notifications don't cut the delay short; a stop does, and then no answer is
                // sent.
                if (answer.Delay.count() > 0 &&
                    changed.wait_for(guard, answer.Delay, [this] { return stopping; }))
                    break;
            }
            const QByteArray head =
                "HTTP/1.1 " + QByteArray::number(answer.Status) + ' ' + Reason(answer.Status) +
                "\r\nContent-Type: " + answer.ContentType +
                "\r\nContent-Length: " + QByteArray::number(answer.Body.size()) +
                "\r\nConnection: keep-alive\r\n\r\n";
            if (answer.Trickle.count() <= 0) {
                if (!WriteAll(ssl, head + answer.Body) || closeAfter)
                    break;
                continue;
            }
            // The head goes out whole, with the full length, and then the body byte by byte with a
            // pause before each: 100 bytes at 10 ms take about a second. A stop ends it midway.
            bool sent = WriteAll(ssl, head);
            for (qsizetype at = 0; sent && at < answer.Body.size(); ++at) {
                {
                    std::unique_lock<std::mutex> guard(mutex);
                    if (changed.wait_for(guard, answer.Trickle, [this] { return stopping; }))
                        break;
                }
                sent = WriteAll(ssl, answer.Body.mid(at, 1));
            }
            // A trickled answer ends its connection, complete or not.
            break;
        }
    }
    ERR_clear_error();
    SSL_free(ssl);
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Taken off the list before it is closed: once closed, the system may give the number to a
        // new socket, and Stop would shut that one down.
        openFds.erase(std::remove(openFds.begin(), openFds.end(), fd), openFds.end());
    }
    // SSL_free leaves a descriptor set with SSL_set_fd open, so it is closed here.
    close(fd);
}

// No lock is needed, since the port is set in the constructor and doesn't change afterwards.
quint16 FakeAuthority::Port() const {
    return impl_->port;
}

QString FakeAuthority::Url(const QString& path) const {
    // The path is added after arg(), so a percent sign in it isn't taken for a placeholder. It
    // should begin with a slash.
    return QStringLiteral("https://127.0.0.1:%1").arg(impl_->port) + path;
}

// Replaces the path's earlier lasting answer. Queued answers, and a reply set by AnswerWith, still
// come before it.
void FakeAuthority::Answer(const QString& path, const ScriptedAnswer& answer) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->routes[path.toUtf8()].always = answer;
}

void FakeAuthority::AnswerOnce(const QString& path, const ScriptedAnswer& answer) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->routes[path.toUtf8()].once.push_back(answer);
}

// The function runs on a worker thread, after the queue is empty and in place of the lasting
// answer. An empty one brings that answer back.
void FakeAuthority::AnswerWith(const QString& path, Reply reply) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->routes[path.toUtf8()].reply = std::move(reply);
}

// Sets the lasting answer too, so a later Answer on the path changes what an accepted message gets
// and leaves the check in force.
void FakeAuthority::CheckRoute(const QString& path, const CheckSettings& settings,
                               const ScriptedAnswer& accepted) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    Route& route = impl_->routes[path.toUtf8()];
    route.check = settings;
    route.always = accepted;
}

// There is one hook, and a new one replaces it. It is called from the worker threads, so two
// connections may run it at the same time.
void FakeAuthority::OnRequest(std::function<void(const RecordedRequest&)> hook) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->onRequest = std::move(hook);
}

// Gives the emission of a note that wasn't sent to this server, so that its events can be refused
// for their dates; notes sent in a batch are known without it.
void FakeAuthority::KnowNote(const QString& key, const QDateTime& emitted) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->emissions.insert(key, emitted);
}

// Returns a copy, which later requests don't change.
std::vector<RecordedRequest> FakeAuthority::Requests() const {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    return impl_->requests;
}

int FakeAuthority::Connections() const {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    return impl_->connections;
}

int FakeAuthority::Handshakes() const {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    return impl_->handshakes;
}

// Counts from the server's start, not from the call: after three requests, waiting for 3 returns
// at once and waiting for 4 needs one more. False means the time ran out first.
bool FakeAuthority::WaitForRequests(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(impl_->mutex);
    return impl_->changed.wait_for(guard, timeout,
                                   [this, count] { return int(impl_->requests.size()) >= count; });
}

} // namespace qv::test
