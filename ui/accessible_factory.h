#pragma once

#include <QAccessible>

namespace quorvane::ui {

// Makes screen readers see every object of class `Object` (a widget, or a plain object that
// screen readers meet inside one) through an `Accessible` made from it. Safe to call repeatedly:
// the toolkit keeps each factory once.
template <typename Object, typename Accessible>
void installAccessibleFactory() {
  QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
    if (className != QLatin1String(Object::staticMetaObject.className())) return nullptr;
    return new Accessible(static_cast<Object*>(object));
  });
}

}  // namespace quorvane::ui
