// Importing a supplier's NF-e file: supplier, products, purchase entries
// with the stock, the entry note and its payables, once.
#include "platform/db/NamedLock.h"
#include "platform/files/DataFolder.h"
#include "stock/FiscalNoteRegister.h"
#include "stock/SupplierNfeImport.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qv;

namespace {

// Builds supplier NF-e files as text, saves them in a temporary folder, runs SupplierNfeImport on
// them and reads the tables it fills. invoiceXml() makes a file that imports, and most tests spoil
// one tag of it by text replacement. The import answers with an empty string on success and a
// refusal's text otherwise. written() condenses the affected tables into one string, and comparing
// it before and after shows that a refused file left nothing behind. The shop's CNPJ set in SetUp
// matches the addressee of these files, so no question is asked unless a test changes one of them.
struct Item {
    const char* xProd;
    const char* qCom;
    const char* vProd;
    const char* cEAN = nullptr; // a GTIN-13 of its own by default
};

// 789100000000n with its check digit.
QString gtinOf(int n) {
    // Eleven fixed digits plus n make the twelve that a GTIN-13 needs before its check digit, so n
    // has to be a single digit.
    const QString digits = QStringLiteral("78910000000%1").arg(n);
    int sum = 0;
    // Weights run 3, 1, 3, 1 from the rightmost digit. For n = 1, 789100000001 gives 3 + 3 + 9 +
    // 24 + 7 = 46 and so the check digit 4: 7891000000014.
    for (int i = 0; i < digits.size(); ++i)
        sum += digits[digits.size() - 1 - i].digitValue() * (i % 2 == 0 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return digits + QString::number((10 - sum % 10) % 10);
}

// A processed document as the tax authority returns it: a supplier's sale
// (series 1, of the production environment) with its signature and
// protocol, the NF-e namespace declared as the default one.
QString invoiceXml(const QString& nNF, const std::vector<Item>& items, bool billed = true,
                   const char* vDup = "75.00") {
    QString det;
    int n = 0;
    for (const Item& i : items) {
        // The running number serves as nItem, as cProd and as the seed of the default barcode, so
        // the items of a file differ even when their names are equal.
        ++n;
        // arg(n) fills both %1 first; the second call then fills %2 to %5 in a single pass, so a
        // percent sign in a product's name is not taken for a placeholder. The unit price stays at
        // 75 whatever the item says.
        det += QStringLiteral(
                   "<det nItem=\"%1\"><prod><cProd>%1</cProd><cEAN>%5</cEAN>"
                   "<xProd>%2</xProd><NCM>90015000</NCM><CFOP>5102</CFOP><uCom>UNID</uCom>"
                   "<qCom>%3</qCom><vUnCom>75.0000000000</vUnCom><vProd>%4</vProd>"
                   "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UNID</uTrib><qTrib>%3</qTrib>"
                   "<vUnTrib>75.0000000000</vUnTrib><indTot>1</indTot></prod><imposto><ICMS>"
                   "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS></imposto>"
                   "</det>")
                   .arg(n)
                   .arg(QString::fromUtf8(i.xProd), QString::fromLatin1(i.qCom),
                        QString::fromLatin1(i.vProd),
                        i.cEAN ? QString::fromLatin1(i.cEAN) : gtinOf(n));
    }
    // Without this group the import writes no payables. vDup changes the first instalment alone;
    // the second stays at 75.00, so the default pair adds up to the note's 150.00.
    const QString cobr =
        billed ? QStringLiteral("<cobr><fat><nFat>%1</nFat><vOrig>150.00</vOrig><vDesc>0.00</vDesc>"
                                "<vLiq>150.00</vLiq></fat><dup><nDup>001</nDup><dVenc>2024-04-01"
                                "</dVenc><vDup>%2</vDup></dup><dup><nDup>002</nDup><dVenc>"
                                "2024-05-01</dVenc><vDup>75.00</vDup></dup></cobr>")
                     .arg(nNF, QString::fromLatin1(vDup))
               : QString();
    // The totals and the access key are fixed whatever number and items are passed. Tests that
    // import several of these files therefore also show that a note is not recognised as a repeat
    // by its key.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
               "<infNFe Id=\"NFe35240399888777000166550010000012341000012345\" versao=\"4.00\">"
               "<ide><cUF>35</cUF><cNF>00001234</cNF><natOp>VENDA</natOp><mod>55</mod>"
               "<serie>1</serie><nNF>%1</nNF><dhEmi>2024-03-01T22:30:00-03:00</dhEmi>"
               "<tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp>"
               "<tpEmis>1</tpEmis><cDV>5</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe>"
               "<indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi>"
               "<verProc>1.0</verProc></ide>"
               "<emit><CNPJ>99888777000166</CNPJ><xNome>LENTES DO BRASIL LTDA</xNome>"
               "<xFant>LENTES BR</xFant><enderEmit><xLgr>RUA A</xLgr><nro>1</nro>"
               "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
               "<CEP>01001000</CEP></enderEmit><IE>111111111111</IE><CRT>1</CRT></emit>"
               "<dest><CNPJ>11222333000181</CNPJ><xNome>OTICA TESTE</xNome>"
               "<indIEDest>9</indIEDest></dest>%2"
               "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vProd>150.00</vProd>"
               "<vNF>150.00</vNF></ICMSTot></total><transp><modFrete>9</modFrete></transp>%3"
               "<pag><detPag><tPag>15</tPag><vPag>150.00</vPag></detPag></pag></infNFe>"
               "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
               "<Reference URI=\"#NFe35240399888777000166550010000012341000012345\">"
               "<DigestValue>abc=</DigestValue></Reference></SignedInfo>"
               "<SignatureValue>def=</SignatureValue><KeyInfo><X509Data><X509Certificate>MII="
               "</X509Certificate></X509Data></KeyInfo></Signature></NFe>"
               "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP</verAplic>"
               "<chNFe>35240399888777000166550010000012341000012345</chNFe>"
               "<dhRecbto>2024-03-01T22:31:00-03:00</dhRecbto><nProt>135240000000001</nProt>"
               "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"
               "</xMotivo></infProt></protNFe></nfeProc>\n")
        .arg(nNF, det, cobr);
}

// Adds to the stock shop what an import needs: a data folder of its own, product 30 to be found by
// name, and the shop's CNPJ.
class SupplierNfeImportTest : public test::StockFixture {
protected:
    void SetUp() override {
        // The base goes first: it opens the connection that run() uses and empties produtos, which
        // would wipe product 30 if that were inserted earlier.
        StockFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        SetDataFolder(folder.path());
        // Unit "PC", packages of 10 and 5 in stock. These differ from the file's "UNID" and its
        // quantities, so the checks can tell the product's own data from the file's.
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, servico, undint, undext, qtdemb, "
                           "compra, estoque) VALUES (30, 'LENTE TESTE', 'N', 'PC', 'CX', 10, 5, "
                           "5)"));
        // The shop the fixture's notes are addressed to.
        run(QStringLiteral("UPDATE parametros SET cnpj = '11222333000181'"));
    }
    void TearDown() override {
        // parametros is not among the tables the fixture empties, so the CNPJ set above would
        // reach later tests.
        run(QStringLiteral("UPDATE parametros SET cnpj = ''"));
        // Covers a test that stopped between creating the trigger and dropping it; a leftover
        // trigger would make later inserts into nf fail.
        run(QStringLiteral("DROP TRIGGER IF EXISTS falha_nf"));
        // The data folder is a process-wide setting and must not go on pointing at a folder that
        // is removed along with this object.
        SetDataFolder(QString());
        StockFixture::TearDown();
    }
    QString write(const QString& name, const QString& text) {
        // Saved as UTF-8, which is what invoiceXml() declares. A file in another encoding has to
        // go through writeBytes().
        return writeBytes(name, text.toUtf8());
    }
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        // A file of the same name is overwritten, which the loops rely on when they reuse a name.
        // Leaving the function destroys the QFile and so closes and flushes it before the import
        // opens the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QString import(const QString& path, QStringList* progress = nullptr) {
        // A callback is passed even when no list is wanted, and it then drops the texts. Each call
        // builds a new importer, so nothing is carried over in memory between two imports.
        return SupplierNfeImport(*db).ImportarXMLNFe(path, [progress](const QString& text) {
            if (progress)
                *progress << text;
        });
    }
    // Rows of every table the import writes.
    QString written() {
        // Row counts alone would miss a stock changed in place, so the sum of estoque is part of
        // the text. It starts at 10 + 20 + 5 = 35, with 1 supplier, 3 products and no other rows.
        return scalar(QStringLiteral(
                          "SELECT CONCAT((SELECT COUNT(*) FROM fornecedores), '/', (SELECT "
                          "COUNT(*) FROM produtos), '/', (SELECT COUNT(*) FROM movestoque), '/', "
                          "(SELECT COUNT(*) FROM nf), '/', (SELECT COUNT(*) FROM docpagar), '/', "
                          "(SELECT COUNT(*) FROM rastro), '/', (SELECT SUM(estoque) FROM "
                          "produtos))"))
            .toString();
    }
    QTemporaryDir folder;
    test::ScriptedDialogs dialogs; // a question nobody expected fails the test
};

TEST_F(SupplierNfeImportTest, AFileBecomesSupplierEntriesNoteAndPayablesOnce) {
    const QString path =
        write(QStringLiteral("nota.xml"),
              invoiceXml(QStringLiteral("1234"), {{"LENTE TESTE", "2.0000", "150.00"}}));
    QStringList progress;
    // Stops the test at a refusal, since all that follows reads what the import stored.
    ASSERT_EQ(import(path, &progress), QString());
    EXPECT_EQ(progress.first(), QStringLiteral("Importando Número da NF: 1234"));
    EXPECT_EQ(progress.last(), QStringLiteral("Importação Finalizada"));

    // The import picks the new supplier's code, so it is looked up by the CNPJ in the file. No row
    // gives 0, which the next check catches before the code is used in comparisons.
    const int supplier =
        scalar(QStringLiteral("SELECT codigo FROM fornecedores WHERE cnpj = '99888777000166'"))
            .toInt();
    ASSERT_GT(supplier, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(tipo, nome, '|', fantasia) FROM fornecedores "
                                    "WHERE codigo = ?"),
                     {supplier})
                  .toString(),
              QStringLiteral("JLENTES DO BRASIL LTDA|LENTES BR"));

    QSqlQuery m = run(QStringLiteral("SELECT TipoMov, tipo, produto, und, qtd, VlrUnit, VlrTotal, "
                                     "documento, favorecido, `data`, local FROM movestoque"));
    ASSERT_TRUE(m.next());
    // TipoMov "EC" followed by tipo "E", read as one text.
    EXPECT_EQ(m.value(0).toString() + m.value(1).toString(), QStringLiteral("ECE"));
    EXPECT_EQ(m.value(2).toInt(), 30);
    EXPECT_EQ(m.value(3).toString(), QStringLiteral("PC")) << "the product's own unit";
    // The quantity is taken as the product's own unit: the package size of 10 does not multiply
    // it, and the stock goes from 5 to 7.
    EXPECT_DOUBLE_EQ(m.value(4).toDouble(), 2);
    EXPECT_DOUBLE_EQ(m.value(5).toDouble(), 75);
    EXPECT_DOUBLE_EQ(m.value(6).toDouble(), 150);
    EXPECT_EQ(m.value(7).toString(), QStringLiteral("1234"));
    EXPECT_EQ(m.value(8).toInt(), supplier);
    // The movement carries the day of the import, 5 March, while the note and its payables keep
    // the day of issue, 1 March.
    EXPECT_EQ(m.value(9).toDate(), kToday);
    EXPECT_EQ(m.value(10).toString(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stock(30), 7);

    QSqlQuery n = run(QStringLiteral("SELECT documento, tipo, serie, vlrcontabil, basecalculo, "
                                     "emissao, recepcao, favorecido FROM nf"));
    ASSERT_TRUE(n.next());
    EXPECT_EQ(n.value(0).toString() + n.value(1).toString() + n.value(2).toString(),
              QStringLiteral("1234E1"));
    EXPECT_DOUBLE_EQ(n.value(3).toDouble(), 150);
    // basecalculo receives 150 although the vBC in the file is 0.00.
    EXPECT_DOUBLE_EQ(n.value(4).toDouble(), 150);
    // Issued at 22:30 with offset -03:00, which is already 2 March in UTC. The date must come from
    // the local time as written, or it would be one day late.
    EXPECT_EQ(n.value(5).toDate(), QDate(2024, 3, 1)) << "the day the file states";
    EXPECT_EQ(n.value(6).toDate(), kToday);
    EXPECT_EQ(n.value(7).toInt(), supplier);

    QSqlQuery p = run(QStringLiteral("SELECT doc, tipo, valor, vencto, emissao, fixa, vale, "
                                     "Operador FROM docpagar ORDER BY doc"));
    // The document of a payable is the note's number, a hyphen and the instalment's nDup. Sorting
    // by doc makes the rows come in the order of this list.
    for (const auto& [doc, due] :
         {std::pair{"1234-001", QDate(2024, 4, 1)}, std::pair{"1234-002", QDate(2024, 5, 1)}}) {
        ASSERT_TRUE(p.next());
        EXPECT_EQ(p.value(0).toString(), QLatin1String(doc));
        EXPECT_EQ(p.value(1).toString(), QStringLiteral("BB"));
        EXPECT_DOUBLE_EQ(p.value(2).toDouble(), 75);
        EXPECT_EQ(p.value(3).toDate(), due);
        EXPECT_EQ(p.value(4).toDate(), QDate(2024, 3, 1));
        // fixa and vale are both "N", followed by the operator, the user the fixture logged in.
        EXPECT_EQ(p.value(5).toString() + p.value(6).toString() + p.value(7).toString(),
                  QStringLiteral("NNADMIN"));
    }
    // The rows follow the order of writing: stock, note, then one per payable. The stock text
    // shows the quantity as the file writes it, "2.0000". Product 30 was already known, so there
    // is no PRODUTOS row, and the new supplier leaves none either.
    EXPECT_EQ(
        audits(),
        (QStringList{QStringLiteral("ESTOQUE/A Estoque Anterior: 5 - Entrada: 2.0000 - Estoque "
                                    "Atual: 7"),
                     QStringLiteral("NOTA FISCAL/I 1234 - LENTES BR"),
                     QStringLiteral("DOC. PAGAR/I 1234 LENTES BR"),
                     QStringLiteral("DOC. PAGAR/I 1234 LENTES BR")}));
    // The note and its two payables. The stock row is the fourth audit row and does not carry this
    // text.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE obs = 'Importado via XML'")),
              3);

    // The same file again writes nothing.
    const QString before = written();
    // Number, series and supplier match the note just stored, and that is enough for the refusal.
    EXPECT_EQ(import(path), QStringLiteral("Nota Fiscal já Cadastrada"));
    EXPECT_EQ(written(), before);
}

// A supplier's notes of one number in two series are two notes: each is
// imported and registered under its own series, and each only once.
TEST_F(SupplierNfeImportTest, TheSeriesIsPartOfTheNotesName) {
    const QString first = invoiceXml(QStringLiteral("1234"), {{"LENTE TESTE", "2.0000", "150.00"}});
    // replace() changes the string it is called on, so a copy is taken to leave the first note's
    // text as it was. Number, supplier and key stay equal; only the series differs.
    const QString second = QString(first).replace(QStringLiteral("<serie>1</serie>"),
                                                  QStringLiteral("<serie>2</serie>"));
    // The order matters: both series have to be in before either is tried again.
    const struct {
        const char* file;
        QString text;
        const char* outcome;
    } imports[] = {
        {"serie1.xml", first, ""},
        {"serie2.xml", second, ""},
        {"serie2-outra-vez.xml", second, "Nota Fiscal já Cadastrada"},
        {"serie1-outra-vez.xml", first, "Nota Fiscal já Cadastrada"},
    };
    for (const auto& i : imports) {
        SCOPED_TRACE(i.file);
        // Taken anew for each file, because the successful imports change it.
        const QString before = written();
        EXPECT_EQ(import(write(QLatin1String(i.file), i.text)), QString::fromUtf8(i.outcome));
        if (*i.outcome) {
            EXPECT_EQ(written(), before);
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(documento, '/', serie) ORDER BY "
                                    "serie) FROM nf"))
                  .toString(),
              QStringLiteral("1234/1,1234/2"));
    // Two notes of 2 pieces each: 5 + 2 + 2 = 9.
    EXPECT_DOUBLE_EQ(stock(30), 9);

    // Each note's entries and titles are its own: deleting série 2 takes
    // back its entry and its titles alone.
    const QString titles = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(doc, '/', nfserie) ORDER BY nfserie, doc) FROM docpagar");
    // The payables of both notes have the same document names, and only nfserie tells them apart.
    // That is what lets the removal below pick the right ones.
    EXPECT_EQ(scalar(titles).toString(),
              QStringLiteral("1234-001/1,1234-002/1,1234-001/2,1234-002/2"));
    const int supplier = scalar(QStringLiteral("SELECT codigo FROM fornecedores WHERE cnpj = "
                                               "'99888777000166'"))
                             .toInt();
    // The note is named by number, type, supplier and series. Removing it also takes back its 2
    // pieces, so the stock goes from 9 to 7.
    EXPECT_EQ(FiscalNoteRegister(*db).remove(
                  {QStringLiteral("1234"), QStringLiteral("E"), supplier, QStringLiteral("2")},
                  QStringLiteral("LENTES BR")),
              QString());
    EXPECT_DOUBLE_EQ(stock(30), 7);
    EXPECT_EQ(scalar(titles).toString(), QStringLiteral("1234-001/1,1234-002/1"));
    // A single "E1" means that one movement is left and that it is the one tied to series 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(nftipo, nfserie)) FROM "
                                    "movestoque"))
                  .toString(),
              QStringLiteral("E1"));
}

TEST_F(SupplierNfeImportTest, WholeQuantitiesApostrophesAndUpperCaseNamesImportToo) {
    // The extension is in upper case and has to be listed all the same, while the text file beside
    // it must be left out.
    write(QStringLiteral("NFe_1.XML"),
          invoiceXml(QStringLiteral("77"), {{"LENTE D'AGUA", "2", "150.00"}}, false));
    write(QStringLiteral("leia-me.txt"), QStringLiteral("nada"));
    const QStringList files = SupplierNfeImport::ListarArquivos(DataFolder());
    ASSERT_EQ(files, QStringList{QStringLiteral("NFe_1.XML")});
    // ListarArquivos returns bare file names, so the folder has to be put in front before
    // importing.
    ASSERT_EQ(import(DataFolder() + QLatin1Char('/') + files.first()), QString());

    QSqlQuery p = run(QStringLiteral("SELECT codigo, servico, undint, undext, qtdemb, compra, "
                                     "codbarra, ncm, estoque FROM produtos WHERE nome = 'LENTE "
                                     "D''AGUA'"));
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(1).toString(), QStringLiteral("N"));
    // The file's unit "UNID" is stored as "UNI" in both unit columns, so the new product has one
    // unit inside and outside and a package size of 1.
    EXPECT_EQ(p.value(2).toString() + p.value(3).toString(), QStringLiteral("UNIUNI"));
    EXPECT_DOUBLE_EQ(p.value(4).toDouble(), 1);
    // The line's 150.00 over 2 pieces. The stock of 2 is the new product's zero plus this entry.
    EXPECT_DOUBLE_EQ(p.value(5).toDouble(), 75);
    // The default barcode gtinOf() makes for the first item.
    EXPECT_EQ(p.value(6).toString(), QStringLiteral("7891000000014"));
    EXPECT_EQ(p.value(7).toString(), QStringLiteral("90015000"));
    EXPECT_DOUBLE_EQ(p.value(8).toDouble(), 2);
    // The product's audit row precedes the stock's, since the product has to exist before goods
    // can enter on it.
    EXPECT_EQ(audits().first(), QStringLiteral("PRODUTOS/I LENTE D'AGUA"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0) << "no billing group";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 1);
}

TEST_F(SupplierNfeImportTest, FilesThatCannotBeImportedWriteNothing) {
    const QString before = written();
    // Elements left open, so the parser itself fails. Its own message follows the fixed words,
    // which is why only the start is compared.
    const QString broken = write(QStringLiteral("quebrado.xml"), QStringLiteral("<nfeProc><NFe>"));
    EXPECT_TRUE(import(broken).startsWith(QStringLiteral("Erro ao carregar XML: ")));
    // Well-formed XML, but with no infNFe and so no key: it is reported as a loading error too.
    const QString noKey =
        write(QStringLiteral("semchave.xml"), QStringLiteral("<NFe><ide/></NFe>"));
    EXPECT_TRUE(import(noKey).startsWith(QStringLiteral("Erro ao carregar XML: ")));
    // The faulty item is the second one. The good item before it must leave no trace, so a refusal
    // halfway through the list may not keep what came earlier.
    const QString zero =
        write(QStringLiteral("zero.xml"),
              invoiceXml(QStringLiteral("9"),
                         {{"LENTE TESTE", "1.0000", "75.00"}, {"LENTE NOVA", "0.0000", "75.00"}}));
    EXPECT_EQ(import(zero), QStringLiteral("Quantidade inválida no produto: LENTE NOVA"));
    // A purchase brings goods in and owes money: a quantity or a value below
    // zero would take stock out, or write a payable below zero.
    struct Refused {
        const char* file;
        QString text;
        const char* refusal;
    };
    // One negative number per file, in the quantity, the item's value and an instalment. The last
    // shows that the billing group is checked as well, though its item is in order.
    const Refused negative[] = {
        {"menos.xml",
         invoiceXml(QStringLiteral("11"),
                    {{"LENTE TESTE", "1.0000", "75.00"}, {"LENTE NOVA", "-2.0000", "75.00"}}),
         "Quantidade inválida no produto: LENTE NOVA"},
        {"valor.xml", invoiceXml(QStringLiteral("12"), {{"LENTE TESTE", "1.0000", "-75.00"}}),
         "Valor inválido no produto: LENTE TESTE"},
        {"dup.xml",
         invoiceXml(QStringLiteral("13"), {{"LENTE TESTE", "1.0000", "75.00"}}, true, "-75.00"),
         "Valor inválido na duplicata: 001"},
    };
    for (const Refused& r : negative)
        EXPECT_EQ(import(write(QLatin1String(r.file), r.text)), QString::fromUtf8(r.refusal));
    // The file was never created. The first 22 characters are exactly the fixed prefix with its
    // closing blank.
    EXPECT_EQ(import(folder.filePath(QStringLiteral("falta.xml"))).left(22),
              QStringLiteral("Erro ao carregar XML: "));
    // One comparison covers all the files above, since none of them may write.
    EXPECT_EQ(written(), before);

    // A statement refused at the note leaves nothing of the file behind.
    const QString good = write(QStringLiteral("boa.xml"),
                               invoiceXml(QStringLiteral("10"), {{"LENTE NOVA", "1", "75.00"}}));
    // The trigger fails the insert into nf. The audit order seen in the first test puts the stock
    // entry before the note, so there is work to undo by then, including a supplier and a product
    // not registered before.
    run(QStringLiteral("CREATE TRIGGER falha_nf BEFORE INSERT ON nf FOR EACH ROW SIGNAL SQLSTATE "
                       "'45000' SET MESSAGE_TEXT = 'falha'"));
    // A database error leaves the import as an exception, not as a refusal text, and it must leave
    // with the transaction rolled back.
    EXPECT_ANY_THROW(import(good));
    run(QStringLiteral("DROP TRIGGER falha_nf"));
    EXPECT_EQ(written(), before);
}

// Files no supplier's invoice is: a document type declaration (whose
// entity once became a product named "&xxe;"), a file past 10 MB, bytes not
// in the declared encoding, a note number with letters, quantities and
// amounts past what the clerk's windows take. Each is refused naming what is
// wrong, and nothing is written.
TEST_F(SupplierNfeImportTest, HostileAndOutOfBoundsFilesAreRefusedAndWriteNothing) {
    const QString before = written();
    const QString good =
        invoiceXml(QStringLiteral("20"), {{"LENTE TESTE", "1.0000", "75.00"}}, true, "75.00");
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Works on a copy of the good file and returns UTF-8 bytes. It replaces all occurrences, so a
    // change of <vDup>75.00</vDup> reaches both instalments and the refusal names the first, 001.
    const auto replaced = [&](const QString& from, const QString& to) {
        return QString(good).replace(from, to).toUtf8();
    };
    // The bytes are Latin-1 while the header still says UTF-8. "Ç" becomes C7, which UTF-8 expects
    // to be followed by a continuation byte, but C3 comes next, so the text cannot be decoded.
    QByteArray latin1 = QString(good)
                            .replace(QStringLiteral("LENTE TESTE"), QStringLiteral("LENTE AÇÃO"))
                            .toLatin1();
    // Each file has one fault and is otherwise the good note. The large one is padded with an XML
    // comment of 10 MB of blanks and stays well formed, so its size is the only ground for
    // refusal. The series 1000 is one digit longer than the three a series has.
    const struct {
        const char* file;
        QByteArray bytes;
        const char* refusal;
    } refused[] = {
        {"xxe.xml",
         replaced(declaration,
                  declaration + QStringLiteral("<!DOCTYPE nfeProc [<!ENTITY xxe SYSTEM "
                                               "\"file:///etc/hostname\">]>"))
             .replace("LENTE TESTE", "&xxe;"),
         "Erro ao carregar XML: o arquivo traz uma declaração de tipo de documento (<!DOCTYPE>)"},
        {"grande.xml",
         QString(good)
             .toUtf8()
             .append("<!--")
             .append(QByteArray(10 * 1024 * 1024, ' '))
             .append("-->"),
         "Erro ao carregar XML: o arquivo tem mais de 10 MB"},
        {"latin1.xml", latin1, "Erro ao carregar XML: "},
        {"nnf.xml", replaced(QStringLiteral("<nNF>20</nNF>"), QStringLiteral("<nNF>12AB</nNF>")),
         "Número da nota (nNF) inválido: '12AB'"},
        {"serie.xml",
         replaced(QStringLiteral("<serie>1</serie>"), QStringLiteral("<serie>1000</serie>")),
         "Série da nota (serie) inválida: '1000'"},
        {"qcom.xml",
         replaced(QStringLiteral("<qCom>1.0000</qCom>"),
                  QStringLiteral("<qCom>1000000000.0000</qCom>")),
         "Quantidade inválida no produto: LENTE TESTE (qCom passa de 999.999)"},
        {"vprod.xml",
         replaced(QStringLiteral("<vProd>75.00</vProd>"),
                  QStringLiteral("<vProd>1000000000.00</vProd>")),
         "Valor inválido no produto: LENTE TESTE (vProd passa de 999.999.999,99)"},
        {"vnf.xml",
         replaced(QStringLiteral("<vNF>150.00</vNF>"), QStringLiteral("<vNF>1000000000.00</vNF>")),
         "Valor total da nota inválido (vNF passa de 999.999.999,99)"},
        {"vdup.xml",
         replaced(QStringLiteral("<vDup>75.00</vDup>"),
                  QStringLiteral("<vDup>1000000000000.00</vDup>")),
         "Valor inválido na duplicata: 001 (vDup passa de 999.999.999,99)"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file);
        const QString refusal = import(writeBytes(QLatin1String(r.file), r.bytes));
        // The encoding case gives only the fixed prefix, as the rest is the parser's wording;
        // hence a comparison of the start for all.
        EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(r.refusal))) << refusal.toStdString();
        EXPECT_EQ(written(), before);
    }
    // The largest of each is a purchase.
    const QString largest =
        QString(good)
            .replace(QStringLiteral("<qCom>1.0000</qCom>"), QStringLiteral("<qCom>999999</qCom>"))
            .replace(QStringLiteral("<vDup>75.00</vDup>"),
                     QStringLiteral("<vDup>999999999.99</vDup>"));
    ASSERT_EQ(import(write(QStringLiteral("maior.xml"), largest)), QString());
    EXPECT_DOUBLE_EQ(stock(30), 5 + 999999);
}

// Every quantity and amount the import takes is the decimal number the file
// writes: digits with at most one point. The document reader takes other
// texts for other numbers ("1.000.000" as 1000, "NaN" as 0); the import
// refuses them naming the tag, and writes nothing.
TEST_F(SupplierNfeImportTest, NumbersNotWrittenAsTheFileWritesThemAreRefusedByTheirTag) {
    const QString before = written();
    const QString good =
        invoiceXml(QStringLiteral("21"), {{"LENTE TESTE", "1.0000", "75.00"}}, true, "75.00");
    // Each row swaps one tag's text. An empty vProd and a vDup taken out altogether get the same
    // ending, "ausente ou vazio", so a missing tag is not read as zero.
    const struct {
        const char* from;
        const char* to;
        const char* refusal;
    } refused[] = {
        {"<qCom>1.0000</qCom>", "<qCom>1.000.000</qCom>",
         "Quantidade inválida no produto: LENTE TESTE (qCom não é um número: '1.000.000')"},
        {"<qCom>1.0000</qCom>", "<qCom>1,5</qCom>",
         "Quantidade inválida no produto: LENTE TESTE (qCom não é um número: '1,5')"},
        {"<qCom>1.0000</qCom>", "<qCom>1e3</qCom>",
         "Quantidade inválida no produto: LENTE TESTE (qCom não é um número: '1e3')"},
        {"<vProd>75.00</vProd>", "<vProd>NaN</vProd>",
         "Valor inválido no produto: LENTE TESTE (vProd não é um número: 'NaN')"},
        {"<vProd>75.00</vProd>", "<vProd></vProd>",
         "Valor inválido no produto: LENTE TESTE (vProd ausente ou vazio)"},
        {"<vNF>150.00</vNF>", "<vNF>Infinity</vNF>",
         "Valor total da nota inválido (vNF não é um número: 'Infinity')"},
        {"<vDup>75.00</vDup>", "<vDup>NaN</vDup>",
         "Valor inválido na duplicata: 001 (vDup não é um número: 'NaN')"},
        {"<vDup>75.00</vDup>", "", "Valor inválido na duplicata: 001 (vDup ausente ou vazio)"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.to);
        const QString text = QString(good).replace(QLatin1String(r.from), QLatin1String(r.to));
        // Guards the table: if invoiceXml() changed and a `from` text were no longer found, the
        // untouched good file would be imported and the failure would point elsewhere.
        ASSERT_NE(text, good);
        // Compared in full, since the message has to quote the text as the file has it.
        EXPECT_EQ(import(write(QStringLiteral("numero.xml"), text)), QString::fromUtf8(r.refusal));
        EXPECT_EQ(written(), before);
    }
    // Blanks around a number and a number without decimals are the number.
    const QString plain =
        QString(good)
            .replace(QStringLiteral("<qCom>1.0000</qCom>"), QStringLiteral("<qCom> 3 </qCom>"))
            .replace(QStringLiteral("<vDup>75.00</vDup>"), QStringLiteral("<vDup>75</vDup>"));
    ASSERT_EQ(import(write(QStringLiteral("simples.xml"), plain)), QString());
    EXPECT_DOUBLE_EQ(stock(30), 8);
    // Both instalments now read "75", and together they are still 150.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SUM(valor) FROM docpagar")).toDouble(), 150);
}

// Only a purchase of the shop is imported: an NFC-e (a consumer's receipt)
// and the shop's own outgoing note are refused saying why; a note addressed
// to anyone but the shop asks first, and No writes nothing.
TEST_F(SupplierNfeImportTest, NotesThatAreNotTheShopsPurchaseAreRefusedOrAsked) {
    const QString before = written();
    const QString good =
        invoiceXml(QStringLiteral("40"), {{"LENTE TESTE", "1.0000", "75.00"}}, true, "75.00");
    // Changing the model alone is enough for the refusal, although issuer and addressee are those
    // of a regular purchase.
    const QString nfce =
        QString(good).replace(QStringLiteral("<mod>55</mod>"), QStringLiteral("<mod>65</mod>"));
    EXPECT_EQ(import(write(QStringLiteral("nfce.xml"), nfce)),
              QStringLiteral("O arquivo é uma NFC-e (modelo 65), cupom de venda a consumidor, e "
                             "não uma nota de compra da loja: não foi importado."));
    // The issuer now has the shop's CNPJ. The addressee has it too, so this refusal has to rest on
    // the issuer.
    const QString own = QString(good).replace(QStringLiteral("<CNPJ>99888777000166</CNPJ>"),
                                              QStringLiteral("<CNPJ>11222333000181</CNPJ>"));
    EXPECT_EQ(import(write(QStringLiteral("propria.xml"), own)),
              QStringLiteral("A nota foi emitida pela própria loja (CNPJ 11.222.333/0001-81): é "
                             "uma nota de saída, e não uma compra; não foi importada."));
    EXPECT_EQ(written(), before);
    // Both notes are refused outright: no question was put to the user, who could have answered
    // Yes.
    EXPECT_TRUE(dialogs.shown().empty());

    // Has to match the text in invoiceXml() exactly. If it did not, the replacement below would
    // change nothing, no question would come up and the count of dialogs would fail.
    const QString dest = QStringLiteral("<dest><CNPJ>11222333000181</CNPJ><xNome>OTICA TESTE"
                                        "</xNome><indIEDest>9</indIEDest></dest>");
    // The branch shares the first eight digits with the shop, so the whole CNPJ is compared and
    // not just its root. A person is named by CPF, and a note with no addressee gets a wording of
    // its own.
    const struct {
        const char* file;
        QString dest;
        const char* question;
    } others[] = {
        {"filial.xml",
         QStringLiteral("<dest><CNPJ>11222333000262</CNPJ><xNome>OTICA FILIAL</xNome></dest>"),
         "A nota é destinada a CNPJ 11.222.333/0002-62, e não à loja (CNPJ 11.222.333/0001-81)."
         "\nImportar mesmo assim?"},
        {"pessoa.xml", QStringLiteral("<dest><CPF>12345678909</CPF><xNome>JOSE</xNome></dest>"),
         "A nota é destinada a CPF 123.456.789-09, e não à loja (CNPJ 11.222.333/0001-81)."
         "\nImportar mesmo assim?"},
        {"semdest.xml", QString(),
         "A nota não indica destinatário, e pode não ser da loja (CNPJ 11.222.333/0001-81)."
         "\nImportar mesmo assim?"},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.file);
        const QString path = write(QLatin1String(o.file), QString(good).replace(dest, o.dest));
        dialogs.clear();
        // The answer is queued before the import, which asks while it runs.
        dialogs.answer(DialogResult::No);
        // A No gives the fixed text of cancelled(), so callers can tell the user's choice from a
        // faulty file.
        EXPECT_EQ(import(path), SupplierNfeImport::cancelled());
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown().front().text, QString::fromUtf8(o.question));
        EXPECT_EQ(dialogs.shown().front().buttons, DialogButtons::YesNo);
        EXPECT_EQ(written(), before);
    }
    // Yes imports the branch's note.
    dialogs.answer(DialogResult::Yes);
    // The file saved in the loop is still in the folder and is imported unchanged; only the answer
    // differs. Its one piece takes the stock from 5 to 6.
    ASSERT_EQ(import(folder.filePath(QStringLiteral("filial.xml"))), QString());
    EXPECT_DOUBLE_EQ(stock(30), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf WHERE documento = '40'")), 1);
}

// Notes that are no purchase though a supplier issued them to the shop: one
// of the test environment (no fiscal value), an entry note of the
// supplier's own, a return of goods. Each asks, saying what it is, before
// anything is written (so does one of the test environment when the shop's
// CNPJ is not on record); No writes nothing, Yes imports it as a purchase.
TEST_F(SupplierNfeImportTest, NotesThatAreNoPurchaseAreAskedAbout) {
    const QString good =
        invoiceXml(QStringLiteral("60"), {{"LENTE TESTE", "1.0000", "75.00"}}, true, "75.00");
    // Applies the replacements one after the other to a copy of the good note, so a case can
    // combine several reasons.
    const auto with = [&](std::initializer_list<std::pair<const char*, const char*>> changes) {
        QString text = good;
        for (const auto& [from, to] : changes)
            text.replace(QLatin1String(from), QLatin1String(to));
        return text;
    };
    const QString homologation =
        QStringLiteral("A nota foi emitida em homologação (tpAmb 2), ambiente de testes, e não "
                       "tem valor fiscal (SEM VALOR FISCAL).");
    const QString entry = QStringLiteral("A nota é de entrada (tpNF 0): o fornecedor a emitiu "
                                         "para mercadoria que ele recebeu, e não para uma venda "
                                         "à loja.");
    const QString devolution =
        QStringLiteral("A nota é de devolução de mercadoria (finNFe 4), e não uma compra.");
    const QString ask = QStringLiteral("\nImportar mesmo assim?");
    // "tudo.xml" has four reasons at once: they are joined line by line in the order environment,
    // direction, purpose, addressee, with a single question at the end. In the last case the shop
    // has no CNPJ, so the addressee cannot be compared, yet the test environment is still asked
    // about.
    const struct {
        const char* file;
        QString text;
        QString question;
        const char* shopCnpj = "11222333000181";
    } cases[] = {
        {"homologacao.xml", with({{"<tpAmb>1</tpAmb>", "<tpAmb>2</tpAmb>"}}), homologation + ask},
        {"entrada.xml", with({{"<tpNF>1</tpNF>", "<tpNF>0</tpNF>"}}), entry + ask},
        {"devolucao.xml", with({{"<finNFe>1</finNFe>", "<finNFe>4</finNFe>"}}), devolution + ask},
        {"tudo.xml",
         with({{"<tpAmb>1</tpAmb>", "<tpAmb>2</tpAmb>"},
               {"<tpNF>1</tpNF>", "<tpNF>0</tpNF>"},
               {"<finNFe>1</finNFe>", "<finNFe>4</finNFe>"},
               {"<dest><CNPJ>11222333000181</CNPJ>", "<dest><CNPJ>11222333000262</CNPJ>"}}),
         homologation + QLatin1Char('\n') + entry + QLatin1Char('\n') + devolution +
             QStringLiteral("\nA nota é destinada a CNPJ 11.222.333/0002-62, e não à loja (CNPJ "
                            "11.222.333/0001-81).") +
             ask},
        {"semcnpj.xml", with({{"<tpAmb>1</tpAmb>", "<tpAmb>2</tpAmb>"}}), homologation + ask, ""},
    };
    const QString before = written();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Set for each case because the last one empties it. It is put back after the loop, before
        // the import that is answered with Yes.
        run(QStringLiteral("UPDATE parametros SET cnpj = ?"), {QString::fromLatin1(c.shopCnpj)});
        dialogs.clear();
        dialogs.answer(DialogResult::No);
        EXPECT_EQ(import(write(QLatin1String(c.file), c.text)), SupplierNfeImport::cancelled());
        // One dialog even when there are several reasons: the user answers once for the whole
        // note.
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown().front().text, c.question);
        EXPECT_EQ(dialogs.shown().front().buttons, DialogButtons::YesNo);
        EXPECT_EQ(written(), before);
    }
    // Yes imports the return as the purchase it is taken for.
    run(QStringLiteral("UPDATE parametros SET cnpj = '11222333000181'"));
    // Drops the dialog of the last case, so that the count of 1 below belongs to this import.
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    ASSERT_EQ(import(folder.filePath(QStringLiteral("devolucao.xml"))), QString());
    EXPECT_EQ(dialogs.shown().size(), 1u);
    // The return is booked like a purchase: its piece is added to the stock, 5 + 1 = 6, and two
    // payables are written.
    EXPECT_DOUBLE_EQ(stock(30), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf WHERE documento = '60'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE doc LIKE '60-%'")), 2);
}

// Texts taken into the books that hold a character an NF-e does not take,
// such as the C1 controls of a UTF-8 name in a file declared ISO-8859-1, are
// refused naming the tag, and nothing is written.
TEST_F(SupplierNfeImportTest, TextsWithControlCharactersAreRefusedByTheirTag) {
    const QString before = written();
    // UTF-8 bytes declared as Latin-1: "Ç" (C3 87) reads as "Ã" and U+0087,
    // "Ú" (C3 9A) as "Ã" and U+009A.
    const auto misread = [](const char* utf8) { return QString::fromLatin1(QByteArray(utf8)); };
    const QString good =
        invoiceXml(QStringLiteral("50"), {{"LENTE TESTE", "1.0000", "75.00"}}, true, "75.00")
            .replace(QStringLiteral("encoding=\"UTF-8\""),
                     QStringLiteral("encoding=\"ISO-8859-1\""));
    // The refusal prints "?" in place of the control character and gives its code. In the first
    // name two such characters occur and the first one, U+0087, is reported; the "Ã" beside it is
    // an ordinary letter and stays. A tab inside nDup is refused as well.
    const struct {
        const char* from;
        QString to;
        const char* refusal;
    } refused[] = {
        {"LENTE TESTE", misread("LENTE A\xC3\x87\xC3\x83O"),
         "xProd tem um caractere que a NF-e não aceita (U+0087): \"LENTE AÃ?Ã?O\"."},
        {"LENTES DO BRASIL LTDA", misread("A\xC3\x9AREA LTDA"),
         "xNome tem um caractere que a NF-e não aceita (U+009A): \"AÃ?REA LTDA\"."},
        {"<nDup>001</nDup>", QStringLiteral("<nDup>0\t01</nDup>"),
         "nDup tem um caractere que a NF-e não aceita (U+0009): \"0?01\"."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.from);
        const QString text = QString(good).replace(QLatin1String(r.from), r.to);
        // toLatin1() turns each character back into the byte it came from, so the file holds the
        // original UTF-8 bytes under a Latin-1 header.
        const QString refusal = import(writeBytes(QStringLiteral("nome.xml"), text.toLatin1()));
        EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(r.refusal))) << refusal.toStdString();
        EXPECT_EQ(written(), before);
    }
}

// A Latin-1 file read as Latin-1; only a GTIN with its check digit becomes a
// barcode; the goods the import registers are for sale at once.
TEST_F(SupplierNfeImportTest, TheDeclaredEncodingIsReadAndOnlyAGtinIsABarcode) {
    // 7891000000021 has the right check digit, and ending in 2 it would be wrong. Eight zeros
    // satisfy the sum and are still no barcode. 78910003 is a valid GTIN-8: 21 + 8 + 27 + 1 = 57,
    // so its check digit is 3. The others have a length no GTIN has.
    const QString text = invoiceXml(QStringLiteral("30"),
                                    {{"LENTE AÇÃO", "1.0000", "10.00", "7891000000021"},
                                     {"LENTE ZERO", "1.0000", "10.00", "0"},
                                     {"LENTE LONGA", "1.0000", "10.00", "12345678901234567"},
                                     {"LENTE ERRADA", "1.0000", "10.00", "7891000000022"},
                                     {"LENTE NULA", "1.0000", "10.00", "00000000"},
                                     {"LENTE CURTA", "1.0000", "10.00", "78910003"}},
                                    false)
                             .replace(QStringLiteral("encoding=\"UTF-8\""),
                                      QStringLiteral("encoding=\"ISO-8859-1\""));
    // Taken before the import, so that the query below lists just the goods registered by it.
    const int last = scalar(QStringLiteral("SELECT MAX(codigo) FROM produtos")).toInt();
    ASSERT_EQ(import(writeBytes(QStringLiteral("latin1.xml"), text.toLatin1())), QString());
    // COALESCE replaces only NULL, so a "-" shows that the column was left NULL and not filled
    // with an empty text.
    EXPECT_EQ(
        qv::test::rowTexts(run(QStringLiteral("SELECT nome, COALESCE(codbarra, '-'), ativo "
                                              "FROM produtos WHERE codigo > ? ORDER BY codigo"),
                               {last})),
        (QStringList{QStringLiteral("LENTE AÇÃO|7891000000021|S"), QStringLiteral("LENTE ZERO|-|S"),
                     QStringLiteral("LENTE LONGA|-|S"), QStringLiteral("LENTE ERRADA|-|S"),
                     QStringLiteral("LENTE NULA|-|S"), QStringLiteral("LENTE CURTA|78910003|S")}));
}

// Two goods whose names are the same up to the column's width and differ
// after it stay two products, each found again by the next note.
TEST_F(SupplierNfeImportTest, GoodsWhoseNamesDifferPastTheWidthStayApart) {
    const QString head = QStringLiteral("LENTE MULTIFOCAL DE RESINA COM ANTIRREFLEXO E FILTRO DE "
                                        "LUZ AZUL INDICE 1.67 ");
    // Makes sure that the two names part only after the column's 70 characters; with a shorter
    // beginning the test would prove nothing.
    ASSERT_GT(head.size(), 70);
    // Item keeps bare pointers, so these strings have to live for as long as the items built from
    // them are used.
    const std::string a = (head + QStringLiteral("DIAMETRO 70MM")).toStdString();
    const std::string b = (head + QStringLiteral("DIAMETRO 65MM")).toStdString();
    // Two notes with the same goods: the first registers the products, the second has to find each
    // of them again by its stored name.
    for (const char* number : {"601", "602"})
        ASSERT_EQ(import(write(QStringLiteral("n%1.xml").arg(QLatin1String(number)),
                               invoiceXml(QLatin1String(number),
                                          {{a.c_str(), "1.0000", "100.00", "SEM GTIN"},
                                           {b.c_str(), "2.0000", "100.00", "SEM GTIN"}},
                                          false))),
                  QString());
    QStringList stocks;
    QSqlQuery q = run(QStringLiteral("SELECT nome, estoque FROM produtos WHERE nome LIKE 'LENTE "
                                     "MULTIFOCAL%' ORDER BY codigo"));
    while (q.next()) {
        // The stored name fills the column exactly. Only its first 50 characters are compared with
        // the file's, since the end is altered to keep the two names apart.
        EXPECT_EQ(q.value(0).toString().size(), 70);
        EXPECT_TRUE(q.value(0).toString().startsWith(head.left(50)));
        stocks << q.value(1).toString();
    }
    // 1 + 1 = 2 of the first article and 2 + 2 = 4 of the second. Taken for one product, they
    // would show as a single row with 6.
    EXPECT_EQ(stocks, (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
}

// A name longer than its column is stored cut (with a mark of the whole
// name) and found again by what was stored: the second note of the article
// moves the same product. A product listed twice in one file enters twice
// from its running stock; a product without a barcode ("SEM GTIN") is
// registered with none.
TEST_F(SupplierNfeImportTest, LongNamesAreFoundAgainAndNoBarcodeIsNone) {
    const std::string longName = "LENTE MULTIFOCAL DE RESINA COM ANTIRREFLEXO E FILTRO DE LUZ AZUL "
                                 "INDICE 1.67 DIAMETRO 70MM";
    ASSERT_GT(longName.size(), 70u);
    // "SEM GTIN" is passed explicitly; without it the item would get a barcode from gtinOf() and
    // the check for no barcodes would fail.
    const Item lens{longName.c_str(), "1.0000", "100.00", "SEM GTIN"};
    const Item other{"ARMACAO NOVA", "1.0000", "50.00", "SEM GTIN"};
    ASSERT_EQ(import(write(QStringLiteral("a.xml"),
                           invoiceXml(QStringLiteral("501"), {lens, other}, false))),
              QString());
    // The second note lists the lens twice, with 1 and 2 pieces. With the piece of the first note
    // the stock has to reach 1 + 1 + 2 = 4 on a single product.
    ASSERT_EQ(import(write(QStringLiteral("b.xml"),
                           invoiceXml(QStringLiteral("502"),
                                      {lens, {longName.c_str(), "2.0000", "200.00", "SEM GTIN"}},
                                      false))),
              QString());

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE nome LIKE 'LENTE "
                                   "MULTIFOCAL%'")),
              1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT estoque FROM produtos WHERE nome LIKE 'LENTE "
                                           "MULTIFOCAL%'"))
                         .toDouble(),
                     4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE codbarra IS NOT NULL AND "
                                   "codbarra <> ''")),
              0);
    // The second file's two lines of the lens, one after the other.
    QStringList histories;
    // Sorting by the text is enough here, as "Estoque Anterior: 1" comes before "Estoque Anterior:
    // 2".
    QSqlQuery q = run(QStringLiteral("SELECT historico FROM rastro WHERE rotina = 'ESTOQUE' AND "
                                     "obs = '502' ORDER BY 1"));
    while (q.next())
        histories << q.value(0).toString();
    // The second line starts from 2, the stock the first one left, and not from the 1 there was
    // when the file was opened.
    EXPECT_EQ(
        histories,
        (QStringList{QStringLiteral("Estoque Anterior: 1 - Entrada: 1.0000 - Estoque Atual: 2"),
                     QStringLiteral("Estoque Anterior: 2 - Entrada: 2.0000 - Estoque Atual: "
                                    "4")}));
}

// One file imported on two terminals at once, its supplier not yet
// registered: both wait for the import lock; the first imports, the
// second finds the note and writes nothing.
TEST_F(SupplierNfeImportTest, TwoTerminalsImportingOneFileImportItOnce) {
    const QString path =
        write(QStringLiteral("nota.xml"),
              invoiceXml(QStringLiteral("701"), {{"LENTE TESTE", "2.0000", "150.00"}}));
    // An optional, so that the lock can be given up at a chosen moment by reset(). Until then this
    // test's connection holds it and neither import can go on.
    std::optional<NamedLock> holder;
    holder.emplace(db->ZConnection1, SupplierNfeImport::lockName());

    QString outcomes[2];
    auto importOn = [&](int i, std::atomic<qlonglong>& session) {
        try {
            // Each import opens a Tdm of its own and so waits in its own database session; on one
            // shared session the two could not compete for the lock.
            Tdm own(test::TestDatabase::shared().settings());
            // The session's id is published before the import starts to wait, so that the helper
            // can recognise the waiting session.
            session =
                own.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            outcomes[i] = SupplierNfeImport(own).ImportarXMLNFe(path);
        } catch (const std::exception& e) {
            // An exception that left a thread's function would end the whole test program, so it
            // is turned into an outcome that fails the comparison below.
            outcomes[i] = QStringLiteral("erro: ") + QString::fromUtf8(e.what());
        }
    };
    // The last callback releases the lock once both imports wait for it, so they really compete
    // and do not just run one after the other.
    EXPECT_TRUE(test::runTwoWaiting(db->ZConnection1, test::WaitOn::NamedLock, importOn, [&] {
        holder.reset();
    })) << "both imports should wait for the lock";

    QStringList got{outcomes[0], outcomes[1]};
    // Either terminal may win. Sorting puts the empty text of the successful import first.
    got.sort();
    EXPECT_EQ(got, (QStringList{QString(), QStringLiteral("Nota Fiscal já Cadastrada")}));
    // Both imports started with the supplier unknown. A single row shows that the second looked
    // for it, or stopped at the note, only after the first had finished.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fornecedores WHERE cnpj = "
                                   "'99888777000166'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 1);
    // 5 + 2: the goods entered once.
    EXPECT_DOUBLE_EQ(stock(30), 7);
}

} // namespace
