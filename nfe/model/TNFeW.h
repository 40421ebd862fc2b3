#pragma once

#include "nfe/model/DFeSettingEnums.h"
#include "nfe/model/TGerador.h"
#include "nfe/model/TNFe.h"

#include <QString>

namespace qv::nfe {

// Writes one NF-e (model 55) or NFC-e (model 65) held in a TNFe as the XML
// of layout 4.00, with the branches of layouts 2.00, 3.00 and 3.10 that the
// document's own version selects. Problems of content never stop the
// writing: each becomes an alert in Gerador.ListaDeAlertas, and WriteXml
// reports success only when there is none.
class TNFeW {
public:
    // Options of the document writer (not those of the field writer).
    class TGeradorOpcoes {
    public:
        bool GerarTagIPIparaNaoTributado() const { return true; }
        bool GerarTXTSimultaneamente = false;
        bool NormatizarMunicipios = false;
        TqvTagAssinatura GerarTagAssinatura = TqvTagAssinatura::taSomenteSeAssinada;
        QString PathArquivoMunicipios;
        bool ValidarInscricoes() const { return false; }
        bool ValidarListaServicos() const { return false; }
        bool CamposFatObrigatorios = true;
        TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    };

    explicit TNFeW(TNFe& nfe);
    TNFeW(const TNFeW&) = delete;
    TNFeW& operator=(const TNFeW&) = delete;

    TGerador Gerador;
    TNFe& NFe;
    TGeradorOpcoes Opcoes;
    int IdCSRT = 0;
    QString CSRT; // secret token; only its hash is written

    // Writes the whole document into Gerador.ArquivoFormatoXML; true when no
    // alert was recorded.
    bool WriteXml();

private:
    // State of one writing.
    double m_versao = 2.0;
    bool m_rate4 = false; // rates with four decimals (layout 3.10 and later)
    QString m_versionText;
    QString m_key;

    // Field helpers: every field goes through the field writer with the
    // description of its tag.
    void Field(TFieldKind kind, const char* id, const char* tag, int min, int max, int occurrence,
               const QVariant& value);
    void Amount(const char* id, const char* tag, int occurrence, Fixed4 value, int decimals = 2,
                int min = 1, int max = 15);
    void Rate(const char* id, const char* tag, int occurrence, Fixed4 value);
    void Alert(const char* id, const char* tag, const QString& message);
    void Invalid(const char* id, const char* tag);
    void LimitAlert(const char* id, const char* tag, int count, int limit);
    bool Forced() const;
    static bool Blank(const QString& text) { return text.trimmed().isEmpty(); }

    void WriteGroups();
    void WriteInfNFeSupl();
    void WriteSignature();
    QString ProtocolText() const;

    // Identification and parties.
    void WriteIde();
    void WriteNFref();
    void WriteEmit();
    void WriteAvulsa();
    void WriteDest();
    void WriteRetirada();
    void WriteEntrega();
    void WriteAutXML();
    struct AddressValues;
    void WriteAddress(char letter, int firstId, bool issuer, const AddressValues& address);
    void WriteLocal(const TLocal& place, const char* group, char letter, bool normalise);
    void NormalizeAddressPlace(int& code, QString& name, QString& uf, int country) const;

    // Items.
    void WriteDet(int item);
    void WriteProd(int item);
    void WriteDI(int item, int di);
    void WriteDetExport(int item);
    void WriteRastro(int item);
    void WriteVeicProd(int item);
    void WriteMed(int item);
    void WriteArma(int item);
    void WriteComb(int item);
    void WriteImpostoDevol(int item);

    // Taxes of an item.
    void WriteImposto(int item);
    void WriteICMS(int item);
    void WriteIPI(int item);
    void WriteII(int item);
    void WritePIS(int item);
    void WritePISST(int item);
    void WriteCOFINS(int item);
    void WriteCOFINSST(int item);
    void WriteISSQN(int item);
    void WriteICMSUFDest(int item);
    struct ContributionTax;
    struct ContributionValues;
    static const ContributionTax kPis;
    static const ContributionTax kCofins;
    void WriteContribution(const ContributionTax& tax, const ContributionValues& values);
    void WriteContributionST(const ContributionTax& tax, const ContributionValues& values);

    // Totals and closing groups.
    void WriteTotal();
    void WriteTransp();
    void WriteCobr();
    void WritePag();
    void WriteInfIntermed();
    void WriteInfAdic();
    void WriteExporta();
    void WriteCompra();
    void WriteCana();
    void WriteInfRespTec();
    void WriteVeiculo(const TVeiculo& vehicle, const char* group, const char* const ids[4]);
    template <class Item>
    void WriteObservations(const TCollection<Item>& list, const char* group, const char* groupId,
                           const char* attributeId, const char* textId, bool trimAttribute);
};

} // namespace qv::nfe
