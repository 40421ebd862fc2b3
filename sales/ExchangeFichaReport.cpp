/*
 * Lays out the whole ficha in the constructor, from values already gathered, so printing needs no
 * database. Three bands follow each other: a page header with fixed positions, a detail band with
 * the description, and its child band with the notes and signatures. Each band counts its
 * positions from its own top.
 */
#include "sales/ExchangeFichaReport.h"
#include "books/RollLayout.h"
#include "sales/SaleReceiptReport.h"

namespace qv {

namespace {
QString answer(const char* question, bool yes) {
    return QString::fromUtf8(question) + (yes ? QStringLiteral(" Sim") : QStringLiteral(" Não"));
}
// Wraps a text that is already known as the value function a memo takes. The text is captured by
// copy, so it does not depend on the ficha outliving the constructor.
Report::ValueFn fixed(const QString& text) {
    return [text](const ReportContext&) { return QVariant(text); };
}
} // namespace

ExchangeFichaReport::ExchangeFichaReport(const ExchangeFicha& f)
    : Report(QStringLiteral("Visualizar Impressão")) {
    // The paper comes first: the content width read next, on which the positions below depend,
    // belongs to the page it sets up.
    RollLayout::paper(*this);
    const double width = page().contentWidth();
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;

    auto& head = pageHeader(64);
    SaleReceiptReport::shopHeader(head, f.shop);
    head.label(QStringLiteral("FICHA DE TROCA / RECLAMAÇÃO"), {0, 13, width, 4})
        .bold()
        .align(centre);
    head.line({0, 17.5}, {width, 17.5});
    RollLayout::clientLines(head, 19, f.clienteNome, {f.clienteCpf}, f.clienteFone);
    head.line({0, 32}, {width, 32});
    head.label(QStringLiteral("ATENDIMENTO Nº :"), {0, 33, 24, 3.5});
    head.label(f.vendaI, {24, 33, 24, 3.5}).name(QStringLiteral("vendaI"));
    head.label(QStringLiteral("Data:"), {48, 33, 8, 3.5});
    head.label(f.data.toString(QStringLiteral("dd/MM/yyyy")), {56, 33, width - 56, 3.5});
    const std::pair<const char*, QString> purchase[] = {
        {"COMPRA", f.compra}, {"LOCAL", f.local}, {"PRODUTO", f.produto}};
    // The three purchase lines stand at 37.5, 41.5 and 45.5, which leaves `y` at 49.5. After the
    // extra 1 the answers stand at 50.5, 54.5 and 58.5; the last ends at 62, above the rule at
    // 63.5 in a band of 64. Another line would need a taller band and a lower rule.
    double y = 37.5;
    for (const auto& [caption, value] : purchase) {
        head.label(QString::fromUtf8(caption), {0, y, 14, 3.5});
        head.label(QStringLiteral(":"), {14, y, 2, 3.5});
        // Clipped because the next line starts only 4 further down, and a product name may be
        // longer than the width.
        head.label(value, {16, y, width - 16, 3.5}).clip();
        y += 4;
    }
    y += 1;
    // The bad-use answer is kept with the others but not printed.
    for (const QString& line :
         {answer("USOU O PRODUTO?", f.usouProduto), answer("PRODUTO EM GARANTIA?", f.garantia),
          answer("DEFEITO DE FÁBRICA?", f.defeitoFabrica)}) {
        head.label(line, {0, y, width, 3.5});
        y += 4;
    }
    head.line({0, 63.5}, {width, 63.5});

    auto& body = detail(6);
    body.memo(fixed(f.descricao), {0, 1, width, 4}).name(QStringLiteral("descricao"));

    auto& notes = child(body, 52);
    notes.line({0, 1}, {width, 1});
    notes.label(QStringLiteral("OBSERVAÇÕES:"), {0, 2, width, 3.5}).bold();
    notes.memo(fixed(QStringLiteral("1. Conforme o art. 18, §1º da lei 8078/90 (CDC), o prazo "
                                    "para sanar vício no produto é de no máximo 30 dias. ")),
               {0, 6, width, 3.5});
    notes.memo(fixed(QStringLiteral("2. Os produtos constantes neste documento estarão "
                                    "disponíveis para retirada no prazo de até 120 dias da sua "
                                    "data de emissão. Após este prazo eles serão doados ou "
                                    "inutilizados.")),
               {0, 16, width, 3.5});
    // Each signature line takes 45% of the width, with a gap of 10% between them; the captions
    // below use the same shares to stay centred under their lines.
    notes.line({0, 40}, {width * 0.45, 40});
    notes.line({width * 0.55, 40}, {width, 40});
    notes.label(QStringLiteral("CLIENTE"), {0, 41, width * 0.45, 3.5}).align(centre);
    notes.label(f.atendente, {width * 0.55, 41, width * 0.45, 3.5}).align(centre);
}

} // namespace qv
