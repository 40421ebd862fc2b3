#pragma once

#include <QString>

namespace qv::nfe {

// Options of the XML field writer. Read and written directly by the writer's
// owners before a document is written.
class TGeradorOpcoes {
public:
    bool SomenteValidar = false;           // check fields and record alerts, write nothing
    bool RetirarEspacos = true;            // collapse runs of blanks inside field texts
    bool RetirarAcentos = true;            // replace accented letters inside field texts
    bool IdentarXML = false;               // each group and field on its own line
    int TamanhoIdentacao = 3;              // blanks per indentation level
    bool SuprimirDecimais = false;         // whole decimal values without decimals
    bool TagVaziaNoFormatoResumido = true; // empty required field as "<x/>"
    QString FormatoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    QChar DecimalChar = QLatin1Char('.');
    QString QuebraLinha; // put in place of line breaks inside field texts

    int IndentLevel = 0; // current depth; groups raise and lower it
};

} // namespace qv::nfe
