/*
 * Lists, loads and changes the fiscal notes of the nf table, entries and exits alike. The list
 * methods rebuild the caller's query; keyOf turns its current row into a key, and load, change,
 * remove, cancel and reactivate work from such a key. Typed header texts are checked before a
 * transaction opens, while checks that depend on stored rows run inside it, ahead of the first
 * write. A refusal comes back as text for the user, and an empty text means the step was done.
 * Each writing step also leaves an audit row, and those that move or undo a note hand its items
 * and titles to FiscalNoteCascade.
 */
#include "stock/FiscalNoteRegister.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/db/Query.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"
#include "stock/FiscalNoteCascade.h"
#include "stock/PartyNames.h"

#include <QSqlQuery>
#include <QStringList>
#include <iterator>

namespace qv {

namespace {

const QString kInvalidDate = QStringLiteral("Data Inválida!");
const QString kNoParty = QStringLiteral("Favorecido não Cadastrado");

// Any letter other than E counts as an exit for the callers, so insert checks for E or S itself
// before it relies on this.
bool isEntry(const QString& letter) {
    return letter == QLatin1String("E");
}

// Writes the part the lists share and stops inside the where clause: the caller appends its own
// "and (...)" condition, then openWith adds the order and opens. Both branches yield the same
// columns in the same order, so a grid can show either.
void selectHead(Query& q, bool entries) {
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("select N.documento, N.favorecido, N.tipo, N.emissao, N.recepcao,"));
    if (entries) {
        // The shop's own entry note of a client's return is that client's;
        // every other entry note is its supplier's.
        const QString clients = FiscalNotes::clientsReturn(QStringLiteral("N."));
        // The two joins carry opposite conditions, so at most one of them finds a party for a note
        // and COALESCE picks the name from that one. A client and a supplier sharing code 12 are
        // therefore not mixed up.
        q.addSql(QStringLiteral("N.vlrcontabil, N.basecalculo, COALESCE(C.nome, F.nome) as nome, "
                                "N.cancelada, N.serie, N.propria"));
        q.addSql(QStringLiteral("from nf N left join clientes C on (N.favorecido=C.codigo) and ") +
                 clients);
        q.addSql(QStringLiteral("left join fornecedores F on (N.favorecido=F.codigo) and not ") +
                 clients);
        // With left joins a note whose party is in neither table would still be listed, without a
        // name; this drops it, as the inner join does for exits.
        q.addSql(QStringLiteral("where (F.codigo is not null or C.codigo is not null)"));
    } else {
        q.addSql(QStringLiteral("N.vlrcontabil, N.basecalculo, F.nome, N.cancelada, N.serie, "
                                "N.propria"));
        q.addSql(QStringLiteral("from nf N, clientes F"));
        q.addSql(QStringLiteral("where (N.favorecido=F.codigo)"));
    }
    q.addSql(entries ? QStringLiteral("and (N.tipo = 'E')") : QStringLiteral("and (N.tipo = 'S')"));
    for (const char* column : {"vlrcontabil", "basecalculo"})
        q.setDisplayFormat(QLatin1String(column), MoneyPicture());
}

// Values are bound by position, so they must come in the order their parameters appear in the
// text. Call it last: the order clause closes the statement, and no condition can follow it.
// Returns whether any row was found.
bool openWith(Query& q, bool entries, const QVariantList& values) {
    q.addSql(entries ? QStringLiteral("order by N.recepcao")
                     : QStringLiteral("order by N.emissao"));
    for (int i = 0; i < values.size(); ++i)
        q.param(i).setValue(values.at(i));
    q.open();
    return !q.isEmpty();
}

// A date field's text as a date; nothing when blank or no date.
std::optional<QDate> dateOf(const QString& text) {
    if (fields::blankDate(text))
        return std::nullopt;
    const QDate d = DateOfText(text);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The header's amounts are read once amountsRefusal has passed them: each is
// empty or a number.
QVariant amountOrNull(const QString& text) {
    // An amount left blank is kept as null, apart from a typed zero; insert stores notes this way.
    const std::optional<double> value = BrazilianNumber(text);
    return value ? QVariant(*value) : QVariant();
}

// The counterpart used by change, where a blank amount becomes 0. It also gives the audit rows
// their plain number.
QVariant amountOrZero(const QString& text) {
    return QVariant(BrazilianNumber(text).value_or(0.0));
}

// The amounts of the header with the captions of their fields.
std::vector<std::pair<const QString*, const char*>> amountsOf(const NoteHeaderTexts& t) {
    // The pairs point into `t`, so the list must not outlive it. The address also identifies the
    // field, which is how amountsRefusal recognises the rate.
    return {{&t.vlrcontabil, "Vlr. Contábil"},
            {&t.basecalculo, "Base Cálculo"},
            {&t.vlrfrete, "Frete"},
            {&t.icms, "ICMS %"},
            {&t.vlricms, "Vlr. ICMS"},
            {&t.vlripi, "Vlr. IPI"},
            {&t.vlrisentas, "Isentas"},
            {&t.vlroutras, "Outras"},
            {&t.basesubst, "Base Subst."},
            {&t.icmssubst, "ICMS Subst."}};
}

// The refusal of the first amount that is no number, has a third decimal
// (the rate aside), or is below zero or above the largest, naming its field.
QString amountsRefusal(const NoteHeaderTexts& t) {
    for (const auto& [text, field] : amountsOf(t)) {
        // A blank amount is allowed and has to be skipped here, since the number checks below
        // expect some text.
        if (text->trimmed().isEmpty())
            continue;
        const QString name = QString::fromUtf8(field);
        // The rate takes the general number check instead of the money one, which is what lets
        // 12,345 through. It then needs the range check of its own.
        if (text == &t.icms) {
            if (QString refusal = TypedNumberRefusal(name, *text); !refusal.isEmpty())
                return refusal;
            // The dereference relies on the check just above having turned away text that is no
            // number.
            if (QString refusal = AmountRefusal(name, *BrazilianNumber(*text)); !refusal.isEmpty())
                return refusal;
        } else if (QString refusal = TypedMoneyRefusal(name, *text); !refusal.isEmpty()) {
            return refusal;
        }
    }
    return QString();
}

// The header's values, an empty amount as `empty`.
FiscalNote noteOf(const NoteHeaderTexts& t, QVariant (*amount)(const QString&)) {
    // Type, party, number and dates are left unset, because the callers have parsed or checked
    // those separately and fill in what their step needs. `amount` decides whether a blank amount
    // becomes null or zero.
    FiscalNote n;
    n.serie = t.serie;
    n.cfop = t.cfop;
    n.vlrcontabil = amount(t.vlrcontabil);
    n.basecalculo = amount(t.basecalculo);
    n.icmsp = amount(t.icms);
    n.vlricms = amount(t.vlricms);
    n.vlripi = amount(t.vlripi);
    n.vlrisentas = amount(t.vlrisentas);
    n.vlroutras = amount(t.vlroutras);
    n.basesubst = amount(t.basesubst);
    n.icmssubst = amount(t.icmssubst);
    n.vlrfrete = amount(t.vlrfrete);
    return n;
}

// The refusal of a note whose key the party already holds: the table
// tells "810a" from "810A" no more than the register does, so the number
// shown is the one registered. Read with a lock, so that a note of that key
// inserted meanwhile at another counter is seen.
QString takenRefusal(Connection& c, const FiscalNoteKey& key, const QString& partyName) {
    const QVariant held =
        c.scalar(QStringLiteral("SELECT documento FROM nf") + FiscalNotes::whereKey(key) +
                     QStringLiteral(" LIMIT 1 LOCK IN SHARE MODE"),
                 FiscalNotes::keyValues(key));
    // An invalid value means that no row matched, so the key is free.
    if (!held.isValid())
        return QString();
    const bool entry = isEntry(key.tipo);
    const QString serie = key.serie.value_or(QString());
    // The names and numbers go in through one call with several arguments, which replaces its
    // marks in a single pass: a party name that itself contains "%5" is printed as it is.
    QString refusal =
        QStringLiteral("Número da Nota Fiscal já cadastrado: o %1 %2 - %3 já tem a Nota Fiscal %4 "
                       "de %5, %6.")
            .arg(entry ? QStringLiteral("fornecedor") : QStringLiteral("cliente"))
            .arg(key.favorecido)
            .arg(partyName, held.toString(),
                 entry ? QStringLiteral("entrada") : QStringLiteral("saída"),
                 serie.isEmpty() ? QStringLiteral("sem série") : QStringLiteral("série ") + serie);
    // The query matched by the table's comparison, while this one is exact. Typing 810a against a
    // registered 810A adds the explanation; typing 810A does not.
    if (held.toString() != key.documento)
        refusal += QStringLiteral(" O registro não distingue maiúsculas de minúsculas: %1 é a "
                                  "mesma nota que %2.")
                       .arg(key.documento, held.toString());
    return refusal;
}

// Ends in a colon and a space, so the caller continues with a clause in lower case. Shared by the
// refusals of a change and of the other steps.
QString issuedHead(const QString& documento, const QString& chave) {
    return QStringLiteral("A Nota Fiscal %1 é uma NF-e emitida pela loja (chave %2), e o registro "
                          "segue a SEFAZ: ")
        .arg(documento, chave);
}

// Compared to the cent, with null counting as 0, so a stored null equals a field left blank. A
// stored rate of 12.341, which load shows with two decimals as 12.34, is likewise not taken for a
// change.
bool sameAmount(const QVariant& stored, const QVariant& typed) {
    return RoundHalfAway(stored.toDouble(), 2) == RoundHalfAway(typed.toDouble(), 2);
}

// What a note the shop issued declared is the authority's: the party, the
// number, the dates, the série, the CFOP and the values stand as the note
// said them. Only the books' own columns ("Isentas", "Outras") are the
// register's to change. Read with the row locked, so that a change and the
// cancellation event's flag never cross. The refusal names the fields typed
// otherwise; empty for a note the shop did not issue, or when none was.
// Passed, `note` keeps the declared values as stored.
QString declaredRefusal(Connection& c, const FiscalNoteKey& loaded, const NoteHeaderTexts& t,
                        FiscalNote& note) {
    // Column order matters below: the key, dates, série and CFOP are read by index, and the
    // amounts follow from index 5 in the order of the `amounts` table. The condition on chaveNfe
    // is what limits the rule to notes with an access key.
    QSqlQuery q = c.run(QStringLiteral("SELECT chaveNfe, emissao, recepcao, serie, cfop, "
                                       "vlrcontabil, basecalculo, vlrfrete, icmsp, vlricms, "
                                       "vlripi, basesubst, icmssubst FROM nf") +
                            FiscalNotes::whereKey(loaded) +
                            QStringLiteral(" AND COALESCE(chaveNfe, '') <> '' LIMIT 1 FOR UPDATE"),
                        FiscalNotes::keyValues(loaded));
    if (!q.next())
        return QString();
    QStringList changed;
    if (note.favorecido.toInt() != loaded.favorecido)
        changed << QStringLiteral("Favorecido");
    if (t.documento != loaded.documento)
        changed << QStringLiteral("Nota Fiscal");
    // Compared as dates, so a time part in the stored value does not count as a change.
    if (note.emissao.toDate() != q.value(1).toDate())
        changed << QStringLiteral("Emissão");
    if (note.recepcao.toDate() != q.value(2).toDate())
        changed << QStringLiteral("Recepção");
    if (note.serie.toString() != q.value(3).toString())
        changed << QStringLiteral("Série");
    if (note.cfop.toString().trimmed() != q.value(4).toString().trimmed())
        changed << QStringLiteral("CFOP");
    // Must keep the order of the SELECT from column 5 on: entry 0 is vlrcontabil at column 5,
    // entry 3 is icmsp at column 8, entry 7 is icmssubst at column 12. Isentas and Outras are left
    // out because they may be changed.
    const std::pair<QVariant FiscalNote::*, const char*> amounts[] = {
        {&FiscalNote::vlrcontabil, "Vlr. Contábil"},
        {&FiscalNote::basecalculo, "Base Cálculo"},
        {&FiscalNote::vlrfrete, "Frete"},
        {&FiscalNote::icmsp, "ICMS %"},
        {&FiscalNote::vlricms, "Vlr. ICMS"},
        {&FiscalNote::vlripi, "Vlr. IPI"},
        {&FiscalNote::basesubst, "Base Subst."},
        {&FiscalNote::icmssubst, "ICMS Subst."}};
    for (std::size_t i = 0; i < std::size(amounts); ++i) {
        const QVariant stored = q.value(static_cast<int>(i) + 5);
        if (!sameAmount(stored, note.*amounts[i].first))
            changed << QString::fromUtf8(amounts[i].second);
        // An amount the note left blank stays blank.
        note.*amounts[i].first = stored;
    }
    if (changed.isEmpty()) {
        // The comparisons passed over a time part and spaces around the CFOP, so the stored values
        // go back in to keep the save from altering them.
        note.emissao = q.value(1);
        note.recepcao = q.value(2);
        note.cfop = q.value(4);
        return QString();
    }
    return issuedHead(loaded.documento, q.value(0).toString()) +
           QStringLiteral("o que ela declarou não se altera aqui (%1). Uma NF-e autorizada se "
                          "corrige pela \"Carta de Correção\" da janela Emissão de NF-e, no que "
                          "a carta pode corrigir, ou se cancela pelo \"Cancelar NFe\" (o evento "
                          "de cancelamento), e outra é emitida. Nada foi alterado.")
               .arg(changed.join(QStringLiteral(", ")));
}

} // namespace

QString FiscalNoteRegister::typeText(const QString& letter) {
    return isEntry(letter) ? QStringLiteral("ENTRADA") : QStringLiteral("SAÍDA");
}

// Entries are chosen and sorted by the day they were received, exits by the day they were issued.
// Both ends of the period are included.
bool FiscalNoteRegister::filter(Query& q, bool entries, const QDate& from, const QDate& to) {
    selectHead(q, entries);
    q.addSql(entries ? QStringLiteral("and (N.recepcao between :inicio and :fim)")
                     : QStringLiteral("and (N.emissao between :inicio and :fim)"));
    return openWith(q, entries, {from, to});
}

// Matches the whole number, not a part of it, and may return notes of several parties or series.
bool FiscalNoteRegister::search(Query& q, bool entries, const QString& number) {
    selectHead(q, entries);
    q.addSql(QStringLiteral("and (N.documento = :documento)"));
    return openWith(q, entries, {number});
}

bool FiscalNoteRegister::listDay(Query& q, bool entries, const QDate& day) {
    selectHead(q, entries);
    q.addSql(entries ? QStringLiteral("and (N.recepcao = :dia)")
                     : QStringLiteral("and (N.emissao = :dia)"));
    return openWith(q, entries, {day});
}

// Describes the row the query stands on; nothing when it is closed or has no rows. The series is
// set even when blank, so the key names one series, whereas a key without a series stands for all
// of them.
std::optional<FiscalNoteKey> FiscalNoteRegister::keyOf(Query& q) {
    if (!q.isActive() || q.isEmpty())
        return std::nullopt;
    return FiscalNoteKey{q.fieldByName(QStringLiteral("documento")).asString(),
                         q.fieldByName(QStringLiteral("tipo")).asString(),
                         q.fieldByName(QStringLiteral("favorecido")).asInteger(),
                         q.fieldByName(QStringLiteral("serie")).asString(),
                         q.fieldByName(QStringLiteral("propria")).asInteger() == 1};
}

// Looks the code up among suppliers for an entry and among clients otherwise. The shop's own entry
// note of a client's return does not fit that split, so load looks up its party by itself.
std::optional<QString> FiscalNoteRegister::partyName(const QString& letter, const QString& code) {
    return PartyNames::of(dm_.ZConnection1,
                          isEntry(letter) ? PartyNames::Kind::Supplier : PartyNames::Kind::Client,
                          code);
}

// The result is read by position: the clientsReturn condition is selected as the last column,
// index 16, after cancelada and chaveNfe. Columns added to the list must go after it or shift the
// indexes below.
std::optional<LoadedNote> FiscalNoteRegister::load(const FiscalNoteKey& key) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT emissao, recepcao, serie, cfop, vlrcontabil, basecalculo, vlrfrete, "
                       "icmsp, vlricms, vlripi, vlrisentas, vlroutras, basesubst, icmssubst, "
                       "cancelada, chaveNfe, ") +
            FiscalNotes::clientsReturn(QStringLiteral("N.")) + QStringLiteral(" FROM nf N") +
            FiscalNotes::whereKey(key) + QStringLiteral(" LIMIT 1"),
        FiscalNotes::keyValues(key));
    if (!q.next())
        return std::nullopt;
    LoadedNote n;
    n.key = key;
    // The key leaves with the series the row holds, a null one as an empty text. A key that came
    // in without a series thus names this one note in the steps that follow.
    n.key.serie = q.value(2).toString();
    NoteHeaderTexts& h = n.header;
    h.tipo = typeText(key.tipo);
    h.favorecido = QString::number(key.favorecido);
    h.documento = key.documento;
    // Day, month and year as the form shows them; change reads this text back through dateOf. A
    // null date gives an empty text.
    h.emissao = q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    n.recepcao = q.value(1).toDate();
    h.recepcao = n.recepcao.toString(QStringLiteral("dd/MM/yyyy"));
    h.serie = q.value(2).toString();
    h.cfop = q.value(3).toString();
    h.vlrcontabil = fields::moneyOf(q.value(4));
    h.basecalculo = fields::moneyOf(q.value(5));
    // Freight shows only when there is some.
    h.vlrfrete = q.value(6).toDouble() > 0 ? fields::moneyOf(q.value(6)) : QString();
    // A rate that was not given shows blank, while a stored zero shows as 0.00.
    h.icms = q.value(7).isNull() ? QString()
                                 : FormatFloat(QStringLiteral("0.00"), q.value(7).toDouble());
    h.vlricms = fields::moneyOf(q.value(8));
    h.vlripi = fields::moneyOf(q.value(9));
    h.vlrisentas = fields::moneyOf(q.value(10));
    h.vlroutras = fields::moneyOf(q.value(11));
    h.basesubst = fields::moneyOf(q.value(12));
    h.icmssubst = fields::moneyOf(q.value(13));
    n.cancelled = q.value(14).toString() == QLatin1String("S");
    n.chaveNfe = q.value(15).toString();
    // A party that can no longer be found leaves the name empty and does not stop the note from
    // loading.
    n.partyName = (q.value(16).toInt() == 1
                       ? PartyNames::of(dm_.ZConnection1, PartyNames::Kind::Client, key.favorecido)
                       : partyName(key.tipo, h.favorecido))
                      .value_or(QString());
    return n;
}

// Works out the tax from the two typed texts: a rate of 18 over a base of 250 gives 18 * 250 /
// 100, shown as 45.00.
QString FiscalNoteRegister::icmsAmount(const QString& rateText, const QString& baseText) {
    const double base = ReadTypedMoneyOr0(QStringLiteral("Base Cálculo"), baseText);
    return FormatFloat(QStringLiteral("0.00"),
                       ReadTypedNumber(QStringLiteral("ICMS %"), rateText) * base / 100.0);
}

// Checks type, party, number, dates and amounts in that order and returns the first refusal, with
// an empty key. The test for an existing note waits for the transaction, as its answer must hold
// until the insert is done.
FiscalNoteRegister::Saved FiscalNoteRegister::insert(const NoteHeaderTexts& t) {
    const QString letter = typeLetter(t.tipo);
    if (letter != QLatin1String("E") && letter != QLatin1String("S"))
        return {QStringLiteral("Tipo de Nota Fiscal Inválido"), {}};
    const std::optional<QString> name = partyName(letter, t.favorecido);
    if (!name)
        return {kNoParty, {}};
    // The register takes the numbers its field takes; a longer one would be
    // cut by the table and clash with the next note of the same beginning.
    if (t.documento.size() > DocumentWidth)
        return {
            QStringLiteral("Número da Nota Fiscal com mais de %1 caracteres").arg(DocumentWidth),
            {}};
    if (QString refusal = FiscalNotes::numberRefusal(t.documento); !refusal.isEmpty())
        return {refusal, {}};
    const std::optional<QDate> emissao = dateOf(t.emissao);
    const std::optional<QDate> recepcao = dateOf(t.recepcao);
    if (!emissao || !recepcao)
        return {kInvalidDate, {}};
    if (QString refusal = amountsRefusal(t); !refusal.isEmpty())
        return {refusal, {}};
    // This conversion throws where the other checks refuse, so it comes after the party has been
    // found by the same text.
    const int favorecido = fields::wholeOrThrow(t.favorecido);
    FiscalNote note = noteOf(t, amountOrNull);
    note.tipo = letter;
    note.favorecido = favorecido;
    note.documento = t.documento;
    note.emissao = *emissao;
    note.recepcao = *recepcao;
    // For the audit row alone: the note keeps null for a blank amount, while the audit gets 0.
    const double valor = amountOrZero(t.vlrcontabil).toDouble();

    // The série is set even when blank, so the check below looks for a note of this series and not
    // for one of any series.
    const FiscalNoteKey key{t.documento, letter, favorecido, t.serie};
    return RunTransaction(dm_.ZConnection1, [&]() -> FiscalNoteRegister::Saved {
        Connection& c = dm_.ZConnection1;
        // Has to run inside the transaction: the lock its read takes lasts until the transaction
        // ends, and so covers the insert.
        if (QString refusal = takenRefusal(c, key, *name); !refusal.isEmpty())
            return {refusal, {}};
        FiscalNotes::insert(c, note);
        AuditRow::of(AuditRoutine::NotaFiscal, codes::AuditInsertion,
                     t.documento + QStringLiteral(" - ") + *name, favorecido, QString(), valor)
            .writeThroughDataset(dm_);
        return {QString(), key};
    });
}

// Rewrites the note registered as `loaded` with the typed header and, when party or series differ,
// moves its items and titles along. The `partyName` parameter hides the method of that name, hence
// the call through `this`; the parameter serves the audit text alone.
FiscalNoteRegister::Saved FiscalNoteRegister::change(const FiscalNoteKey& loaded,
                                                     const NoteHeaderTexts& t,
                                                     const QString& partyName) {
    // The party may change, to one that exists; the note keeps its type and
    // number, and the number shown is one its titles can name.
    if (!this->partyName(loaded.tipo, t.favorecido))
        return {kNoParty, {}};
    if (QString refusal = FiscalNotes::numberRefusal(t.documento); !refusal.isEmpty())
        return {refusal, {}};
    const std::optional<QDate> emissao = dateOf(t.emissao);
    const std::optional<QDate> recepcao = dateOf(t.recepcao);
    if (!emissao || !recepcao)
        return {kInvalidDate, {}};
    if (QString refusal = amountsRefusal(t); !refusal.isEmpty())
        return {refusal, {}};
    const int favorecido = fields::wholeOrThrow(t.favorecido);
    // Blank amounts are written as zero here, unlike in insert. For a note with an access key
    // declaredRefusal then puts the stored amounts back, nulls included.
    FiscalNote note = noteOf(t, amountOrZero);
    note.emissao = *emissao;
    note.recepcao = *recepcao;
    note.favorecido = favorecido;
    const double valor = amountOrZero(t.vlrcontabil).toDouble();

    // Number and type come from the loaded key, not from the form; party and series are the typed
    // ones. From party 12, series 1 to party 15, note 810 becomes 810 of party 15, with the typed
    // series.
    const FiscalNoteKey moved{loaded.documento, loaded.tipo, favorecido, t.serie, loaded.propria};
    // A note moved onto another party or series that already has a note of
    // that number leaves that note as it is.
    const bool renamed =
        favorecido != loaded.favorecido || !loaded.serie || *loaded.serie != t.serie;
    return RunTransaction(dm_.ZConnection1, [&]() -> FiscalNoteRegister::Saved {
        // declaredRefusal overwrites fields of the note it is given, so each run of this block
        // starts from its own copy of the typed values.
        FiscalNote written = note;
        if (QString refusal = declaredRefusal(dm_.ZConnection1, loaded, t, written);
            !refusal.isEmpty())
            return {refusal, {}};
        // Asked only when the key changes: with party and series unchanged, the note being edited
        // would itself be found and a plain correction of an amount refused.
        if (renamed && FiscalNotes::exists(dm_.ZConnection1, moved))
            return {QStringLiteral("Nota Fiscal já Cadastrada"), {}};
        AuditRow::of(AuditRoutine::NotaFiscal, codes::AuditChange,
                     t.documento + QStringLiteral(" - ") + partyName, favorecido, QString(), valor)
            .writeThroughDataset(dm_);
        // The row is found by the old key and written with the new values.
        FiscalNotes::change(dm_.ZConnection1, loaded, written);
        // The cascade also gets the old key, because the items and titles are still tied to the
        // former party and series at this point.
        if (renamed)
            FiscalNoteCascade(dm_).move(loaded, favorecido, t.serie);
        // The caller has to go on with this key: after a move the loaded one no longer names the
        // note.
        return {QString(), moved};
    });
}

// Returns an empty text when the note has no access key, and otherwise says why the step is not
// done here and where it is done instead. Call it inside the step's transaction, before any write,
// or the lock does not cover that step.
QString FiscalNoteRegister::issuedRefusal(const FiscalNoteKey& key, Action action) {
    // Inside a step's transaction the row stays locked, so the event's flag
    // and this step never cross.
    QSqlQuery q = dm_.ZConnection1.run(QStringLiteral("SELECT chaveNfe FROM nf") +
                                           FiscalNotes::whereKey(key) +
                                           QStringLiteral(" AND COALESCE(chaveNfe, '') <> '' "
                                                          "LIMIT 1 FOR UPDATE"),
                                       FiscalNotes::keyValues(key));
    if (!q.next())
        return QString();
    const QString head = issuedHead(key.documento, q.value(0).toString());
    // Starts in mid-sentence, as it completes the clauses for both cancelling and removing.
    const QString event =
        QStringLiteral("pelo \"Cancelar NFe\" da janela Emissão de NF-e (o evento de "
                       "cancelamento), que a marca cancelada aqui quando a SEFAZ o aceita.");
    const QString nothing = QStringLiteral(" Nada foi alterado.");
    // Cancel and Remove return from their cases; Reactivate leaves the switch for the return at
    // the end, so the function has a result on every path.
    switch (action) {
    case Action::Cancel:
        return head + QStringLiteral("ela se cancela na SEFAZ, ") + event + nothing;
    case Action::Remove:
        return head + QStringLiteral("ela não se exclui do registro. Para anulá-la, cancele-a ") +
               event + nothing;
    case Action::Reactivate:
        break;
    }
    return head +
           QStringLiteral("uma nota cancelada ou denegada na SEFAZ não volta a valer, e o registro "
                          "não a reativa. Se a SEFAZ a tem autorizada, \"Atualizar NFE\" na "
                          "janela Emissão de NF-e, com o número dela, põe aqui o que a SEFAZ "
                          "diz.") +
           nothing;
}

// Deletes the note with its items and titles. Both refusals come before the first write, so a
// refused removal has changed nothing.
QString FiscalNoteRegister::remove(const FiscalNoteKey& key, const QString& partyName) {
    FiscalNoteCascade cascade(dm_);
    return RunTransaction(dm_.ZConnection1, [&]() -> QString {
        if (QString refusal = issuedRefusal(key, Action::Remove); !refusal.isEmpty())
            return refusal;
        // The cascade deletes the note's titles whether paid or not, so a settled one has to stop
        // the step here, before its payment record goes with it.
        if (cascade.hasSettledTitles(key))
            return QStringLiteral(
                "Para Excluir a Nota Fiscal, Cancele Primeiro a Baixa dos Títulos");
        AuditRow::of(AuditRoutine::NotaFiscal, codes::AuditDeletion,
                     key.documento + QStringLiteral(" - FAVORECIDO: ") + partyName, key.favorecido)
            .writeThroughDataset(dm_);
        // Takes the stock effect of the items back and deletes them with the titles; the note's
        // own row follows in the same transaction, so the two go together.
        cascade.run(key);
        FiscalNotes::remove(dm_.ZConnection1, key);
        return QString();
    });
}

// Undoes the items and titles as remove does, but keeps the note's row, marked with the reason and
// remark. The amount text is used for the audit row alone.
QString FiscalNoteRegister::cancel(const FiscalNoteKey& key, const QString& motivo,
                                   const QString& obs, const QString& vlrcontabil) {
    const double valor = ReadTypedNumberOr0(QStringLiteral("Vlr. Contábil"), vlrcontabil);
    FiscalNoteCascade cascade(dm_);
    return RunTransaction(dm_.ZConnection1, [&]() -> QString {
        if (QString refusal = issuedRefusal(key, Action::Cancel); !refusal.isEmpty())
            return refusal;
        // Same reason as in remove: the titles are deleted here too, and a settled one must have
        // its payment undone first.
        if (cascade.hasSettledTitles(key))
            return QStringLiteral(
                "Para Cancelar a Nota Fiscal, Cancele Primeiro a Baixa dos Títulos");
        AuditRow::of(AuditRoutine::NotaFiscal, codes::AuditCancellation,
                     QStringLiteral("Nº: ") + key.documento, key.favorecido, QString(), valor)
            .writeThroughDataset(dm_);
        cascade.run(key);
        FiscalNotes::cancel(dm_.ZConnection1, key, motivo, obs);
        return QString();
    });
}

// Runs no cascade, so this step does not itself bring back the movements and titles that cancel
// deleted. It deletes no titles either, and so needs no check for settled ones.
QString FiscalNoteRegister::reactivate(const FiscalNoteKey& key) {
    return RunTransaction(dm_.ZConnection1, [&]() -> QString {
        if (QString refusal = issuedRefusal(key, Action::Reactivate); !refusal.isEmpty())
            return refusal;
        AuditRow::of(AuditRoutine::NotaFiscal, codes::AuditChange,
                     QStringLiteral("Nº: ") + key.documento + QStringLiteral(" - REATIVADA"),
                     key.favorecido)
            .writeThroughDataset(dm_);
        FiscalNotes::reactivate(dm_.ZConnection1, key);
        return QString();
    });
}

} // namespace qv
