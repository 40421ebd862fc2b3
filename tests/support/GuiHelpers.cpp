#include "tests/support/GuiHelpers.h"

#include <QTest>
#include <QWidget>

namespace qv::test {

bool activate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

} // namespace qv::test
