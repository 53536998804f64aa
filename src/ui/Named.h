#pragma once

#include <QPushButton>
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

// A named button that Enter in a dialog does not press on its own: the windows give Enter to
// their boxes.
inline QPushButton *NamedButton(const QString &name, const QString &caption)
{
    auto *button = named<QPushButton>(name, caption);
    button->setAutoDefault(false);
    return button;
}

} // namespace vanteo
