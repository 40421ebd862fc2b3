#include "platform/ui/BorderIcons.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLibrary>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>

namespace qv {
namespace {

// The few X11 calls needed, taken at run time from the library that Qt's
// platform plugin has loaded already: the program links no X11 library and
// runs unchanged on other platforms.
struct Cookie {
    unsigned int sequence;
};
struct InternAtomReply {
    std::uint8_t responseType;
    std::uint8_t pad;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint32_t atom;
};
using InternAtomFn = Cookie (*)(xcb_connection_t*, std::uint8_t, std::uint16_t, const char*);
using InternAtomReplyFn = InternAtomReply* (*)(xcb_connection_t*, Cookie, void**);
using ChangePropertyFn = Cookie (*)(xcb_connection_t*, std::uint8_t, std::uint32_t, std::uint32_t,
                                    std::uint32_t, std::uint8_t, std::uint32_t, const void*);
using FlushFn = int (*)(xcb_connection_t*);

// Frame hints understood by X11 window managers (the Motif hints).
constexpr std::uint32_t kHintFunctions = 1;
constexpr std::uint32_t kHintDecorations = 2;
constexpr std::uint32_t kFunctionMove = 4;
constexpr std::uint32_t kDecorBorder = 2;
constexpr std::uint32_t kDecorTitle = 8;

void writeMoveOnlyHints(QWindow* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    QLibrary xcb(QStringLiteral("xcb"), 1);
    auto internAtom = reinterpret_cast<InternAtomFn>(xcb.resolve("xcb_intern_atom"));
    auto internAtomReply =
        reinterpret_cast<InternAtomReplyFn>(xcb.resolve("xcb_intern_atom_reply"));
    auto changeProperty = reinterpret_cast<ChangePropertyFn>(xcb.resolve("xcb_change_property"));
    auto flush = reinterpret_cast<FlushFn>(xcb.resolve("xcb_flush"));
    if (!internAtom || !internAtomReply || !changeProperty || !flush)
        return;
    xcb_connection_t* c = x11->connection();
    static const char name[] = "_MOTIF_WM_HINTS";
    InternAtomReply* reply = internAtomReply(c, internAtom(c, 0, sizeof(name) - 1, name), nullptr);
    if (!reply)
        return;
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    const std::uint32_t hints[5] = {kHintFunctions | kHintDecorations, kFunctionMove,
                                    kDecorBorder | kDecorTitle, 0, 0};
    const std::uint8_t replace = 0;
    changeProperty(c, replace, static_cast<std::uint32_t>(window->winId()), atom, atom, 32, 5,
                   hints);
    flush(c);
}

} // namespace

void BorderIcons::removeFrom(QWidget* window) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->installEventFilter(new BorderIcons(window));
}

bool BorderIcons::eventFilter(QObject* watched, QEvent* event) {
    // Shown: the native window exists and is not yet mapped, so the window
    // manager reads these hints when it frames the window.
    if (event->type() == QEvent::Show)
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->windowHandle())
            writeMoveOnlyHints(w->windowHandle());
    return QObject::eventFilter(watched, event);
}

} // namespace qv
