#pragma once

#include <QPixmap>

namespace vanteo {

// The 16 x 16 picture of a line style: 1 every rule, 2 a frame with the header rule only,
// 3 a frame with horizontal rules, 4 a frame with vertical rules and the header rule.
QPixmap LineStylePicture(int style);

} // namespace vanteo
