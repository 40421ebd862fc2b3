#pragma once
#include <QSize>

class QWidget;

namespace qv {

// What a window manager's title bar takes above a window whose frame it has
// not reported yet (Qt's own guess for a dialog's placement).
inline constexpr int kTitleBarRoom = 40;

// Sizes a shown top-level window to `wanted`, no bigger than its screen's
// free area less its frame, and moves it so that the whole of it, title bar
// included, lies within that area, as near as it can to being centred where
// it was. Before the window manager has reported
// the frame (the first show) the title bar is taken as kTitleBarRoom.
void FitWithinScreen(QWidget* window, QSize wanted);

} // namespace qv
