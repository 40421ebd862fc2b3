/*
 * Builds a tab widget with one view per sheet and fills two of its text views and the XML view on
 * request. The constructor creates the sheets through one helper, in the order they appear.
 * Showing an answer replaces the XML view's text but appends to the memo of answers, while data
 * lines pile up in their own memo, with a counter telling a first empty line from an empty memo.
 */
#include "nfe/issuing/AnswerTabs.h"

#include "nfe/services/component/TQvNFe.h"

#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv::nfe {

namespace {

// Returns the view and hands its sheet back through the reference. Qt's parent chain owns both, so
// neither is deleted by hand.
template <class W>
W* page(QTabWidget* tabs, QWidget*& sheet, const QString& caption, const QString& name) {
    sheet = new QWidget(tabs);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* w = new W(sheet);
    w->setObjectName(name);
    layout->addWidget(w);
    tabs->addTab(sheet, caption);
    return w;
}

} // namespace

AnswerTabs::AnswerTabs(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("pgRespostas"));
    MemoResp = page<QPlainTextEdit>(this, tsResposta, QStringLiteral("Respostas"),
                                    QStringLiteral("MemoResp"));
    WBResposta = page<QTextBrowser>(this, tsXmlResposta, QStringLiteral("XML Resposta"),
                                    QStringLiteral("WBResposta"));
    WBResposta->setReadOnly(true);
    WBResposta->setLineWrapMode(QTextEdit::NoWrap);
    memoLog = page<QPlainTextEdit>(this, tsLog, QStringLiteral("Log"), QStringLiteral("memoLog"));
    trvwDocumento = page<QTreeWidget>(this, tsDocumento, QStringLiteral("Documento"),
                                      QStringLiteral("trvwDocumento"));
    trvwDocumento->setHeaderHidden(true);
    memoRespWS = page<QPlainTextEdit>(this, tsRespostaWS, QStringLiteral("Retorno Completo WS"),
                                      QStringLiteral("memoRespWS"));
    MemoDados =
        page<QPlainTextEdit>(this, tsDados, QStringLiteral("Dados"), QStringLiteral("MemoDados"));
    MemoDados->setLineWrapMode(QPlainTextEdit::NoWrap);
    setCurrentIndex(0);
}

void AnswerTabs::ShowResponseXml(const QString& text, const TQvNFe* nfe) {
    // A declaration stands at the very start, so 50 characters are enough: in the usual one
    // "encoding" begins at 20 and "utf-8" at 30.
    const QString head = text.left(50).toLower();
    const qsizetype encoding = head.indexOf(QStringLiteral("encoding"));
    const bool declared =
        encoding >= 0 && head.indexOf(QStringLiteral("utf-8"), encoding) > encoding;
    // The view shows the page as text: an XML page, never rendered markup.
    WBResposta->setPlainText(
        declared ? text : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + text);
    // Without a component or a note the memo is left alone; the count is checked before the first
    // note is read.
    if (nfe && nfe->NotasFiscais.Count() > 0)
        MemoResp->appendPlainText(QStringLiteral("Empresa: ") +
                                  nfe->NotasFiscais.NoteAt(0).Document.emit.xNome);
}

void AnswerTabs::addDados(const QStringList& lines) {
    // Line by line as a memo adds them: an empty first line is a line too.
    QString text = MemoDados->toPlainText();
    for (const QString& line : lines) {
        // Adding "" and then "A" gives an empty line followed by "A"; the text alone would still
        // look empty at "A" and lose the first line.
        if (dadosLines_ == 0 && text.isEmpty())
            text = line;
        else
            text += QLatin1Char('\n') + line;
        ++dadosLines_;
    }
    MemoDados->setPlainText(text);
    // Replacing the text resets the cursor, so it is moved back to the newest line.
    MemoDados->moveCursor(QTextCursor::End);
}

} // namespace qv::nfe
