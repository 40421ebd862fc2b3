#pragma once
#include "nfe/issuing/IssuedItems.h"
#include "nfe/issuing/NoteOperations.h"
#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/Fixed4.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace qv::nfe {

// One title of a sale billed by its NF-e: its due date and what it brings
// in (its net value).
struct Instalment {
    QDate vencto;
    Fixed4 liquido;

    // The duplicate's number of the instalment at `index` (0 is "001").
    static QString number(qsizetype index) {
        return QStringLiteral("%1").arg(index + 1, 3, 10, QLatin1Char('0'));
    }
};

// One kind a sale was paid in, as its note declares it: the form the kind is
// declared in and what it paid; the kind's description where the form is
// "other"; whether the titles its buyer owes are the NF-e's duplicates.
struct KindPayment {
    QString formapagto;
    TqvTPag tPag = TqvTPag::fpDinheiro;
    Fixed4 vPag;
    QString xPag;
    bool billed = false;
};

// The texts of the issuing windows' fields that the note builds read, one
// member per field under the field's own name. The windows copy their edits
// to and from it; the hand-offs fill it; the builds read only it, so they
// run without a window. Numbers are texts with the shop's decimal comma.
// A figure is what the document, its titles or the clerk gave: a field no
// one filled stays empty.
struct IssuingFields {
    // "Emitente": the shop.
    QString edtEmitCNPJ, edtEmitIE, edtEmitRazao, edtEmitFantasia, edtEmitFone, edtEmitCEP,
        edtEmitLogradouro, edtEmitNumero, edtEmitComp, edtEmitBairro, edtEmitCodCidade,
        edtEmitCidade, edtEmitUF;
    // "Regime": 0 "Normal" (CRT 3), 1 "Simples" (CRT 1), 2 "Simples - excesso
    // de receita bruta" (CRT 2).
    int rbCRT = 1;

    // "Destinatário".
    QString edtDestCNPJ, edtDestIE, edtDestRazao, edtDestFantasia, edtDestFone, edtDestCEP,
        edtDestLogradouro, edtDestNumero, edtDestComp, edtDestBairro, edtDestCodCidade,
        edtDestCidade, edtDestUF;
    // 0 "1-Possui IE", 1 "2-ISENTO", 2 "9-Não possui IE".
    int cbIndIEDest = 0;

    // "NFe".
    QString edNatureza = QStringLiteral("VENDA DENTRO DO ESTADO");
    QString edModelo = QStringLiteral("65");
    QString edSerie = QStringLiteral("99");
    QString edNota;
    QString edEmissao;
    QString cbPagamento = QStringLiteral("0 - À vista");
    QString edCfop = QStringLiteral("5102");
    QString edBaseIcms, edValorIcms, edValorProdutos, edValorNota;
    // 0 "0 - Entrada", 1 "1 - Saída".
    int cbtipo = 1;
    QString cbfinalidade = QStringLiteral("1-SAÍDA");
    QString cbImpressao;

    // "Produtos": the movement type of the items and the ICMS rate.
    QString lbtipo = QStringLiteral("lbtipo");
    QString edAliquota;

    // "Transportadora": 0 "0 - Emitente", 1 "1 - Destinatário",
    // 2 "2 - Terceiros", 3 "9 - Sem frete".
    int cbfreteconta = 0;
    QString edrazaotransp, edcnpjcpftransp, edietransp, edendtransp, edcidadetransp, eduftransp;
    QString edplaca, edufplaca, edcodantt;
    QString edqtdtransp, edespecietransp, edmarcatransp, ednrtransp;
    QString edpesoBtransp = QStringLiteral("0");
    QString edpesoLtransp = QStringLiteral("0");

    // "Fatura": the sale's titles the hand-off found, or what the clerk
    // types for a note "1 - À prazo" that has none.
    QString ednrfatura, edvlrfatura, edvlrdescfatura, edvlrliqfatura, edvenctofatura;
    // The titles the sale's buyer owes, in their order: billed each as a
    // duplicate in place of the single instalment above. None for a note not
    // made from a sale's titles; never a card operator's titles.
    QList<Instalment> parcelas;
    // How the sale was paid, kind by kind: a note made from a sale declares
    // these in place of the window's "Pagamento", and bills `parcelas`. None
    // for a note not made from a sale.
    QList<KindPayment> pagamentos;

    // Not a field: the items of the document ("lbvenda", "lbtipo") as read
    // when the fields were filled, which the window shows the ICMS of
    // whatever rate or regime is chosen; none when not read yet. The build
    // reads the items again when it makes the note.
    std::shared_ptr<const std::vector<IssuedItem>> itens;

    QString memoObs;
    QString edchaveNE; // key of the note of the goods a return gives back
    QString lbvenda;   // the sale number or the stock document number

    // Not a field: the party the note names, whom the register's note
    // names: the sale's buyer; the stock document's party (a supplier of an
    // entry document, else a client); a client's return's buyer.
    int cliente = 0;
    // Not a field: the stock document's party as its rows carry it, with
    // its number and type the document's key (a client's return's rows
    // carry the return payee); none for a sale.
    std::optional<int> favorecido;

    // The designed texts of each window.
    static IssuingFields nfce() { return {}; }
    static IssuingFields nfe() {
        IssuingFields f;
        f.edModelo = QStringLiteral("55");
        return f;
    }

    // The note bills the invoice the clerk types in "Fatura": one not made
    // from a sale (whose note is paid as the sale was), "1 - À prazo".
    bool billsTypedInvoice() const {
        return pagamentos.isEmpty() && cbPagamento == termPaymentText();
    }
    static QString termPaymentText() { return QStringLiteral("1 - À prazo"); }

    // A return (an "SD" exit, an "ED" or "EN" entry by return) refers to the
    // note of the goods returned.
    bool isReturn() const { return NoteOperations::isReturnKind(lbtipo); }
    // The note's purpose is a return (finNFe 4), whatever its document.
    bool returnPurpose() const { return cbfinalidade == returnPurposeText(); }
    static QString returnPurposeText() { return QStringLiteral("4-DEVOLUÇÃO"); }
};

} // namespace qv::nfe
