#pragma once

#include <QString>

#include <utility>

namespace vanteo {

// Creates a widget carrying the control name that tests and the rest of the program find it by.
template <typename Widget, typename... Args>
Widget *named(const QString &name, Args &&...args)
{
    auto *widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(name);
    return widget;
}

} // namespace vanteo
