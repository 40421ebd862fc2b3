#pragma once

#include "nfe/model/TGerador.h"
#include "nfe/services/component/TComandoIntegrador.h"
#include "platform/core/AppError.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qv::nfe {

class EIntegradorException : public qv::AppError {
public:
    using qv::AppError::AppError;
};

// A local program, the fiscal integrator, that takes NFC-e requests through
// two folders in place of the tax authority's HTTPS services: each command
// is an XML file in the input folder, its answer a file in the output
// folder carrying the same session number.
class TQvIntegrador {
public:
    TQvIntegrador();

    QString NomeMetodo;
    QString NomeComponente;
    int NumeroSessao = 0;
    // May choose the session number; a number of 0 or less is replaced.
    std::function<void(int& NumeroSessao)> OnGetNumeroSessao;
    QStringList Parametros; // "name=value" lines
    QStringList Respostas;  // the last answer split on "|"
    QString ArqLOG;
    std::function<void(const QString& ALogLine, bool& Tratado)> OnGravarLog;

    TComandoIntegrador& ComandoIntegrador() { return comando_; }

    // Folders end with "/"; by default Integrador/Input/ and
    // Integrador/Output/ in the program's data folder.
    QString PastaInput() const { return comando_.PastaInput; }
    void SetPastaInput(const QString& folder);
    QString PastaOutput() const { return comando_.PastaOutput; }
    void SetPastaOutput(const QString& folder);
    QString PastaBackup() const { return comando_.PastaBackup; }
    void SetPastaBackup(const QString& folder) { comando_.PastaBackup = folder; }
    int Timeout() const { return comando_.Timeout; }
    void SetTimeout(int seconds) { comando_.Timeout = seconds; }
    bool ErroTimeout() const { return comando_.ErroTimeout; }

    // Sends the command and returns the answer text; Respostas is filled.
    QString SendCommand(bool addNumber);
    void SetMethodName(const QString& name, bool homologation);
    // Session number 0, no method or component, no parameters.
    void Clear();
    // Sets (or adds) the parameter line "name=value".
    void SetParameter(const QString& name, const QString& value);
    QString BuildCommandXml();
    int NewSessionNumber();
    void Log(const QString& text);

private:
    TGerador gerador_;
    TComandoIntegrador comando_{*this};
};

} // namespace qv::nfe
