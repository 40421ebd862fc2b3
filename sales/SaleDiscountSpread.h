#pragma once
#include <QLatin1StringView>
#include <QStringList>
#include <vector>

namespace qv {

class Tdm;

// Spreads the discount of closed sales over their sale exits ('SV'
// movements): each exit's value becomes its gross (`qtd` × `VlrUnit`) less
// its share of the discount, the share being the sale's discount percentage
// of the gross to the cent and the last exit taking what is left, so that
// the values add up to the sale's total, and each row's `desconto` is its
// share. A sale whose exits carry its discount already (the closing spread
// it: each exit below its gross by a share, the shares adding up to the
// discount to the cent) is left as it is: the closing's spread is the one
// the sale's note declares and its returns refund, whenever they come.
// Working from the gross, a second run changes nothing; bonus exits ('SB')
// keep their value.
class SaleDiscountSpread {
public:
    // The gross value of one exit and its value after the spread.
    struct Exit {
        double gross = 0.0;
        double net = 0.0;
    };

    // The spread of one sale run by name (the invoice issuing spreads the
    // sale it issues), with the sale's number under kVendaI.
    static constexpr QLatin1StringView kCommand{"AtualizarDescontoItens"};
    static constexpr QLatin1StringView kVendaI{"vendaI"};

    explicit SaleDiscountSpread(Tdm& dm) : dm_(dm) {}

    // One sale, by number.
    void AtualizarDescontoItens(const QString& vendaI);
    // Several sales (the sales of a list) in one transaction, with a fixed
    // number of statements whatever their count, but for the exits of a
    // product a sale holds in several rows (an older program wrote a sale
    // so): each is written by what it holds, in one statement of its own.
    void spread(const QStringList& vendas);

    // The net values of a sale's exits, given their gross values, the sale's
    // discount and its subtotal.
    static std::vector<double> netValues(const std::vector<double>& gross, double desconto,
                                         double subtotal);

private:
    Tdm& dm_;
};

} // namespace qv
