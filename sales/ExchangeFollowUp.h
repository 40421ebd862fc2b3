#pragma once
#include "platform/db/Query.h"

#include <QString>

namespace qv {

class Tdm;

// Following exchange and complaint attendances: the list searched by
// number, by client name or whole, and the commands on one attendance
// (resolution, delivery, credit), each in one transaction with its audit
// row, after which the list is read again and left on that attendance.
class ExchangeFollowUp {
public:
    enum class Search { Atendimento, Nome, Geral };

    explicit ExchangeFollowUp(Tdm& dm);
    ~ExchangeFollowUp();

    // The attendances found, with the client's short name (`contato`) and
    // the product's name (`nome`); empty until the first search.
    Query& list() { return list_; }
    void search(Search mode, const QString& text);

    // Whether the logged-in user may resolve and grant credits: level '5'
    // in the users area.
    bool isManager();

    // Records the resolution (today's date and the text). Refused with
    // "Contate a Diretoria!!!" to anyone but a manager.
    void resolve(const QString& vendaI, const QString& solucao);
    // Records that the product went back to the client today.
    void deliver(const QString& vendaI);
    // Grants the client a credit of the typed amount: a "CRED/DEB" audit row
    // and a line appended to the resolution text. Managers only; an amount
    // with no digit raises the amount parser's error. Returns the amount.
    double credit(const QString& vendaI, const QString& typedValue);

private:
    // The client of the attendance, its row locked; throws when there is
    // no such attendance.
    int lockedClient(const QString& vendaI, QString* solucao = nullptr);
    void requireManager();
    void relist(const QString& vendaI);
    Tdm& dm_;
    Query list_;
    Search mode_ = Search::Geral;
    QString text_;
    bool searched_ = false;
};

} // namespace qv
