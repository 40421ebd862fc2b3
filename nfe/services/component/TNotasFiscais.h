#pragma once

#include "nfe/services/component/NotaFiscal.h"

#include <QString>

#include <memory>
#include <vector>

namespace qv::nfe {

class TQvNFe;

// The notes of the component's next send, query or printout.
class TNotasFiscais {
public:
    explicit TNotasFiscais(TQvNFe& owner) : owner_(owner) {}
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;

    int Count() const { return int(notes_.size()); }
    void Clear() { notes_.clear(); }
    // A new note at the end, with the settings' defaults.
    NotaFiscal& AppendNote();
    NotaFiscal& NoteAt(int index) { return *notes_.at(size_t(index)); }
    const NotaFiscal& NoteAt(int index) const { return *notes_.at(size_t(index)); }

    // GenerateXml, Sign, Validate on every note, in order.
    void GenerateAllXml();
    void SignAllNotes();
    void ValidateAllNotes();
    // Every note through the DANFE printer, on paper or into PDF.
    void PrintAllNotes();
    void PrintAllNotesToPdf();
    // Raises when the component has no DANFE printer.
    void CheckDanfeLinked() const;

    // Appends the notes a text holds (bare NFe or nfeProc documents, one
    // after another); with `regenerate`, each note's XML is written anew
    // from its model. True when the collection then holds a note.
    bool LoadNotesFromText(const QString& text, bool regenerate = false);
    // The same for a file, read by the encoding its declaration names; the
    // notes appended keep the file's name.
    bool LoadNotesFromFile(const QString& fileName, bool regenerate = false);

private:
    TQvNFe& owner_;
    std::vector<std::unique_ptr<NotaFiscal>> notes_;
};

} // namespace qv::nfe
