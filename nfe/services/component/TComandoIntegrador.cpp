/*
 * Runs one command against the fiscal integrator through files and returns its answer as text.
 * SendAndWait clears the last result, writes the command with WriteCommandFile, polls with
 * AguardaArqResposta until an answer or the deadline, and then fills Resposta, Erro and
 * RespostaIntegrador. Those fields describe the latest exchange, so a caller reads them before
 * starting another. The waits block the calling thread through ServiceWait while deadlines come
 * from qv::Clock: with a pinned clock, the installed sleep has to move it or the deadline is never
 * reached.
 */
#include "nfe/services/component/TComandoIntegrador.h"

#include "nfe/services/component/ServiceWait.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "platform/files/DataFolder.h"
#include "platform/locale/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::nfe {

namespace {

// The text between the start tag of the element (name followed by ">" or a
// blank) and its end tag; empty when absent.
QString ElementContent(const QString& text, const QString& name) {
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(QLatin1Char('<') + name, from, Qt::CaseInsensitive);
        if (start < 0)
            return QString();
        const qsizetype after = start + 1 + name.size();
        // The character after the name decides the match: a search for "retorno" passes over
        // "<retornoX>" and goes on behind it, but takes "<retorno>" and "<retorno a="1">".
        if (after < text.size() &&
            (text.at(after) == QLatin1Char('>') || text.at(after).isSpace())) {
            const qsizetype open = text.indexOf(QLatin1Char('>'), after);
            const qsizetype end = open < 0
                                      ? -1
                                      : text.indexOf(QStringLiteral("</") + name + QLatin1Char('>'),
                                                     open, Qt::CaseInsensitive);
            // A start tag without its end tag ends the search; later elements of the same name are
            // not tried.
            if (end < 0)
                return QString();
            return text.mid(open + 1, end - open - 1).trimmed();
        }
        from = after;
    }
}

bool ReadText(const QString& path, QString& text) {
    QFile file(path);
    // False means the file could not be opened, and the text is then left as it was; an empty file
    // still counts as read.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace

void TIntegradorResposta::Clear() {
    Identificador = 0;
    Codigo.clear();
    Valor.clear();
}

void TIntegradorResposta::Parse(const QString& answer) {
    // Clearing first means that an answer without an Integrador group leaves 0 and empty texts,
    // not the values of the previous answer.
    Clear();
    Leitor.Arquivo = answer;
    if (Leitor.ExtractGroup(1, QStringLiteral("Integrador")).isEmpty())
        return;
    if (!Leitor.ExtractGroup(2, QStringLiteral("Identificador")).isEmpty())
        Identificador = int(Leitor.ReadField(fkInteger, QStringLiteral("valor")).toLongLong());
    if (!Leitor.ExtractGroup(2, QStringLiteral("IntegradorResposta")).isEmpty()) {
        Codigo = Leitor.ReadField(fkText, QStringLiteral("Codigo")).toString();
        Valor = Leitor.ReadField(fkText, QStringLiteral("Valor")).toString();
    }
}

TComandoIntegrador::TComandoIntegrador(TQvIntegrador& owner) : owner_(owner) {}

void TComandoIntegrador::Clear() {
    Erro.clear();
    ErroTimeout = false;
    Resposta.clear();
    RespostaIntegrador.Clear();
}

void TComandoIntegrador::Fail(const QString& message) {
    // The class name prefix goes to the log alone; the exception carries the bare message.
    owner_.Log(QStringLiteral("EComandoIntegradorException: ") + message);
    throw EComandoIntegradorException(message);
}

void TComandoIntegrador::Backup(const QString& name, const QString& text) {
    if (PastaBackup.isEmpty())
        return;
    // Copies are kept in one folder per day, such as "20240305/". The last suffix of the name is
    // replaced, so "mfe-123.tmp" is stored as "mfe-123.xml", and a second copy of that name on the
    // same day overwrites the first.
    const QString folder = qv::WithTrailingSlash(PastaBackup) +
                           qv::Clock::now().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('/');
    QDir().mkpath(folder);
    QFile file(folder + QFileInfo(name).completeBaseName() + QStringLiteral(".xml"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

QString TComandoIntegrador::WriteCommandFile(const QString& name, const QString& text) {
    const QString temporary = name + QStringLiteral(".tmp");
    owner_.Log(QStringLiteral("Criando arquivo: ") + temporary);
    QDir().mkpath(QFileInfo(temporary).path());
    {
        // The inner block closes the file, which flushes it, before it is checked, backed up and
        // renamed.
        QFile file(temporary);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    }
    if (!QFile::exists(temporary))
        Fail(QStringLiteral("Erro ao criar o arquivo: ") + temporary);
    Backup(temporary, text);
    const QString final = name + QStringLiteral(".xml");
    owner_.Log(QStringLiteral("Renomeando arquivo: ") + temporary + QStringLiteral(" para: ") +
               final);
    // QFile::rename does not overwrite, so a file left under the final name would make the rename
    // fail.
    QFile::remove(final);
    if (!QFile::rename(temporary, final))
        Fail(QStringLiteral("Erro ao renomear o arquivo: ") + temporary +
             QStringLiteral(" para: ") + final);
    return final;
}

QString TComandoIntegrador::SendAndWait(int numeroSessao, const QString& fileName,
                                        int timeoutSeconds, const QString& command) {
    Clear();
    const QString number = QString::number(numeroSessao);
    // PastaInput is joined as it stands and must end with a separator. File name "MFE" and session
    // 123 give "mfe-123" here, to which WriteCommandFile adds the suffixes.
    const QString base = PastaInput + fileName.toLower() + QLatin1Char('-') + number;
    QString current = WriteCommandFile(base, command);

    const QDateTime start = qv::Clock::now();
    QDateTime nextCheck = start.addSecs(5);
    const int seconds = timeoutSeconds < 1 ? Timeout : timeoutSeconds;
    // A time-out of 0 takes Timeout (30 by default), 60 stays 60, and 10 is raised to 25, which
    // leaves room for several rewrites at 5 second steps.
    const QDateTime deadline = start.addSecs(qMax(seconds, 25));

    QString answer = AguardaArqResposta(numeroSessao);
    while (answer.isEmpty() && qv::Clock::now() < deadline) {
        ServiceWait::Sleep(100);
        answer = AguardaArqResposta(numeroSessao);
        if (answer.isEmpty() && qv::Clock::now() > nextCheck) {
            nextCheck = nextCheck.addSecs(5);
            // A command file still in place has not been taken. It is replaced under a name with
            // the time added, such as "mfe-123-143005.xml", built from the base each time so that
            // the suffixes do not pile up.
            if (QFile::exists(current)) {
                owner_.Log(QStringLiteral("Apagando arquivo não processado: ") + current);
                QFile::remove(current);
                current = WriteCommandFile(base + QLatin1Char('-') +
                                               qv::Clock::now().toString(QStringLiteral("HHmmss")),
                                           command);
            }
        }
    }
    // The leftover command is removed with or without an answer, and before Fail can throw, so
    // that it is not picked up after the caller has given up.
    if (QFile::exists(current)) {
        owner_.Log(QStringLiteral("Apagando arquivo: ") + current);
        QFile::remove(current);
    }
    if (answer.isEmpty()) {
        // Set before the throw, so that a caller catching the exception can tell a time-out from a
        // file error.
        ErroTimeout = true;
        Fail(QStringLiteral("Sem Resposta do Integrador"));
    }

    Backup(fileName + QStringLiteral("-resposta-") + number + QStringLiteral(".xml"), answer);
    owner_.Log(QStringLiteral("RespostaIntegrador: ") + answer);
    Resposta = answer;
    RespostaIntegrador.Parse(answer);
    // With code "EE" the caller gets the whole answer, and Erro stays empty.
    if (RespostaIntegrador.Codigo == QLatin1String("EE"))
        return answer;
    QString content = ElementContent(answer, QStringLiteral("retorno"));
    if (content.isEmpty())
        content = ElementContent(answer, QStringLiteral("Resposta"));
    Erro = ElementContent(answer, QStringLiteral("Erro"));
    // With neither content nor an error text the whole answer is returned. With an Erro element
    // alone the result is empty and the reason is in Erro.
    if (content.isEmpty() && Erro.isEmpty())
        return answer;
    return content;
}

QString TComandoIntegrador::AguardaArqResposta(int numeroSessao) {
    owner_.Log(qv::Clock::now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
               QStringLiteral(" - AguardaArqResposta, sessao: ") + QString::number(numeroSessao));
    const QDir folder(PastaOutput);
    const QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // The pause lies between listing and reading, which gives a file that has just appeared a
    // little more time.
    ServiceWait::Sleep(50);
    for (const QString& name : files) {
        const QString path = folder.filePath(name);
        QString text;
        // A file that will not open is tried six times with five pauses of 500 ms, so one locked
        // file can hold this call for 2.5 seconds; SendAndWait checks its deadline only between
        // calls. After the last try the empty text makes the file be skipped, and it stays in the
        // folder for the next poll.
        for (int attempt = 0; !ReadText(path, text); ++attempt) {
            if (attempt == 5) {
                text.clear();
                break;
            }
            ServiceWait::Sleep(500);
        }
        leitor_.Arquivo = text;
        if (leitor_.ExtractGroup(1, QStringLiteral("Identificador")).isEmpty())
            continue;
        if (leitor_.ReadField(fkInteger, QStringLiteral("Valor")).toLongLong() != numeroSessao)
            continue;
        // Only the answer of this session is deleted, so that a later exchange with the same
        // number cannot read it again; files of other sessions stay.
        QFile::remove(path);
        return text.trimmed();
    }
    return QString();
}

} // namespace qv::nfe
