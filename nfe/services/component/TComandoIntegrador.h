#pragma once

#include "nfe/model/TLeitor.h"
#include "platform/core/AppError.h"

#include <QString>

namespace qv::nfe {

class TQvIntegrador;

class EComandoIntegradorException : public qv::AppError {
public:
    using qv::AppError::AppError;
};

// The parts of a fiscal integrator's answer that the exchange reads.
class TIntegradorResposta {
public:
    TLeitor Leitor;
    int Identificador = 0;
    QString Codigo;
    QString Valor;

    void Parse(const QString& answer);
    void Clear();
};

// The file exchange with the fiscal integrator: a command written into the
// input folder (as ".tmp", then renamed ".xml"), its answer looked for in
// the output folder by the session number.
class TComandoIntegrador {
public:
    explicit TComandoIntegrador(TQvIntegrador& owner);

    QString PastaInput;
    QString PastaOutput;
    QString PastaBackup;
    int Timeout = 30; // seconds
    QString Erro;
    bool ErroTimeout = false;
    QString Resposta;
    TIntegradorResposta RespostaIntegrador;

    // Writes the command and waits for its answer: at least 25 seconds, or
    // the time-out (below 1: Timeout). A command the integrator has not taken
    // within 5 seconds is written again. Returns the extracted answer.
    QString SendAndWait(int numeroSessao, const QString& fileName, int timeoutSeconds,
                        const QString& command);
    // The trimmed text of the answer file of that session, which is then
    // deleted; empty when there is none.
    QString AguardaArqResposta(int numeroSessao);
    void Clear();

private:
    [[noreturn]] void Fail(const QString& message);
    // Writes the text as name.tmp, then renames it name.xml; returns the
    // final name.
    QString WriteCommandFile(const QString& name, const QString& text);
    void Backup(const QString& name, const QString& text);

    TQvIntegrador& owner_;
    TLeitor leitor_;
};

} // namespace qv::nfe
