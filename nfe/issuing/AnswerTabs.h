#pragma once
// The right-hand side of the issuing windows: the tax authority's answers,
// the component's log and the lines of data each command adds.
#include <QTabWidget>

class QPlainTextEdit;
class QTextBrowser;
class QTreeWidget;

namespace qv::nfe {

class TQvNFe;

class AnswerTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit AnswerTabs(QWidget* parent = nullptr);

    QWidget* tsResposta = nullptr;
    QWidget* tsXmlResposta = nullptr;
    QWidget* tsLog = nullptr;
    QWidget* tsDocumento = nullptr;
    QWidget* tsRespostaWS = nullptr;
    QWidget* tsDados = nullptr;

    QPlainTextEdit* MemoResp = nullptr;
    QTextBrowser* WBResposta = nullptr; // read-only view of the last answer
    QPlainTextEdit* memoLog = nullptr;
    QTreeWidget* trvwDocumento = nullptr;
    QPlainTextEdit* memoRespWS = nullptr;
    QPlainTextEdit* MemoDados = nullptr; // no word wrap

    // Shows the answer as an XML page in WBResposta, with a UTF-8
    // declaration when it lacks one; then names the issuer of the
    // component's first note in MemoResp, when there is a note. No file is
    // left behind: a "temp.xml" in the data folder would be offered among
    // the suppliers' notes to import.
    void ShowResponseXml(const QString& text, const TQvNFe* nfe = nullptr);

    // Lines of MemoDados: each label is followed by its value.
    void addDados(const QStringList& lines);
    void showXmlTab() { setCurrentWidget(tsXmlResposta); }

private:
    int dadosLines_ = 0;
};

} // namespace qv::nfe
