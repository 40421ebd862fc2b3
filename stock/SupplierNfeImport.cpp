#include "stock/SupplierNfeImport.h"
#include "books/FiscalNotes.h"
#include "books/PayableTitles.h"
#include "books/ProductRows.h"
#include "books/StockUpdate.h"
#include "books/SupplierRows.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "nfe/model/DocumentValidator.h"
#include "nfe/model/TNFeR.h"
#include "platform/core/Dialogs.h"
#include "platform/db/NamedLock.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/MaskText.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "routines/AmountBounds.h"
#include "routines/DocumentNumbers.h"
#include "routines/FieldTexts.h"
#include "routines/TextRoutines.h"

#include <QCryptographicHash>
#include <QStringDecoder>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <optional>

namespace qv {

namespace {

const QString kLoadError = QStringLiteral("Erro ao carregar XML: ");
const QString kImported = QStringLiteral("Importado via XML");

// One item of the file as the import uses it.
struct FileItem {
    QString xProd;
    QString cEAN;
    QString NCM;
    QString unit;         // the first three characters of uCom
    QString quantityText; // qCom as the file writes it
    double quantity = 0.0;
    double total = 0.0;
    double unitCost() const { return total / quantity; }
};

struct FileDuplicate {
    QString nDup;
    QDate dVenc;
    double vDup = 0.0;
};

// What the import reads of one file.
struct SupplierInvoice {
    QString nNF;
    QString serie; // with nNF, the note's name among the supplier's notes
    QDate emissao;
    QString document; // the issuer's CNPJ, or CPF
    QString xNome;
    QString xFant;
    QString recipient;         // the recipient's CNPJ, CPF or foreign id; empty without one
    bool homologation = false; // issued in the authority's test environment (tpAmb 2)
    bool issuersEntry = false; // an entry note of the issuer's own (tpNF 0)
    bool devolution = false;   // a return of goods (finNFe 4)
    std::vector<FileItem> items;
    bool hasTotal = false;
    double vNF = 0.0;
    std::vector<FileDuplicate> duplicates;
};

// A supplier's NF-e file is a few hundred kilobytes at most; a larger one
// is no invoice, and would hold the terminal while it is read.
constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;

// The file's bytes as text, in the encoding its declaration names (UTF-8
// when it names none). A refusal, and no text, when the file is no
// well-formed XML, carries a document type declaration (an NF-e has none,
// and its entities could reach outside the file), or holds bytes its
// encoding does not have.
QString decodedText(const QByteArray& bytes, QString& text) {
    QXmlStreamReader reader(bytes);
    QString encoding;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartDocument())
            encoding = reader.documentEncoding().toString();
        if (reader.isDTD())
            return QStringLiteral("o arquivo traz uma declaração de tipo de documento "
                                  "(<!DOCTYPE>), que uma NF-e não tem");
    }
    if (reader.hasError())
        return reader.errorString() + QStringLiteral(" (linha %1, coluna %2)")
                                          .arg(reader.lineNumber())
                                          .arg(reader.columnNumber());
    if (encoding.isEmpty()) // a byte order mark may tell it, else UTF-8
        encoding = QString::fromLatin1(QStringConverter::nameForEncoding(
            QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8)));
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (!decoder.isValid())
        return QStringLiteral("codificação \"%1\" não reconhecida").arg(TextExcerpt(encoding));
    text = decoder(bytes);
    if (decoder.hasError())
        return QStringLiteral("o texto não está na codificação %1").arg(TextExcerpt(encoding));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return QString();
}

// The file's text without the NF-e namespace declaration, which the reader
// does not take.
QString withoutNamespace(QString text) {
    static const QRegularExpression declaration(
        QStringLiteral("\\s+xmlns\\s*=\\s*[\"']http://www\\.portalfiscal\\.inf\\.br/nfe[\"']"));
    return text.remove(declaration);
}

// The texts of the numbers the import takes, each as the file writes it
// (entities and CDATA resolved, blanks around it dropped), in document
// order: the note's number (ide/nNF), per item (det/prod) its qCom and
// vProd, per duplicate (cobr/dup) its vDup, and the vNF of the first total
// (ICMSTot). An element missing from its group reads as an empty text.
struct FileNumbers {
    struct Item {
        QString qCom;
        QString vProd;
    };
    QString nNF;
    std::vector<Item> items;
    std::vector<QString> vDup;
    bool hasTotal = false;
    QString vNF;
};

FileNumbers fileNumbers(const QString& text) {
    FileNumbers numbers;
    QXmlStreamReader reader(text);
    QStringList open; // the names of the elements the reader stands in
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            open.removeLast();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString();
        const QString parent = open.isEmpty() ? QString() : open.last();
        if (name == QLatin1String("prod") && parent == QLatin1String("det"))
            numbers.items.emplace_back();
        else if (name == QLatin1String("dup") && parent == QLatin1String("cobr"))
            numbers.vDup.emplace_back();
        else if (name == QLatin1String("ICMSTot") && parent == QLatin1String("total"))
            numbers.hasTotal = true;
        QString* target = nullptr;
        if (parent == QLatin1String("ide") && name == QLatin1String("nNF") &&
            numbers.nNF.isNull()) {
            target = &numbers.nNF;
        } else if (parent == QLatin1String("prod") && !numbers.items.empty()) {
            if (name == QLatin1String("qCom"))
                target = &numbers.items.back().qCom;
            else if (name == QLatin1String("vProd"))
                target = &numbers.items.back().vProd;
        } else if (parent == QLatin1String("dup") && name == QLatin1String("vDup") &&
                   !numbers.vDup.empty()) {
            target = &numbers.vDup.back();
        } else if (parent == QLatin1String("ICMSTot") && name == QLatin1String("vNF") &&
                   open.size() >= 2 && open.at(open.size() - 2) == QLatin1String("total") &&
                   numbers.vNF.isNull()) {
            target = &numbers.vNF;
        }
        if (target) {
            // An element holding elements is no number: its text, without
            // them, is refused below like any other.
            *target = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            if (target->isNull())
                *target = QLatin1String("");
            continue; // the reader stands on the element's end
        }
        open << name;
    }
    return numbers;
}

// The one rule for every quantity and amount the import takes: the number
// the file writes, digits with at most one decimal point (a minus before a
// value below zero, which the bounds refuse). Anything else, which the
// document reader would take for some other number ("1.000.000" as 1000,
// "NaN" or "1e3" as 0), is refused by its tag: " (<tag> não é um número:
// '<text>')". A number too large for a double reads as infinite, past every
// bound.
QString readNumber(const char* tag, const QString& text, double& value) {
    static const QRegularExpression kDecimal(QStringLiteral("^-?[0-9]+(?:\\.[0-9]+)?$"));
    if (text.isEmpty())
        return QStringLiteral(" (%1 ausente ou vazio)").arg(QLatin1String(tag));
    if (!kDecimal.match(text).hasMatch())
        return QStringLiteral(" (%1 não é um número: '%2')")
            .arg(QLatin1String(tag), TextExcerpt(text));
    bool ok = false;
    value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        value = text.startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
    return QString();
}

// A text the import keeps (a name, a unit, a code) holding a character an
// NF-e text does not take, most often bytes of another encoding (UTF-8 read
// as Latin-1 brings C1 controls): the refusal naming the tag. The same rule
// as the shop's own settings file.
QString refusedText(const char* tag, const QString& text) {
    const QString character = NfeRefusedCharacter(text);
    if (character.isEmpty())
        return QString();
    return QStringLiteral("%1 tem um caractere que a NF-e não aceita (%2): \"%3\". Verifique a "
                          "codificação do arquivo.")
        .arg(QLatin1String(tag), character, TextExcerpt(text, 70));
}

// Past the bounds the clerk's windows keep: " (<tag> passa de <bound>)".
QString pastBound(const char* tag, const QString& bound) {
    return QStringLiteral(" (%1 passa de %2)").arg(QLatin1String(tag), bound);
}

// Reads the file; a refusal message when it cannot be read.
QString readInvoice(const QString& path, SupplierInvoice& invoice) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kLoadError + file.errorString();
    if (file.size() > kMaxFileBytes)
        return kLoadError + QStringLiteral("o arquivo tem mais de %1 MB, o que uma NF-e não tem")
                                .arg(kMaxFileBytes / (1024 * 1024));
    QString text;
    if (const QString error = decodedText(file.readAll(), text); !error.isEmpty())
        return kLoadError + error;
    const QString plain = withoutNamespace(text);
    nfe::TNFe nfe;
    nfe::TNFeR reader(nfe);
    reader.Leitor.Arquivo = plain;
    try {
        reader.ReadXml();
    } catch (const std::exception& e) {
        return kLoadError + QString::fromUtf8(e.what());
    }
    // The note's number as the file writes it: one to nine digits, which the
    // reader's whole number would take only the start of ("12AB" as 12).
    static const QRegularExpression kNoteNumber(QStringLiteral("^[0-9]{1,9}$"));
    const FileNumbers numbers = fileNumbers(plain);
    if (!kNoteNumber.match(numbers.nNF).hasMatch())
        return QStringLiteral("Número da nota (nNF) inválido: '%1'").arg(TextExcerpt(numbers.nNF));
    // A consumer's receipt is a sale to a person, never the shop's purchase.
    if (nfe.ide.mod == 65)
        return QStringLiteral("O arquivo é uma NFC-e (modelo 65), cupom de venda a consumidor, e "
                              "não uma nota de compra da loja: não foi importado.");
    if (nfe.ide.mod != 55)
        return QStringLiteral("O arquivo é de modelo %1 (mod): só se importa a NF-e de "
                              "fornecedor (modelo 55).")
            .arg(nfe.ide.mod);
    // An NF-e's series has up to three digits; the register's column takes
    // no more.
    if (nfe.ide.serie < 0 || nfe.ide.serie > 999)
        return QStringLiteral("Série da nota (serie) inválida: '%1'").arg(nfe.ide.serie);
    invoice.nNF = QString::number(nfe.ide.nNF);
    invoice.serie = QString::number(nfe.ide.serie);
    invoice.homologation = nfe.ide.tpAmb == nfe::TqvTipoAmbiente::taHomologacao;
    invoice.issuersEntry = nfe.ide.tpNF == nfe::TqvTpNF::tnEntrada;
    invoice.devolution = nfe.ide.finNFe == nfe::TqvFinNFe::finDevolucao;
    invoice.emissao = nfe.ide.dhEmi.date();
    invoice.document = nfe.emit.CNPJ_CPF;
    invoice.xNome = nfe.emit.xNome;
    invoice.xFant = nfe.emit.xFant;
    invoice.recipient = !nfe.dest.CNPJ_CPF.isEmpty() ? nfe.dest.CNPJ_CPF : nfe.dest.idEstrangeiro;
    for (const auto& [tag, text] :
         {std::pair{"CNPJ", &invoice.document}, std::pair{"xNome", &invoice.xNome},
          std::pair{"xFant", &invoice.xFant}})
        if (const QString refusal = refusedText(tag, *text); !refusal.isEmpty())
            return refusal;
    if (numbers.items.size() != std::size_t(nfe.det.Count()) ||
        numbers.vDup.size() != std::size_t(nfe.cobr.dup.Count()))
        return kLoadError + QStringLiteral("os itens (det/prod) ou as duplicatas (cobr/dup) da "
                                           "nota não se leem um a um");
    for (int i = 0; i < nfe.det.Count(); ++i) {
        const nfe::TProd& prod = nfe.det[i].prod;
        FileItem item;
        item.xProd = prod.xProd;
        item.cEAN = prod.cEAN;
        item.NCM = prod.NCM;
        item.unit = prod.uCom.left(3);
        for (const auto& [tag, text] : {std::pair{"xProd", &prod.xProd},
                                        std::pair{"NCM", &prod.NCM}, std::pair{"uCom", &prod.uCom}})
            if (const QString refusal = refusedText(tag, *text); !refusal.isEmpty())
                return refusal;
        item.quantityText = numbers.items[std::size_t(i)].qCom;
        // A purchase only brings goods in: a quantity of none or below none,
        // or an item worth less than nothing, would take stock or money out.
        // Past what the clerk's windows take is no shop's purchase.
        const QString quantityRefused =
            QStringLiteral("Quantidade inválida no produto: ") + TextExcerpt(item.xProd, 70);
        const QString valueRefused =
            QStringLiteral("Valor inválido no produto: ") + TextExcerpt(item.xProd, 70);
        if (const QString e = readNumber("qCom", item.quantityText, item.quantity); !e.isEmpty())
            return quantityRefused + e;
        if (const QString e = readNumber("vProd", numbers.items[std::size_t(i)].vProd, item.total);
            !e.isEmpty())
            return valueRefused + e;
        if (item.quantity <= 0.0)
            return quantityRefused;
        if (item.quantity > kMaxQuantity)
            return quantityRefused +
                   pastBound("qCom", FormatFloat(QStringLiteral("#,##0"), kMaxQuantity));
        if (item.total < 0.0)
            return valueRefused;
        if (item.total > kMaxAmount)
            return valueRefused + pastBound("vProd", FormatMoney(kMaxAmount));
        if (item.unitCost() > kMaxAmount)
            return valueRefused + pastBound("vProd / qCom", FormatMoney(kMaxAmount));
        invoice.items.push_back(item);
    }
    invoice.hasTotal = numbers.hasTotal;
    if (invoice.hasTotal)
        if (const QString e = readNumber("vNF", numbers.vNF, invoice.vNF); !e.isEmpty())
            return QStringLiteral("Valor total da nota inválido") + e;
    if (invoice.vNF < 0.0)
        return QStringLiteral("Valor total da nota inválido");
    if (invoice.vNF > kMaxAmount)
        return QStringLiteral("Valor total da nota inválido") +
               pastBound("vNF", FormatMoney(kMaxAmount));
    for (int i = 0; i < nfe.cobr.dup.Count(); ++i) {
        const nfe::TDupCollectionItem& dup = nfe.cobr.dup[i];
        if (const QString refusal = refusedText("nDup", dup.nDup); !refusal.isEmpty())
            return refusal;
        const QString refused =
            QStringLiteral("Valor inválido na duplicata: ") + TextExcerpt(dup.nDup);
        double value = 0.0;
        if (const QString e = readNumber("vDup", numbers.vDup[std::size_t(i)], value); !e.isEmpty())
            return refused + e;
        if (value < 0.0)
            return refused;
        if (value > kMaxAmount)
            return refused + pastBound("vDup", FormatMoney(kMaxAmount));
        invoice.duplicates.push_back({dup.nDup, dup.dVenc.date(), value});
    }
    return QString();
}

struct Supplier {
    int codigo = 0;
    QString fantasia;
};

const QString kAlreadyRegistered = QStringLiteral("Nota Fiscal já Cadastrada");

// A product's barcode as the file gives it: only a GTIN (8, 12, 13 or 14
// digits with its check digit) is one. A product without one is written
// "SEM GTIN"; a "0", a code cut short or too long, or all zeros would be a
// barcode that reads as another product, or as none, at the counter.
QVariant barcodeOf(const QString& cEAN) {
    const QString code = cEAN.trimmed();
    static const QRegularExpression zeros(QStringLiteral("^0+$"));
    if (!nfe::ValidateGtin(code).isEmpty() || zeros.match(code).hasMatch())
        return QVariant();
    return code;
}

// A name as `produtos` keeps it. One longer than its column cannot be kept
// whole: it is cut, and the cut ends in " #" and a mark drawn from the whole
// name, so that two goods whose names differ only past the width stay two
// products, and the same name is found again under what was stored.
QString storedProductName(Connection& c, const QString& name) {
    const ColumnInfo* column =
        c.tableInfo(QStringLiteral("produtos")).column(QStringLiteral("nome"));
    if (!column || column->fitted(name) == name)
        return name;
    const QByteArray digest =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).left(4);
    quint32 bits = 0;
    for (const char byte : digest)
        bits = (bits << 8) | quint8(byte);
    static const char kDigits[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    QString mark;
    for (int i = 0; i < 6; ++i, bits /= 32)
        mark.prepend(QLatin1Char(kDigits[bits % 32]));
    mark.prepend(QStringLiteral(" #"));
    ColumnInfo head = *column;
    head.maxChars = column->maxChars - int(mark.size());
    return head.fitted(name).trimmed() + mark;
}

// A document number as a message shows it: a CNPJ or CPF with its usual
// punctuation, anything else as it stands.
QString shownDocument(const QString& digits) {
    if (digits.size() == 14)
        return QStringLiteral("CNPJ ") +
               FormatMaskText(QStringLiteral("99.999.999/9999-99"), digits);
    if (digits.size() == 11)
        return QStringLiteral("CPF ") + FormatMaskText(QStringLiteral("999.999.999-99"), digits);
    return TextExcerpt(digits);
}

// Whether the note is the shop's purchase. Its own outgoing note (the shop
// as issuer) is refused, since its stock would rise by what it sold and the
// shop would become its own supplier. Asked about, in one question: a note
// of the authority's test environment, which has no fiscal value; an entry
// note of the supplier's own, which records goods it received; a return of
// goods; and a note addressed to anyone but the shop (another CNPJ, a
// person's CPF, a foreign buyer, or no recipient at all), since a shop may
// receive goods for a branch or in its owner's name. Without the shop's CNPJ
// on record there is nothing to tell the shop's notes by, and the shop is
// not asked about.
QString checkPurchase(Connection& c, const SupplierInvoice& invoice) {
    const QString shop = DocumentDigits(ShopParameters::read(c).heading.cnpj);
    if (!shop.isEmpty() && DocumentDigits(invoice.document) == shop)
        return QStringLiteral("A nota foi emitida pela própria loja (%1): é uma nota de saída, e "
                              "não uma compra; não foi importada.")
            .arg(shownDocument(shop));
    QStringList doubts;
    if (invoice.homologation)
        doubts << QStringLiteral("A nota foi emitida em homologação (tpAmb 2), ambiente de "
                                 "testes, e não tem valor fiscal (SEM VALOR FISCAL).");
    if (invoice.issuersEntry)
        doubts << QStringLiteral("A nota é de entrada (tpNF 0): o fornecedor a emitiu para "
                                 "mercadoria que ele recebeu, e não para uma venda à loja.");
    if (invoice.devolution)
        doubts << QStringLiteral("A nota é de devolução de mercadoria (finNFe 4), e não uma "
                                 "compra.");
    const QString recipient = invoice.recipient.trimmed();
    if (!shop.isEmpty() && DocumentDigits(recipient) != shop)
        doubts << (recipient.isEmpty()
                       ? QStringLiteral("A nota não indica destinatário, e pode não ser da loja "
                                        "(%1).")
                             .arg(shownDocument(shop))
                       : QStringLiteral("A nota é destinada a %1, e não à loja (%2).")
                             .arg(shownDocument(recipient), shownDocument(shop)));
    if (doubts.isEmpty() || dialogs::confirm(doubts.join(QLatin1Char('\n')) +
                                             QStringLiteral("\nImportar mesmo assim?")))
        return QString();
    return SupplierNfeImport::cancelled();
}

} // namespace

QString SupplierNfeImport::cancelled() {
    return QStringLiteral("Importação cancelada: nada foi gravado.");
}

QStringList SupplierNfeImport::ListarArquivos(const QString& folder) {
    QStringList names;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (entry.fileName().endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            names << entry.fileName();
    return names;
}

QString SupplierNfeImport::lockName() {
    return QStringLiteral("qv.nfe.import");
}

QString SupplierNfeImport::ImportarXMLNFe(const QString& path, const Progress& progress) {
    const auto say = [&](const QString& text) {
        if (progress)
            progress(text);
    };
    SupplierInvoice invoice;
    if (const QString refusal = readInvoice(path, invoice); !refusal.isEmpty())
        return refusal;
    Connection& c = dm_.ZConnection1;
    if (const QString refusal = checkPurchase(c, invoice); !refusal.isEmpty()) {
        if (refusal == cancelled())
            say(refusal);
        return refusal;
    }
    say(QStringLiteral("Importando Número da NF: ") + invoice.nNF);

    // One import at a time across the terminals: whether the supplier, its
    // note and the products are registered is read under the lock, after
    // whatever the import before it committed.
    const NamedLock importing(c, lockName());
    // An issuer of 11 digits is a person, registered by CPF.
    const bool person = invoice.document.size() == 11;
    const QString documentColumn = person ? QStringLiteral("cpf") : QStringLiteral("cnpj");
    const auto findSupplier = [&]() -> std::optional<Supplier> {
        if (invoice.document.isEmpty())
            return std::nullopt;
        QSqlQuery q = c.run(QStringLiteral("SELECT codigo, fantasia FROM fornecedores WHERE %1 = ? "
                                           "ORDER BY codigo LIMIT 1")
                                .arg(documentColumn),
                            {invoice.document});
        if (!q.next())
            return std::nullopt;
        return Supplier{q.value(0).toInt(), q.value(1).toString()};
    };
    const QDateTime now = Clock::now();

    const auto importOnce = [&]() -> QString {
        std::optional<Supplier> emitter = findSupplier();
        if (emitter && FiscalNotes::exists(
                           c, {invoice.nNF, QStringLiteral("E"), emitter->codigo, invoice.serie}))
            return kAlreadyRegistered;
        std::vector<AuditRow> audits;
        if (!emitter) {
            SupplierRow row;
            row.tipo = person ? QStringLiteral("F") : QStringLiteral("J");
            (person ? row.cpf : row.cnpj) = fields::textOrNull(invoice.document);
            row.nome = fields::textOrNull(invoice.xNome);
            row.fantasia = fields::textOrNull(invoice.xFant);
            emitter = Supplier{SupplierRows::post(dm_, row), invoice.xFant};
        }
        say(QStringLiteral("Importando Emitente: ") + invoice.xNome);

        std::vector<StockMovement> movements;
        movements.reserve(invoice.items.size());
        for (const FileItem& item : invoice.items) {
            const QString name = storedProductName(c, item.xProd);
            QSqlQuery found = c.run(
                QStringLiteral("SELECT codigo, undint FROM produtos WHERE nome = ? ORDER BY codigo "
                               "LIMIT 1"),
                {name});
            int produto = 0;
            QString undint;
            if (found.next()) {
                produto = found.value(0).toInt();
                undint = found.value(1).toString();
            } else {
                ProductRow row;
                row.servico = QStringLiteral("N");
                row.nome = name;
                // Bought to be sold: the counter takes it at once.
                row.ativo = QStringLiteral("S");
                row.codbarra = barcodeOf(item.cEAN);
                row.ncm = fields::textOrNull(item.NCM);
                row.undint = fields::textOrNull(item.unit);
                row.undext = fields::textOrNull(item.unit);
                row.compra = item.unitCost();
                row.qtdemb = 1.0;
                produto = ProductRows::post(dm_, row);
                undint = item.unit;
                audits.push_back(AuditRow::of(AuditRoutine::Produtos, codes::AuditInsertion, name,
                                              produto, QString(), item.unitCost()));
            }
            StockMovement m;
            m.data = now.date();
            m.TipoMov = codes::MovePurchase;
            m.Tipo = QString(QLatin1Char(codes::DirectionIn));
            m.produto = produto;
            m.und = undint;
            m.qtd = item.quantity;
            m.VlrUnit = item.unitCost();
            m.VlrTotal = item.total;
            m.documento = invoice.nNF;
            m.favorecido = emitter->codigo;
            m.local = QStringLiteral("1");
            m.nftipo = QStringLiteral("E");
            m.nfserie = invoice.serie;
            movements.push_back(m);
            say(QStringLiteral("Importando Produto: ") + item.xProd);
        }
        const std::vector<StockChange> changes = StockUpdate::moveStocks(c, movements);
        for (std::size_t i = 0; i < changes.size(); ++i)
            audits.push_back(AuditRow::of(
                AuditRoutine::Estoque, codes::AuditChange,
                changes[i].history(QStringLiteral("Entrada"), invoice.items[i].quantityText),
                changes[i].product, invoice.nNF));

        if (invoice.hasTotal) {
            FiscalNote note;
            note.tipo = QStringLiteral("E");
            note.favorecido = emitter->codigo;
            note.documento = invoice.nNF;
            note.emissao = invoice.emissao;
            note.recepcao = now.date();
            note.serie = invoice.serie;
            note.vlrcontabil = invoice.vNF;
            note.basecalculo = invoice.vNF;
            FiscalNotes::insert(c, note);
            audits.push_back(AuditRow::of(AuditRoutine::NotaFiscal, codes::AuditInsertion,
                                          invoice.nNF + QStringLiteral(" - ") + emitter->fantasia,
                                          emitter->codigo, kImported, invoice.vNF));
            say(QStringLiteral("Importando N.F: ") + invoice.nNF + QStringLiteral(" - ") +
                emitter->fantasia);
        }

        std::vector<PayableTitle> payables;
        const QString hora = now.time().toString(RegionalSettings::current().longTimeFormat);
        for (const FileDuplicate& dup : invoice.duplicates) {
            PayableTitle t;
            t.fornecedor = emitter->codigo;
            t.fixa = QStringLiteral("N");
            t.tipo = QString(codes::PayBankSlip);
            t.doc = invoice.nNF + QLatin1Char('-') + dup.nDup;
            t.emissao = invoice.emissao;
            t.vencto = dup.dVenc.isValid() ? QVariant(dup.dVenc) : QVariant();
            t.valor = dup.vDup;
            t.Operador = session().userName();
            t.Data_Operacao = now.date();
            t.Hora_Operacao = hora;
            t.vale = QStringLiteral("N");
            t.nfserie = invoice.serie;
            payables.push_back(t);
            audits.push_back(AuditRow::of(AuditRoutine::DocPagar, codes::AuditInsertion,
                                          invoice.nNF + QLatin1Char(' ') + emitter->fantasia,
                                          emitter->codigo, kImported, dup.vDup));
        }
        PayableTitles::insert(c, payables);
        if (!payables.empty())
            say(QStringLiteral("Importando Faturas: ") + invoice.nNF + QStringLiteral(" - ") +
                emitter->fantasia);
        AuditRow::writeAll(dm_, audits);
        return QString();
    };

    QString refusal;
    try {
        refusal = RunTransaction(c, importOnce);
    } catch (const DatabaseError& e) {
        // The same note registered meanwhile by a window that does not
        // import: the table's key refuses it, and nothing of the file stays.
        if (e.nativeCode() != QLatin1String("1062"))
            throw;
        refusal = kAlreadyRegistered;
    }
    if (!refusal.isEmpty())
        return refusal;
    say(QStringLiteral("Importação Finalizada"));
    return QString();
}

} // namespace qv
