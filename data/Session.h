#pragma once
#include <QObject>
#include <QString>

namespace qv {

// The logged-in state the main window's status bar shows: the user's name
// (panel 3), the current salesperson's code (panel 6), the stock location
// (panel 7), the version text (panel 5) and the shop's trade name (the
// bottom panel). Every access check and audit row reads it from here.
class Session : public QObject {
    Q_OBJECT
public:
    static Session& instance();

    const QString& userName() const { return userName_; }
    const QString& salesperson() const { return salesperson_; }
    const QString& stockLocation() const { return stockLocation_; }
    const QString& versionText() const { return versionText_; }
    const QString& tradeName() const { return tradeName_; }

    void setUserName(const QString& v);
    void setSalesperson(const QString& v);
    void setStockLocation(const QString& v);
    void setVersionText(const QString& v);
    void setTradeName(const QString& v);
    // Back to the state of a fresh start (no user, location "1").
    void reset();

signals:
    void changed();

private:
    Session() = default;
    QString userName_;
    QString salesperson_;
    QString stockLocation_ = QStringLiteral("1");
    QString versionText_;
    QString tradeName_;
};

inline Session& session() {
    return Session::instance();
}

} // namespace qv
