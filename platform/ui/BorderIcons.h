#pragma once
#include <QObject>

class QWidget;

namespace qv {

// A window without border icons: a caption and a frame, but no system menu
// and no minimise, maximise or close button.
//
// Qt has no words for that on X11: a window that asks for none of the
// buttons is announced to the window manager as allowing every function,
// and the manager draws all three buttons. So the window's frame hints are
// written again, as "move only", each time it is shown.
class BorderIcons : public QObject {
    Q_OBJECT
public:
    static void removeFrom(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace qv
