#include "platform/ui/ScreenFit.h"

#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace qv {

void FitWithinScreen(QWidget* window, QSize wanted) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect client = window->geometry(), outer = window->frameGeometry();
    QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                   outer.right() - client.right(), outer.bottom() - client.bottom());
    if (frame.top() <= 0)
        frame.setTop(kTitleBarRoom);
    const QRect inside = room.marginsRemoved(frame);
    window->resize(wanted.boundedTo(inside.size()));
    // Where it was placed for its former size, centred the same.
    const QPoint centred = client.center() - QPoint(window->width() / 2, window->height() / 2);
    const QPoint at(std::clamp(centred.x(), inside.left(),
                               std::max(inside.left(), inside.right() + 1 - window->width())),
                    std::clamp(centred.y(), inside.top(),
                               std::max(inside.top(), inside.bottom() + 1 - window->height())));
    // move() places the frame Qt knows of: none at all before the window
    // manager reports it, when the window's own top left is placed.
    window->move(at - (window->geometry().topLeft() - window->pos()));
}

} // namespace qv
