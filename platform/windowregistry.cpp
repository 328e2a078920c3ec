// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowregistry.h"

namespace fern {

WindowRegistry& WindowRegistry::instance()
{
    // A function-local static, built on the first call and shared by every caller.
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::registerFactory(const QString& name, Factory factory) { factories_[name] = std::move(factory); }

bool WindowRegistry::hasFactory(const QString& name) const { return factories_.count(name) != 0; }

QWidget* WindowRegistry::window(const QString& name)
{
    if (QWidget* w = existing(name))
        return w;
    auto f = factories_.find(name);
    if (f == factories_.end())
        return nullptr;
    // A factory that gives nullptr leaves nothing recorded, so the next call runs it again.
    QWidget* w = f->second();
    if (!w)
        return nullptr;
    // Closing now destroys the window, which turns its QPointer in live_ null, so existing() gives
    // nullptr and window() builds it afresh.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A name the factory set is kept.
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    live_[name] = w;
    return w;
}

QWidget* WindowRegistry::existing(const QString& name) const
{
    auto it = live_.find(name);
    return it == live_.end() ? nullptr : it->second.data();
}

void WindowRegistry::unload(const QString& name)
{
    auto it = live_.find(name);
    if (it == live_.end())
        return;
    QPointer<QWidget> w = it->second;
    // The window was already destroyed; only its stale entry goes.
    if (!w) {
        live_.erase(it);
        return;
    }
    // A window may refuse to close (a question about unsaved work answered with Cancel).
    if (!w->close())
        return;
    // Looked up again by name, since close() runs the window's own handlers.
    live_.erase(name);
    // close() may already have destroyed it, so the guarded pointer is checked again.
    if (w)
        w->deleteLater();
}

}  // namespace fern
