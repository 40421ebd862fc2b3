/*
 * Runs one command at a time against a local program: the public fields describe the command,
 * BuildCommandXml turns them into XML, and SendCommand passes that to comando_ and waits for the
 * answer. Component, method and parameters must be set before SendCommand, which draws the session
 * number itself. The fields keep their values after a send, so Clear separates one command from
 * the next. Each step is logged through Log, to the handler, to the file, or to both.
 */
#include "nfe/services/component/TQvIntegrador.h"

#include "platform/files/DataFolder.h"
#include "platform/locale/Clock.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

namespace qv::nfe {

TQvIntegrador::TQvIntegrador() {
    const QString data = qv::WithTrailingSlash(qv::DataFolder());
    comando_.PastaInput = data + QStringLiteral("Integrador/Input/");
    comando_.PastaOutput = data + QStringLiteral("Integrador/Output/");
    Clear();
}

void TQvIntegrador::SetPastaInput(const QString& folder) {
    if (folder != comando_.PastaInput)
        comando_.PastaInput = qv::WithTrailingSlash(folder);
}

void TQvIntegrador::SetPastaOutput(const QString& folder) {
    if (folder != comando_.PastaOutput)
        comando_.PastaOutput = qv::WithTrailingSlash(folder);
}

void TQvIntegrador::Clear() {
    NumeroSessao = 0;
    NomeMetodo.clear();
    NomeComponente.clear();
    Parametros.clear();
}

// The prefix becomes part of NomeMetodo, so it shows in both the XML and the name of the command
// file. Pass the bare name: a name that already carries the "H" would get a second one.
void TQvIntegrador::SetMethodName(const QString& name, bool homologation) {
    NomeMetodo = homologation ? QStringLiteral("H") + name : name;
}

void TQvIntegrador::SetParameter(const QString& name, const QString& value) {
    // The "=" belongs to the prefix, so setting "Valor" leaves a line "ValorTotal=5" alone. Names
    // match in any case; the first match keeps its place in the list but takes the new spelling of
    // the name.
    const QString prefix = name + QLatin1Char('=');
    for (QString& line : Parametros) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    }
    Parametros << prefix + value;
}

int TQvIntegrador::NewSessionNumber() {
    const int random = int(QRandomGenerator::global()->bounded(999999));
    int number = random;
    // The handler receives the random number as its starting value, so one that leaves it
    // untouched accepts it.
    if (OnGetNumeroSessao)
        OnGetNumeroSessao(number);
    if (number <= 0)
        number = random;
    NumeroSessao = number;
    return number;
}

QString TQvIntegrador::BuildCommandXml() {
    gerador_.ArquivoFormatoXML.clear();
    gerador_.ListaDeAlertas.clear();
    gerador_.WriteGroup(QStringLiteral("Integrador"));
    gerador_.WriteGroup(QStringLiteral("Identificador"));
    gerador_.WriteField(fkText, QString(), QStringLiteral("Valor"), 1, 99, 1,
                        QString::number(NumeroSessao), QStringLiteral("Valor do Identificador"));
    gerador_.WriteGroup(QStringLiteral("/Identificador"));
    gerador_.WriteGroup(QStringLiteral("Componente Nome=\"") + NomeComponente + QLatin1Char('"'));
    gerador_.WriteGroup(QStringLiteral("Metodo Nome=\"") + NomeMetodo + QLatin1Char('"'));
    gerador_.WriteGroup(QStringLiteral("Parametros"));
    for (const QString& line : Parametros) {
        // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c". A line
        // without "=" becomes a name with an empty value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? line : line.left(equals);
        const QString value = equals < 0 ? QString() : line.mid(equals + 1);
        gerador_.WriteGroup(QStringLiteral("Parametro"));
        gerador_.WriteField(fkText, QString(), QStringLiteral("Nome"), 1, 99, 1, name,
                            QStringLiteral("Nome do Parâmetro"));
        gerador_.WriteField(fkText, QString(), QStringLiteral("Valor"), 1, 99, 1, value,
                            QStringLiteral("Valor do Parâmetro"),
                            !value.contains(QLatin1String("<![CDATA[")));
        gerador_.WriteGroup(QStringLiteral("/Parametro"));
    }
    gerador_.WriteGroup(QStringLiteral("/Parametros"));
    gerador_.WriteGroup(QStringLiteral("/Metodo"));
    gerador_.WriteGroup(QStringLiteral("/Componente"));
    gerador_.WriteGroup(QStringLiteral("/Integrador"));
    return gerador_.ArquivoFormatoXML;
}

QString TQvIntegrador::SendCommand(bool addNumber) {
    Respostas.clear();
    comando_.Clear();
    try {
        const int number = NewSessionNumber();
        // This must come before BuildCommandXml, which reads Parametros; prepending makes the
        // session number the first parameter.
        if (addNumber)
            Parametros.prepend(QStringLiteral("numeroSessao=") + QString::number(number));
        const QString xml = BuildCommandXml();
        if (NomeMetodo.isEmpty())
            throw EIntegradorException(QStringLiteral("NomeMetodo não definido"));
        const QString fileName = NomeMetodo + QLatin1Char('-') +
                                 qv::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
        Log(QStringLiteral("Sessão: ") + QString::number(number) + QStringLiteral(", Dados: ") +
            xml);
        QString answer = comando_.SendAndWait(number, fileName, 0, xml);
        Log(QStringLiteral("Sessão: ") + QString::number(number) + QStringLiteral(", Resposta: ") +
            answer);
        if (answer.isEmpty()) {
            throw EIntegradorException(comando_.Erro.isEmpty()
                                           ? QStringLiteral("Sem resposta do Integrador")
                                           : comando_.Erro);
        }
        // The literal is two characters, a backslash and a quote. They go before the split, so
        // that the first entry of Respostas starts with its own text.
        if (answer.startsWith(QLatin1String("\\\"")))
            answer.remove(0, 2);
        // Empty parts are kept, so positions hold: "a||c" gives three entries.
        Respostas = answer.split(QLatin1Char('|'));
        return answer;
    } catch (const EIntegradorException& e) {
        // Only this exception type is logged here; others pass through without a log line.
        Log(QStringLiteral("EIntegradorException: ") + e.message());
        throw;
    }
}

void TQvIntegrador::Log(const QString& text) {
    bool handled = false;
    if (OnGravarLog)
        OnGravarLog(text, handled);
    if (handled || ArqLOG.isEmpty())
        return;
    QFile file(ArqLOG);
    // A log file that cannot be opened is ignored, so it does not stop the command being sent.
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    const QString line = qv::Clock::now().toString(QStringLiteral("dd/MM/yy HH:mm:ss:zzz")) +
                         QStringLiteral(" - ") + text + QLatin1Char('\n');
    file.write(line.toUtf8());
}

} // namespace qv::nfe
