/*
 * Turns print requests into calls on the report forms: notes go to the layout chosen by TipoDANFE,
 * events and number voidings to forms of their own. What gets printed comes from the caller's note
 * or from the component returned by QvNFe(), and is used through pointers and references that this
 * class does not own. Each PDF method first empties arquivoPDF_ and then records the names it
 * produced, separated by CR LF when there are several, so a caller should read the result before
 * the next PDF call.
 */
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/TfrlDANFeEventoRL.h"
#include "nfe/issuing/danfe/TfrlDANFeRLPaisagem.h"
#include "nfe/issuing/danfe/TfrlDANFeRLRetrato.h"
#include "nfe/issuing/danfe/TfrlDANFeRLSimplificado.h"
#include "nfe/issuing/danfe/TfrmNFeDAInutRL.h"
#include "nfe/model/TNFe.h"
#include "nfe/services/component/TQvNFe.h"

namespace qv::nfe {

QString TFonte::Familia() const {
    switch (Nome) {
    case TNomeFonte::nfCourierNew:
        return QStringLiteral("Courier New");
    case TNomeFonte::nfArial:
        return QStringLiteral("Arial");
    case TNomeFonte::nfTimesNewRoman:
        // Times New Roman shares the return after the switch, which also catches a value outside
        // the enum, so the family name is never empty.
        break;
    }
    return QStringLiteral("Times New Roman");
}

TQvNFeDANFeRL::TQvNFeDANFeRL() = default;
TQvNFeDANFeRL::~TQvNFeDANFeRL() = default;

// In portrait a request for true is dropped without notice, so set TipoDANFE first and this option
// afterwards.
void TQvNFeDANFeRL::SetExibeEAN(bool value) {
    exibeEAN_ = TipoDANFE() == TqvTipoImpressao::tiRetrato ? false : value;
}

// Switching to portrait clears the EAN flag for good: going from landscape to portrait and back
// leaves it false until SetExibeEAN(true) is called again.
void TQvNFeDANFeRL::SetTipoDANFE(TqvTipoImpressao value) {
    TQvNFeDANFEClass::SetTipoDANFE(value);
    if (value == TqvTipoImpressao::tiRetrato)
        exibeEAN_ = false;
}

QString TQvNFeDANFeRL::ClassName() const {
    return QStringLiteral("TQvNFeDANFeRL");
}

// Returns a function that builds the form, not a form, so the printing code can create one for
// whichever note it is handling. The lambdas capture nothing and therefore do not depend on this
// object's lifetime.
TfrlDANFeRLClass TQvNFeDANFeRL::Layout() const {
    switch (TipoDANFE()) {
    case TqvTipoImpressao::tiPaisagem:
        return [](TNFe& nfe, TQvNFeDANFeRL& p) -> std::unique_ptr<TfrlDANFeRL> {
            return std::make_unique<TfrlDANFeRLPaisagem>(nfe, p);
        };
    case TqvTipoImpressao::tiSimplificado:
        return [](TNFe& nfe, TQvNFeDANFeRL& p) -> std::unique_ptr<TfrlDANFeRL> {
            return std::make_unique<TfrlDANFeRLSimplificado>(nfe, p);
        };
    // Portrait is also the fallback, so a new TqvTipoImpressao value prints as portrait until it
    // gets a case here.
    default:
        return [](TNFe& nfe, TQvNFeDANFeRL& p) -> std::unique_ptr<TfrlDANFeRL> {
            return std::make_unique<TfrlDANFeRLRetrato>(nfe, p);
        };
    }
}

// A given note is used alone, even when others are loaded. Without one, all loaded notes are taken
// in list order, and without a component the result is empty. The pointers lead into the
// component's list, so use them before that list changes.
std::vector<TNFe*> TQvNFeDANFeRL::Notas(TNFe* nfe) const {
    std::vector<TNFe*> notes;
    if (nfe) {
        notes.push_back(nfe);
    } else if (TQvNFe* component = QvNFe()) {
        for (int i = 0; i < component->NotasFiscais.Count(); ++i)
            notes.push_back(&component->NotasFiscais.NoteAt(i).Document);
    }
    return notes;
}

void TQvNFeDANFeRL::ImprimirDANFE(TNFe* nfe) {
    TfrlDANFeRL::ImprimirNotas(Layout(), *this, Notas(nfe));
}

// The folder and the name are simply joined, so PathPDF() has to bring its own trailing separator.
// With no NomeDocumento, an Id of "NFe3524" gives "3524-nfe.pdf" in that folder.
QString TQvNFeDANFeRL::NomePDF(const TNFe& nfe) {
    const QString folder = PathPDF();
    if (!NomeDocumento().isEmpty())
        return folder + NomeDocumento();
    return folder + OnlyDigits(nfe.infNFe.Id) + QStringLiteral("-nfe.pdf");
}

void TQvNFeDANFeRL::ImprimirDANFEPDF(TNFe* nfe) {
    // Cleared before the early return, so a call with nothing to print does not leave the previous
    // call's names behind.
    arquivoPDF_.clear();
    const std::vector<TNFe*> notes = Notas(nfe);
    // The single-name branch below calls notes.front(), which needs at least one note.
    if (notes.empty())
        return;
    if (!NomeDocumento().isEmpty()) {
        // One name for all: the notes go one after another into that file
        // rather than each replacing the one before.
        const QString name = NomePDF(*notes.front());
        TfrlDANFeRL::GerarPDFNotas(Layout(), *this, notes, name);
        arquivoPDF_ = name;
        return;
    }
    for (TNFe* note : notes) {
        const QString name = NomePDF(*note);
        TfrlDANFeRL::GerarPDFNota(Layout(), *this, *note, name);
        // The separator goes before each name except the first: two notes give "1-nfe.pdf", CR LF,
        // "2-nfe.pdf", with nothing trailing.
        if (!arquivoPDF_.isEmpty())
            arquivoPDF_ += QStringLiteral("\r\n");
        arquivoPDF_ += name;
    }
}

// A note passed by the caller is returned without comparing its key, so it accompanies each event
// of the request. A null result is a normal outcome that the event form accepts.
TNFe* TQvNFeDANFeRL::NotaDoEvento(TNFe* nfe, const QString& chNFe) const {
    if (nfe)
        return nfe;
    TQvNFe* component = QvNFe();
    if (!component)
        return nullptr;
    // Both keys are cut down to digits before comparing, so an Id of "NFe3524" matches a chNFe of
    // "3524". The first match in list order wins.
    const QString key = OnlyDigits(chNFe);
    for (int i = 0; i < component->NotasFiscais.Count(); ++i) {
        TNFe& note = component->NotasFiscais.NoteAt(i).Document;
        if (OnlyDigits(note.infNFe.Id) == key)
            return &note;
    }
    return nullptr;
}

void TQvNFeDANFeRL::ImprimirEVENTO(TNFe* nfe) {
    // The events live in the component, so it is needed even when the caller supplies the note.
    TQvNFe* component = QvNFe();
    if (!component)
        return;
    TInfEventoCollection& events = component->EventoNFe.Evento;
    for (int i = 0; i < events.Count(); ++i)
        TfrlDANFeEventoRL::ImprimirEventoRL(*this, events[i],
                                            NotaDoEvento(nfe, events[i].InfEvento.chNFe));
}

void TQvNFeDANFeRL::ImprimirEVENTOPDF(TNFe* nfe) {
    arquivoPDF_.clear();
    TQvNFe* component = QvNFe();
    if (!component)
        return;
    TInfEventoCollection& events = component->EventoNFe.Evento;
    for (int i = 0; i < events.Count(); ++i) {
        const QString name =
            PathPDF() + (NomeDocumento().isEmpty() ? OnlyDigits(events[i].InfEvento.Id) +
                                                         QStringLiteral("-procEventoNFe.pdf")
                                                   : NomeDocumento());
        TfrlDANFeEventoRL::GerarPDFEventoRL(*this, events[i],
                                            NotaDoEvento(nfe, events[i].InfEvento.chNFe), name);
        if (!arquivoPDF_.isEmpty())
            arquivoPDF_ += QStringLiteral("\r\n");
        arquivoPDF_ += name;
    }
}

void TQvNFeDANFeRL::ImprimirINUTILIZACAO(TNFe* nfe) {
    if (TQvNFe* component = QvNFe())
        TfrmNFeDAInutRL::ImprimirInutRL(*this, component->InutNFe, nfe);
}

void TQvNFeDANFeRL::ImprimirINUTILIZACAOPDF(TNFe* nfe) {
    arquivoPDF_.clear();
    TQvNFe* component = QvNFe();
    if (!component)
        return;
    TinutNFe& inut = component->InutNFe;
    // The request's own Id comes first; the Id in the returned result stands in when the request
    // has none.
    const QString id = !inut.Id.isEmpty() ? inut.Id : inut.RetInutNFe.Id;
    const QString name =
        PathPDF() + (NomeDocumento().isEmpty() ? OnlyDigits(id) + QStringLiteral("-procInutNFe.pdf")
                                               : NomeDocumento());
    TfrmNFeDAInutRL::GerarPDFInutRL(*this, inut, nfe, name);
    // Recorded after the PDF has been generated, so an exception there leaves arquivoPDF_ empty.
    arquivoPDF_ = name;
}

} // namespace qv::nfe
