#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class Tdm;

// Finishing started orders, in service ("O.S.") and at the laboratory
// ("O.T."), by the responsible technician.
class OrderFinishing {
public:
    explicit OrderFinishing(Tdm& dm) : dm_(dm) {}

    // Every user's name, in the users' order, for the technician list.
    QStringList technicians();
    // The `usuarios` code of the user whose name is exactly `name`.
    std::optional<int> technician(const QString& name);

    enum class Outcome { Finished, NoTechnician, NotStarted };
    // "Ordem de Serviço Finalizada" / "Atendimento Finalizado": nothing is
    // written unless the name is exactly a user's and the order is started
    // and not yet released. `hora` is the command's time "hh:mm:ss".
    Outcome finish(int pedido, const QString& technicianName, const QString& hora);

private:
    Tdm& dm_;
};

} // namespace qv
