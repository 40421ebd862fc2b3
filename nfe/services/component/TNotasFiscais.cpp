#include "nfe/services/component/TNotasFiscais.h"

#include "nfe/services/component/DanfePrinter.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/component/XmlFileText.h"

#include <QFile>

namespace qv::nfe {

namespace {

// The end of a wrapper (nfeProc, procNFe) searched from `from`, remembered
// between calls so that the whole text is searched once: a position behind
// `from` is searched again, a wrapper never found is not.
class WrapperEnd {
public:
    explicit WrapperEnd(const QString& tag) : tag_(tag) {}
    qsizetype At(const QString& text, qsizetype from) {
        if (found_ != -1 && found_ < from)
            found_ = text.indexOf(tag_, from);
        return found_;
    }
    qsizetype Length() const { return tag_.size(); }

private:
    QString tag_;
    qsizetype found_ = -2; // not searched yet
};

} // namespace

NotaFiscal& TNotasFiscais::AppendNote() {
    notes_.push_back(std::make_unique<NotaFiscal>(owner_));
    return *notes_.back();
}

void TNotasFiscais::GenerateAllXml() {
    for (auto& note : notes_)
        note->GenerateXml();
}

void TNotasFiscais::SignAllNotes() {
    for (auto& note : notes_)
        note->Sign();
}

void TNotasFiscais::ValidateAllNotes() {
    for (auto& note : notes_)
        note->Validate();
}

void TNotasFiscais::CheckDanfeLinked() const {
    if (!owner_.DANFE())
        throw EQvNFeException(QStringLiteral("Componente DANFE não associado."));
}

void TNotasFiscais::PrintAllNotes() {
    CheckDanfeLinked();
    owner_.DANFE()->ImprimirDANFE(nullptr);
}

void TNotasFiscais::PrintAllNotesToPdf() {
    CheckDanfeLinked();
    owner_.DANFE()->ImprimirDANFEPDF(nullptr);
}

bool TNotasFiscais::LoadNotesFromText(const QString& input, bool regenerate) {
    const QString text = WithoutDeclaration(input);
    const QString noteEnd = QStringLiteral("</NFe>");
    WrapperEnd nfeProc(QStringLiteral("</nfeProc>"));
    WrapperEnd procNFe(QStringLiteral("</procNFe>"));

    qsizetype pos = 0;
    qsizetype end = text.indexOf(noteEnd);
    while (end >= 0) {
        // A note ends with its wrapper when the wrapper closes before the
        // next note does; else with its own end tag.
        const qsizetype next = text.indexOf(noteEnd, end + noteEnd.size());
        const qsizetype limit = next < 0 ? text.size() : next;
        qsizetype stop = end + noteEnd.size();
        if (const qsizetype at = nfeProc.At(text, end); at >= 0 && at < limit)
            stop = at + nfeProc.Length();
        else if (const qsizetype at2 = procNFe.At(text, end); at2 >= 0 && at2 < limit)
            stop = at2 + procNFe.Length();

        const QString piece = text.mid(pos, stop - pos);
        pos = stop;
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        end = next;

        NotaFiscal& note = AppendNote();
        try {
            note.LoadFromXml(piece);
            if (regenerate)
                note.GenerateXml();
        } catch (...) {
            // A note the reader gave up on is half filled: it is not kept.
            notes_.pop_back();
            throw;
        }
    }
    return !notes_.empty();
}

bool TNotasFiscais::LoadNotesFromFile(const QString& fileName, bool regenerate) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EQvNFeException(QStringLiteral("Não foi possível ler o arquivo ") + fileName);
    const size_t before = notes_.size();
    const bool loaded = LoadNotesFromText(DecodeXmlBytes(file.readAll()), regenerate);
    if (loaded)
        for (size_t i = before; i < notes_.size(); ++i)
            notes_[i]->SetFileName(fileName);
    return loaded;
}

} // namespace qv::nfe
