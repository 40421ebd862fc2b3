#pragma once
#include <QChar>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

namespace qv {

// Codes that several tables and windows share, as constants.
namespace codes {

// Access levels of the area columns of `usuarios`.
inline constexpr char AccessNone = '0';
inline constexpr char AccessQuery = '1';
inline constexpr char AccessInsertQuery = '2';
inline constexpr char AccessInsertQueryChange = '3';
inline constexpr char AccessInsertQueryChangeDelete = '4';
inline constexpr char AccessFull = '5';
inline constexpr char AccessInsertQuerySettle = '6';

// Payment and document kinds (`formapagto.codigo`, `docreceber.tipo`, `docpagar.tipo`).
inline constexpr QLatin1String PayCash{"AV"};
inline constexpr QLatin1String PayCreditCard{"CC"};
inline constexpr QLatin1String PayDebitCard{"CD"};
inline constexpr QLatin1String PayChequeAtSight{"AC"};
inline constexpr QLatin1String PayPostDatedCheque{"CP"};
inline constexpr QLatin1String PayPostDatedChequeTitle{"CH"};
inline constexpr QLatin1String PayChequeAtCashier{"CA"};
inline constexpr QLatin1String PayPix{"PI"};
inline constexpr QLatin1String PayBilled{"FD"};
inline constexpr QLatin1String PayBilledAtCashier{"SD"};
inline constexpr QLatin1String PayTransferAtCashier{"TB"};
inline constexpr QLatin1String PayAgreement{"CN"};
inline constexpr QLatin1String PaySeveralKinds{"VF"};
inline constexpr QLatin1String PayNotPaid{"NI"};
inline constexpr QLatin1String PayBankSlip{"BB"};
inline constexpr QLatin1String PayTradeBill{"DP"};
inline constexpr QLatin1String PayCommitment{"EM"};
inline constexpr QLatin1String PayFiscalNote{"NF"};
inline constexpr QLatin1String PayPromissoryNote{"NP"};
inline constexpr QLatin1String PayOther{"OU"};
inline constexpr QLatin1String PayDirectDebit{"DA"};

// Stock movement types (`movestoque.TipoMov`) most used outside the stock window.
inline constexpr QLatin1String MoveSale{"SV"};
inline constexpr QLatin1String MoveBonus{"SB"};
inline constexpr QLatin1String MoveAdjustmentOut{"SA"};
inline constexpr QLatin1String MoveSaleReturn{"ED"};
inline constexpr QLatin1String MovePurchase{"EC"};
inline constexpr QLatin1String MoveAdjustmentIn{"EA"};
inline constexpr QLatin1String MoveTransfer{"TL"};

// Directions of a movement (`movestoque.tipo`).
inline constexpr char DirectionIn = 'E';
inline constexpr char DirectionOut = 'S';
inline constexpr char DirectionTransfer = 'T';

// The party of a stock movement, by its type (its code or its text): a
// supplier for an entry (a type beginning with "E"), a client for an exit
// or a transfer.
inline bool MovePartyIsSupplier(const QString& tipoMov) {
    return tipoMov.startsWith(QLatin1Char(DirectionIn));
}

// Order types (`pedidos.tipo`) and states (`pedidos.os_i`).
inline constexpr char OrderService = 'S';
inline constexpr char OrderOptics = 'O';
inline constexpr int OrderEditing = 0;
inline constexpr int OrderOpen = 1;
inline constexpr int OrderAtCashier = 2;
inline constexpr int OrderPaid = 3;
inline constexpr int OrderCancelled = 5;

// Sale states (`venda.fechada`).
inline constexpr char SaleOpen = 'N';
inline constexpr char SaleClosed = 'S';
inline constexpr char SaleCancelled = 'C';

// The status of an issued note whose use the authority denied
// (`nfe_emissao.situacao`); the sales browser shows such a sale's note.
inline constexpr QLatin1String NoteDenied{"denegada"};
// An issued note the authority authorised, one sent whose answer never
// came (it may be authorised), and one cancelled by its event. While an
// authorised or unanswered note stands, its document is neither cancelled
// nor deleted, and no other note is issued for it.
inline constexpr QLatin1String NoteAuthorised{"autorizada"};
inline constexpr QLatin1String NoteUnanswered{"sem resposta"};
inline constexpr QLatin1String NoteCancelled{"cancelada"};
// What `venda.protocolo_nfce` holds once the sale's NFC-e is cancelled by
// its event, in place of the authorisation's protocol.
inline constexpr QLatin1String NfceProtocolCancelled{"CANCELADA"};
// What the register's note of an issued NF-e holds as its motive
// (`nf.motivo`) once the authority has it cancelled by its event. The
// register's own "Cancelar" always writes the clerk's motive, and the event
// of an earlier program only the flag: a note cancelled with another motive
// was cancelled in the books alone.
inline constexpr QLatin1String NfCancelledAtAuthority{"CANCELADA NA SEFAZ"};
// How the register's note of an NF-e the authority denied begins its motive
// (then the status): flagged cancelled, it has no fiscal effect and never
// stands for its document.
inline constexpr QLatin1String NfDenied{"USO DENEGADO"};
// A note the authority refused, and one that never left the program: the
// number stays with its document for its next attempt.
inline constexpr QLatin1String NoteRefused{"rejeitada"};
inline constexpr QStringView NoteUnsent{u"não enviada"};
// A number the authority voided (inutilização): no note ever takes it, and
// the document whose note held it takes another.
inline constexpr QLatin1String NoteVoided{"inutilizada"};

// Audit operations (`rastro.operacao`).
inline constexpr char AuditInsertion = 'I';
inline constexpr char AuditChange = 'A';
inline constexpr char AuditDeletion = 'E';
inline constexpr char AuditSettlement = 'B';
inline constexpr char AuditCancellation = 'C';

} // namespace codes

// Area words of the audit trail (`rastro.rotina`).
enum class AuditRoutine {
    Financeiro,
    DocPagar,
    DocReceber,
    MovEstoque,
    Estoque,
    NotaFiscal,
    NFCe,
    Cliente,
    Cartoes,
    TrocaRec,
    CredDeb,
    ContasCorrente,
    Grupos,
    Produtos,
    Servicos,
    Fornecedor,
    Funcionario,
    Vendedor,
    Recibo,
    PreVenda,
    ItemOS,
    OS,
    OT,
    ItemOtica,
    Devolucao,
    Checkout,
    Venda,
    Parametros,
    UsuariosInsertChange, // "USUÁRIOS": insertions and changes in the user registry
    UsuariosDeletion,     // "USUARIOS": deletions in the user registry
};

struct AccessLevelCode {
    char level;
    const char* text;
};

// How a kind of the shop's is paid, whatever code a note declares it by.
enum class PaymentMeans {
    Cash,
    Cheque, // at sight or post-dated: the cheques are the buyer's titles
    CreditCard,
    DebitCard,
    Instant, // PIX
    Transfer,
    ShopCredit, // the shop's own credit: billed, a promissory note, its crediário
    TradeBill,  // a duplicata the shop draws
    BankSlip,   // a bank's boleto
    Other,      // none of these: a commitment, a fiscal note, several kinds...
};

struct PaymentKindCode {
    const char* code;
    const char* texts[3]; // the texts the windows offer, unused ones null
    const char* use;
    PaymentMeans means;
    bool chequesListed; // paid by cheques the checkout takes one by one
};

struct MovementTypeCode {
    const char* code;
    const char* text;
    char direction; // 'E' in, 'S' out, 'T' transfer
};

struct OrderStateCode {
    int value;
    const char* meaning;
};

// The shared code sets as tables, with the lookups the windows need.
// Unknown codes give an empty text, a null character or a null pointer.
class CodeSets {
public:
    static std::span<const AccessLevelCode> accessLevels();
    // "0 - SEM ACESSO" ... "6 - INCLUI/CONSULTA/BAIXA".
    static QString accessLevelText(QChar level);
    // The texts in level order, as the user registry lists them.
    static QStringList accessLevelTexts();
    // The level a text of the list stands for (its first character).
    static QChar accessLevelOfText(const QString& text);
    // The gates: most areas open for any level but '0' (an empty or unknown
    // level opens none); manager actions need '5'.
    static bool opensArea(QChar level);
    static bool isManager(QChar level) { return level == QLatin1Char(codes::AccessFull); }

    static std::span<const PaymentKindCode> paymentKinds();
    static const PaymentKindCode* paymentKind(const QString& code);
    // How a kind is paid: a kind of the table by its entry; a kind the shop
    // added (`formapagto`'s description beside it) as the shop's own
    // credit when its description says "CREDIÁRIO", otherwise as other.
    static PaymentMeans paymentMeans(const QString& code, const QString& descricao = QString());
    // Whether a kind is paid by cheques (AC, CA, CP, CH, CN): the one rule
    // of the checkout and of the notes, which declare such a kind a cheque
    // and never bill its cheques as duplicates.
    static bool paidByCheques(const QString& code);
    // Whether the checkout takes a kind's cheques one by one (bank, number,
    // due date, amount): CP and CN; a kind paid by cheques all the same.
    static bool takesChequesAtCheckout(const QString& code);
    // The kind code a kind box's text names by its form: the code alone
    // ("AV") or the code, " - " and a description ("AV - DINHEIRO"); empty
    // for any other text ("AVZZ", "CCX"), which names no kind. Whether the
    // code and its description are the shop's is the table's to say
    // (PaymentKinds).
    static QString codeOfText(const QString& text);

    static std::span<const MovementTypeCode> movementTypes();
    static const MovementTypeCode* movementType(const QString& code);
    static QString movementTypeText(const QString& code);
    // 'E', 'S' or 'T'; null for an unknown type.
    static QChar movementDirection(const QString& code);

    // "O.S." for a service order, "O.T." for an optics work order.
    static QString orderTypeLabel(QChar type);
    static std::span<const OrderStateCode> orderStates();
    static QString orderStateMeaning(int state);

    static bool isSaleState(QChar state);
    static bool isAuditOperation(QChar operation);

    static QString routineWord(AuditRoutine routine);
    static QStringList routineWords();
};

} // namespace qv
