/*
 * Stream output for Color, Size and IntRect, so test failures and logs show values such as (10,
 * 20, 30, 255) or 640 x 480.
 */
#include "platform/geometry.h"

namespace kelvarium {

std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << s.width << " x " << s.height;
}

std::ostream& operator<<(std::ostream& os, const IntRect& r) {
    return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

}  // namespace kelvarium
