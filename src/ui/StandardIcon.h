#pragma once

#include <QIcon>
#include <QStyle>

namespace vanteo {

// The style's standard icon, loaded as it is first drawn and then only in the sizes drawn: the
// style's own icon reads every size it has (up to 128 pixels) at once, a third of building the
// tool bar.
QIcon StandardIcon(QStyle::StandardPixmap which);

} // namespace vanteo
