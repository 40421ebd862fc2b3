#pragma once
#include <QObject>
#include <QString>

namespace qv {

// The logged-in state the main window's status bar shows: the user's name
// (panel 3), the current salesperson's code (panel 6), the stock location
// (panel 7), the version text (panel 5) and the shop's trade name (the
// bottom panel). Audit rows and operator columns read panel 3, which the
// checkout and the exchange window fill with the salesperson's nickname;
// access checks read the user who gave a password (`accessUser`), which only
// the login, the user switch and the cashier's administrator login set.
class Session : public QObject {
    Q_OBJECT
public:
    static Session& instance();

    const QString& userName() const { return userName_; }
    const QString& accessUser() const { return accessUser_; }
    const QString& salesperson() const { return salesperson_; }
    const QString& stockLocation() const { return stockLocation_; }
    const QString& versionText() const { return versionText_; }
    const QString& tradeName() const { return tradeName_; }

    // Panel 3 only: the salesperson prompts name the sale and its audit
    // rows with the nickname, and grant no rights by it.
    void setUserName(const QString& v);
    // A user who gave the password: panel 3 and the access checks.
    void logIn(const QString& v);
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
    QString accessUser_;
    QString salesperson_;
    QString stockLocation_ = QStringLiteral("1");
    QString versionText_;
    QString tradeName_;
};

inline Session& session() {
    return Session::instance();
}

} // namespace qv
