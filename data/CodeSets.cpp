/*
 * Keeps fixed tables of codes with their texts and properties, and answers questions about a code
 * by scanning its table from the top. The payment questions go through one lookup of the kind, the
 * movement questions through one lookup of the type, and the access gate through the level's text,
 * so a changed row changes each answer built on it. The tables are constant and live as long as
 * the program, so the spans and pointers handed out stay valid and nobody frees them. No lookup
 * depends on an earlier call.
 */
#include "data/CodeSets.h"

#include <array>

namespace qv {
namespace {

// Each text must begin with its own level character, because accessLevelOfText reads the level
// back from there. The levels are not a scale: '6' settles but neither changes nor deletes, so
// comparing levels with < or > would rank it wrongly above '5'.
constexpr std::array<AccessLevelCode, 7> kAccessLevels{{
    {'0', "0 - SEM ACESSO"},
    {'1', "1 - CONSULTA"},
    {'2', "2 - INCLUI/CONSULTA"},
    {'3', "3 - INCLUI/CONSULTA/ALTERA"},
    {'4', "4 - INCLUI/CONSULTA/ALTERA/EXCLUI"},
    {'5', "5 - ACESSO COMPLETO"},
    {'6', "6 - INCLUI/CONSULTA/BAIXA"},
}};

// Short names for the rows below. The means decides the answers of paidByCheques and paymentMeans,
// so giving a row another one changes both.
constexpr PaymentMeans kCash = PaymentMeans::Cash;
constexpr PaymentMeans kCheque = PaymentMeans::Cheque;
constexpr PaymentMeans kShopCredit = PaymentMeans::ShopCredit;
constexpr PaymentMeans kOther = PaymentMeans::Other;

// Each kind with how it is paid. CP and CN are the kinds whose cheques the
// checkout takes one by one (an agreement's holder pays the shop in
// post-dated cheques); AC and CA are a cheque handed over at once, CH the
// post-dated cheques of titles written in receivables.
constexpr std::array<PaymentKindCode, 21> kPaymentKinds{{
    {"AV", {"AV - À VISTA", "AV - DINHEIRO", "DINHEIRO - "}, "cash", kCash, false},
    {"CC",
     {"CC - CARTÃO DE CRÉDITO", "CC - CARTAO CREDITO", "CARTÃO CREDITO - "},
     "credit card",
     PaymentMeans::CreditCard,
     false},
    {"CD",
     {"CD - CARTAO DEBITO", "CARTÃO DÉBITO - ", nullptr},
     "debit card",
     PaymentMeans::DebitCard,
     false},
    {"AC", {"AC - CHEQUE VISTA", nullptr, nullptr}, "cheque at sight", kCheque, false},
    {"CP",
     {"CP - CHEQUE-PRE", "CP - CHEQUE PRÉ-DATADO", nullptr},
     "post-dated cheque",
     kCheque,
     true},
    {"CH",
     {"CH - CHEQUE PRÉ-DATADO", nullptr, nullptr},
     "post-dated cheque (titles)",
     kCheque,
     false},
    {"CA", {"CHEQUE - ", nullptr, nullptr}, "cheque received at the cashier", kCheque, false},
    {"PI", {"PIX - ", nullptr, nullptr}, "PIX transfer", PaymentMeans::Instant, false},
    {"FD", {"FATURADO - ", nullptr, nullptr}, "billed to the client", kShopCredit, false},
    {"SD", {"Faturado", nullptr, nullptr}, "amount billed at the cashier", kShopCredit, false},
    {"TB",
     {"PIX/Transf.", nullptr, nullptr},
     "PIX or transfer at the cashier",
     PaymentMeans::Transfer,
     false},
    {"CN", {"6 - CONVÊNIO", nullptr, nullptr}, "agreement", kCheque, true},
    {"VF", {nullptr, nullptr, nullptr}, "sale paid in several kinds", kOther, false},
    {"NI", {nullptr, nullptr, nullptr}, "sale not yet paid", kOther, false},
    {"BB", {"BB - BOLETO BANCÁRIO", nullptr, nullptr}, "bank slip", PaymentMeans::BankSlip, false},
    {"DP", {"DP - DUPLICATA", nullptr, nullptr}, "trade bill", PaymentMeans::TradeBill, false},
    {"EM", {"EM - EMPENHO", nullptr, nullptr}, "public-sector commitment", kOther, false},
    {"NF", {"NF - NOTA FISCAL", nullptr, nullptr}, "fiscal note", kOther, false},
    {"NP", {"NP - NOTA PROMISSÓRIA", nullptr, nullptr}, "promissory note", kShopCredit, false},
    {"OU", {"OU - OUTRO", nullptr, nullptr}, "other", kOther, false},
    {"DA", {"DA - DÉBITO AUTOMÁTICO", nullptr, nullptr}, "direct debit", kOther, false},
}};

// The direction is a column of its own, which movementDirection returns without looking at the
// code's first letter: "TL" gives 'T', "SV" gives 'S'. MovePartyIsSupplier does go by the first
// letter, so a new entry type needs a code beginning with "E" as well as the direction 'E'.
constexpr std::array<MovementTypeCode, 22> kMovementTypes{{
    {"SV", "SV - SAÍDA POR VENDA", 'S'},
    {"SC", "SC - SAÍDA POR CONSUMO", 'S'},
    {"SE", "SE - SAÍDA POR EMPRÉSTIMO", 'S'},
    {"SD", "SD - SAÍDA POR DEVOLUÇÃO", 'S'},
    {"SA", "SA - SAÍDA POR ACERTO", 'S'},
    {"SB", "SB - SAÍDA POR BONIFICAÇÃO", 'S'},
    {"SN", "SN - SAÍDA POR CONSIGNAÇÃO", 'S'},
    {"SR", "SR - SAÍDA POR AVARIA", 'S'},
    {"SP", "SP - SAÍDA POR PATROCINIO", 'S'},
    {"SG", "SG - SAÍDA POR DEGUSTAÇÃO", 'S'},
    {"SF", "SF - SAÍDA POR FILIAL", 'S'},
    {"SO", "SO - SAÍDA DIVERSOS", 'S'},
    {"EA", "EA - ENTRADA POR ACERTO", 'E'},
    {"EC", "EC - ENTRADA POR COMPRA", 'E'},
    {"EE", "EE - ENTRADA POR EMPRÉSTIMO", 'E'},
    {"EF", "EF - ENTRADA POR FILIAL", 'E'},
    {"ED", "ED - ENTRADA POR DEVOLUÇÃO", 'E'},
    {"ER", "ER - ENTRADA POR AVARIA", 'E'},
    {"EN", "EN - ENTRADA POR DEV/CONSIGNAÇÃO", 'E'},
    {"EZ", "EZ - ENTRADA POR COMPOSIÇÃO", 'E'},
    {"EO", "EO - ENTRADA DIVERSOS", 'E'},
    {"TL", "TL - TRANSFERENCIA ENTRE LOCAIS", 'T'},
}};

// The values have a gap at 4, so a state is found by its value and not by its position: 5 stands
// at index 4.
constexpr std::array<OrderStateCode, 5> kOrderStates{{
    {0, "being edited"},
    {1, "open, in service"},
    {2, "finished, waiting at the cashier"},
    {3, "paid"},
    {5, "cancelled"},
}};

// Ties an enumerator to the exact word stored for it.
struct RoutineWord {
    AuditRoutine routine;
    const char* word;
};

// One row for each enumerator of AuditRoutine. A new enumerator needs a row here and a larger
// array size; without the row, routineWord gives an empty word for it.
constexpr std::array<RoutineWord, 30> kRoutineWords{{
    {AuditRoutine::Financeiro, "FINANCEIRO"},
    {AuditRoutine::DocPagar, "DOC. PAGAR"},
    {AuditRoutine::DocReceber, "DOC. RECEBER"},
    {AuditRoutine::MovEstoque, "MOV. ESTOQUE"},
    {AuditRoutine::Estoque, "ESTOQUE"},
    {AuditRoutine::NotaFiscal, "NOTA FISCAL"},
    {AuditRoutine::NFCe, "NFCe"},
    {AuditRoutine::Cliente, "CLIENTE"},
    {AuditRoutine::Cartoes, "CARTÕES"},
    {AuditRoutine::TrocaRec, "TROCA/REC"},
    {AuditRoutine::CredDeb, "CRED/DEB"},
    {AuditRoutine::ContasCorrente, "CONTAS CORRENTE"},
    {AuditRoutine::Grupos, "GRUPOS"},
    {AuditRoutine::Produtos, "PRODUTOS"},
    {AuditRoutine::Servicos, "SERVIÇOS"},
    {AuditRoutine::Fornecedor, "FORNECEDOR"},
    {AuditRoutine::Funcionario, "FUNCIONÁRIO"},
    {AuditRoutine::Vendedor, "VENDEDOR"},
    {AuditRoutine::Recibo, "RECIBO"},
    {AuditRoutine::PreVenda, "PRÉ-VENDA"},
    {AuditRoutine::ItemOS, "ITEM/O.S."},
    {AuditRoutine::OS, "O.S."},
    {AuditRoutine::OT, "O.T."},
    {AuditRoutine::ItemOtica, "ITEM/OTICA"},
    {AuditRoutine::Devolucao, "DEVOLUÇÃO"},
    {AuditRoutine::Checkout, "CHECKOUT"},
    {AuditRoutine::Venda, "VENDA"},
    {AuditRoutine::Parametros, "PARAMETROS"},
    {AuditRoutine::UsuariosInsertChange, "USUÁRIOS"},
    {AuditRoutine::UsuariosDeletion, "USUARIOS"},
}};

} // namespace

std::span<const AccessLevelCode> CodeSets::accessLevels() {
    return kAccessLevels;
}

// A null character matches no row and gives an empty text, which accessLevelOfText and opensArea
// both take as the sign of an unknown level.
QString CodeSets::accessLevelText(QChar level) {
    for (const AccessLevelCode& a : kAccessLevels)
        if (level == QLatin1Char(a.level))
            return QString::fromUtf8(a.text);
    return {};
}

// The order is the table's own, so a row moved there moves in the list too.
QStringList CodeSets::accessLevelTexts() {
    QStringList out;
    for (const AccessLevelCode& a : kAccessLevels)
        out << QString::fromUtf8(a.text);
    return out;
}

// Only the first character counts: "4 - INCLUI/CONSULTA/ALTERA/EXCLUI" gives '4', and so would
// "4x". "9 - X" gives a null character, as no row has level '9'.
QChar CodeSets::accessLevelOfText(const QString& text) {
    if (text.isEmpty())
        return {};
    return accessLevelText(text.at(0)).isEmpty() ? QChar() : text.at(0);
}

// Both tests are needed: '0' has a text in the table, so it must be excluded by name, while a null
// character differs from '0' and is stopped only by having no text.
bool CodeSets::opensArea(QChar level) {
    // An empty or unknown level is no access at all.
    return level != QLatin1Char(codes::AccessNone) && !accessLevelText(level).isEmpty();
}

std::span<const PaymentKindCode> CodeSets::paymentKinds() {
    return kPaymentKinds;
}

// The match is exact, case and spaces included: "av" or "AV " finds nothing. Callers must test the
// pointer before reading it.
const PaymentKindCode* CodeSets::paymentKind(const QString& code) {
    for (const PaymentKindCode& p : kPaymentKinds)
        if (code == QLatin1String(p.code))
            return &p;
    return nullptr;
}

// The table wins over the description: "OU" stays Other even when its description says
// "CREDIÁRIO".
PaymentMeans CodeSets::paymentMeans(const QString& code, const QString& descricao) {
    if (const PaymentKindCode* kind = paymentKind(code))
        return kind->means;
    // A kind the shop added: its own instalment plan ("crediário") by the
    // word its description uses, accented or not; anything else has no
    // means of its own.
    QString words = descricao.normalized(QString::NormalizationForm_D).toUpper();
    // The decomposition above split "Á" into "A" and a separate accent mark; dropping the marks
    // turns "Crediário" into "CREDIARIO", the one spelling searched for.
    words.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return words.contains(QLatin1String("CREDIARIO")) ? PaymentMeans::ShopCredit
                                                      : PaymentMeans::Other;
}

// A kind the shop added has no row, so it is never paid by cheques here, whatever its description.
bool CodeSets::paidByCheques(const QString& code) {
    const PaymentKindCode* kind = paymentKind(code);
    return kind && kind->means == PaymentMeans::Cheque;
}

// Narrower than paidByCheques: "CA" is paid by cheque but its row is not flagged as listed, so it
// gives false, while "CP" gives true.
bool CodeSets::takesChequesAtCheckout(const QString& code) {
    const PaymentKindCode* kind = paymentKind(code);
    return kind && kind->means == PaymentMeans::Cheque && kind->chequesListed;
}

QString CodeSets::codeOfText(const QString& text) {
    const QString t = text.trimmed();
    // In "AV - DINHEIRO" the characters at 2 to 4 are " - ", so "AV" is returned. The length above
    // 5 demands at least one character of description: "AV - " is trimmed to four characters and
    // refused. A two-character text passes whatever it holds, known code or not.
    if (t.size() == 2 || (t.size() > 5 && t.mid(2, 3) == QLatin1String(" - ")))
        return t.left(2);
    return {};
}

std::span<const MovementTypeCode> CodeSets::movementTypes() {
    return kMovementTypes;
}

// Exact match, as for payment kinds; null for an unknown type, which the two lookups below turn
// into an empty text and a null character.
const MovementTypeCode* CodeSets::movementType(const QString& code) {
    for (const MovementTypeCode& m : kMovementTypes)
        if (code == QLatin1String(m.code))
            return &m;
    return nullptr;
}

QString CodeSets::movementTypeText(const QString& code) {
    const MovementTypeCode* m = movementType(code);
    return m ? QString::fromUtf8(m->text) : QString();
}

QChar CodeSets::movementDirection(const QString& code) {
    const MovementTypeCode* m = movementType(code);
    return m ? QChar(QLatin1Char(m->direction)) : QChar();
}

// Takes the type of an order, where 'S' is a service; the same letter means an exit in movements
// and a closed sale in sales.
QString CodeSets::orderTypeLabel(QChar type) {
    if (type == QLatin1Char(codes::OrderService))
        return QStringLiteral("O.S.");
    if (type == QLatin1Char(codes::OrderOptics))
        return QStringLiteral("O.T.");
    return {};
}

std::span<const OrderStateCode> CodeSets::orderStates() {
    return kOrderStates;
}

// State 4 has no row and gives an empty text. The meanings are plain ASCII, so Latin-1 reads them
// correctly; the accented texts of the other tables need UTF-8.
QString CodeSets::orderStateMeaning(int state) {
    for (const OrderStateCode& s : kOrderStates)
        if (s.value == state)
            return QString::fromLatin1(s.meaning);
    return {};
}

bool CodeSets::isSaleState(QChar state) {
    return state == QLatin1Char(codes::SaleOpen) || state == QLatin1Char(codes::SaleClosed) ||
           state == QLatin1Char(codes::SaleCancelled);
}

// The letters are listed here by hand, so a new audit operation is refused until it is added to
// this list.
bool CodeSets::isAuditOperation(QChar operation) {
    for (char c : {codes::AuditInsertion, codes::AuditChange, codes::AuditDeletion,
                   codes::AuditSettlement, codes::AuditCancellation})
        if (operation == QLatin1Char(c))
            return true;
    return false;
}

// Found by enumerator, not by position, so the table's rows may be reordered without changing a
// stored word.
QString CodeSets::routineWord(AuditRoutine routine) {
    for (const RoutineWord& r : kRoutineWords)
        if (r.routine == routine)
            return QString::fromUtf8(r.word);
    return {};
}

// Holds both "USUÁRIOS" and "USUARIOS", which are separate words: one that merges accents would
// lose the split between changes and deletions of users.
QStringList CodeSets::routineWords() {
    QStringList out;
    for (const RoutineWord& r : kRoutineWords)
        out << QString::fromUtf8(r.word);
    return out;
}

} // namespace qv
