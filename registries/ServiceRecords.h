#pragma once
#include "registries/RegistryRecords.h"

#include <QString>

namespace qv {

// What the services panel holds for a new service; the money texts are
// read as the clerk's amounts are (ReadTypedMoney: two decimals at most, never below zero), the
// hours are 4 digits hhmm.
struct ServiceData {
    QString nome;
    QString und;
    QString venda;
    QString vlroticas;
    QString tempo;
};

// Steps of the services registry: services are the `produtos` rows with
// `servico` 'S', listed in `dm.produtos`.
class ServiceRecords : public RegistryRecords {
public:
    explicit ServiceRecords(Tdm& dm);
    static const RegistryTable& registry();

    // Every service by name, or those whose name holds `text`.
    void listServices();
    void searchName(const QString& text);

    enum class SaveOutcome { Saved, Incomplete, NameExists };
    // Inserts the service with its audit row 'I', both or neither, then
    // lists every service positioned on it. A name that a product or a
    // service already has is refused.
    SaveOutcome save(const ServiceData& data, int* savedCode = nullptr);

    enum class Price { Shop, Optics };
    // Sets one price of the service, with its audit row 'A'.
    void changePrice(int code, Price price, const QString& typed);
    // Renames the service, with its audit row 'A'; false (nothing written)
    // when another row already has the name.
    bool rename(int code, const QString& name);

    static inline const QString NameExistsMessage = QStringLiteral("Serviço já Cadastrado");

private:
    bool nameTaken(const QString& name, int exceptCode) const;
    void changeColumn(int code, const QString& column, const QVariant& value,
                      const QString& historico);
};

} // namespace qv
