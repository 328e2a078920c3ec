// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows are created on first use and destroyed when unloaded; loading one again runs its
// load step again. This registry is the one place that knows how: each window registers a
// factory under its name, and callers ask for it by name.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>

namespace fern {

class WindowRegistry {
public:
    using Factory = std::function<QWidget*()>;

    static WindowRegistry& instance();

    void registerFactory(const QString& name, Factory factory);
    bool hasFactory(const QString& name) const;
    // The window, created (by its factory, which runs its load step) when it does not exist.
    // nullptr when no factory is registered under name.
    QWidget* window(const QString& name);
    // The window when it exists; never creates it.
    QWidget* existing(const QString& name) const;
    // Unloads the window if it exists: closes it and destroys it, unless it refuses to close.
    void unload(const QString& name);

    template <typename T>
    T* window(const QString& name) { return qobject_cast<T*>(window(name)); }
    template <typename T>
    T* existing(const QString& name) const { return qobject_cast<T*>(existing(name)); }

private:
    std::map<QString, Factory> factories_;
    std::map<QString, QPointer<QWidget>> live_;
};

}  // namespace fern
